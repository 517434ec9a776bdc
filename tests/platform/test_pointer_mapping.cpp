// SPDX-License-Identifier: Apache-2.0
// Mouse and touch presses mapped to screen pixels, on the desktop and through the
// browser page's canvas metrics.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "platform/pointer_mapping.h"

namespace boramsol {
namespace {

constexpr int W = 1440;
constexpr int H = 900;

// A page whose metrics the test sets, counting how often the game reads them.
class FakePage : public BrowserPage {
public:
    explicit FakePage(std::optional<CanvasMetrics> m) : metrics(std::move(m)) {}
    std::optional<CanvasMetrics> canvas_metrics() override {
        ++reads;
        return metrics;
    }
    bool has_game_ui() override { return false; }
    void focus_canvas() override {}
    std::optional<PageValue> consume_action() override { return std::nullopt; }
    void set_state(std::string_view) override {}

    std::optional<CanvasMetrics> metrics;
    int reads = 0;
};

SDL_Event mouse_event(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event finger_event(float x, float y, Uint32 type = SDL_FINGERDOWN) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key_event() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_SPACE;
    return e;
}

// The canvas shown at half size with its corner at (100, 50).
CanvasMetrics canvas_box() {
    CanvasMetrics m;
    m.left = 100;
    m.top = 50;
    m.width = 720;
    m.height = 450;
    return m;
}

CanvasMetrics with_client(CanvasMetrics m, double x, double y) {
    m.client_x = x;
    m.client_y = y;
    return m;
}

CanvasMetrics with_viewport(CanvasMetrics m, double w, double h) {
    m.viewport_width = w;
    m.viewport_height = h;
    return m;
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct TouchCase {
    std::string name;
    SDL_Event event;
    bool browser;                          // a page is there at all
    std::optional<CanvasMetrics> metrics;  // what the page publishes
    std::optional<Point> expected;
    int expected_reads;
};

void PrintTo(const TouchCase& c, std::ostream* out) { *out << c.name; }

class TouchPosition : public ::testing::TestWithParam<TouchCase> {};

TEST_P(TouchPosition, FollowsTheTriesInOrder) {
    const TouchCase& c = GetParam();
    FakePage page(c.metrics);
    const auto result = get_touch_pos(c.event, W, H, c.browser ? &page : nullptr);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(page.reads, c.expected_reads);
}

CanvasMetrics without_left(CanvasMetrics m) {
    m.left.reset();
    return m;
}

CanvasMetrics zero_width(CanvasMetrics m) {
    m.width = 0;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TouchPosition,
    ::testing::Values(
        // Mouse presses carry their pixel; the page is never asked.
        TouchCase{"browser_mouse_down", mouse_event(SDL_MOUSEBUTTONDOWN, 33, 44), true,
                  with_client(canvas_box(), 460, 275), Point{33, 44}, 0},
        TouchCase{"browser_mouse_up", mouse_event(SDL_MOUSEBUTTONUP, 1500, -3), true,
                  with_client(canvas_box(), 460, 275), Point{1500, -3}, 0},
        TouchCase{"desktop_mouse_down", mouse_event(SDL_MOUSEBUTTONDOWN, 7, 8), false, std::nullopt,
                  Point{7, 8}, 0},
        // The page's pointer wins over the finger's own place (gate read + mapping read).
        TouchCase{"client_position", finger_event(0.9f, 0.1f), true, with_client(canvas_box(), 460, 275),
                  Point{720, 450}, 2},
        TouchCase{"client_zero_counts", finger_event(0.9f, 0.9f), true, with_client(canvas_box(), 0, 0),
                  Point{0, 0}, 2},
        TouchCase{"client_left_above", finger_event(0.5f, 0.5f), true, with_client(canvas_box(), 99.5, -40),
                  Point{0, 0}, 2},
        TouchCase{"client_on_right_bottom_edge", finger_event(0.5f, 0.5f), true,
                  with_client(canvas_box(), 820, 500), Point{W, H}, 2},
        TouchCase{"client_beyond_right_bottom", finger_event(0.5f, 0.5f), true,
                  with_client(canvas_box(), 5000, 2000), Point{W, H}, 2},
        TouchCase{"client_just_inside_right", finger_event(0.5f, 0.5f), true,
                  with_client(canvas_box(), 819.9, 499.9), Point{W - 1, H - 1}, 2},
        // Without a pointer position the finger goes through the viewport.
        TouchCase{"viewport", finger_event(0.25f, 0.25f), true, with_viewport(canvas_box(), 1120, 1100),
                  Point{360, 450}, 2},
        TouchCase{"viewport_finger_up", finger_event(0.25f, 0.25f, SDL_FINGERUP), true,
                  with_viewport(canvas_box(), 1120, 1100), Point{360, 450}, 2},
        TouchCase{"viewport_zero_height_skipped", finger_event(0.25f, 0.5f), true,
                  with_viewport(canvas_box(), 1120, 0), Point{360, 450}, 1},
        // A canvas of no width: both browser tries fail, the finger's fractions serve.
        TouchCase{"zero_width_falls_through", finger_event(0.25f, 0.5f), true,
                  with_viewport(with_client(zero_width(canvas_box()), 460, 275), 1120, 1100), Point{360, 450},
                  3},
        TouchCase{"missing_left_falls_through", finger_event(0.25f, 0.5f), true,
                  with_client(without_left(canvas_box()), 460, 275), Point{360, 450}, 2},
        TouchCase{"page_without_metrics", finger_event(0.25f, 0.5f), true, std::nullopt, Point{360, 450}, 1},
        TouchCase{"nan_client_falls_through", finger_event(0.25f, 0.5f), true,
                  with_client(canvas_box(), NaN, 275), Point{360, 450}, 2},
        // Desktop finger presses: fractions of the screen, clamped, truncated.
        TouchCase{"desktop_finger_outside", finger_event(-0.1f, 1.2f), false, std::nullopt, Point{0, 900}, 0},
        TouchCase{"desktop_finger_truncates", finger_event(0.99999f, 0.5f, SDL_FINGERMOTION), false,
                  std::nullopt, Point{1439, 450}, 0},
        TouchCase{"desktop_finger_nan", finger_event(std::nanf(""), 0.5f), false, std::nullopt, std::nullopt,
                  0},
        // Events without any position: only the page's pointer can place them.
        TouchCase{"desktop_key", key_event(), false, std::nullopt, std::nullopt, 0},
        TouchCase{"browser_key_with_client", key_event(), true, with_client(canvas_box(), 460, 275),
                  Point{720, 450}, 2},
        TouchCase{"browser_key_viewport_only", key_event(), true, with_viewport(canvas_box(), 1120, 1100),
                  std::nullopt, 1}),
    [](const ::testing::TestParamInfo<TouchCase>& info) { return info.param.name; });

TEST(PointerClamp, CapsAtMaximumFirstThenRaisesToMinimum) {
    EXPECT_EQ(_clamp(-0.5, 0.0, 1.0), 0.0);
    EXPECT_EQ(_clamp(0.25, 0.0, 1.0), 0.25);
    EXPECT_EQ(_clamp(7.0, 0.0, 1.0), 1.0);
    // With the bounds crossed the minimum has the last word.
    EXPECT_EQ(_clamp(5.0, 3.0, 1.0), 3.0);
    EXPECT_EQ(_clamp(-5.0, 3.0, 1.0), 3.0);
}

TEST(WebClientMapping, NeedsAPageWithACanvasBox) {
    EXPECT_EQ(_map_web_client_to_screen(nullptr, W, H, 460, 275), std::nullopt);
    EXPECT_EQ(_get_web_canvas_metrics(nullptr), std::nullopt);

    FakePage page(canvas_box());
    EXPECT_EQ(_map_web_client_to_screen(&page, W, H, 460, 275), (Point{720, 450}));
    EXPECT_EQ(_map_web_client_to_screen(&page, W, H, 100, 50), (Point{0, 0}));
    // A canvas moved between two presses is seen at the next one.
    page.metrics->left = 460;
    EXPECT_EQ(_map_web_client_to_screen(&page, W, H, 460, 275), (Point{0, 450}));
    EXPECT_EQ(page.reads, 3);

    page.metrics->height.reset();
    EXPECT_EQ(_map_web_client_to_screen(&page, W, H, 460, 275), std::nullopt);
    page.metrics->height = 450;
    page.metrics->width = NaN;  // a page reporting nonsense gives no position, not a stray integer
    EXPECT_EQ(_map_web_client_to_screen(&page, W, H, 460, 275), std::nullopt);
}

}  // namespace
}  // namespace boramsol
