// SPDX-License-Identifier: Apache-2.0
// The game keeps what it has drawn (text images, the guide's lines, the veil over a
// plain screen, whole frames when nothing changed) only so long as the pixels stay
// exactly what drawing from scratch gives. Two games fed the same input, one with
// every cache and one without, must show the same pixels in every frame, on the
// desktop and under the browser rules; in the browser they must also hand the page
// the same state texts, frame by frame, and a kept frame is not copied to the canvas
// again.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "tests/support/engine_test_support.h"
#include "tests/support/surface_test_support.h"
#include "tests/support/web_test_support.h"

namespace {

using namespace engine_test;

// A display whose surface the test can replace (a resized window) or scribble on
// (a window shown again with whatever its new surface holds).
class SwappableDisplay final : public Display {
public:
    explicit SwappableDisplay(const DisplayRequest& r) { resize(r.width, r.height); }
    SDL_Surface* surface() override { return surface_.get(); }
    void present() override { ++presented; }
    void close() override { surface_.reset(); }
    void resize(int w, int h) {
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    }
    void scribble(Uint32 seed) {
        std::mt19937 rng(seed);
        auto* p = static_cast<Uint32*>(surface_->pixels);
        for (int i = 0; i < surface_->w * surface_->h; i += 7) p[i] = rng();
    }

    long long presented = 0;

private:
    SurfacePtr surface_;
};

// Under the browser rules each game is adapted to a page of its own, as the browser
// entry does.
struct Pair {
    explicit Pair(bool browser_rules = false)
        : web(browser_rules), cached(options(&cached_page)), plain(options(&plain_page)) {
        for (auto* h : {&cached, &plain}) {
            if (web) {
                apply_web_dom_overlay(*h->game, "kelvory_28");
            } else {
                h->game->ui_renderer->replace_drawings(nullptr);
            }
        }
        plain.game->set_frame_reuse(false);
        plain.game->ui_renderer->caching = false;
    }
    HarnessOptions options(FakePage* page) {
        HarnessOptions o = HarnessOptions::browser(web);
        if (web) o.page = page;
        o.display = [this](const DisplayRequest& r) -> std::unique_ptr<Display> {
            auto d = std::make_unique<SwappableDisplay>(r);
            displays.push_back(d.get());
            return d;
        };
        // The same questions in both games.
        o.levels = [this] {
            rngs.push_back(std::make_unique<Rng>(20261218));
            return std::make_unique<LevelManager>(ProverbBank::standard(), *rngs.back());
        };
        return o;
    }
    SwappableDisplay& cached_display() { return *displays.at(0); }
    SwappableDisplay& plain_display() { return *displays.at(1); }

    // One frame in both with the same input; the two surfaces must be equal.
    void frame(const std::vector<SDL_Event>& input = {}) {
        // A press waits, frame by frame in both, until the press guard lets it count.
        const bool presses = std::any_of(input.begin(), input.end(), Harness<Game>::is_press);
        if (presses) wait_out_press_guard();
        for (auto* h : {&cached, &plain}) {
            for (const SDL_Event& e : input) h->push_at_once(e);
            h->game->run_frame();
        }
        ++frames;
        ASSERT_EQ(cached.game->state, plain.game->state);
        // The page is handed the same texts at the same frames.
        ASSERT_EQ(cached_page.states.size(), plain_page.states.size()) << "frame " << frames;
        if (!cached_page.states.empty()) {
            ASSERT_EQ(cached_page.states.back(), plain_page.states.back());
        }
        SDL_Surface* a = cached_display().surface();
        SDL_Surface* b = plain_display().surface();
        ASSERT_EQ(a->w, b->w);
        ASSERT_EQ(a->h, b->h);
        for (int y = 0; y < a->h; ++y) {
            const auto* ra = static_cast<const unsigned char*>(a->pixels) + static_cast<std::size_t>(y) * a->pitch;
            const auto* rb = static_cast<const unsigned char*>(b->pixels) + static_cast<std::size_t>(y) * b->pitch;
            if (std::memcmp(ra, rb, static_cast<std::size_t>(a->w) * 4) != 0) {
                FAIL() << "frame " << frames << " in state " << cached.game->state << " differs in row " << y;
            }
        }
    }
    void wait_out_press_guard() {
        for (int i = 0; i < 4 * PRESS_GUARD_FRAMES && cached.game->press_guard_running() &&
                        !::testing::Test::HasFatalFailure();
             ++i) {
            frame();
        }
    }
    void frames_n(int n) {
        for (int i = 0; i < n && !::testing::Test::HasFatalFailure(); ++i) frame();
    }
    void key(SDL_Keycode k) { frame({key_event(k)}); }
    // A word from the page (browser rules), taken in the next frame.
    void word(const std::string& w) {
        wait_out_press_guard();
        for (FakePage* page : {&cached_page, &plain_page}) page->actions.push_back(PageValue(w));
        frame();
    }
    // Answers the current question (right or wrong) and lets the message run out.
    void answer(bool right) {
        const int correct = cached.correct_index();
        const int pick = right ? correct : (correct + 1) % 4;
        const Rect r = cached.game->option_rects.at(static_cast<std::size_t>(pick));
        frame({click_event(r.x + 5, r.y + 5)});
        while (cached.game->state == GAME_STATES.FEEDBACK && !::testing::Test::HasFatalFailure()) frame();
    }

    bool web;
    FakePage cached_page;
    FakePage plain_page;
    std::vector<std::unique_ptr<Rng>> rngs;
    std::vector<SwappableDisplay*> displays;
    Harness<Game> cached;
    Harness<Game> plain;
    int frames = 0;
};

class FrameCacheRules : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(DesktopAndBrowser, FrameCacheRules, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Browser" : "Desktop"; });

TEST_P(FrameCacheRules, EveryFrameOfEveryScreenIsPixelForPixelTheSameAsDrawnFromScratch) {
    Pair p(GetParam());
    // The menu, the guide scrolled down and back, the menu again.
    p.frames_n(3);
    p.key(SDLK_i);
    p.frames_n(2);
    for (int step : {-1, -1, -3, 2, 0, 1, 1}) {
        p.frame({wheel_event(step)});
        p.frames_n(1);
    }
    p.key(SDLK_ESCAPE);
    p.frames_n(2);

    // A game: focus moves, right and wrong answers with their messages, the level
    // summary, the next level, leaving and starting again.
    p.key(SDLK_SPACE);
    p.frames_n(2);
    for (SDL_Keycode k : {SDLK_RIGHT, SDLK_DOWN, SDLK_LEFT, SDLK_UP, SDLK_RIGHT}) {
        p.key(k);
        p.frames_n(1);
    }
    for (int q = 0; q < 5 && !::testing::Test::HasFatalFailure(); ++q) p.answer(q % 2 == 0);
    ASSERT_EQ(p.cached.game->state, GAME_STATES.LEVEL_COMPLETE);
    p.frames_n(3);
    p.key(SDLK_SPACE);
    p.frames_n(2);
    p.answer(true);
    p.key(SDLK_ESCAPE);
    p.frames_n(2);
    p.key(SDLK_SPACE);
    p.frames_n(2);

    // The last level and the end of the game.
    for (auto* h : {&p.cached, &p.plain}) h->game->start_level(TOTAL_LEVELS - 1);
    p.frames_n(2);
    for (int q = 0; q < 5 && !::testing::Test::HasFatalFailure(); ++q) p.answer(q != 2);
    ASSERT_EQ(p.cached.game->state, GAME_STATES.GAME_COMPLETE);
    p.frames_n(3);
    p.key(SDLK_SPACE);
    p.frames_n(2);

    // The page's own buttons: the guide and back, a game started, endings pressed,
    // the level summary's buttons.
    if (p.web) {
        for (const char* w : {"guide", "menu", "start", "answer 2"}) {
            p.word(w);
            p.frames_n(2);
        }
        while (p.cached.game->state == GAME_STATES.FEEDBACK && !::testing::Test::HasFatalFailure()) p.frame();
        for (int q = 0; q < 4 && !::testing::Test::HasFatalFailure(); ++q) p.answer(q % 2 == 1);
        ASSERT_EQ(p.cached.game->state, GAME_STATES.LEVEL_COMPLETE);
        p.word("next");
        p.frames_n(2);
        // The page object away when an answer is given: the page hears of the
        // message once it is back, though the frames then are kept ones.
        for (FakePage* page : {&p.cached_page, &p.plain_page}) page->present = false;
        const Rect r = p.cached.game->option_rects.at(static_cast<std::size_t>(p.cached.correct_index()));
        p.frame({click_event(r.x + 5, r.y + 5)});
        p.frames_n(1);
        for (FakePage* page : {&p.cached_page, &p.plain_page}) page->present = true;
        const int heard = p.cached_page.set_state_calls;
        p.frames_n(2);
        EXPECT_EQ(p.cached_page.set_state_calls, heard + 1);
        while (p.cached.game->state == GAME_STATES.FEEDBACK && !::testing::Test::HasFatalFailure()) p.frame();
        p.key(SDLK_ESCAPE);
        p.frames_n(2);
    }

    // The caches were really used: most frames were left as the one before.
    EXPECT_GT(p.cached.game->frames_reused(), p.frames / 2);
    EXPECT_EQ(p.plain.game->frames_reused(), 0);
    if (p.web) {
        // The page heard of every change, and the canvas was given only the frames
        // that were drawn.
        EXPECT_GT(p.cached_page.set_state_calls, 10);
        EXPECT_EQ(p.cached_display().presented, p.frames - p.cached.game->frames_reused());
        EXPECT_EQ(p.plain_display().presented, p.frames);
    } else {
        EXPECT_EQ(p.cached_display().presented, p.frames);
    }
}

SDL_Event window_event(Uint8 kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

TEST_P(FrameCacheRules, AResizedOrRestoredWindowGetsTheRightPixels) {
    Pair p(GetParam());
    p.key(SDLK_SPACE);
    p.frames_n(3);
    // The window came back (shown, exposed, restored): whatever its surface holds
    // now, that frame is drawn in full.
    for (Uint8 kind : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_RESTORED}) {
        p.cached_display().scribble(kind);
        p.frame({window_event(kind)});
        p.frames_n(2);
    }
    // A bigger window, then a smaller one, during a question and on a summary.
    p.cached_display().resize(1600, 960);
    p.plain_display().resize(1600, 960);
    p.frame({window_event(SDL_WINDOWEVENT_SIZE_CHANGED)});
    p.frames_n(2);
    for (int q = 0; q < 5 && !::testing::Test::HasFatalFailure(); ++q) p.answer(true);
    p.frames_n(2);
    p.cached_display().resize(1200, 800);
    p.plain_display().resize(1200, 800);
    p.frames_n(3);
    // A new surface of the same size: the window event says so.
    p.cached_display().resize(1200, 800);
    p.plain_display().resize(1200, 800);
    p.frame({window_event(SDL_WINDOWEVENT_SIZE_CHANGED)});
    p.frames_n(2);
}

// A field of the game changed from outside between frames (as tests and the
// browser overlay do) is drawn at once, not hidden behind the kept frame.
TEST_P(FrameCacheRules, ChangesMadeFromOutsideTheInputAreDrawn) {
    Pair p(GetParam());
    p.key(SDLK_SPACE);
    p.frames_n(2);
    const std::vector<std::function<void(Game&)>> changes = {
        [](Game& g) { g.keyboard_focus_index = 3; },
        [](Game& g) { g.study_phase = true; },
        [](Game& g) { g.study_phase = false; },
        [](Game& g) { g.level_manager->get_current_trial(); g.start_level(4); },
        [](Game& g) { g.feedback_timer = 10; g.feedback_text = "다시 해 보세요"; },
        [](Game& g) { g.feedback_timer = 0; },
        [](Game& g) { g.summary_lines = {"이번 단계 점수 3 / 5"}; g.state = GAME_STATES.LEVEL_COMPLETE; },
        [](Game& g) { g.summary_lines = {"이번 단계 점수 4 / 5"}; },
        [](Game& g) { g.total_score = 87; g.total_trials = 100; g.state = GAME_STATES.GAME_COMPLETE; },
        [](Game& g) { g.total_score = 88; },
        [](Game& g) { g.state = GAME_STATES.LICENSE; g.license_scroll_offset = 4; },
        [](Game& g) { g.license_scroll_offset = 5; },
    };
    for (const auto& change : changes) {
        change(*p.cached.game);
        change(*p.plain.game);
        p.frames_n(2);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace

namespace {

using boramsol::test_support::TestSurface;

bool same_pixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h || a->pitch != b->pitch) return false;
    return std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->h) * a->pitch) == 0;
}

// The veil over a plain screen is filled in one colour; over anything else it is
// blended pixel by pixel. Both must give what blending every pixel gives, in the
// window formats with and without an alpha channel.
TEST(FrameCache, TheVeilOverAPlainOrBusyScreenMatchesBlendingEveryPixel) {
    const LanguageManager lang;
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        for (bool busy : {false, true}) {
            for (Color under : {COLORS.BACKGROUND, Color{0, 0, 0}, Color{255, 255, 255}, Color{13, 200, 77}}) {
                SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + (busy ? " busy" : " plain"));
                TestSurface with_cache(640, 400, format);
                TestSurface without(640, 400, format);
                for (TestSurface* s : {&with_cache, &without}) {
                    s->clear(under);
                    if (busy) {
                        SDL_Rect spot{100, 100, 3, 2};
                        SDL_FillRect(s->get(), &spot, s->mapped(Color{1, 2, 3}));
                    }
                }
                UIRenderer a(with_cache.get(), lang, 640, 400, 40, 30, 20);
                UIRenderer b(without.get(), lang, 640, 400, 40, 30, 20);
                b.caching = false;
                a.draw_level_complete({"이번 단계 점수 4 / 5"}, false);
                b.draw_level_complete({"이번 단계 점수 4 / 5"}, false);
                EXPECT_TRUE(same_pixels(with_cache.get(), without.get()));
            }
        }
    }
}

// A font keeps the images it rendered: the same text and colour give the same
// image, another colour another one, and past its memory budget it lets the
// oldest go but still gives the right image for every text.
TEST(FrameCache, AFontKeepsItsTextImagesWithinItsBudget) {
    const FontHandle font = load_ui_font(40);
    ASSERT_TRUE(font);
    SDL_Surface* first = font.text_image("가는 말이 고와야", COLORS.BLACK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(font.text_image("가는 말이 고와야", COLORS.BLACK), first);
    EXPECT_NE(font.text_image("가는 말이 고와야", COLORS.ACCENT), first);
    EXPECT_EQ(font.text_image("", COLORS.BLACK), nullptr);

    const auto matches_fresh = [&](const std::string& text) {
        SDL_Surface* kept = font.text_image(text, COLORS.BLACK);
        const SurfacePtr fresh = font.render(text, COLORS.BLACK);
        return kept != nullptr && fresh && same_pixels(kept, fresh.get());
    };
    std::size_t rendered = 0;
    int n = 0;
    while (rendered < 2 * FontHandle::TEXT_IMAGE_BUDGET) {
        const std::string text = "오는 말이 곱다 " + std::to_string(n++) + std::string(40, 'W');
        ASSERT_TRUE(matches_fresh(text));
        SDL_Surface* image = font.text_image(text, COLORS.BLACK);
        rendered += static_cast<std::size_t>(image->h) * image->pitch;
    }
    EXPECT_TRUE(matches_fresh("가는 말이 고와야"));
    EXPECT_TRUE(matches_fresh("오는 말이 곱다 0" + std::string(40, 'W')));
}

}  // namespace
