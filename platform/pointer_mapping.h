// SPDX-License-Identifier: Apache-2.0
#pragma once
// Mouse and touch presses turned into pixels of the game's screen. On the desktop a
// mouse press carries its pixel, a finger press fractions of the window. In the
// browser build the page may scale and move the canvas, so finger presses go
// through the canvas metrics the page publishes.

#include <SDL.h>

#include <optional>

#include "common/rect.h"
#include "platform/browser_page.h"

namespace boramsol {

// `value` held first to at most `maximum`, then to at least `minimum`.
double _clamp(double value, double minimum, double maximum);

// The page's metrics: nullopt outside the browser build (no page) or when the page
// has none.
std::optional<CanvasMetrics> _get_web_canvas_metrics(BrowserPage* page);

// A client position of the page mapped onto a screen of screen_width x screen_height
// through the canvas box; nullopt without metrics or with a canvas of no width or
// height (or without left / top).
std::optional<Point> _map_web_client_to_screen(BrowserPage* page, int screen_width, int screen_height,
                                               double client_x, double client_y);

// The press's position in screen pixels, or nullopt: a mouse button event's own
// pixel; in the browser build (page given) the page's pointer position, then the
// finger's fractions of the viewport, through the canvas; last the finger's
// fractions of the screen, clamped to 0..1 and truncated. Other events: nullopt.
std::optional<Point> get_touch_pos(const SDL_Event& event, int screen_width, int screen_height,
                                   BrowserPage* page = nullptr);

}  // namespace boramsol
