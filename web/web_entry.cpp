#include "engine/web_entry.h"

#include <SDL.h>

#include <exception>
#include <iostream>

#include "engine/banner.h"
#include "engine/game.h"
#include "platform/web_page.h"
#include "web/web_dom_overlay.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "report/session_report.h"
#endif

namespace boramsol {

namespace {

#ifdef __EMSCRIPTEN__
// What the page's closing calls while the game runs (set and cleared by run_web).
std::function<void()>& page_closing_action() {
    static std::function<void()> action;
    return action;
}
// What the page's restore from the back-forward cache calls while the game runs.
std::function<void()>& page_restored_action() {
    static std::function<void()> action;
    return action;
}
#endif

// Loads the log folder from the storage and, when that worked, saves it after every
// row. A storage that fails leaves the game as it is, with its log in memory.
void keep_log_in_storage(ChoiceGame& game, BrowserStorage& storage) {
    bool kept = false;
    try {
        kept = storage.load(game.session_logger.log_dir);
    } catch (...) {
    }
    if (!kept) return;
    game.session_logger.set_after_rows_written([&storage] {
        try {
            storage.save();
        } catch (...) {
        }
    });
    // The game in play is kept beside the log after every answer, so that a page the
    // browser ends (a killed browser, a phone that ends a hidden page) still has its row.
    class StorageJournal final : public SessionJournal {
    public:
        explicit StorageJournal(BrowserStorage& s) : _storage(s) {}
        void write(std::string_view row) override {
            try {
                _storage.journal(row);
            } catch (...) {
            }
        }
        void clear() override {}  // the save of the game's row removes it
    private:
        BrowserStorage& _storage;
    };
    game.session_logger.set_journal(std::make_shared<StorageJournal>(storage));
}

}  // namespace

void return_to_menu_after_restore(ChoiceGame& game) {
    const std::string_view state = game.state;
    if (state != GAME_STATES.PLAYING && state != GAME_STATES.FEEDBACK && state != GAME_STATES.LEVEL_COMPLETE)
        return;
    // Finished already when the page was left; this only matters for a browser
    // that restores a page without saying first that it went away.
    game._finish_session("stopped");
    game.feedback_text.clear();
    game.feedback_timer = 0;
    game.summary_lines.clear();
    game.license_scroll_offset = 0;
    game.state = GAME_STATES.MENU;
}

void run_web(const WebEntry& entry) {
    std::unique_ptr<ChoiceGame> game;
    std::exception_ptr failure;
    try {
        if (entry.out) print_banner(*entry.out, get_platform());
        game = entry.make_game();
        if (entry.storage) keep_log_in_storage(*game, *entry.storage);
        // A page that goes away mid-game gets no further frame: its open session is
        // finished there and then, like a closed window's, and so saved.
        if (entry.on_page_closing) {
            entry.on_page_closing([&game] {
                if (game) game->_finish_session("stopped");
            });
        }
        if (entry.on_page_restored) {
            entry.on_page_restored([&game] {
                if (game) return_to_menu_after_restore(*game);
            });
        }
        if (entry.adapt) entry.adapt(*game);
        bool keep_running = true;
        while (keep_running) {
            // The browser's rate is 60 frames a second whatever FPS says.
            keep_running = game->run_frame(60);
            if (entry.yield) entry.yield();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    for (const auto* hand_over : {&entry.on_page_closing, &entry.on_page_restored}) {
        if (!*hand_over) continue;
        try {
            (*hand_over)({});
        } catch (...) {
        }
    }
    if (game) game->_finish_session("stopped");
    game.reset();
    if (entry.shut_down_display) entry.shut_down_display();
    if (failure) std::rethrow_exception(failure);
}

void run_web() {
    settings();
    // One return to the browser per frame, and it is the frame clock's wait: SDL
    // must not give the browser its turn by itself as well, inside the canvas
    // present (which would let the browser paint the new canvas under the page's
    // texts of the frame before) or inside a delay.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    WebEntry entry;
    entry.make_game = [] {
        EngineEnvironment env = EngineEnvironment::standard();
        env.page = browser_page();
        env.clock = std::make_unique<BrowserFrameClock>(
            [] { return SDL_GetPerformanceCounter(); }, SDL_GetPerformanceFrequency(), yield_to_browser,
            rest_in_browser);
        return std::make_unique<Game>(std::move(env));
    };
    entry.storage = browser_storage();
#ifdef __EMSCRIPTEN__
    entry.on_page_closing = [](std::function<void()> finish) { page_closing_action() = std::move(finish); };
    entry.on_page_restored = [](std::function<void()> action) { page_restored_action() = std::move(action); };
#endif
    entry.adapt = [](ChoiceGame& game) { apply_web_dom_overlay(game, "kelvory_28"); };
    // The clock's wait above is the frame's one return to the browser.
    entry.yield = {};
    entry.shut_down_display = [] { SDL_Quit(); };
    entry.out = &std::cout;
    run_web(entry);
}

}  // namespace boramsol

#ifdef __EMSCRIPTEN__
// What the page's start menu asks of the game for its practice log buttons. They
// run between frames, while the frame loop sleeps.
extern "C" {

// The page is going away (pagehide): the open session is finished as "stopped"
// and its row saved, as when a desktop window is closed.
EMSCRIPTEN_KEEPALIVE void boramsol_page_closing() {
    try {
        if (boramsol::page_closing_action()) boramsol::page_closing_action()();
    } catch (...) {
    }
}

// The page is shown again from the browser's back-forward cache (pageshow with
// persisted): a game that was in play goes back to the menu.
EMSCRIPTEN_KEEPALIVE void boramsol_page_restored() {
    try {
        if (boramsol::page_restored_action()) boramsol::page_restored_action()();
    } catch (...) {
    }
}

// The practice log's file in the virtual file system, for the page to read and
// offer as a download; the same folder and name the game writes to.
EMSCRIPTEN_KEEPALIVE const char* boramsol_practice_log_file() {
    static const std::string path = [] {
        try {
            return (boramsol::SessionLogger::default_options().log_dir /
                    std::string(boramsol::SESSION_LOG_FILE_NAME))
                .generic_string();
        } catch (...) {
            return std::string();
        }
    }();
    return path.c_str();
}

}  // extern "C"

namespace {

// A text for the page in a buffer it frees (Module._free); null when even that
// cannot be had.
char* page_text(const std::string& text) {
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

// The log the view is reading or has read; none before the view first opens.
std::unique_ptr<boramsol::PracticeLogReading>& practice_reading() {
    static std::unique_ptr<boramsol::PracticeLogReading> reading;
    return reading;
}

// Starts reading the log file anew; false when there is no file or it is empty.
bool begin_practice_reading() {
    practice_reading().reset();
    // In one read: a stream taken a character at a time is slow in the browser build.
    std::FILE* file = std::fopen(boramsol_practice_log_file(), "rb");
    if (!file) return false;
    std::string text;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        text.resize(static_cast<std::size_t>(size));
        text.resize(std::fread(text.data(), 1, text.size(), file));
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || text.empty()) return false;
    practice_reading() = std::make_unique<boramsol::PracticeLogReading>(
        std::move(text), std::filesystem::path(std::string(boramsol::SESSION_LOG_FILE_NAME)));
    return true;
}

// The log read to its end: the one the view read, else the file as it is now.
const boramsol::SessionReport* practice_report() {
    if (!practice_reading() && !begin_practice_reading()) return nullptr;
    while (!practice_reading()->read(static_cast<std::size_t>(-1))) {
    }
    return &practice_reading()->report();
}

}  // namespace

extern "C" {

// The view of the practice log opens in steps, so that a long log never holds up
// the page: begin (1 when the file has bytes, 0 when there is none or it is empty),
// read a piece at a time (1 once all is read), then the view's HTML and, on
// demand, the further pages of its list.
EMSCRIPTEN_KEEPALIVE int boramsol_practice_view_begin() {
    try {
        return begin_practice_reading() ? 1 : 0;
    } catch (...) {
        practice_reading().reset();
        return 0;
    }
}

EMSCRIPTEN_KEEPALIVE int boramsol_practice_view_read(int budget) {
    try {
        if (!practice_reading()) return 1;
        return practice_reading()->read(budget > 0 ? static_cast<std::size_t>(budget) : 1) ? 1 : 0;
    } catch (...) {
        practice_reading().reset();
        return 1;
    }
}

// The practice log's cards, chart and first page of games as HTML (read to its end
// first), "" when it holds no line; null when even that cannot be had.
EMSCRIPTEN_KEEPALIVE char* boramsol_practice_view_html() {
    std::string html;
    try {
        if (const boramsol::SessionReport* report = practice_report())
            html = boramsol::render_practice_view_html(*report);
    } catch (...) {
        html.clear();
    }
    return page_text(html);
}

// The page of the view's list that begins at row `first`.
EMSCRIPTEN_KEEPALIVE char* boramsol_practice_view_more(int first) {
    std::string html;
    try {
        if (const boramsol::SessionReport* report = practice_report(); report && first >= 0)
            html = boramsol::render_practice_view_page(*report, static_cast<std::size_t>(first));
    } catch (...) {
        html.clear();
    }
    return page_text(html);
}

// What the view's "보내기" sends: the caregivers' report page of the log, as
// boramsol-report makes it, its file name and a short text for the family.
EMSCRIPTEN_KEEPALIVE char* boramsol_practice_report_html() {
    std::string html;
    try {
        if (const boramsol::SessionReport* report = practice_report())
            html = boramsol::render_report_html(*report, boramsol::local_now());
    } catch (...) {
        html.clear();
    }
    return page_text(html);
}

EMSCRIPTEN_KEEPALIVE const char* boramsol_practice_report_file() {
    static const std::string name(boramsol::REPORT_FILE_NAME);
    return name.c_str();
}

EMSCRIPTEN_KEEPALIVE char* boramsol_practice_share_text() {
    std::string text;
    try {
        if (const boramsol::SessionReport* report = practice_report())
            text = boramsol::render_share_text(*report, boramsol::local_now());
    } catch (...) {
        text.clear();
    }
    return page_text(text);
}

}  // extern "C"
#endif
