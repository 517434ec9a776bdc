// SPDX-License-Identifier: Apache-2.0
// What the page hands the game: consumeAction()'s value of any kind as the page
// script passes it on (and "answer N" read from any text), the canvas metrics as eight raw numbers (NaN, infinities,
// huge and tiny values included), and mouse and finger presses anywhere. An action
// word is absent or a non-empty text, and one of the game's words only when the
// page gave exactly that text; a finger press lands on the screen or one pixel past
// its last column or row, never elsewhere; a mouse press keeps its own pixel.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include "platform/browser_page.h"
#include "platform/pointer_mapping.h"
#include "tests/fuzz/fuzz_support.h"
#include "web/web_dom_overlay.h"

using namespace boramsol;

namespace {

using fuzz_support::fail;

// Any double, NaN and the infinities included.
double any_double(FuzzedDataProvider& in) {
    const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float any_float(FuzzedDataProvider& in) {
    const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

class Page final : public BrowserPage {
public:
    std::optional<PageValue> action;
    std::optional<CanvasMetrics> metrics;
    bool has_game_ui() override { return true; }
    std::optional<CanvasMetrics> canvas_metrics() override { return metrics; }
    void focus_canvas() override {}
    std::optional<PageValue> consume_action() override { return std::exchange(action, std::nullopt); }
    void set_state(std::string_view) override {}
};

bool game_word(std::string_view w) {
    return w == "start" || w == "next" || w == "menu" || w == "restart" || w == "guide" ||
           _answer_index(w).has_value();
}

void check_point(const std::optional<Point>& p, int w, int h, const char* what) {
    if (!p) return;
    if (p->x < 0 || p->x > w || p->y < 0 || p->y > h)
        fail(what, std::to_string(p->x) + ", " + std::to_string(p->y) + " on " + std::to_string(w) +
                       " x " + std::to_string(h));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);

    // consumeAction(): the kind code, number and text as the page script passes them.
    {
        const int kind = in.ConsumeIntegralInRange<int>(-1, 4);
        const double number = any_double(in);
        const std::string text = in.ConsumeRandomLengthString(64);
        const bool no_bytes = in.ConsumeBool() && kind == 3;
        Page page;
        page.action = page_value_from(kind, number, no_bytes ? nullptr : text.data(),
                                      static_cast<long>(text.size()));
        BrowserOverlayBridge bridge(&page);
        const std::optional<std::string> word = bridge.consume_action();
        if (word && word->empty()) fail("an empty action word");
        if (word && game_word(*word) && !(kind == 3 && !no_bytes && text == *word))
            fail("a game word the page did not send", *word);
        if (kind == 3 && !no_bytes && !text.empty() && word != text) fail("a text changed on its way", text);
        // "answer N" names an ending only in its one plain form: N from 1, no sign,
        // no leading zero, nothing before or after.
        if (const std::optional<int> option = _answer_index(text)) {
            if (*option < 0 || text != "answer " + std::to_string(*option + 1))
                fail("an odd word taken for an answer", text);
        }
        if ((kind == 1 && number == 0) || (kind == 2 && number == 0) || kind <= 0 || kind >= 4 ||
            (kind == 3 && (no_bytes || text.empty()))) {
            if (word) fail("an action from a value that means none", *word);
        }
    }

    // The canvas metrics and a press.
    double values[8];
    for (double& v : values) v = any_double(in);
    const CanvasMetrics m = canvas_metrics_from_values(values);
    const std::optional<double>* fields[] = {&m.left,     &m.top,      &m.width,          &m.height,
                                             &m.client_x, &m.client_y, &m.viewport_width, &m.viewport_height};
    for (int i = 0; i < 8; ++i) {
        if (fields[i]->has_value() != std::isfinite(values[i])) fail("a metrics field kept or dropped wrongly");
        if (fields[i]->has_value() && **fields[i] != values[i]) fail("a metrics field changed");
    }
    Page page;
    if (in.ConsumeBool()) page.metrics = m;
    const int w = in.ConsumeIntegralInRange<int>(1, 16384);
    const int h = in.ConsumeIntegralInRange<int>(1, 16384);
    BrowserPage* on_page = in.ConsumeBool() ? &page : nullptr;

    SDL_Event event{};
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.x = in.ConsumeIntegral<Sint32>();
            event.button.y = in.ConsumeIntegral<Sint32>();
            break;
        case 1: event.type = SDL_FINGERDOWN; break;
        case 2: event.type = SDL_FINGERUP; break;
        default: event.type = SDL_KEYDOWN; break;
    }
    if (event.type == SDL_FINGERDOWN || event.type == SDL_FINGERUP) {
        event.tfinger.x = any_float(in);
        event.tfinger.y = any_float(in);
    }
    const std::optional<Point> pos = get_touch_pos(event, w, h, on_page);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (!pos || pos->x != event.button.x || pos->y != event.button.y) fail("a mouse press moved");
    } else if (event.type == SDL_KEYDOWN) {
        // Only the page's own pointer position can place a press that has none.
        if (pos && !(on_page && page.metrics && m.client_x && m.client_y)) fail("a key press got a position");
        check_point(pos, w, h, "a press off the screen");
    } else {
        check_point(pos, w, h, "a finger press off the screen");
        if (!pos && std::isfinite(event.tfinger.x) && std::isfinite(event.tfinger.y))
            fail("a finger press at finite fractions was lost");
    }

    const std::optional<Point> mapped =
        _map_web_client_to_screen(on_page, w, h, any_double(in), any_double(in));
    check_point(mapped, w, h, "a client position mapped off the screen");
    return 0;
}
