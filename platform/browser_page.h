// SPDX-License-Identifier: Apache-2.0
#pragma once
// What the browser build uses of the web page that hosts it: the game-UI object
// window.__pellamGameUi with its three methods, and the canvas metrics
// window.__pellamCanvasMetrics. The browser build talks to the real page
// (platform/web_page); native tests use a fake, so every browser rule runs on any
// machine. Outside the browser build there is no page at all (a null BrowserPage*).

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace boramsol {

// The page's canvas geometry, in the page's client coordinates. A field the page
// did not define, or that is not a finite number, is nullopt.
struct CanvasMetrics {
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> client_x;
    std::optional<double> client_y;
    std::optional<double> viewport_width;
    std::optional<double> viewport_height;
};

// A value a page method gave back: a boolean, a number or a text.
using PageValue = std::variant<bool, double, std::string>;

// Every method looks the page's objects up anew; none throws for a missing object
// or a failing call (the real page catches them; a fake may throw, and callers
// treat that as a failed call).
class BrowserPage {
public:
    virtual ~BrowserPage() = default;
    // Whether window.__pellamGameUi is there right now.
    virtual bool has_game_ui() = 0;
    // The metrics object as the page holds it now; nullopt when it is missing or
    // cannot be read.
    virtual std::optional<CanvasMetrics> canvas_metrics() = 0;
    // focusCanvas(); does nothing without the game-UI object.
    virtual void focus_canvas() = 0;
    // What consumeAction() gave back, as it came; nullopt for undefined, null,
    // another kind of value, a missing object or a failed call.
    virtual std::optional<PageValue> consume_action() = 0;
    // setState(json_text); does nothing without the game-UI object.
    virtual void set_state(std::string_view json_text) = 0;
};

// The eight values the page script read from window.__pellamCanvasMetrics, in the
// order of CanvasMetrics (NaN where a field is missing or not a number): every
// value that is not a finite number is left out.
CanvasMetrics canvas_metrics_from_values(const double (&values)[8]);

// What consumeAction() gave back, as the page script passed it on: `kind` 0 for
// nothing usable, 1 a boolean (`number` 0 or not), 2 a number, 3 a text of `length`
// bytes of UTF-8 at `text` (NUL bytes included, so that "start\0..." is not
// "start"); any other kind, or a text without its bytes, is nothing.
std::optional<PageValue> page_value_from(int kind, double number, const char* text, long length);

}  // namespace boramsol
