// SPDX-License-Identifier: Apache-2.0
// Long random play: the real game object driven for many frames by random input of
// every kind it handles or ignores (and, for the browser rules, random page action
// words), with the game's promises checked after every frame and every session row
// checked against the games that were seen to start and end.
//
// BORAMSOL_SOAK_SEED=<number> replays one run (the seed is printed with any
// failure); BORAMSOL_SOAK_FRAMES=<n> sets the number of frames over both runs
// (200000 by default; 10000000 for the long run).
//
// BORAMSOL_SOAK_TRACE=<folder> writes what each run saw into <folder>/soak_desktop.trace
// and <folder>/soak_browser.trace: every frame's state and figures, every state handed
// to the page (when it differs from the one before), a hash of the picture of every
// 128th frame, and the log's rows at the end. Two builds that play alike write equal
// traces (scripts/soak_trace.sh compares them).
//
// Drawing: a frame is drawn (a few milliseconds, mostly text) only every 128th
// frame, except in a stretch of 256 frames out of every 16384, where every frame is
// drawn, so that drawing under every random state is still covered while the run
// stays quick. Input handling and the timer step, which make every state change,
// run in every frame. The
// desktop run uses the smallest window, 1100 x 740, where the fourth option lies
// below the window's edge; the browser run uses its fixed 1440 x 900.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screen_settings.h"
#include "tests/support/engine_test_support.h"
#include "web/web_dom_overlay.h"

using namespace engine_test;

namespace {

// Plays the game through its event, update and draw calls for many frames of seeded random input,
// once as the desktop game and once as the browser game. SoakRun makes a frame's input, lets the
// game handle it and compares the result with what was seen from outside. GameLog is the meeting
// point: RecordingLevels fills it, track_games marks the games that ended, and totals, states and
// session rows are held against it. A failure ends the run at the close of its frame, so the order
// of steps in run() decides what each check sees.
constexpr int ANSWERS_PER_GAME = TOTAL_LEVELS * TRIALS_PER_LEVEL;

struct SoakSettings {
    std::uint64_t seed = 20240501;
    long long frames = 200000;
    std::string trace_folder;  // empty: no trace
};

// A variable that is unset or empty leaves its default in place. Both tests call this for
// themselves, so with "random" each draws a seed of its own, and the seed printed with a run
// replays that run.
SoakSettings soak_settings() {
    SoakSettings s;
    if (const char* seed = std::getenv("BORAMSOL_SOAK_SEED"); seed && *seed) {
        // Text that does not begin with a number gives seed 0 through strtoull, which is still a
        // seed that can be replayed.
        s.seed = std::string(seed) == "random" ? std::random_device{}() : std::strtoull(seed, nullptr, 10);
    }
    if (const char* frames = std::getenv("BORAMSOL_SOAK_FRAMES"); frames && *frames) {
        // atoll gives 0 for text that is no number, and the floor lifts that to 1000 frames: 600
        // for the desktop run and 400 for the browser run.
        s.frames = std::max(1000LL, std::atoll(frames));
    }
    if (const char* trace = std::getenv("BORAMSOL_SOAK_TRACE"); trace && *trace) s.trace_folder = trace;
    return s;
}

// ---------------------------------------------------------------- what the game did

struct GameRecord {
    int correct = 0;
    int wrong = 0;
    bool completed = false;
    // Set when the session is no longer active, when the next game starts or when the window
    // closes. From then on a further answer is a fault, and the game is expected to have its row
    // in the log.
    bool ended = false;
};

// Games as the level generator saw them: a game starts with level index 0 (only a
// new game asks for it) and every answer is checked there.
struct GameLog {
    std::vector<GameRecord> games;
    bool closed = false;  // the window close has been handled
    std::string fault;    // the first thing that should not have happened

    // A later index inside a running game changes nothing here, since the game's record goes on
    // across its levels. With no game at all the call is noted and no record is made.
    void level_started(int index) {
        if (index != 0) {
            if (games.empty()) {
                note("a later level started before any game");
            } else if (games.back().ended) {
                // After the window close the frame's page action still runs; a "next"
                // then opens a session of its own, which the clean-up finishes.
                if (!closed) note("a later level started outside a game");
                // The record is added even where a fault was noted, so that answers and rows that
                // follow have a game of their own to be counted against.
                games.emplace_back();
            }
            return;
        }
        if (!games.empty()) games.back().ended = true;  // the game before ended first
        games.emplace_back();
    }
    void answered(bool right) {
        if (games.empty() || games.back().ended) {
            note("an answer was taken outside a running game");
            return;
        }
        (right ? games.back().correct : games.back().wrong) += 1;
    }
    // Keeps the first fault alone, because later ones often follow from it. Nothing fails at this
    // point: run() looks at the text near the end of the frame and reports it there.
    void note(const std::string& what) {
        if (fault.empty()) fault = what;
    }
};

// The game's real level generator, seeded by the run, telling the log what it is asked.
class RecordingLevels final : public ForwardingLevels {
public:
    RecordingLevels(Rng& rng, GameLog& log) : ForwardingLevels(ProverbBank::standard(), rng), log_(log) {}

    void start_level(int level_index) override {
        log_.level_started(level_index);
        real_.start_level(level_index);
    }
    bool check_answer(int option_index) override {
        // The real generator judges first and its verdict is passed on unchanged, so recording
        // does not alter play. The log's counts are then independent of the game's own totals,
        // which check_invariants compares with them.
        const bool right = real_.check_answer(option_index);
        log_.answered(right);
        return right;
    }

private:
    GameLog& log_;
};

// ---------------------------------------------------------------- the page

// A page whose buttons queue action words; in some stretches it is missing or every
// call fails.
class SoakPage final : public BrowserPage {
public:
    bool present = true;
    bool failing = false;
    std::deque<std::optional<PageValue>> actions;
    // Two layers tell two cases apart: the outer one is empty when no word was asked for or the
    // call threw, the inner one when the page was asked and gave nothing. run() resets it before
    // update(), so it speaks of that frame alone.
    std::optional<std::optional<PageValue>> taken;  // what consumeAction gave this frame
    std::optional<CanvasMetrics> metrics;
    long long focus_calls = 0;
    long long states_received = 0;
    std::string last_state;

    bool has_game_ui() override { return present; }
    std::optional<CanvasMetrics> canvas_metrics() override { return metrics; }
    void focus_canvas() override {
        // Counted before the throw, so an attempt to focus is seen even on a failing page.
        ++focus_calls;
        if (failing) throw std::runtime_error("focusCanvas failed");
    }
    std::optional<PageValue> consume_action() override {
        // Throws before the queue is touched, so waiting words stay and are taken once a later
        // stretch works again, perhaps in quite another state.
        if (failing) throw std::runtime_error("consumeAction failed");
        if (actions.empty()) {
            taken = std::optional<PageValue>();
            return std::nullopt;
        }
        taken = actions.front();
        actions.pop_front();
        return *taken;
    }
    void set_state(std::string_view json) override {
        if (failing) throw std::runtime_error("setState failed");
        // Counts deliveries that succeeded; write_trace compares the count to notice a new one
        // even when its text is the same as before.
        ++states_received;
        last_state.assign(json);
    }
};

// The word the bridge makes of a page value ("" for none).
std::string word_of(const std::optional<PageValue>& value) {
    if (!value) return "";
    if (const auto* b = std::get_if<bool>(&*value)) return *b ? "true" : "";
    // A number other than 0, NaN included, becomes a text that equals none of the words
    // check_page_action looks for. So 3.5 or 1e300 taken from the queue is expected to do nothing,
    // just as 0 and false are, which give the empty word.
    if (const auto* d = std::get_if<double>(&*value)) return *d == 0 ? "" : "(number)";
    return std::get<std::string>(*value);
}

// ---------------------------------------------------------------- the trace

// FNV-1a over the visible pixels of a surface, row by row (the padding at the end of
// a row left out).
std::uint64_t picture_hash(SDL_Surface* surface) {
    std::uint64_t h = 1469598103934665603ULL;
    if (!surface) return h;
    // Bytes in a row that belong to the picture: 1440 pixels of 4 bytes make 5760. The pitch may
    // be larger, and hashing the padding would let two equal pictures differ.
    const int row_bytes = surface->w * surface->format->BytesPerPixel;
    const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        // Widened before the multiplication, so the offset of a row is not worked out in int.
        const unsigned char* row = pixels + static_cast<std::ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < row_bytes; ++x) {
            h ^= row[x];
            h *= 1099511628211ULL;
        }
    }
    return h;
}

// ---------------------------------------------------------------- one run

const std::array<std::string_view, 6> ALL_STATES{GAME_STATES.MENU,           GAME_STATES.PLAYING,
                                                 GAME_STATES.FEEDBACK,       GAME_STATES.LEVEL_COMPLETE,
                                                 GAME_STATES.GAME_COMPLETE, GAME_STATES.LICENSE};

// The index is also the slot in Figures::entered, so both follow the order of ALL_STATES. An
// unknown state gives -1, which check_invariants reports and run() keeps away from the array.
int state_number(std::string_view state) {
    for (std::size_t i = 0; i < ALL_STATES.size(); ++i) {
        if (ALL_STATES[i] == state) return static_cast<int>(i);
    }
    return -1;
}

struct Figures {
    // Frames that ended without a failure; the one that broke the run off is not counted.
    long long frames = 0;
    long long drawn = 0;
    long long events = 0;
    long long actions = 0;
    long long games = 0;
    long long completed = 0;
    long long stopped = 0;
    long long rows = 0;
    // The run starts from "no state", so its first frame counts as an entry too: menu, menu,
    // playing adds one to the menu and one to playing.
    std::array<long long, 6> entered{};  // frames that ended in a state the frame before did not
};

// Everything the frame changes that input must not change when it is ignored.
struct Snapshot {
    std::string_view state;
    int focus, score, trials, offset, timer;
    bool session;
    // Together with the answers this catches a game that was restarted or an answer that was taken
    // while the other figures happened to stay the same.
    std::size_t games;
    int answers;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

class SoakRun {
public:
    // Input and levels draw from two generators made from the one seed, so a draw by the level
    // generator does not shift the choice of input directly, and the same seed repeats both.
    SoakRun(bool web, std::uint64_t seed, long long frames, const std::string& trace_folder = {})
        : web_(web), rng_(seed), level_rng_(seed ^ 0x9E3779B97F4A7C15ULL), frames_(frames) {
        if (!trace_folder.empty()) {
            trace_.open(fs::path(trace_folder) / (web ? "soak_browser.trace" : "soak_desktop.trace"),
                        std::ios::binary | std::ios::trunc);
            // The failure is recorded while the run is being built; run() then finds it at the end
            // of its first frame and stops there.
            if (!trace_) ADD_FAILURE() << "the trace cannot be written into " << trace_folder;
        }
        HarnessOptions o = web ? HarnessOptions::browser() : HarnessOptions::at(1100, 740);
        o.page = web ? &page_ : nullptr;
        // The factory reaches level_rng_ and log_ through this, so the object has to stay where it
        // is for as long as the harness may ask for levels.
        o.levels = [this] { return std::make_unique<RecordingLevels>(level_rng_, log_); };
        h_ = std::make_unique<Harness<>>(o);
        // Stays null in the desktop run. check_drawing uses it in its browser branch alone, which
        // is what keeps the null pointer out of use.
        if (web) overlay_ = apply_web_dom_overlay(*h_->game, "kelvory_28");
        // Needs the harness, whose temporary folder and session name make up the path, so it comes
        // after h_.
        log_file_ = h_->folder.path() / "session_logs" / session_log_file_name(h_->session_name);
        width_ = o.width;
        height_ = o.height;
    }

    // One frame goes: page condition, input, handle_events, page words and timer in update(),
    // bookkeeping of games and rows, drawing, invariants, trace. Bookkeeping stands before the
    // invariants because they compare the game with records that have to be up to date.
    Figures run() {
        ChoiceGame& g = *h_->game;
        int previous_state = -1;
        std::size_t games_seen = 0;
        for (long long frame = 0; frame < frames_; ++frame) {
            frame_ = frame;
            const bool last = frame + 1 == frames_;
            if (web_) page_stretch(frame);
            // The log grows during a frame, so a new game is noticed at the top of the next one
            // and its style of play is drawn there, once per game. Without such games random
            // Escapes would cut many short before the last level.
            if (log_.games.size() != games_seen) {
                games_seen = log_.games.size();
                marathon_ = chance(0.3);  // some games are played through to the end
            }

            // Input for this frame.
            bool noise_only = false;
            const std::vector<SDL_Event> batch = make_batch(noise_only);
            figures_.events += static_cast<long long>(batch.size());
            for (const SDL_Event& e : batch) h_->push_at_once(e);
            // No new words are added in the last frame, but words left from earlier frames can
            // still be taken by the update() after the close.
            if (web_ && !last) queue_page_actions();

            // Taken when the batch is queued but not yet handled, so the two snapshots enclose
            // handle_events() and nothing else; the countdown, which moves in update(), cannot
            // disturb the comparison.
            const Snapshot before = snapshot();
            if (!g.handle_events()) fail("the loop ended without a window close");
            if (noise_only && !(snapshot() == before)) fail("input that the game ignores changed it");
            if (last) close_window();

            // Read after the input was handled: a key in this frame may have changed the state
            // already, and the page's word is judged by the state that update() finds.
            const std::string_view before_update = g.state;
            const long long focus_before = page_.focus_calls;
            // A word that comes within the press guard of the screen it would act on
            // does nothing (the menu and the message have none).
            const bool guarded = g._press_too_soon();
            const int ring_before = g.keyboard_focus_index;
            page_.taken.reset();
            g.update();
            if (web_) check_page_action(before_update, focus_before, guarded, ring_before);

            // Comes after update(), where a waiting "next" may have opened one more session, and
            // before track_games, which in the last frame expects a row for every game that has
            // ended.
            if (last) g._finish_session("stopped");  // the entry's clean-up
            track_games(last);

            // The first fully drawn stretch is frames 8192 to 8447, the next 24576 to 24831. A
            // desktop run of 120000 frames meets seven of them, a browser run of 80000 five.
            const bool draw_all = frame % 16384 >= 8192 && frame % 16384 < 8192 + 256;
            if (draw_all || frame % 128 == 0 || last) {
                // Cleared before the drawing so that check_drawing sees this frame's calls alone,
                // and again below so that none are carried into the next frame.
                h_->calls.clear();
                g.draw();
                ++figures_.drawn;
                check_drawing();
            }
            h_->calls.clear();

            check_invariants(last);
            if (trace_) write_trace(frame);
            const int now = state_number(g.state);
            if (now >= 0 && now != previous_state) ++figures_.entered[static_cast<std::size_t>(now)];
            previous_state = now;
            if (!log_.fault.empty()) fail(log_.fault);
            // True for a failure recorded anywhere in the test so far, including those that fail()
            // adds without stopping. Breaking here lets a frame report all it found but keeps
            // later frames from repeating it.
            if (::testing::Test::HasFailure()) break;
            ++figures_.frames;
        }
        check_whole_log();
        if (trace_) trace_ << "LOG\n" << session_test::read_file(log_file_) << "END\n";
        figures_.games = static_cast<long long>(log_.games.size());
        // A game that did not reach its final screen counts as stopped, whether by Escape, by the
        // page's menu word or by the close.
        for (const GameRecord& game : log_.games) (game.completed ? figures_.completed : figures_.stopped) += 1;
        return figures_;
    }

private:
    // ------------------------------------------------------------ randomness

    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
    // Both ends are included and lo may not exceed hi. pick() therefore needs a list with at least
    // one item: an empty one would ask for a number between 0 and -1.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    template <typename T>
    T pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

    int coordinate(int extent) {
        // Three draws in six land from 0 to 40 pixels past the extent, for 740 from 0 to 780, so
        // many presses hit something. The others try the exact edges, the limits of int, far
        // values and values just below 0.
        switch (between(0, 5)) {
            case 0: return pick(std::vector<int>{INT_MIN, INT_MAX, -1, 0, extent, extent - 1});
            case 1: return between(-100000, 100000);
            case 2: return between(-50, -1);
            default: return between(0, extent + 40);
        }
    }
    float fraction() {
        // SDL gives a finger's place as a fraction of the window, 0 to 1. Four draws in six keep
        // to that; the rest include NaN, infinities and huge values, which have no pixel to
        // become.
        switch (between(0, 5)) {
            case 0:
                return pick(std::vector<float>{std::nanf(""), std::numeric_limits<float>::infinity(),
                                               -std::numeric_limits<float>::infinity(), -0.5f, 1.0f, 1.5f,
                                               0.0f, -1e30f, 1e30f});
            case 1: return std::uniform_real_distribution<float>(-3.0f, 4.0f)(rng_);
            default: return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_);
        }
    }
    int wheel_steps() {
        switch (between(0, 3)) {
            // The limits of int try the sums and the sign change made with wheel steps: INT_MIN
            // has no positive counterpart in int, and a flipped wheel asks for one.
            case 0: return pick(std::vector<int>{INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 1000000, -1000000});
            default: return between(-12, 12);
        }
    }

    // ------------------------------------------------------------ input

    SDL_Event wheel() {
        SDL_Event e = wheel_event(wheel_steps());
        if (chance(0.3)) e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
        e.wheel.x = wheel_steps();
        return e;
    }
    SDL_Event left_click_at_option(int index) {
        // The centre is used as it stands, even where the option lies below the window's edge, so
        // such an option is still answered in the run.
        const Rect& r = h_->game->option_rects.at(static_cast<std::size_t>(index));
        return click_event(r.centerx(), r.centery());
    }
    SDL_Event finger_at_option(int index) {
        const Rect& r = h_->game->option_rects.at(static_cast<std::size_t>(index));
        // Half a pixel is added so that the way back from fraction to pixel does not fall just
        // short: pixel 550 of 1100 becomes 550.5 / 1100, and times 1100 it is 550.5, still inside
        // pixel 550.
        return finger_event((static_cast<float>(r.centerx()) + 0.5f) / static_cast<float>(width_),
                            (static_cast<float>(r.centery()) + 0.5f) / static_cast<float>(height_));
    }
    // Dereferences the current question, so it is called only while one is being played.
    int correct_index() const { return h_->game->level_manager->get_current_trial()->correct_index; }
    int option_count() const { return static_cast<int>(h_->game->option_rects.size()); }

    // Something the game ignores whatever its state.
    SDL_Event noise() {
        SDL_Event e{};
        const std::vector<SDL_Keycode> any_key{SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_i,   SDLK_UP,
                                               SDLK_DOWN,  SDLK_LEFT,   SDLK_RIGHT,  SDLK_a,   SDLK_TAB};
        const std::vector<SDL_Keycode> unhandled{SDLK_a,      SDLK_z,       SDLK_TAB,    SDLK_BACKSPACE,
                                                 SDLK_F1,     SDLK_KP_ENTER, SDLK_0,     SDLK_UNKNOWN,
                                                 SDLK_LSHIFT, SDLK_DELETE,  SDLK_HOME,   SDLK_PAGEDOWN,
                                                 SDLK_KP_8,   SDLK_KP_2,    SDLK_AC_BACK, 0x7fffffff};
        // What this returns has to be ignored in every state, because run() compares snapshots
        // around a batch of it. An event that gains a meaning in the game must leave these lists.
        switch (between(0, 13)) {
            // These are mostly keys that do act when first pressed; the repeat count above 0 is
            // what makes them noise.
            case 0: return key_event(pick(any_key), static_cast<Uint8>(between(1, 255)));  // a key held down
            case 1: return key_event(pick(unhandled));
            case 2:
                e = key_event(pick(any_key));
                e.type = SDL_KEYUP;
                return e;
            case 3:  // middle, right and the side buttons
                return click_event(coordinate(width_), coordinate(height_), static_cast<Uint8>(between(2, 5)));
            case 4:  // SDL's mouse copy of a touch
                return click_event(coordinate(width_), coordinate(height_), SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
            case 5:
                e = click_event(coordinate(width_), coordinate(height_), static_cast<Uint8>(between(1, 5)));
                e.type = SDL_MOUSEBUTTONUP;
                return e;
            case 6:
                e.type = SDL_MOUSEMOTION;
                e.motion.x = coordinate(width_);
                e.motion.y = coordinate(height_);
                e.motion.xrel = coordinate(width_);
                return e;
            case 7:
                e = finger_event(fraction(), fraction());
                e.type = chance(0.5) ? SDL_FINGERUP : SDL_FINGERMOTION;
                return e;
            case 8:
                e.type = SDL_WINDOWEVENT;
                e.window.event = static_cast<Uint8>(between(0, 16));  // resized, focus, even "close"
                e.window.data1 = coordinate(width_);
                e.window.data2 = coordinate(height_);
                return e;
            case 9:
                e.type = SDL_TEXTINPUT;
                // The same characters as two keys that act, so typed text must not be taken for a
                // second press of them.
                std::snprintf(e.text.text, sizeof e.text.text, "%s", chance(0.5) ? " " : "i");
                return e;
            case 10:
                e.type = pick(std::vector<Uint32>{SDL_USEREVENT, SDL_CONTROLLERBUTTONDOWN, SDL_JOYAXISMOTION,
                                                  SDL_KEYMAPCHANGED, SDL_RENDER_TARGETS_RESET, SDL_LASTEVENT,
                                                  SDL_APP_WILLENTERBACKGROUND, SDL_CLIPBOARDUPDATE});
                return e;
            case 11:
                return key_event(pick(any_key), 1);
            default: {
                // A mouse copy of a touch on an option would answer a second time.
                if (option_count() > 0 && h_->game->state == GAME_STATES.PLAYING) {
                    SDL_Event copy = left_click_at_option(between(0, option_count() - 1));
                    copy.button.which = SDL_TOUCH_MOUSEID;
                    return copy;
                }
                return key_event(SDLK_SPACE, 2);
            }
        }
    }

    // Input that may mean something, chosen so that games move on.
    void meaningful(std::vector<SDL_Event>& out) {
        ChoiceGame& g = *h_->game;
        // The state is the one before the batch: events are queued first and handled later. A
        // second call for the same batch may therefore aim at a screen that the first call's input
        // has already left, which mixes the order of input further.
        const std::string_view s = g.state;
        const bool in_game = s == GAME_STATES.PLAYING || s == GAME_STATES.FEEDBACK;
        // Escape is drawn afresh on every call. In play 0.0015 is about one call in 667, and a
        // game to be played through gets 0.00001; outside play one in 20 keeps the run moving
        // between screens.
        const double escape = in_game ? (marathon_ ? 0.00001 : 0.0015) : 0.05;
        if (g.stop_asking) {
            // The desktop's question "그만할까요?" (opened by a press on the top bar's
            // button) mostly keeps playing, by key or press; now and then it leaves.
            const Rect leave = g.stop_leave_rect();
            const Rect keep = g.stop_keep_rect();
            // Leaving ends the game, so it is kept rare, and rarer still by a factor of 100 in a
            // game that should reach its end.
            if (chance(marathon_ ? 0.0001 : 0.01)) {
                out.push_back(click_event(leave.centerx(), leave.centery()));
            } else {
                switch (between(0, 2)) {
                    case 0:
                        // A second Escape in the same batch would leave the game once
                        // the first has closed the question, as Escape in play does.
                        if (out.empty()) {
                            out.push_back(key_event(SDLK_ESCAPE));
                            break;
                        }
                        [[fallthrough]];
                    case 1:  // an arrow of the batch that opened it may have moved the focus
                        out.push_back(key_event(SDLK_LEFT));
                        out.push_back(key_event(chance(0.5) ? SDLK_SPACE : SDLK_RETURN));
                        break;
                    default: out.push_back(click_event(keep.centerx(), keep.centery())); break;
                }
            }
            return;
        }
        if (chance(escape)) {
            out.push_back(key_event(SDLK_ESCAPE));
            return;
        }
        const SDL_Keycode press = chance(0.5) ? SDLK_SPACE : SDLK_RETURN;
        if (s == GAME_STATES.PLAYING && option_count() > 0) {
            // Four draws in ten answer rightly, by click or by keys, three try an arrow with a
            // press, a random click or a random finger, and three go on to the general input
            // below.
            switch (between(0, 9)) {
                case 0:
                case 1:
                    out.push_back(left_click_at_option(correct_index()));
                    return;
                case 2:
                case 3:  // right with the keyboard: up to the first option, then down
                    // Three Ups cover the longest way, from the fourth option at index 3 to index
                    // 0. For a right answer at index 2 two Downs follow, then the press.
                    for (int i = 0; i < 3; ++i) out.push_back(key_event(SDLK_UP));
                    for (int i = 0; i < correct_index(); ++i) out.push_back(key_event(SDLK_DOWN));
                    out.push_back(key_event(press));
                    return;
                case 4:
                    out.push_back(key_event(pick(std::vector<SDL_Keycode>{SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT})));
                    out.push_back(key_event(press));
                    return;
                case 5:
                    out.push_back(left_click_at_option(between(0, option_count() - 1)));
                    return;
                case 6:
                    out.push_back(finger_at_option(between(0, option_count() - 1)));
                    return;
                default:
                    break;
            }
        }
        // Most input in the guide is the wheel, so that its scroll offset is driven through large
        // and small steps before the guide is left again.
        if (s == GAME_STATES.LICENSE && chance(0.6)) {
            out.push_back(wheel());
            return;
        }
        if (s == GAME_STATES.MENU && chance(0.3)) {
            out.push_back(key_event(SDLK_i));
            return;
        }
        switch (between(0, 11)) {
            case 0:
            case 1:
            case 2: out.push_back(key_event(press)); return;
            case 3: out.push_back(key_event(SDLK_i)); return;
            case 4:
                out.push_back(key_event(pick(std::vector<SDL_Keycode>{SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT})));
                return;
            case 5: out.push_back(wheel()); return;
            case 6: out.push_back(finger_event(fraction(), fraction())); return;
            case 7:
            case 8: out.push_back(click_event(coordinate(width_), coordinate(height_))); return;
            default:
                if (s == GAME_STATES.MENU && chance(0.7)) return;  // the menu and the guide get their visits
                // Once a game has been seen there are always four rectangles, so on other screens
                // this presses where the options were. Before the first game there are none, and a
                // random place is used.
                out.push_back(option_count() > 0 ? left_click_at_option(between(0, option_count() - 1))
                                                 : click_event(coordinate(width_), coordinate(height_)));
                return;
        }
    }

    std::vector<SDL_Event> make_batch(bool& noise_only) {
        std::vector<SDL_Event> batch;
        const double roll = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
        // Of all frames 45 in 100 get no input, 15 get noise alone and 40 get input that may act.
        // The quiet ones let the countdown run without interference.
        if (roll < 0.45) return batch;
        if (roll < 0.60) {
            // Set in this branch alone; the caller passes it in as false. It promises that nothing
            // in the batch may change the game, so meaningful() must not be called here.
            noise_only = true;
            for (int i = between(1, 4); i > 0; --i) batch.push_back(noise());
            // A wheel is ignored everywhere but in the guide.
            if (h_->game->state != GAME_STATES.LICENSE && chance(0.3)) batch.push_back(wheel());
            return batch;
        }
        // One to three rounds, each with up to two chances of noise after it, so ignored events
        // also stand between events that count and must not disturb them.
        for (int i = between(1, 3); i > 0; --i) {
            meaningful(batch);
            for (int j = between(0, 2); j > 0; --j) {
                if (chance(0.4)) batch.push_back(noise());
            }
        }
        return batch;
    }

    // The last frame's input goes on with the window close and input after it, which
    // is dropped. Events are handled one by one, so handling them in two calls is the
    // same as one batch, and shows the state the close found.
    void close_window() {
        ChoiceGame& g = *h_->game;
        Snapshot expected = snapshot();
        // The close is expected to end the session and leave the rest as it was. If one of the
        // five inputs after it were handled, a state, a score or a focus could differ from this.
        expected.session = false;
        for (const SDL_Event& e : {quit_event(), key_event(SDLK_SPACE), key_event(SDLK_i), key_event(SDLK_ESCAPE),
                                   click_event(width_ / 2, height_ / 2), key_event(SDLK_RETURN)}) {
            h_->push_at_once(e);
            ++figures_.events;
        }
        if (g.handle_events()) fail("the window close did not end the loop");
        if (!(snapshot() == expected)) fail("the window close changed the game, or input after it was handled");
        // Set before the update() that follows, because level_started asks for it when a waiting
        // "next" begins a level after the close.
        log_.closed = true;
        if (!log_.games.empty()) log_.games.back().ended = true;
    }

    // ------------------------------------------------------------ the page

    void page_stretch(long long frame) {
        // The page's condition is drawn at frame 0 and then every 4096 frames, and holds in
        // between. Missing and failing are drawn apart, so both can be true at once.
        if (frame % 4096 != 0) return;
        page_.present = !chance(0.08);
        page_.failing = chance(0.08);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // Two draws in seven leave the metrics out. The others give complete sets, sets with gaps,
        // and sets with NaN, infinities, zero or negative sizes, so the handling of touch and
        // pointer places meets figures it cannot divide by.
        switch (between(0, 6)) {
            case 0:
            case 1: page_.metrics.reset(); break;
            case 2: page_.metrics = CanvasMetrics{0, 0, 1440, 900, {}, {}, 1440, 900}; break;
            case 3: page_.metrics = CanvasMetrics{100, 50, 720, 450, 460, 275, 1280, 800}; break;
            case 4: page_.metrics = CanvasMetrics{nan, 50, 0, 450, {}, {}, 0, 800}; break;
            case 5: page_.metrics = CanvasMetrics{-inf, {}, -720, 1e-300, 1e300, -5, inf, nan}; break;
            default: page_.metrics = CanvasMetrics{{}, {}, {}, {}, 10, 10, {}, {}}; break;
        }
    }

    void queue_page_actions() {
        // A missing or failing page does not empty its queue, so it is capped. The test is made
        // once per frame: with 7 waiting, a frame that adds three words ends at 10.
        if (page_.actions.size() >= 8) return;
        const std::size_t held = page_.actions.size();
        const std::string_view s = h_->game->state;
        auto word = [&](const char* w) { page_.actions.emplace_back(std::in_place, std::string(w)); };
        // Words are chosen by the state at this moment but may wait behind others, so a "start"
        // from the menu can be taken in the middle of play. It must then do nothing, which
        // check_page_action tests.
        if (s == GAME_STATES.MENU && chance(0.04)) word("start");
        if (s == GAME_STATES.LEVEL_COMPLETE && chance(0.12)) word("next");
        if (s == GAME_STATES.LEVEL_COMPLETE && !marathon_ && chance(0.06)) word("menu");
        if ((s == GAME_STATES.GAME_COMPLETE || s == GAME_STATES.LICENSE) && chance(0.08)) word("menu");
        if (s == GAME_STATES.MENU && chance(0.02)) word("guide");
        if ((s == GAME_STATES.PLAYING || s == GAME_STATES.FEEDBACK) && chance(0.03)) {
            page_.actions.emplace_back(std::in_place, "answer " + std::to_string(between(1, 4)));
        }
        if (chance(0.04)) {
            // Near misses, words with stray spaces or other case, answers out of range and values
            // that are not text. Some exact words are among them, to arrive in states where they
            // have no meaning.
            static const std::vector<std::optional<PageValue>> junk{
                PageValue(std::string("restart")), PageValue(std::string("start")), PageValue(std::string("next")),
                PageValue(std::string("menu")),    PageValue(std::string("")),      PageValue(std::string(" start")),
                PageValue(std::string("START")),   PageValue(std::string("Menu")),  PageValue(std::string("next ")),
                PageValue(std::string("메뉴")),    PageValue(std::string("bogus")), PageValue(0.0),
                PageValue(1.0),                    PageValue(-1.0),                 PageValue(3.5),
                PageValue(std::nan("")),           PageValue(1e300),                PageValue(true),
                PageValue(false),                  std::nullopt,                    PageValue(std::string("answer 0")),
                PageValue(std::string("answer 5")), PageValue(std::string("answer")), PageValue(std::string("answer 01")),
                PageValue(std::string("answer -2")), PageValue(std::string("guide ")), PageValue(std::string("answer 4 "))};
            page_.actions.push_back(pick(junk));
        }
        figures_.actions += static_cast<long long>(page_.actions.size() - held);
    }

    // The page's word counts only in its own states, and then focuses the canvas.
    void check_page_action(std::string_view before, long long focus_before, bool guarded, int ring_before) {
        ChoiceGame& g = *h_->game;
        // The press guard empties the word, so from here on a guarded word is held to the same
        // rule as no word: no change of state and no focus.
        const std::string word = page_.taken && !guarded ? word_of(*page_.taken) : "";
        std::optional<std::string_view> expected;
        if (word == "start" && before == GAME_STATES.MENU) expected = GAME_STATES.PLAYING;
        if (word == "next" && before == GAME_STATES.LEVEL_COMPLETE) expected = GAME_STATES.PLAYING;
        if (word == "menu" && (before == GAME_STATES.LEVEL_COMPLETE || before == GAME_STATES.GAME_COMPLETE ||
                               before == GAME_STATES.LICENSE)) {
            expected = GAME_STATES.MENU;
        }
        if (word == "guide" && before == GAME_STATES.MENU) expected = GAME_STATES.LICENSE;
        // An ending pressed on the page answers it (the countdown may end in the same
        // frame only on a question that was already answered, which it is not).
        int answered = -1;
        for (int n = 1; n <= 4; ++n) {
            // The page counts options from 1 and the game from 0: "answer 3" is index 2. The whole
            // text is compared, so "answer 01" or "answer 4 " matches nothing and is expected to
            // be ignored.
            if (word == "answer " + std::to_string(n) && before == GAME_STATES.PLAYING && n <= option_count()) {
                expected = GAME_STATES.FEEDBACK;
                answered = n - 1;
            }
        }
        // An answer from the page must leave the keyboard focus on the option where it was before
        // the update.
        if (answered >= 0 && g.keyboard_focus_index != ring_before) {
            fail("the ring moved to option " + std::to_string(g.keyboard_focus_index) + " after \"" + word + "\"");
        }
        // Exactly one call for a word that acted and none otherwise; a word that was ignored must
        // not take the focus to the canvas.
        if (page_.focus_calls != focus_before + (expected ? 1 : 0)) {
            fail("the canvas was focused " + std::to_string(page_.focus_calls - focus_before) +
                 " times after the word \"" + word + "\" in " + std::string(before));
        }
        if (expected && g.state != *expected) {
            fail("the word \"" + word + "\" in " + std::string(before) + " led to " + std::string(g.state));
        }
        // Feedback is left out because its countdown can end in this same update() and move the
        // game on with no word at all.
        if (!expected && before != GAME_STATES.FEEDBACK && g.state != before) {
            fail("the word \"" + word + "\" moved " + std::string(before) + " to " + std::string(g.state));
        }
    }

    // ------------------------------------------------------------ the trace

    void write_trace(long long frame) {
        const ChoiceGame& g = *h_->game;
        // Traces of two builds are compared as text, so a line may hold nothing that differs
        // between equal runs, such as a path or the time of day.
        trace_ << frame << ' ' << g.state << " focus " << g.keyboard_focus_index << " score " << g.total_score << '/'
               << g.total_trials << " timer " << g.feedback_timer << " offset " << g.license_scroll_offset
               << " session " << g.session_active << " stop " << g.stop_asking << ' ' << g.stop_focus_index
               << " guard " << g.press_guard_running() << " rest " << g.at_rest() << " reused "
               << g.frames_reused() << " text " << g.feedback_text << '\n';
        // Noticed by count rather than by text, so a repeated delivery still leaves a line. Two
        // deliveries within one frame show as one, with the later text.
        if (web_ && page_.states_received != states_traced_) {
            states_traced_ = page_.states_received;
            if (page_.last_state != last_state_traced_) {
                last_state_traced_ = page_.last_state;
                trace_ << "PAGE " << page_.last_state << '\n';
            } else {
                trace_ << "PAGE same\n";
            }
        }
        // The same frames are drawn in run(), so the hash is of a picture made in this very frame.
        if (frame % 128 == 0 && h_->memory) trace_ << "PIXELS " << picture_hash(h_->memory->surface()) << '\n';
    }

    // ------------------------------------------------------------ checks

    Snapshot snapshot() const {
        const ChoiceGame& g = *h_->game;
        // Counted by the log for the newest game, 0 before the first one.
        const int answers = log_.games.empty() ? 0 : log_.games.back().correct + log_.games.back().wrong;
        return {g.state,        g.keyboard_focus_index, g.total_score,  g.total_trials,     g.license_scroll_offset,
                g.feedback_timer, g.session_active,     log_.games.size(), answers};
    }

    void fail(const std::string& what) {
        // Records the failure and returns, so callers go on; checks after it must still guard
        // their own indexes. The frame number with the seed is enough to find the spot again.
        ADD_FAILURE() << (web_ ? "browser" : "desktop") << " run, frame " << frame_ << " (state "
                      << h_->game->state << "): " << what;
    }

    void track_games(bool closed) {
        if (log_.games.empty()) return;
        ChoiceGame& g = *h_->game;
        GameRecord& game = log_.games.back();
        // Has to come before the test of the session below: by the final screen the session is
        // closed, and a game already marked ended would be passed over and counted as stopped.
        if (!game.ended && g.state == GAME_STATES.GAME_COMPLETE) {
            game.completed = true;
            if (game.correct + game.wrong != ANSWERS_PER_GAME) {
                fail("a game completed after " + std::to_string(game.correct + game.wrong) + " answers");
            }
        }
        if (!g.session_active) game.ended = true;
        // Every game but a running one owes a row: with five games and the last still in play,
        // four rows are due. The file is read only when that number moves, and once more in the
        // last frame.
        const std::size_t expected_rows = log_.games.size() - (game.ended ? 0 : 1);
        if (expected_rows != verified_rows_ || closed) read_new_rows(expected_rows);
    }

    // Reads the rows written since the last look and checks them against the games.
    void read_new_rows(std::size_t expected_rows) {
        // Binary, so that CR LF arrives unchanged and byte offsets are exact. Reading starts where
        // the last look ended, which keeps a long run from reading its whole log again for each
        // game.
        std::ifstream in(log_file_, std::ios::binary);
        std::string text;
        // A log that does not exist yet counts as no lines, which is right as long as no game has
        // ended; otherwise the count below fails.
        if (in) {
            in.seekg(static_cast<std::streamoff>(read_bytes_));
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const auto lines = session_test::crlf_lines(text);
        if (!lines) {
            fail("the log holds a line without CR LF");
            return;
        }
        read_bytes_ += text.size();
        std::size_t first = 0;
        if (!header_seen_ && !lines->empty()) {
            // The line splitter drops the CR LF, so it is put back for the comparison. The header
            // is met in the first read that finds a line and is not counted as a row.
            if ((*lines)[0] + "\r\n" != session_test::HEADER) fail("the first line is not the header: " + (*lines)[0]);
            header_seen_ = true;
            first = 1;
        }
        const std::size_t new_rows = lines->size() - first;
        // With 3 rows checked and 1 new, exactly 4 games must have ended. A row too many, too few
        // or too early for its game fails here.
        if (verified_rows_ + new_rows != expected_rows) {
            fail(std::to_string(verified_rows_ + new_rows) + " rows written, " + std::to_string(expected_rows) +
                 " games ended");
        }
        // Rows are matched with games by order alone, the oldest unchecked game first. The second
        // bound stops at the last game when the log holds surplus rows.
        for (std::size_t i = first; i < lines->size() && verified_rows_ < log_.games.size(); ++i) {
            check_row((*lines)[i], log_.games[verified_rows_]);
            ++verified_rows_;
        }
        figures_.rows = static_cast<long long>(verified_rows_);
    }

    void check_row(const std::string& row, const GameRecord& game) {
        const std::vector<std::string> f = session_test::split_fields(row);
        if (f.size() != 12) {
            fail("a row with " + std::to_string(f.size()) + " fields: " + row);
            return;
        }
        // The two time fields are equal and constant, so the run relies on a clock that stands
        // still. The number of right answers is expected twice, in the eighth field and in the
        // last.
        const std::vector<std::string> expected{h_->session_name,
                                                game.completed ? "completed" : "stopped",
                                                "2024-05-01T10:00:00",
                                                "2024-05-01T10:00:00",
                                                "0",
                                                "ko",
                                                "0",
                                                std::to_string(game.correct),
                                                std::to_string(game.wrong),
                                                "0",
                                                "0",
                                                std::to_string(game.correct)};
        if (f != expected) {
            std::ostringstream want;
            for (const std::string& field : expected) want << field << ',';
            fail("row " + std::to_string(verified_rows_ + 1) + " is " + row + ", expected " + want.str());
        }
    }

    void check_whole_log() {
        // After a failure the run broke off with a game perhaps still open, and a missing row
        // would only add noise to the report.
        if (::testing::Test::HasFailure()) return;
        // Read again from the first byte: the reading during the run looks at new bytes alone and
        // would not see an earlier row that was changed later.
        const auto lines = session_test::crlf_lines(session_test::read_file(log_file_));
        ASSERT_TRUE(lines.has_value()) << "every line ends in CR LF";
        ASSERT_FALSE(lines->empty());
        EXPECT_EQ((*lines)[0] + "\r\n", session_test::HEADER);
        EXPECT_EQ(lines->size() - 1, log_.games.size()) << "one row for every game";
        for (const std::string& line : *lines) EXPECT_EQ(session_test::split_fields(line).size(), 12u) << line;
    }

    void check_invariants(bool closed) {
        const ChoiceGame& g = *h_->game;
        const std::string_view s = g.state;
        if (state_number(s) < 0) fail("an unknown state");
        const int options = static_cast<int>(g.option_rects.size());
        // Before the first game there are no options and the focus has to rest at 0; with four
        // options it has to be 0 to 3.
        if (options > 0 ? (g.keyboard_focus_index < 0 || g.keyboard_focus_index >= options)
                        : g.keyboard_focus_index != 0) {
            fail("the focus is on option " + std::to_string(g.keyboard_focus_index) + " of " +
                 std::to_string(options));
        }
        // An answer sets the countdown and the same frame's step lowers it; it reaches 0
        // only by moving on, and Escape (the one way out of the feedback) zeroes it.
        // So after a frame the countdown runs exactly in the feedback state.
        const int longest = g.feedback_frames() - 1;
        if (g.feedback_timer < 0 || g.feedback_timer > longest) fail("countdown " + std::to_string(g.feedback_timer));
        if ((g.feedback_timer > 0) != (s == GAME_STATES.FEEDBACK)) {
            fail("countdown " + std::to_string(g.feedback_timer) + " in this state");
        }
        // Feedback needs both a text to show and the mark that the game has to move on when the
        // countdown ends.
        if (s == GAME_STATES.FEEDBACK && (!g.pending_advance || g.feedback_text.empty())) {
            fail("feedback with no answer");
        }
        if (g.study_phase || !g.study_screens.empty()) fail("a study showed in a game without studies");
        if (g.license_scroll_offset < 0) fail("a negative guide offset");
        if (g.total_score < 0 || g.total_score > g.total_trials) {
            fail("score " + std::to_string(g.total_score) + " of " + std::to_string(g.total_trials));
        }
        // Zeros that stand for the game before there is one, so the totals must read 0 of 0 until
        // the first level starts.
        const GameRecord none;
        const GameRecord& game = log_.games.empty() ? none : log_.games.back();
        if (g.total_trials != game.correct + game.wrong || g.total_score != game.correct) {
            fail("totals " + std::to_string(g.total_score) + " / " + std::to_string(g.total_trials) +
                 " for a game of " + std::to_string(game.correct) + " right and " + std::to_string(game.wrong) +
                 " wrong");
        }
        // The session runs from a game's start to its end, never on the menu or in the guide.
        const bool in_game =
            s == GAME_STATES.PLAYING || s == GAME_STATES.FEEDBACK || s == GAME_STATES.LEVEL_COMPLETE;
        // In the last frame the session has to be closed whatever the state, since the run's
        // clean-up has finished it.
        if (g.session_active != (in_game && !closed)) fail("the session is open in the wrong state");
        if (!log_.games.empty()) {
            // The question index runs one past the last question once a level is done.
            const LevelInfo info = g.level_manager->get_level_info();
            const bool level_done = s == GAME_STATES.LEVEL_COMPLETE || s == GAME_STATES.GAME_COMPLETE;
            // The last line bounds the score by the questions answered. While question 3 is being
            // played two have been answered, so at most 2; in its feedback at most 3. On a
            // finished level the number is one past the last, so one is taken off again.
            if (info.level < 1 || info.level > TOTAL_LEVELS || info.question < 1 ||
                info.question > TRIALS_PER_LEVEL + 1 || (level_done && info.question != TRIALS_PER_LEVEL + 1) ||
                (in_game && s != GAME_STATES.LEVEL_COMPLETE && info.question > TRIALS_PER_LEVEL) ||
                info.total_questions != TRIALS_PER_LEVEL || info.score < 0 || info.score > TRIALS_PER_LEVEL ||
                info.score > info.question - (s == GAME_STATES.PLAYING || level_done ? 1 : 0)) {
                fail("level info " + std::to_string(info.level) + " " + std::to_string(info.question) + " " +
                     std::to_string(info.score));
            }
            if (options != 4) fail(std::to_string(options) + " option rectangles");
        }
    }

    // What was drawn fits the state.
    void check_drawing() {
        const ChoiceGame& g = *h_->game;
        const std::string_view s = g.state;
        if (web_) {
            const StatePayload p = overlay_->_build_payload();
            const bool active = s == GAME_STATES.PLAYING || s == GAME_STATES.FEEDBACK;
            // Two of these comparisons are turned round: the pointer must be blocked exactly when
            // no question is on screen, and the toast must hold text exactly in the feedback
            // state.
            if (p.menuVisible != (s == GAME_STATES.MENU) || p.hudVisible != active ||
                p.modalVisible != (!active && s != GAME_STATES.MENU) || p.blockPointer == active ||
                p.toastText.empty() == (s == GAME_STATES.FEEDBACK) || p.contentBlocks.size() != (active ? 5u : 0u)) {
                fail("a payload that does not fit the state");
            }
            // Asked of a failing page as well: the bridge's cache must hold this frame's payload
            // even when the call to the page threw. A missing page is left out.
            if (page_.present && overlay_->bridge._cache() != to_json(p)) fail("the page was not handed the frame");
            for (const char c : page_.last_state) {
                // Text outside ASCII has to arrive escaped. A byte above 0x7F is caught whether
                // char is signed or not: signed it is negative and below 0x20, unsigned it is
                // above 0x7E.
                if (c < 0x20 || c > 0x7E) {
                    fail("the page received a byte outside printable ASCII");
                    break;
                }
            }
            return;
        }
        std::vector<std::string> names;
        for (const DrawCall& c : h_->calls) names.push_back(c.name);
        std::vector<std::string> expected;
        if (s == GAME_STATES.MENU) expected = {"menu"};
        if (s == GAME_STATES.PLAYING) expected = {"top_bar"};
        // The order counts too: the feedback has to be drawn over the question, so it comes
        // second.
        if (s == GAME_STATES.FEEDBACK) expected = {"top_bar", "feedback"};
        if (s == GAME_STATES.LEVEL_COMPLETE) expected = {"level_complete"};
        if (s == GAME_STATES.GAME_COMPLETE) expected = {"game_complete"};
        if (s == GAME_STATES.LICENSE) expected = {"license"};
        if (names != expected) fail("drew " + std::to_string(names.size()) + " screens not fitting the state");
        // The emptiness test is needed because a failure above does not return, and the first call
        // is read here.
        if (s == GAME_STATES.LICENSE && !h_->calls.empty() && h_->calls[0].number != g.license_scroll_offset) {
            fail("the guide was drawn at another offset");
        }
        if (s == GAME_STATES.GAME_COMPLETE && !h_->calls.empty() &&
            h_->calls[0].lines != std::vector<std::string>{"전체 점수 " + std::to_string(g.total_score) + " / " +
                                                           std::to_string(g.total_trials)}) {
            fail("the final score line is wrong");
        }
    }

    bool web_;
    std::mt19937_64 rng_;
    Rng level_rng_;
    long long frames_;
    long long frame_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool marathon_ = false;
    // Declared before h_, as are the page and the level generator's numbers. Members are destroyed
    // in reverse order, so the harness goes first and does not outlive what its levels and its
    // page pointer refer to.
    GameLog log_;
    SoakPage page_;
    std::unique_ptr<Harness<>> h_;
    WebDomOverlay* overlay_ = nullptr;
    fs::path log_file_;
    std::size_t read_bytes_ = 0;
    bool header_seen_ = false;
    // Rows checked so far, and so also the index of the game that the next row belongs to.
    std::size_t verified_rows_ = 0;
    Figures figures_;
    std::ofstream trace_;
    long long states_traced_ = 0;
    std::string last_state_traced_;
};

// Called before the expectations, so the figures are printed even when a state was not reached.
// The seed shown is the one from the settings, the form that BORAMSOL_SOAK_SEED takes.
void report(const char* name, std::uint64_t seed, const Figures& f) {
    std::ostringstream line;
    line << "soak " << name << ": seed " << seed << ", " << f.frames << " frames (" << f.drawn << " drawn), "
         << f.events << " events, " << f.actions << " page actions, " << f.games << " games (" << f.completed << " completed, " << f.stopped
         << " stopped), " << f.rows << " rows; frames entering";
    for (std::size_t i = 0; i < ALL_STATES.size(); ++i) line << ' ' << ALL_STATES[i] << ' ' << f.entered[i];
    std::cout << line.str() << std::endl;
    ::testing::Test::RecordProperty(std::string(name) + "_frames", std::to_string(f.frames));
    ::testing::Test::RecordProperty(std::string(name) + "_games", std::to_string(f.games));
    ::testing::Test::RecordProperty(std::string(name) + "_rows", std::to_string(f.rows));
}

// Guards against a run that passes because little happened: every state entered, games both
// finished and broken off, and a checked row for each. It rests on chance, so the run must be long
// enough for rare paths.
void expect_every_state_reached(const Figures& f) {
    for (std::size_t i = 0; i < ALL_STATES.size(); ++i) EXPECT_GT(f.entered[i], 0) << ALL_STATES[i];
    EXPECT_GT(f.completed, 0);
    EXPECT_GT(f.stopped, 0);
    EXPECT_EQ(f.rows, f.games);
}

}  // namespace

TEST(Soak, DesktopGameUnderRandomInput) {
    const SoakSettings s = soak_settings();
    SCOPED_TRACE("seed " + std::to_string(s.seed) + " (BORAMSOL_SOAK_SEED replays it)");
    // With the default of 200000 frames this is 120000.
    SoakRun run(false, s.seed, s.frames * 3 / 5, s.trace_folder);
    const Figures f = run.run();
    report("desktop", s.seed, f);
    expect_every_state_reached(f);
}

TEST(Soak, BrowserGameUnderRandomInputAndPageWords) {
    const SoakSettings s = soak_settings();
    SCOPED_TRACE("seed " + std::to_string(s.seed) + " (BORAMSOL_SOAK_SEED replays it)");
    // The rest is found by subtraction, so the two runs add up to the number asked for even when
    // it does not divide: 1001 gives 600 and 401. The changed seed keeps this run from repeating
    // the desktop run's draws.
    SoakRun run(true, s.seed ^ 0xB5AD4ECEDA1CE2A9ULL, s.frames - s.frames * 3 / 5, s.trace_folder);
    const Figures f = run.run();
    report("browser", s.seed, f);
    expect_every_state_reached(f);
}
