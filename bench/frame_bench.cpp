// SPDX-License-Identifier: Apache-2.0
// Frame-cost benchmark: the CPU time of one frame of the real game (events, timer
// step, drawing and presenting, without the frame clock's wait) on a real SDL
// window surface at 1440 x 900, in each of the six states, as a ratio to the
// cheapest possible frame measured in the same run (fill the background, present).
// Also the browser overlay's per-frame work (build the state payload, encode it as
// JSON), as a share of the 16.7 ms budget of a 60 Hz frame.
//
// Only ratios are printed, so runs on different machines can be compared.
//
//   boramsol-bench [--frames N] [--rounds R] [--compare]
//
// --compare also measures the frames with less of what is drawn kept, to show
// what each kind of keeping buys.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "content/constants.h"
#include "engine/choice_engine.h"
#include "engine/game.h"
#include "platform/display.h"
#include "platform/platform_utils.h"
#include "tests/support/scripted_input.h"
#include "web/web_dom_overlay.h"

namespace {

using namespace boramsol;

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

class NoWait final : public FrameClock {
public:
    void tick(int) override {}
};

// The real game on a real SDL window (dummy video driver), with queued input, a
// clock that never waits and its log in a scratch folder.
struct BenchGame {
    explicit BenchGame(const std::filesystem::path& log_dir, bool browser_rules = false,
                       BrowserPage* page = nullptr) {
        EngineEnvironment env;
        env.prepare_platform = [] { start_display_subsystems(); };
        env.open_display = [](const DisplayRequest& r) -> std::unique_ptr<Display> {
            return std::make_unique<SdlWindowDisplay>(r);
        };
        auto ev = std::make_unique<engine_test::ScriptedEvents>();
        events = ev.get();
        env.events = std::move(ev);
        env.clock = std::make_unique<NoWait>();
        env.shut_down_display = [] {};
        env.session_log.log_dir = log_dir;
        env.display = display_settings_for({1440, 900});
        env.web = browser_rules;
        env.page = page;
        game = std::make_unique<Game>(std::move(env));
    }

    // One frame as the loop runs it, without the clock's wait; its CPU seconds.
    double frame() {
        const double t0 = thread_cpu_seconds();
        game->handle_events();
        game->update();
        game->draw();
        return thread_cpu_seconds() - t0;
    }
    // The frame that takes key k; Space and Return first wait, unmeasured, for the
    // press guard of the screen that shows, as a player reading it would.
    double frame_with(SDL_Keycode k) {
        if (k == SDLK_SPACE || k == SDLK_RETURN) wait_out_press_guard();
        events->queue.push_back(engine_test::key_event(k));
        return frame();
    }
    void wait_out_press_guard() {
        for (int i = 0; i < 4 * PRESS_GUARD_FRAMES && game->press_guard_running(); ++i) frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    engine_test::ScriptedEvents* events = nullptr;
    std::unique_ptr<Game> game;
};

// A page that takes every state text and gives no action.
class CountingPage final : public BrowserPage {
public:
    bool has_game_ui() override { return true; }
    std::optional<CanvasMetrics> canvas_metrics() override { return std::nullopt; }
    void focus_canvas() override {}
    std::optional<PageValue> consume_action() override { return std::nullopt; }
    void set_state(std::string_view) override { ++set_state_calls; }
    long long set_state_calls = 0;
};

struct Row {
    std::string name;
    double steady = 0;  // median seconds per steady frame
    double first = 0;   // median seconds of the first frame after the change
};

int arg_int(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == name) return std::max(1, std::atoi(argv[i + 1]));
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int frames = arg_int(argc, argv, "--frames", 60);
    const int rounds = arg_int(argc, argv, "--rounds", 15);
    bool compare = false;
    for (int i = 1; i < argc; ++i) compare = compare || std::string(argv[i]) == "--compare";

    const auto scratch = std::filesystem::temp_directory_path() /
                         ("boramsol-bench-" + std::to_string(static_cast<long long>(getpid())));
    std::filesystem::create_directories(scratch);

    try {
        BenchGame bench(scratch / "session_logs");
        Game& game = *bench.game;

        // The floor: the least a frame can do on this surface.
        std::vector<double> floor_samples;
        for (int r = 0; r < rounds; ++r) {
            const double t0 = thread_cpu_seconds();
            for (int i = 0; i < frames; ++i) {
                SDL_Surface* s = game.display().surface();
                const Color bg = COLORS.BACKGROUND;
                SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, bg.r, bg.g, bg.b));
                game.display().present();
            }
            floor_samples.push_back((thread_cpu_seconds() - t0) / frames);
        }
        const double floor = median(floor_samples);

        // Steady frames: `frames` frames with nothing changing, repeated `rounds` times.
        const auto steady = [&](const std::function<void()>& enter) {
            std::vector<double> samples;
            for (int r = 0; r < rounds; ++r) {
                enter();
                bench.frame();
                const double t0 = thread_cpu_seconds();
                for (int i = 0; i < frames; ++i) bench.frame();
                samples.push_back((thread_cpu_seconds() - t0) / frames);
            }
            return median(samples);
        };
        // First frames: the frame that shows a change, `rounds` times.
        const auto first = [&](const std::function<void()>& before, const std::function<double()>& change) {
            std::vector<double> samples;
            for (int r = 0; r < rounds; ++r) {
                before();
                samples.push_back(change());
            }
            return median(samples);
        };

        const auto to_menu = [&] {
            game.feedback_timer = 0;
            game.state = GAME_STATES.MENU;
            bench.frames(2);
        };
        const auto to_question = [&] {
            to_menu();
            bench.frame_with(SDLK_SPACE);
            while (game.level_study_active() || game.study_phase) bench.frame_with(SDLK_SPACE);
            bench.frame();
        };

        const auto measure_rows = [&] {
            std::vector<Row> rows;
            // The menu again after leaving a question.
            rows.push_back({"menu", steady(to_menu), first(to_question, [&] { return bench.frame_with(SDLK_ESCAPE); })});
            rows.push_back({"playing", steady(to_question),
                            first(to_menu, [&] {
                                bench.wait_out_press_guard();
                                bench.events->queue.push_back(engine_test::key_event(SDLK_SPACE));
                                const double t = bench.frame();
                                return t;
                            })});
            // Feedback: steady while the toast shows (the timer runs, nothing on screen moves).
            rows.push_back({"feedback",
                            steady([&] {
                                to_question();
                                bench.frame_with(SDLK_SPACE);
                            }),
                            first(to_question, [&] { return bench.frame_with(SDLK_SPACE); })});
            const auto to_level_complete = [&] {
                to_question();
                for (int q = 0; q < 5; ++q) {
                    bench.frame_with(SDLK_SPACE);
                    while (game.state == GAME_STATES.FEEDBACK) bench.frame();
                    while (game.state == GAME_STATES.PLAYING && (game.level_study_active() || game.study_phase)) {
                        bench.frame_with(SDLK_SPACE);
                    }
                }
            };
            rows.push_back({"level_complete", steady(to_level_complete),
                            first(
                                [&] {
                                    to_question();
                                    for (int q = 0; q < 4; ++q) {
                                        bench.frame_with(SDLK_SPACE);
                                        while (game.state == GAME_STATES.FEEDBACK) bench.frame();
                                    }
                                    bench.frame_with(SDLK_SPACE);
                                    while (game.feedback_timer > 1) bench.frame();
                                },
                                [&] { return bench.frame(); })});
            const auto to_game_complete = [&] {
                to_menu();
                game.total_score = 87;
                game.total_trials = 100;
                game.state = GAME_STATES.GAME_COMPLETE;
                bench.frame();
            };
            rows.push_back({"game_complete", steady(to_game_complete),
                            first(to_menu, [&] {
                                game.total_score = 87;
                                game.total_trials = 100;
                                game.state = GAME_STATES.GAME_COMPLETE;
                                return bench.frame();
                            })});
            rows.push_back({"guide", steady([&] {
                                to_menu();
                                bench.frame_with(SDLK_i);
                                bench.events->queue.push_back(engine_test::wheel_event(-3));
                                bench.frame();
                            }),
                            first(to_menu, [&] { return bench.frame_with(SDLK_i); })});
            {
                // Scrolling the guide is a change of its own.
                std::vector<double> samples;
                to_menu();
                bench.frame_with(SDLK_i);
                for (int r = 0; r < rounds; ++r) {
                    bench.events->queue.push_back(engine_test::wheel_event(r % 2 ? 1 : -1));
                    samples.push_back(bench.frame());
                }
                rows.push_back({"guide scrolled", 0, median(samples)});
            }
            return rows;
        };

        const std::vector<Row> rows = measure_rows();
        std::printf("Frame cost at 1440 x 900 (dummy video driver), as a ratio to the floor\n");
        std::printf("(fill the background and present), medians of %d rounds of %d frames.\n", rounds, frames);
        std::printf("Goals: steady <= 1.50, first frame after a change <= 10.00.\n\n");
        std::printf("  %-16s %8s %8s\n", "state", "steady", "first");
        bool met = true;
        for (const Row& r : rows) {
            const double s = r.steady / floor;
            const double f = r.first / floor;
            if (r.steady > 0) {
                std::printf("  %-16s %8.2f %8.2f%s\n", r.name.c_str(), s, f, (s > 1.5 || f > 10) ? "  (over)" : "");
                met = met && s <= 1.5 && f <= 10;
            } else {
                std::printf("  %-16s %8s %8.2f%s\n", r.name.c_str(), "-", f, f > 10 ? "  (over)" : "");
                met = met && f <= 10;
            }
        }
        std::printf("\n  frame cost goals: %s\n", met ? "met" : "NOT met");
        std::fflush(stdout);

        if (compare) {
            // What each kind of keeping buys: the same frames with frames left as they are
            // off (every frame drawn), then with text images, the guide's lines and the plain veil off too.
            game.set_frame_reuse(false);
            const std::vector<Row> no_reuse = measure_rows();
            game.ui_renderer->caching = false;
            const std::vector<Row> nothing = measure_rows();
            game.ui_renderer->caching = true;
            game.set_frame_reuse(true);
            std::printf("\nThe same with less kept (steady / first):\n\n");
            std::printf("  %-16s %17s %17s %17s\n", "state", "everything", "every frame drawn", "nothing kept");
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto cell = [&](const Row& r) {
                    char text[32];
                    if (r.steady > 0) {
                        std::snprintf(text, sizeof text, "%6.2f / %6.2f", r.steady / floor, r.first / floor);
                    } else {
                        std::snprintf(text, sizeof text, "     - / %6.2f", r.first / floor);
                    }
                    return std::string(text);
                };
                std::printf("  %-16s %17s %17s %17s\n", rows[i].name.c_str(), cell(rows[i]).c_str(),
                            cell(no_reuse[i]).c_str(), cell(nothing[i]).c_str());
            }
            std::fflush(stdout);
        }
        bench.game.reset();

        // The browser overlay: the state payload built, encoded and compared with the
        // last one handed to the page, once per frame, in each state of the page.
        CountingPage page;
        BenchGame web(scratch / "web_logs", true, &page);
        WebDomOverlay* overlay = apply_web_dom_overlay(*web.game, "kelvory_28");
        if (overlay == nullptr) throw std::runtime_error("the browser overlay did not install");
        Game& wg = *web.game;
        const auto payload_cost = [&] {
            std::vector<double> samples;
            for (int r = 0; r < rounds; ++r) {
                const double t0 = thread_cpu_seconds();
                for (int i = 0; i < frames; ++i) overlay->bridge.sync(overlay->_build_payload());
                samples.push_back((thread_cpu_seconds() - t0) / frames);
            }
            return median(samples);
        };
        struct PayloadRow {
            std::string name;
            double seconds = 0;
            long long calls = 0;  // setState calls over the steady frames
        };
        std::vector<PayloadRow> payload_rows;
        const auto measure_state = [&](const std::string& name) {
            web.frames(2);
            const long long before = page.set_state_calls;
            web.frames(frames);
            const long long calls = page.set_state_calls - before;
            payload_rows.push_back({name, payload_cost(), calls});
        };
        measure_state("menu");
        web.frame_with(SDLK_SPACE);
        while (wg.level_study_active() || wg.study_phase) web.frame_with(SDLK_SPACE);
        measure_state("playing");
        wg.feedback_timer = 1000000;  // a toast that stays while it is measured
        wg.feedback_text = "정답입니다";
        wg.state = GAME_STATES.FEEDBACK;
        measure_state("feedback");
        wg.feedback_timer = 0;
        wg.summary_lines = {"이번 단계 점수 4 / 5"};
        wg.state = GAME_STATES.LEVEL_COMPLETE;
        measure_state("level_complete");
        wg.total_score = 87;
        wg.total_trials = 100;
        wg.state = GAME_STATES.GAME_COMPLETE;
        measure_state("game_complete");
        wg.state = GAME_STATES.LICENSE;
        measure_state("guide");

        constexpr double FRAME_BUDGET = 1.0 / 60.0;
        std::printf("\nBrowser state payload per frame (built, encoded as JSON, compared with the last\n");
        std::printf("one handed over), as a share of the 16.7 ms frame budget. Goal: <= 2%%.\n");
        std::printf("setState calls over %d frames with nothing changing. Goal: 0.\n\n", frames);
        std::printf("  %-16s %8s %9s\n", "state", "budget", "setState");
        bool payload_met = true;
        for (const PayloadRow& r : payload_rows) {
            const double share = 100.0 * r.seconds / FRAME_BUDGET;
            const bool ok = share <= 2.0 && r.calls == 0;
            payload_met = payload_met && ok;
            std::printf("  %-16s %7.3f%% %9lld%s\n", r.name.c_str(), share, r.calls, ok ? "" : "  (over)");
        }
        std::printf("\n  payload goals: %s\n", payload_met ? "met" : "NOT met");
        web.game.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "boramsol-bench: %s\n", e.what());
        std::filesystem::remove_all(scratch);
        return 1;
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
