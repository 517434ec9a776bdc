// SPDX-License-Identifier: Apache-2.0
#include "platform/web_page.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <string>

// Each function looks the page's objects up at every call and catches every
// failure, so a page that is missing, late or broken never stops the game.
// Kept in step with web/page/js/bridge.js and main.js, which define the two globals.

// clang-format off
EM_JS(int, boramsol_page_has_game_ui, (), {
  try { return (typeof window !== 'undefined' && window.__pellamGameUi) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, boramsol_page_focus_canvas, (), {
  try {
    var ui = window.__pellamGameUi;
    if (ui && typeof ui.focusCanvas === 'function') ui.focusCanvas();
  } catch (e) {}
});

// The result of consumeAction() as a kind code and a value: 0 none, 1 boolean,
// 2 number, 3 text (written as UTF-8 into a fresh buffer the caller frees, with its
// length in bytes, as a text may hold NUL characters).
EM_JS(int, boramsol_page_consume_action, (double* number, char** text, int* length), {
  try {
    var ui = window.__pellamGameUi;
    if (!ui || typeof ui.consumeAction !== 'function') return 0;
    var v = ui.consumeAction();
    if (typeof v === 'boolean') { HEAPF64[number >> 3] = v ? 1 : 0; return 1; }
    if (typeof v === 'number') { HEAPF64[number >> 3] = v; return 2; }
    if (typeof v === 'string') {
      var size = lengthBytesUTF8(v) + 1;
      var buffer = _malloc(size);
      if (!buffer) return 0;
      stringToUTF8(v, buffer, size);
      HEAP32[text >> 2] = buffer;
      HEAP32[length >> 2] = size - 1;
      return 3;
    }
    return 0;
  } catch (e) { return 0; }
});

EM_JS(void, boramsol_page_set_state, (const char* json), {
  try {
    var ui = window.__pellamGameUi;
    if (ui && typeof ui.setState === 'function') ui.setState(UTF8ToString(json));
  } catch (e) {}
});

// Fills out[0..7] with left, top, width, height, clientX, clientY, viewportWidth,
// viewportHeight (NaN for a field that is missing or not a number); 0 without metrics.
EM_JS(int, boramsol_page_canvas_metrics, (double* out), {
  try {
    var m = window.__pellamCanvasMetrics;
    if (!m || typeof m !== 'object') return 0;
    var names = ['left', 'top', 'width', 'height', 'clientX', 'clientY', 'viewportWidth', 'viewportHeight'];
    for (var i = 0; i < names.length; i++) {
      var v = m[names[i]];
      HEAPF64[(out >> 3) + i] = (typeof v === 'number') ? v : NaN;
    }
    return 1;
  } catch (e) { return 0; }
});
// The frame loop's rest: the game gives the browser its turn for at least least_ms
// and then until the player does something (a key, a pointer, a touch, the window's
// focus or size, the page shown again), most_ms at the longest. The game asks for one
// timer; input that comes while it rests brings the end forward (never before
// least_ms), on a task of its own, so that SDL's own handlers have queued the input
// by the time the game runs again.
EM_JS(void, boramsol_rest_in_browser, (int least_ms, int most_ms), {
  return Asyncify.handleSleep(function (wakeUp) {
    var rest = Module.__boramsolRest;
    if (!rest) {
      rest = Module.__boramsolRest = { input: null };
      var kinds = ['keydown', 'keyup', 'pointerdown', 'pointerup', 'pointermove', 'pointercancel',
                   'mousedown', 'mouseup', 'mousemove', 'wheel', 'touchstart', 'touchmove', 'touchend',
                   'touchcancel', 'click', 'focus', 'blur', 'focusin', 'focusout', 'resize',
                   'visibilitychange', 'pageshow'];
      var onInput = function () { if (rest.input) rest.input(); };
      for (var i = 0; i < kinds.length; i++) {
        try { window.addEventListener(kinds[i], onInput, { capture: true, passive: true }); } catch (e) {}
      }
    }
    var started = performance.now();
    var end = function () {
      rest.input = null;
      wakeUp();
    };
    var timer = setTimeout(end, most_ms);
    rest.input = function () {
      rest.input = null;
      clearTimeout(timer);
      setTimeout(end, Math.max(0, least_ms - (performance.now() - started)));
    };
  });
});
// clang-format on

namespace boramsol {

namespace {

class EmscriptenPage final : public BrowserPage {
public:
    bool has_game_ui() override { return boramsol_page_has_game_ui() != 0; }
    std::optional<CanvasMetrics> canvas_metrics() override {
        double v[8];
        if (!boramsol_page_canvas_metrics(v)) return std::nullopt;
        return canvas_metrics_from_values(v);
    }
    void focus_canvas() override { boramsol_page_focus_canvas(); }
    std::optional<PageValue> consume_action() override {
        double number = 0;
        char* text = nullptr;
        int length = 0;
        const int kind = boramsol_page_consume_action(&number, &text, &length);
        std::optional<PageValue> value = page_value_from(kind, number, text, length);
        std::free(text);
        return value;
    }
    void set_state(std::string_view json_text) override {
        const std::string copy(json_text);
        boramsol_page_set_state(copy.c_str());
    }
};

}  // namespace

BrowserPage* browser_page() {
    static EmscriptenPage page;
    return &page;
}

void yield_to_browser(int ms) { emscripten_sleep(static_cast<unsigned>(ms > 0 ? ms : 0)); }

void rest_in_browser(int least_ms, int most_ms) { boramsol_rest_in_browser(least_ms > 0 ? least_ms : 0, most_ms); }

}  // namespace boramsol

#else

namespace boramsol {

BrowserPage* browser_page() { return nullptr; }

void yield_to_browser(int) {}

void rest_in_browser(int, int) {}

}  // namespace boramsol

#endif
