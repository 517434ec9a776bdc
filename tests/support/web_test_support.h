// SPDX-License-Identifier: Apache-2.0
#pragma once
// A fake page for the browser overlay's tests, and a browser-rules game adapted to
// it as the browser entry does.

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/browser_storage.h"
#include "tests/support/engine_test_support.h"
#include "web/web_dom_overlay.h"

namespace engine_test {

// Records what the game hands the page; each method can be made to throw on its
// own. Calls are counted before a method throws.
class FakePage final : public BrowserPage {
public:
    bool present = true;  // window.__pellamGameUi is there
    bool throw_has_ui = false;
    bool throw_focus = false;
    bool throw_consume = false;
    bool throw_set_state = false;
    std::deque<std::optional<PageValue>> actions;
    std::optional<CanvasMetrics> metrics;
    int focus_calls = 0;
    int set_state_calls = 0;
    std::vector<std::string> states;

    // Every call to the game-UI object throws (or none does).
    void fail_calls(bool fail) { throw_focus = throw_consume = throw_set_state = fail; }

    bool has_game_ui() override {
        if (throw_has_ui) throw std::runtime_error("the page object went away");
        return present;
    }
    std::optional<CanvasMetrics> canvas_metrics() override { return metrics; }
    void focus_canvas() override {
        ++focus_calls;
        if (throw_focus) throw std::runtime_error("focusCanvas failed");
    }
    std::optional<PageValue> consume_action() override {
        if (throw_consume) throw std::runtime_error("consumeAction failed");
        if (actions.empty()) return std::nullopt;
        auto a = actions.front();
        actions.pop_front();
        return a;
    }
    void set_state(std::string_view json) override {
        ++set_state_calls;
        if (throw_set_state) throw std::runtime_error("setState failed");
        states.emplace_back(json);
    }
};

// The browser's storage for the log folder: records what the game asks of it.
class FakeStorage final : public BrowserStorage {
public:
    enum class Load { keeps, keeps_nothing, throws };
    Load load_result = Load::keeps;
    int loads = 0;
    int saves = 0;
    std::filesystem::path folder;
    std::function<void()> on_load;  // runs inside load, e.g. to see what has happened yet

    bool load(const std::filesystem::path& f) override {
        ++loads;
        folder = f;
        if (on_load) on_load();
        if (load_result == Load::throws) throw std::runtime_error("the storage went away");
        return load_result == Load::keeps;
    }
    void save() override { ++saves; }
    std::vector<std::string> journals;  // every journal row asked for, in order
    void journal(std::string_view row) override { journals.emplace_back(row); }
};

// A browser game on the fake page, adapted as the browser entry does. The options
// may bring their own levels; the page is always this one's.
struct WebGame {
    explicit WebGame(HarnessOptions o = HarnessOptions::browser()) : h(on_page(std::move(o), &page)) {
        overlay = apply_web_dom_overlay(*h.game, "kelvory_28");
    }
    static HarnessOptions on_page(HarnessOptions o, FakePage* page) {
        o.page = page;
        return o;
    }
    StatePayload payload() const { return overlay->_build_payload(); }
    // Queues one value for the page's consumeAction.
    // Like a press, it waits until the press guard of the screen that shows has run
    // out; act_at_once queues it whenever it comes.
    void act(std::optional<PageValue> value) {
        h.wait_out_press_guard();
        act_at_once(std::move(value));
    }
    void act_at_once(std::optional<PageValue> value) { page.actions.push_back(std::move(value)); }
    void word(const std::string& w) { act(PageValue(w)); }

    FakePage page;
    Harness<> h;
    WebDomOverlay* overlay = nullptr;
};

}  // namespace engine_test
