// SPDX-License-Identifier: Apache-2.0
#include "engine/desktop_entry.h"

#include <SDL.h>

#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "content/program_folders.h"
#include "content/text_tables.h"
#include "engine/banner.h"
#include "engine/game.h"
#include "platform/frame_trace.h"
#include "platform/screen_settings.h"
#include "platform/system_ending.h"
#include "sync/device_connection.h"
#if BORAMSOL_SENDS
#include "sync/http_curl.h"
#endif

namespace boramsol {

int run_desktop(const DesktopEntry& entry) {
    int status = 0;
    std::unique_ptr<ChoiceGame> game;
    auto report = [&](const char* what) {
        if (entry.error) *entry.error << "boramsol: " << what << '\n' << std::flush;
        status = 1;
    };
    try {
        if (entry.out) print_banner(*entry.out, get_platform());
        game = entry.make_game();
        // Logging off or shutting down with a game open still writes its row.
        set_system_ending_handler([&game] {
            if (game) game->_finish_session("stopped");
        });
        game->run();
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("unexpected failure");
    }
    // Whichever way the game ended, its open session is written as stopped.
    set_system_ending_handler(nullptr);
    if (game) game->_finish_session("stopped");
    game.reset();
    if (entry.shut_down_display) entry.shut_down_display();
    return status;
}

namespace {

// The game with every presented frame written to `trace`, with the state it showed,
// and the fonts it loaded noted.
std::unique_ptr<ChoiceGame> make_traced_game(FrameTrace& trace, EngineEnvironment environment) {
    // The window opens inside the game's constructor; its frames name the state of
    // the game once that exists.
    auto shown = std::make_shared<const ChoiceGame*>(nullptr);
    environment.open_display = [open = std::move(environment.open_display), &trace,
                                shown](const DisplayRequest& request) -> std::unique_ptr<Display> {
        return std::make_unique<ObservedDisplay>(open(request), [&trace, shown] {
            trace.frame(*shown != nullptr ? (*shown)->state : std::string_view("starting"));
        });
    };
    auto game = std::make_unique<Game>(std::move(environment));
    *shown = game.get();
    trace.mark("game-made");
    if (game->ui_renderer) {
        for (const FontHandle* font : {&game->ui_renderer->font_large, &game->ui_renderer->font_medium,
                                       &game->ui_renderer->font_small}) {
            trace.note("font", std::to_string(font->pixel_size()) + " " + std::to_string(font->face_index()) +
                                   " " + font->source());
        }
    }
    return game;
}

}  // namespace

DesktopCommand read_desktop_command(const std::vector<std::string>& args) {
    DesktopCommand command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") return {DesktopCommand::Kind::HELP, ""};
        if (arg == "--disconnect") return {DesktopCommand::Kind::DISCONNECT, ""};
        if (arg == "--connect") {
            // A code typed with spaces may arrive as several words.
            std::string code;
            for (std::size_t j = i + 1; j < args.size(); ++j) code += (j > i + 1 ? " " : "") + args[j];
            if (code.find_first_not_of(' ') == std::string::npos) return {DesktopCommand::Kind::NO_CODE, ""};
            return {DesktopCommand::Kind::CONNECT, code};
        }
    }
    return command;
}

std::string desktop_help_text() {
    return std::string(DESKTOP_HELP_TEXT);
}

int connect_desktop(const std::string& typed, const std::optional<std::filesystem::path>& data_folder,
                    std::ostream& out, std::ostream& error) {
    ConnectCodeProblem problem;
    const std::optional<ConnectCode> code = read_connect_code(typed, problem);
    if (!code) {
        error << connect_code_problem_text(problem) << '\n';
        return 1;
    }
#if BORAMSOL_SENDS
    CurlTransport transport;
    const SyncFailure checked = check_connection(transport, *code);
    // A code the server refuses is not kept; a server that cannot be reached now may
    // be reached later (a centre sets its computers up before the server is on).
    if (checked == SyncFailure::UNAUTHORIZED || checked == SyncFailure::REFUSED ||
        checked == SyncFailure::ADDRESS_REFUSED || checked == SyncFailure::CERTIFICATE) {
        error << sync_failure_text(checked) << '\n';
        return 1;
    }
    if (!data_folder || !save_connection(*data_folder, *code)) {
        error << SYNC_NOT_SAVED_TEXT << '\n';
        return 1;
    }
    if (checked == SyncFailure::NONE) {
        out << SYNC_CONNECTED_TEXT << '\n';
    } else {
        out << SYNC_SAVED_NOT_SENT_TEXT << ' ' << sync_failure_text(checked) << '\n';
    }
    return 0;
#else
    (void)data_folder;
    (void)out;
    error << SYNC_NOT_BUILT_TEXT << '\n';
    return 1;
#endif
}

int disconnect_desktop(const std::optional<std::filesystem::path>& data_folder, std::ostream& out,
                       std::ostream& error) {
    if (!data_folder || !load_connection(*data_folder)) {
        // Whatever is there (a damaged file) goes too.
        if (data_folder) remove_connection(*data_folder);
        out << SYNC_NOT_CONNECTED_TEXT << '\n';
        return 0;
    }
    if (!remove_connection(*data_folder)) {
        error << SYNC_NOT_SAVED_TEXT << '\n';
        return 1;
    }
    out << SYNC_DISCONNECTED_TEXT << '\n';
    return 0;
}

int run_desktop(const std::vector<std::string>& args) {
    const DesktopCommand command = read_desktop_command(args);
    switch (command.kind) {
        case DesktopCommand::Kind::HELP: std::cout << desktop_help_text(); return 0;
        case DesktopCommand::Kind::NO_CODE: std::cerr << desktop_help_text(); return 2;
        case DesktopCommand::Kind::CONNECT: return connect_desktop(command.code, user_data_folder(), std::cout, std::cerr);
        case DesktopCommand::Kind::DISCONNECT: return disconnect_desktop(user_data_folder(), std::cout, std::cerr);
        case DesktopCommand::Kind::PLAY: break;
    }
    // Off unless BORAMSOL_FRAME_TRACE names a file: what the process benchmark reads.
    const std::unique_ptr<FrameTrace> trace = FrameTrace::from_environment();
    settings();  // the window and type sizes are fixed before anything is printed
    if (trace) trace->mark("settings");
    // The sending to the family's database, only on a connected computer; it ends
    // after the game, once the last row is written.
    std::unique_ptr<DesktopSending> sending;
    DesktopEntry entry;
    entry.make_game = [&trace, &sending]() -> std::unique_ptr<ChoiceGame> {
        EngineEnvironment environment = EngineEnvironment::standard();
#if BORAMSOL_SENDS
        if (const std::optional<std::filesystem::path> data = user_data_folder()) {
            sending = start_desktop_sending(
                *data, environment.session_log.log_dir, [] { return std::make_unique<CurlTransport>(); },
                environment.session_log.wall_clock ? environment.session_log.wall_clock : WallClock(local_now));
        }
        if (sending) {
            environment.session_log.after_rows_written = [&sending,
                                                          written = std::move(environment.session_log.after_rows_written)] {
                if (written) written();
                sending->request();
            };
        }
#else
        (void)sending;  // a build without libcurl never sends
#endif
        if (trace) return make_traced_game(*trace, std::move(environment));
        return std::make_unique<Game>(std::move(environment));
    };
    entry.shut_down_display = [] { SDL_Quit(); };
    entry.out = &std::cout;
    entry.error = &std::cerr;
    return run_desktop(entry);
}

}  // namespace boramsol
