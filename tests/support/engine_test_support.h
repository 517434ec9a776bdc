// SPDX-License-Identifier: Apache-2.0
#pragma once
// A headless game for engine tests: a surface in memory instead of a window,
// scripted input, a clock that never waits, the session log in a fresh folder, and
// drawings recorded as they pass through the renderer.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/constants.h"
#include "content/file_names.h"
#include "content/levels.h"
#include "engine/choice_engine.h"
#include "engine/game.h"
#include "tests/support/scripted_input.h"
#include "tests/support/test_session_support.h"

namespace engine_test {

namespace fs = std::filesystem;
using namespace boramsol;

// Counts its ticks and never waits.
class CountingClock final : public FrameClock {
public:
    explicit CountingClock(long long* ticks) : ticks_(ticks) {}
    void tick(int) override { ++*ticks_; }

private:
    long long* ticks_;
};

// Records each of the six drawings, then draws it on the surface as usual.
struct DrawCall {
    std::string name;
    std::vector<std::string> lines;  // left lines / summary lines
    std::optional<std::string> text;  // centre line / feedback text
    std::optional<std::vector<std::string>> right_lines;
    std::optional<Color> color;
    bool flag = false;
    int number = 0;
};

class RecordingDrawings final : public ScreenDrawings {
public:
    RecordingDrawings(ScreenDrawings& real, std::vector<DrawCall>* calls) : real_(real), calls_(calls) {}
    void draw_menu() override {
        calls_->push_back({"menu", {}, {}, {}, {}, false, 0});
        real_.draw_menu();
    }
    void draw_top_bar(const TextLines& left, const std::optional<std::string>& center,
                      const std::optional<TextLines>& right) override {
        calls_->push_back({"top_bar", left, center, right, {}, false, 0});
        real_.draw_top_bar(left, center, right);
    }
    void draw_feedback(const std::string& text, Color color) override {
        calls_->push_back({"feedback", {}, text, {}, color, false, 0});
        real_.draw_feedback(text, color);
    }
    void draw_level_complete(const TextLines& lines, bool last) override {
        calls_->push_back({"level_complete", lines, {}, {}, {}, last, 0});
        real_.draw_level_complete(lines, last);
    }
    void draw_game_complete(const TextLines& lines) override {
        calls_->push_back({"game_complete", lines, {}, {}, {}, false, 0});
        real_.draw_game_complete(lines);
    }
    void draw_license(int offset) override {
        calls_->push_back({"license", {}, {}, {}, {}, false, offset});
        real_.draw_license(offset);
    }

private:
    ScreenDrawings& real_;
    std::vector<DrawCall>* calls_;
};

struct HarnessOptions {
    int width = 1440;
    int height = 900;
    bool web = false;
    BrowserPage* page = nullptr;
    std::function<std::unique_ptr<LevelGenerator>()> levels;
    IconCache* icons = nullptr;
    // The player's settings file; empty: none (the choices are not kept).
    fs::path settings_file;
    fs::path settings_fallback_file;
    // Another display in place of the surface in memory.
    std::function<std::unique_ptr<Display>(const DisplayRequest&)> display;

    static HarnessOptions at(int w, int h) {
        HarnessOptions o;
        o.width = w;
        o.height = h;
        return o;
    }
    static HarnessOptions browser(bool web = true) {
        HarnessOptions o;
        o.web = web;
        return o;
    }
};

// One headless game (Game unless the test asks for the plain engine) and what
// it touched.
template <typename GameType = Game>
class Harness {
public:
    explicit Harness(HarnessOptions o = {}) {
        EngineEnvironment env;
        env.prepare_platform = [] {};
        env.open_display = [this, make = o.display](const DisplayRequest& r) -> std::unique_ptr<Display> {
            request = r;
            if (make) return make(r);
            auto d = std::make_unique<MemoryDisplay>(r);
            memory = d.get();
            return d;
        };
        auto ev = std::make_unique<ScriptedEvents>();
        events = ev.get();
        env.events = std::move(ev);
        env.clock = std::make_unique<CountingClock>(&ticks);
        env.shut_down_display = [this] { ++shutdowns; };
        env.session_log = session_test::options(folder.path() / "session_logs", std::nullopt, wall, nullptr);
        env.display = display_settings_for({o.width, o.height});
        env.web = o.web;
        env.page = o.page;
        env.make_level_generator = o.levels;
        env.icons = o.icons;
        env.settings_file = o.settings_file;
        env.settings_fallback_file = o.settings_fallback_file;
        game = std::make_unique<GameType>(std::move(env));
        session_name = std::string(game->title().SESSION_NAME);
        game->ui_renderer->replace_drawings(
            std::make_unique<RecordingDrawings>(game->ui_renderer->surface_drawings(), &calls));
    }

    // Queues an event. A press (Space, Return, a button, a finger) waits, as a
    // player reading the new screen would, until the press guard of the screen
    // that shows has run out; push_at_once queues it whenever it comes.
    void push(const SDL_Event& e) {
        if (is_press(e)) wait_out_press_guard();
        push_at_once(e);
    }
    void push_at_once(const SDL_Event& e) { events->queue.push_back(e); }
    void press(SDL_Keycode key) { push(key_event(key)); }
    // Frames until a press would count again (none when it already would); input
    // already queued is taken in them, in its order. Nothing once the game has been
    // handed to a frame loop of its own (such as the browser entry's).
    void wait_out_press_guard() {
        if (!game) return;
        for (int i = 0; i < 4 * PRESS_GUARD_FRAMES && game->press_guard_running(); ++i) game->run_frame();
    }
    static bool is_press(const SDL_Event& e) {
        return (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_SPACE || e.key.keysym.sym == SDLK_RETURN)) ||
               e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN;
    }

    // Runs n frames; false when a frame asked to stop.
    bool frames(int n = 1) {
        bool go = true;
        for (int i = 0; i < n; ++i) go = game->run_frame() && go;
        return go;
    }
    // One frame with the given input; the drawings of that frame only.
    std::vector<DrawCall> frame_with(const std::vector<SDL_Event>& input) {
        for (const SDL_Event& e : input) push(e);
        calls.clear();
        game->run_frame();
        return calls;
    }

    // Frames until the state leaves feedback (at most one countdown).
    void finish_feedback() {
        for (int i = 0; i < 200 && game->state == GAME_STATES.FEEDBACK; ++i) game->run_frame();
    }

    int correct_index() const { return game->level_manager->get_current_trial()->correct_index; }

    // The rows of the session log (header excluded).
    std::vector<std::string> rows() const {
        const fs::path file = folder.path() / "session_logs" / boramsol::session_log_file_name(session_name);
        if (!fs::exists(file)) return {};
        auto lines = session_test::crlf_lines(session_test::read_file(file));
        EXPECT_TRUE(lines.has_value());
        if (!lines || lines->empty()) return {};
        return {lines->begin() + 1, lines->end()};
    }

    session_test::TempFolder folder;
    session_test::ManualClock wall;
    DisplayRequest request;
    MemoryDisplay* memory = nullptr;
    ScriptedEvents* events = nullptr;
    long long ticks = 0;
    int shutdowns = 0;
    std::vector<DrawCall> calls;
    std::string session_name;
    std::unique_ptr<GameType> game;
};

// The game's real level generator, every call passed on, for a test that watches
// some of them: it overrides those and passes them on too.
class ForwardingLevels : public LevelGenerator {
public:
    template <typename... Args>
    explicit ForwardingLevels(Args&&... args) : real_(std::forward<Args>(args)...) {}
    void start_level(int level_index) override { real_.start_level(level_index); }
    const Trial* get_current_trial() const override { return real_.get_current_trial(); }
    bool check_answer(int option_index) override { return real_.check_answer(option_index); }
    bool next_trial() override { return real_.next_trial(); }
    bool is_last_level() const override { return real_.is_last_level(); }
    void next_level() override { real_.next_level(); }
    LevelInfo get_level_info() const override { return real_.get_level_info(); }
    int current_level_index() const override { return real_.current_level_index(); }

protected:
    LevelManager real_;
};

// The status column of a log row.
inline std::string status_of(const std::string& row) { return session_test::split_fields(row).at(1); }

}  // namespace engine_test
