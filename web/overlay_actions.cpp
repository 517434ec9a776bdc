// SPDX-License-Identifier: Apache-2.0
// What the page's action words do to the game: start, next, menu, the guide, an
// ending pressed on the page, "천천히 배우기", "다음" and "그만하기", each only on the
// screens where it counts.

#include <optional>
#include <string>
#include <string_view>

#include "web/web_dom_overlay.h"

namespace boramsol {

void WebDomOverlay::_handle_action(const std::optional<std::string>& action) {
    if (!action || action->empty()) return;
    const std::string_view state = game.state;
    // A dialog's button word that comes too soon after the dialog showed was meant
    // for the screen before (the second tap of a double tap): it is dropped, and so
    // is an ending's word that comes that soon after its question showed.
    // The page's setting for "천천히 배우기" is no press: the game follows it at once.
    const bool setting = *action == GENTLE_ON_ACTION || *action == GENTLE_OFF_ACTION;
    if (!setting && state != GAME_STATES.PLAYING && state != GAME_STATES.FEEDBACK && game._press_too_soon())
        return;
    bool handled = false;
    if (*action == START_ACTION && state == MENU_STATE) {
        _reset_start_fields();
        game.start_level(0);
        handled = true;
    } else if (*action == NEXT_ACTION && state == LEVEL_COMPLETE_STATE) {
        _advance_level();
        handled = true;
    } else if (*action == "restart" && state == GAME_OVER_STATE) {
        _restart_current();
        handled = true;
    } else if (*action == GUIDE_ACTION && state == MENU_STATE) {
        // The page's own "게임 안내" button: what the I key does on the menu.
        game.state = GAME_STATES.LICENSE;
        handled = true;
    } else if (const std::optional<int> option = _answer_index(*action);
               option && state == GAME_STATES.PLAYING && *option < static_cast<int>(game.option_rects.size()) &&
               !game._press_too_soon()) {
        // An ending pressed on the page: the same press as a tap in the middle of
        // that option on the canvas, so it counts, rings and times exactly alike.
        const Rect& r = game.option_rects[static_cast<std::size_t>(*option)];
        game._pointer_pressed(Point{r.centerx(), r.centery()});
        handled = true;
    } else if (*action == GENTLE_ON_ACTION || *action == GENTLE_OFF_ACTION) {
        // The page keeps the choice; the game only follows it, in any state (a
        // message that shows already keeps its own way). The keys stay where they are.
        game.set_gentle_learning(*action == GENTLE_ON_ACTION);
    } else if (*action == CONTINUE_ACTION && game.answer_waits()) {
        game._continue_after_feedback();
        handled = true;
    } else if (*action == STOP_ACTION && (state == GAME_STATES.PLAYING || state == GAME_STATES.FEEDBACK)) {
        // The page's "그만하기", once the player said so: what Escape does in a
        // running level (the open session's row, stopped, then the menu). "menu"
        // keeps counting only on the dialogs.
        _go_menu();
        handled = true;
    } else if (*action == MENU_ACTION && (state == LEVEL_COMPLETE_STATE || state == GAME_COMPLETE_STATE ||
                                     state == GAME_OVER_STATE || state == LICENSE_STATE)) {
        _go_menu();
        handled = true;
    }
    if (handled) bridge.focus();
}

std::optional<int> _answer_index(std::string_view action) {
    constexpr std::string_view prefix = ANSWER_ACTION_PREFIX;
    if (action.size() <= prefix.size() || action.size() > prefix.size() + 2 ||
        action.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    const std::string_view digits = action.substr(prefix.size());
    if (digits[0] < '1' || digits[0] > '9') return std::nullopt;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number - 1;
}

void WebDomOverlay::_reset_start_fields() {
    game.total_score = 0;
    game.total_trials = 0;
    game.license_scroll_offset = 0;
    game.summary_lines.clear();
    game.feedback_text.clear();
    game.feedback_timer = 0;
}

void WebDomOverlay::_go_menu() { game._return_to_menu(false); }

void WebDomOverlay::_advance_level() {
    if (!game.level_manager) return;
    if (_safe_is_last()) {
        game.state = GAME_STATES.GAME_COMPLETE;
        try {
            game._finish_session("completed");
        } catch (...) {
        }
        return;
    }
    game.level_manager->next_level();
    game.start_level(game.level_manager->current_level_index());
}

void WebDomOverlay::_restart_current() {
    if (!game.level_manager) return;
    game.start_level(game.level_manager->current_level_index());
}

bool WebDomOverlay::_safe_is_last() const {
    if (!game.level_manager) return false;
    try {
        return game.level_manager->is_last_level();
    } catch (...) {
        return false;
    }
}

}  // namespace boramsol
