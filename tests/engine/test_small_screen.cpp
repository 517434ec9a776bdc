// SPDX-License-Identifier: Apache-2.0
// Small screens: the window planned from the work area, the picture shown scaled
// down in a window smaller than it, and presses mapped back onto the picture.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "content/constants.h"
#include "content/levels.h"
#include "platform/display.h"
#include "platform/fitted_display.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/surface_test_support.h"

namespace boramsol {
namespace {

using test_support::pixel;

struct PlanCase {
    const char* label;
    std::optional<DisplayArea> area;
    ScreenSize picture;
    ScreenSize window;
};

DisplayArea area(int w, int h, std::optional<Rect> usable) { return DisplayArea{{w, h}, usable}; }

TEST(WindowPlanning, WorkAreaTable) {
    const PlanCase cases[] = {
        // Large screens: the desktop rule alone, unscaled.
        {"full HD, no panel", area(1920, 1080, Rect{0, 0, 1920, 1080}), {1440, 900}, {1440, 900}},
        {"full HD, 40 px task bar", area(1920, 1080, Rect{0, 0, 1920, 1040}), {1440, 900}, {1440, 900}},
        {"1600x900, 40 px task bar", area(1600, 900, Rect{0, 0, 1600, 860}), {1440, 810}, {1440, 810}},
        {"1440x900, no panel", area(1440, 900, Rect{0, 0, 1440, 900}), {1380, 810}, {1380, 810}},
        {"4K", area(3840, 2160, Rect{0, 0, 3840, 2120}), {1440, 900}, {1440, 900}},
        // A tall panel: a lower picture, still unscaled, type sizes from its height.
        {"1600x900, 100 px panel", area(1600, 900, Rect{0, 0, 1600, 800}), {1440, 760}, {1440, 760}},
        // Work areas below the smallest layout: the picture scaled down as a whole.
        {"1366x768 laptop", area(1366, 768, Rect{0, 0, 1366, 728}), {1306, 740}, {1214, 688}},
        {"1280x720 laptop", area(1280, 720, Rect{0, 0, 1280, 680}), {1220, 740}, {1055, 640}},
        {"1024x600 netbook", area(1024, 600, Rect{0, 0, 1024, 560}), {1100, 740}, {772, 520}},
        {"1366x768, panel on top", area(1366, 768, Rect{0, 27, 1366, 741}), {1306, 740}, {1237, 701}},
        {"1024x768, no panel: narrower than the layout", area(1024, 768, Rect{0, 0, 1024, 768}), {1100, 740},
         {1008, 678}},
        {"dock on the left", area(1280, 800, Rect{70, 0, 1210, 800}), {1194, 740}, {1194, 740}},
        // What the display cannot tell: the desktop rule, or 1440 x 900.
        {"no usable bounds", area(1024, 768, std::nullopt), {1100, 740}, {1100, 740}},
        {"no display", std::nullopt, {1440, 900}, {1440, 900}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.label);
        const WindowPlan plan = plan_window(c.area);
        EXPECT_EQ(plan.picture, c.picture);
        EXPECT_EQ(plan.window, c.window);
        EXPECT_EQ(plan.scaled(), !(c.picture == c.window));
        // A scaled window fills its work area: it is put in place by its real frame.
        if (plan.scaled()) {
            EXPECT_TRUE(plan.work_area.has_value());
        }
        if (!c.area || !c.area->usable) {
            EXPECT_FALSE(plan.position.has_value());
            continue;
        }
        // The window, its frame counted in, lies wholly inside the work area.
        const Rect& u = *c.area->usable;
        ASSERT_TRUE(plan.position.has_value());
        if (u.height >= 1080) {
            EXPECT_FALSE(plan.work_area.has_value()) << "a large screen waits for no frame";
        }
        const Rect framed{plan.position->x - WINDOW_FRAME_WIDTH / 2, plan.position->y - WINDOW_FRAME_TOP,
                          plan.window.width + WINDOW_FRAME_WIDTH, plan.window.height + WINDOW_FRAME_HEIGHT};
        EXPECT_GE(framed.x, u.x);
        EXPECT_GE(framed.y, u.y);
        EXPECT_LE(framed.right(), u.right());
        EXPECT_LE(framed.bottom(), u.bottom());
        // Scaled as a whole: the aspect kept to within a pixel's rounding.
        const long long skew = static_cast<long long>(plan.window.width) * plan.picture.height -
                               static_cast<long long>(plan.window.height) * plan.picture.width;
        EXPECT_LE(std::llabs(skew), std::max(plan.picture.width, plan.picture.height));
    }
}

TEST(WindowPlanning, BrowserIsFixedAndNeverQueries) {
    int calls = 0;
    const WindowPlan plan = plan_window(true, [&]() -> std::optional<DisplayArea> {
        ++calls;
        return area(1024, 600, Rect{0, 0, 1024, 560});
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(plan.picture, (ScreenSize{1440, 900}));
    EXPECT_EQ(plan.window, (ScreenSize{1440, 900}));
    EXPECT_FALSE(plan.position.has_value());
}

// ---------------------------------------------------------------- fitted display

std::unique_ptr<MemoryDisplay> memory_window(int w, int h) {
    DisplayRequest r;
    r.width = w;
    r.height = h;
    return std::make_unique<MemoryDisplay>(r);
}

TEST(FittedDisplay, AWindowThatHoldsThePictureIsDrawnOnDirectly) {
    for (const PixelSize window : {PixelSize{1100, 740}, PixelSize{1600, 960}}) {
        auto inner = memory_window(window.width, window.height);
        MemoryDisplay* raw = inner.get();
        FittedDisplay display(std::move(inner), {1100, 740}, COLORS.BACKGROUND);
        EXPECT_EQ(display.surface(), raw->surface());
        EXPECT_FALSE(display.scaled());
        EXPECT_EQ(display.window_to_picture({517, 333}), (Point{517, 333}));
        display.present();
        EXPECT_EQ(raw->presented(), 1);
    }
}

TEST(FittedDisplay, ASmallerWindowShowsTheWholePictureScaledAndCentred) {
    // A picture of two halves, left red and right blue, in a window of another
    // aspect: the picture fills the width, bands of background above and below.
    auto inner = memory_window(550, 500);
    MemoryDisplay* raw = inner.get();
    FittedDisplay display(std::move(inner), {1100, 740}, COLORS.BACKGROUND);
    SDL_Surface* picture = display.surface();
    ASSERT_NE(picture, raw->surface());
    ASSERT_EQ(picture->w, 1100);
    ASSERT_EQ(picture->h, 740);
    const SDL_Rect left{0, 0, 550, 740}, right{550, 0, 550, 740};
    SDL_FillRect(picture, &left, SDL_MapRGB(picture->format, 255, 0, 0));
    SDL_FillRect(picture, &right, SDL_MapRGB(picture->format, 0, 0, 255));
    display.present();
    EXPECT_EQ(raw->presented(), 1);

    const Rect shown = FittedDisplay::fit({1100, 740}, {550, 500});
    EXPECT_EQ(shown, (Rect{0, 65, 550, 370}));
    SDL_Surface* w = raw->surface();
    const Uint32 red = SDL_MapRGB(w->format, 255, 0, 0), blue = SDL_MapRGB(w->format, 0, 0, 255);
    const Uint32 bg = SDL_MapRGB(w->format, COLORS.BACKGROUND.r, COLORS.BACKGROUND.g, COLORS.BACKGROUND.b);
    EXPECT_EQ(pixel(w, 10, 10), bg);
    EXPECT_EQ(pixel(w, 10, 490), bg);
    EXPECT_EQ(pixel(w, 0, 65), red);
    EXPECT_EQ(pixel(w, 200, 250), red);
    EXPECT_EQ(pixel(w, 350, 250), blue);
    EXPECT_EQ(pixel(w, 549, 434), blue);

    // Presses: the window's pixels back onto the picture's; beside it, off it.
    struct Press {
        Point window, picture;
    };
    const Press presses[] = {
        {{0, 65}, {1, 1}},          // the picture's first pixel, through its middle
        {{275, 250}, {551, 371}},   // the middle
        {{549, 434}, {1099, 739}},  // the last pixel
        {{275, 10}, {551, -109}},   // in the band above: above the picture
        {{275, 480}, {551, 831}},   // below it
    };
    for (const Press& p : presses) {
        EXPECT_EQ(display.window_to_picture(p.window), p.picture) << p.window.x << "," << p.window.y;
    }
}

// ---------------------------------------------------------------- the game in a small window

// The proverb levels, with the option each answer chose.
class ChoiceRecordingLevels final : public engine_test::ForwardingLevels {
public:
    explicit ChoiceRecordingLevels(std::vector<int>* chosen) : chosen_(chosen) {}
    bool check_answer(int option_index) override {
        chosen_->push_back(option_index);
        return real_.check_answer(option_index);
    }

private:
    std::vector<int>* chosen_;
};

TEST(SmallScreenGame, APressOnEachEndingsVisibleCentreAnswersThatEnding) {
    // The 1024 x 600 netbook: the smallest layout shown at about 0.7 of its size.
    const WindowPlan plan = plan_window(area(1024, 600, Rect{0, 0, 1024, 560}));
    ASSERT_TRUE(plan.scaled());
    std::vector<int> chosen;
    MemoryDisplay* window = nullptr;
    engine_test::HarnessOptions o = engine_test::HarnessOptions::at(plan.picture.width, plan.picture.height);
    o.levels = [&] { return std::make_unique<ChoiceRecordingLevels>(&chosen); };
    o.display = [&](const DisplayRequest& r) -> std::unique_ptr<Display> {
        auto inner = memory_window(plan.window.width, plan.window.height);
        window = inner.get();
        return std::make_unique<FittedDisplay>(std::move(inner), PixelSize{r.width, r.height}, COLORS.BACKGROUND);
    };
    engine_test::Harness<> h(o);
    h.frames(1);
    h.push(engine_test::click_event(plan.window.width / 2, plan.window.height / 2));
    h.frames(1);
    ASSERT_EQ(h.game->state, GAME_STATES.PLAYING);

    const Rect shown = FittedDisplay::fit({plan.picture.width, plan.picture.height},
                                          {plan.window.width, plan.window.height});
    auto on_window = [&](Point p) {  // where a picture pixel shows in the window
        return Point{shown.x + p.x * shown.width / plan.picture.width,
                     shown.y + p.y * shown.height / plan.picture.height};
    };
    for (int n = 0; n < 8; ++n) {
        const int target = n % 4;
        const Rect r = h.game->option_rects.at(static_cast<std::size_t>(target));
        // Every ending lies inside the window.
        const Point bottom_right = on_window({r.right() - 1, r.bottom() - 1});
        EXPECT_LT(bottom_right.y, window->surface()->h);
        EXPECT_LT(bottom_right.x, window->surface()->w);
        const Point c = on_window(r.center());
        if (n < 4) {
            h.push(engine_test::click_event(c.x, c.y));
        } else {
            h.push(engine_test::finger_event((c.x + 0.5f) / static_cast<float>(plan.window.width),
                                             (c.y + 0.5f) / static_cast<float>(plan.window.height)));
        }
        h.frames(1);
        ASSERT_EQ(chosen.size(), static_cast<std::size_t>(n + 1)) << "press " << n << " answered nothing";
        EXPECT_EQ(chosen.back(), target) << "press " << n;
        h.finish_feedback();
        if (h.game->state == GAME_STATES.LEVEL_COMPLETE) {
            h.press(SDLK_SPACE);
            h.frames(1);
        }
    }
    // A press in the band beside the picture answers nothing.
    if (shown.y > 0) {
        h.push(engine_test::click_event(shown.centerx(), shown.y - 1));
        h.frames(1);
        EXPECT_EQ(chosen.size(), 8u);
    }
}

}  // namespace
}  // namespace boramsol
