// SPDX-License-Identifier: Apache-2.0
#pragma once
// The browser build's overlay: the page draws the menu, the top bar, the toast, the
// dialogs and every text from a state object that the game hands it after each
// frame, and sends back button presses as action words. This module holds the
// channel to the page (BrowserOverlayBridge), the state object (StatePayload) and
// its JSON text, the dialog records, and the adapter that makes a game draw for
// the page (apply_web_dom_overlay). Written in four parts: the dialogs and the
// adapter (web_dom_overlay.cpp), the JSON text (state_json.cpp), the bridge
// (overlay_bridge.cpp) and what the page's action words do (overlay_actions.cpp).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/choice_engine.h"
#include "platform/browser_page.h"

namespace boramsol {

// The top bar as the page shows it.
struct HudRecord {
    std::vector<std::string> left_lines;
    std::string center_line;
    std::vector<std::string> right_lines;
    friend bool operator==(const HudRecord&, const HudRecord&) = default;
};

// One dialog.
struct ModalRecord {
    std::string modalKicker;
    std::string modalTitle;
    std::string modalBody;
    std::vector<std::string> modalLines;
    std::string primaryAction;
    std::string primaryLabel;
    std::string secondaryAction;
    std::string secondaryLabel;
    friend bool operator==(const ModalRecord&, const ModalRecord&) = default;
};

// What one frame drawn shows for the page besides the canvas (from its view).
struct OverlayCapture {
    std::optional<HudRecord> hud;
    std::string toast;  // empty: no toast
    std::optional<ModalRecord> modal;
    friend bool operator==(const OverlayCapture&, const OverlayCapture&) = default;
};

// A message that waits for "다음" ("천천히 배우기" on): what the answer was about,
// for the page to show beside the message. Indices count from 0, in option order.
struct AnswerRecord {
    std::string proverb;        // the whole proverb: its first half and the right ending
    int rightIndex = -1;        // the right ending
    int chosenIndex = -1;       // the one the player chose
    std::string rightLabel;     // "맞는 답"
    std::string chosenLabel;    // "고르신 답"
    std::string continueLabel;  // "다음"
    std::string continueAction; // the word its button sends: "continue"
    friend bool operator==(const AnswerRecord&, const AnswerRecord&) = default;
};

// The state object, its 17 members in the order they are written; while a message
// waits for "다음" an 18th, `answer`, follows them (never otherwise).
struct StatePayload {
    bool menuVisible = false;
    bool hudVisible = false;
    bool modalVisible = false;
    bool blockPointer = false;
    std::vector<std::string> leftLines;
    std::vector<std::string> rightLines;
    std::string centerLine;
    std::vector<ContentBlock> contentBlocks;
    std::string toastText;
    std::string modalKicker;
    std::string modalTitle;
    std::string modalBody;
    std::vector<std::string> modalLines;
    std::string primaryAction;
    std::string primaryLabel;
    std::string secondaryAction;
    std::string secondaryLabel;
    std::optional<AnswerRecord> answer;
    friend bool operator==(const StatePayload&, const StatePayload&) = default;
};

// The state identifiers the overlay tells apart; any other state is "active".
inline constexpr std::string_view MENU_STATE = "menu";
inline constexpr std::string_view LEVEL_COMPLETE_STATE = "level_complete";
inline constexpr std::string_view GAME_COMPLETE_STATE = "game_complete";
inline constexpr std::string_view GAME_OVER_STATE = "game_over";
inline constexpr std::string_view LICENSE_STATE = "license";

// The one-line JSON text of the state object: members in order, ", " and ": ",
// pure ASCII (\uXXXX escapes, surrogate pairs), shortest round-trip fractions.
std::string to_json(const StatePayload& payload);

// A positional argument as a drawing received it.
using DrawArgument = std::variant<bool, long long, double, std::string, std::vector<std::string>>;
using DrawArguments = std::vector<DrawArgument>;

// The text form of a value: numbers in decimal, texts unchanged.
std::string _safe_text(const DrawArgument& value);

ModalRecord _capture_level_complete(const ChoiceGame& game, const DrawArguments& args);
ModalRecord _capture_game_complete(const DrawArguments& args);
ModalRecord _capture_license();
// What a frame drawn from `view` shows on the page besides the canvas: its top bar,
// the answer's message and its dialog.
OverlayCapture _capture_view(const ChoiceGame& game, const QuizView& view);

// The page's action words (START_ACTION, GENTLE_ON_ACTION, CONTINUE_ACTION,
// STOP_ACTION, ...) are written once in content/game_numbers.json, which the page's
// module of game numbers is made from too.

// The option an "answer N" word names (N from 1, the page's numbering of the
// endings) as an index from 0; nullopt for any other word.
std::optional<int> _answer_index(std::string_view action);

// The page's game-UI object, looked up at every use. A null page (any build but
// the browser's) makes every operation do nothing.
class BrowserOverlayBridge {
public:
    explicit BrowserOverlayBridge(BrowserPage* page);
    // focusCanvas(); failures ignored.
    void focus();
    // One pending action word; nullopt for none (absent, "", false or 0).
    std::optional<std::string> consume_action();
    // Hands the payload's text to the page when it differs from the last one
    // handed over. True when the page was there, so that the last text handed over
    // is this payload's.
    bool sync(const StatePayload& payload);

    // The last text handed over (nullopt until then).
    const std::optional<std::string>& _cache() const { return cache_; }

private:
    BrowserPage* page_;
    std::optional<std::string> cache_;
};

// The adapter of one game: keeps its full-screen drawings off the canvas and records
// what each frame drawn shows of them from the frame's view, takes one page action
// per frame before the game's timers, and hands the state object to the page after
// every frame. Owned by the game it adapts.
class WebDomOverlay final : public FrameAdapter {
public:
    WebDomOverlay(ChoiceGame& game, std::string bundle, BrowserPage* page);

    void update() override;  // wrapped_update
    void draw() override;    // wrapped_draw
    // The frame took no action word, and the page holds its state object.
    bool settled() const override { return !took_action_ && kept_state_handed_over_; }

    StatePayload _build_payload() const;
    void _handle_action(const std::optional<std::string>& action);
    void _reset_start_fields();
    void _go_menu();
    void _advance_level();
    void _restart_current();
    bool _safe_is_last() const;

    ChoiceGame& game;
    std::string bundle;
    BrowserOverlayBridge bridge;
    OverlayCapture _pellam_overlay_capture;

private:
    // Whether the page holds the kept frame's state object already: then a frame
    // kept as it is has nothing to build, encode or compare.
    bool kept_state_handed_over_ = false;
    // The page had an action word for this frame: it may hold more.
    bool took_action_ = false;
};

// In the browser build (the game runs with the browser rules): installs a
// WebDomOverlay on the game and returns it (the game owns it). In any other build
// the game stays as it is and the result is null.
WebDomOverlay* apply_web_dom_overlay(ChoiceGame& game, std::string bundle);

}  // namespace boramsol
