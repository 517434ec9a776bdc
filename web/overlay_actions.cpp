// SPDX-License-Identifier: Apache-2.0
// What the page's action words do to the game: each word is one move of the quiz
// (start, next, menu, the guide, an ending pressed on the page, "천천히 배우기",
// "다음" and "그만하기", each only on the screens where it counts, the press guard
// kept); a word the quiz took focuses the canvas again.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "web/web_dom_overlay.h"

namespace boramsol {

namespace {

bool taken(const Effects& effects) {
    return std::any_of(effects.begin(), effects.end(),
                       [](const Effect& e) { return e.kind == Effect::Kind::WordTaken; });
}

}  // namespace

void WebDomOverlay::_handle_action(const std::optional<std::string>& action) {
    if (!action || action->empty()) return;
    if (taken(game.apply_move(quiz::word_move(*action)))) bridge.focus();
}

std::optional<int> _answer_index(std::string_view action) { return quiz::answer_index(action); }

void WebDomOverlay::_reset_start_fields() { game.apply_move(RuleMove{PageRule::ResetStartFields}); }

void WebDomOverlay::_go_menu() { game.apply_move(RuleMove{PageRule::GoMenu}); }

void WebDomOverlay::_advance_level() { game.apply_move(RuleMove{PageRule::AdvanceLevel}); }

void WebDomOverlay::_restart_current() { game.apply_move(RuleMove{PageRule::RestartCurrent}); }

bool WebDomOverlay::_safe_is_last() const {
    if (!game.level_manager) return false;
    QuizWorld world(*game.level_manager, game.language_manager);
    return quiz::safe_is_last(world);
}

}  // namespace boramsol
