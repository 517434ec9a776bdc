// SPDX-License-Identifier: Apache-2.0
// The channel to the page's game-UI object: the page's action words in, the state
// object's text out, the canvas focused; a page that is missing or fails to answer
// makes each of them do nothing.

#include <string>
#include <utility>
#include <variant>

#include "web/json_text.h"
#include "web/web_dom_overlay.h"

namespace boramsol {

BrowserOverlayBridge::BrowserOverlayBridge(BrowserPage* page) : page_(page) {}

namespace {

// Whether the page's game-UI object is there now; a page that fails to answer has none.
bool game_ui_present(BrowserPage* page) {
    if (!page) return false;
    try {
        return page->has_game_ui();
    } catch (...) {
        return false;
    }
}

}  // namespace

void BrowserOverlayBridge::focus() {
    if (!game_ui_present(page_)) return;
    try {
        page_->focus_canvas();
    } catch (...) {
    }
}

std::optional<std::string> BrowserOverlayBridge::consume_action() {
    if (!game_ui_present(page_)) return std::nullopt;
    std::optional<PageValue> value;
    try {
        value = page_->consume_action();
    } catch (...) {
        return std::nullopt;
    }
    if (!value) return std::nullopt;
    if (const auto* b = std::get_if<bool>(&*value)) {
        if (!*b) return std::nullopt;
        return std::string("true");
    }
    if (const auto* d = std::get_if<double>(&*value)) {
        if (*d == 0) return std::nullopt;
        return number_text(*d);
    }
    const std::string& text = std::get<std::string>(*value);
    if (text.empty()) return std::nullopt;
    return text;
}

bool BrowserOverlayBridge::sync(const StatePayload& payload) {
    if (!game_ui_present(page_)) return false;
    std::string text = to_json(payload);
    if (cache_ && *cache_ == text) return true;
    cache_ = std::move(text);
    try {
        page_->set_state(*cache_);
    } catch (...) {
        // Not retried: the same text is not handed over again.
    }
    return true;
}

}  // namespace boramsol
