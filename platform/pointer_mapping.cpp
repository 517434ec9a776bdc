// SPDX-License-Identifier: Apache-2.0
// Mouse and touch presses turned into pixels of the game's screen.

#include "platform/pointer_mapping.h"

#include <cmath>

namespace boramsol {

namespace {

bool is_mouse_button_event(const SDL_Event& event) {
    return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
}

bool is_finger_event(const SDL_Event& event) {
    return event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP ||
           event.type == SDL_FINGERMOTION;
}

// A ratio of 0..1 spread over `extent` pixels, truncated toward zero. A ratio that is
// not a number (NaN from a page reporting nonsense) gives nothing rather than an
// arbitrary integer.
std::optional<int> spread(double ratio, int extent) {
    if (!std::isfinite(ratio)) return std::nullopt;
    const double pixels = std::trunc(ratio * static_cast<double>(extent));
    if (!std::isfinite(pixels)) return std::nullopt;
    return static_cast<int>(pixels);
}

std::optional<Point> spread(double rx, double ry, int screen_width, int screen_height) {
    const auto x = spread(rx, screen_width);
    const auto y = spread(ry, screen_height);
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

}  // namespace

double _clamp(double value, double minimum, double maximum) {
    const double capped = value > maximum ? maximum : value;
    return capped < minimum ? minimum : capped;
}

std::optional<CanvasMetrics> _get_web_canvas_metrics(BrowserPage* page) {
    if (page == nullptr) return std::nullopt;
    return page->canvas_metrics();
}

std::optional<Point> _map_web_client_to_screen(BrowserPage* page, int screen_width, int screen_height,
                                               double client_x, double client_y) {
    const auto metrics = _get_web_canvas_metrics(page);
    if (!metrics) return std::nullopt;
    const auto& m = *metrics;
    if (!m.width || *m.width == 0.0 || !m.height || *m.height == 0.0) return std::nullopt;
    // Without the canvas's corner the position cannot be placed on it.
    if (!m.left || !m.top) return std::nullopt;
    const double rx = _clamp((client_x - *m.left) / *m.width, 0.0, 1.0);
    const double ry = _clamp((client_y - *m.top) / *m.height, 0.0, 1.0);
    return spread(rx, ry, screen_width, screen_height);
}

std::optional<Point> get_touch_pos(const SDL_Event& event, int screen_width, int screen_height,
                                   BrowserPage* page) {
    // A mouse press already knows its pixel, in every build.
    if (is_mouse_button_event(event)) return Point{event.button.x, event.button.y};

    const bool finger = is_finger_event(event);

    // In the browser the page may have scaled and moved the canvas. Each mapping
    // reads the page's metrics afresh, as the page may update them at any time.
    if (const auto metrics = _get_web_canvas_metrics(page)) {
        if (metrics->client_x && metrics->client_y) {
            if (auto mapped = _map_web_client_to_screen(page, screen_width, screen_height,
                                                        *metrics->client_x, *metrics->client_y)) {
                return mapped;
            }
        }
        if (finger && metrics->viewport_width && *metrics->viewport_width != 0.0 &&
            metrics->viewport_height && *metrics->viewport_height != 0.0) {
            const double client_x = static_cast<double>(event.tfinger.x) * *metrics->viewport_width;
            const double client_y = static_cast<double>(event.tfinger.y) * *metrics->viewport_height;
            if (auto mapped = _map_web_client_to_screen(page, screen_width, screen_height, client_x, client_y)) {
                return mapped;
            }
        }
    }

    // A finger's position is a fraction of the window.
    if (finger) {
        return spread(_clamp(event.tfinger.x, 0.0, 1.0), _clamp(event.tfinger.y, 0.0, 1.0), screen_width,
                      screen_height);
    }
    return std::nullopt;
}

}  // namespace boramsol
