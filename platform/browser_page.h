#pragma once
// What the browser build uses of the web page that hosts it: the game-UI object's
// three methods and the canvas metrics. The browser build talks to the real page;
// native tests use a fake, so every browser rule runs on any machine. Outside the
// browser build there is no page at all (a null BrowserPage*).

#include <optional>
#include <string>
#include <string_view>

namespace boramsol {

// The page's canvas geometry, in the page's client coordinates. A field the page
// did not define (or that is not a number) is nullopt.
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

class BrowserPage {
public:
    virtual ~BrowserPage() = default;
    // The metrics object as the page holds it now; nullopt when it is missing or
    // cannot be read. Read anew at every call.
    virtual std::optional<CanvasMetrics> canvas_metrics() = 0;
    // Gives the canvas the keyboard focus; does nothing without a page.
    virtual void focus_canvas() = 0;
    // Takes one pending action word; nullopt when none is pending or there is no page.
    virtual std::optional<std::string> consume_action() = 0;
    // Hands the page the JSON text of the state object; ignored without a page.
    virtual void set_state(std::string_view json_text) = 0;
};

}  // namespace boramsol
