// SPDX-License-Identifier: Apache-2.0
#include "web/web_dom_overlay.h"

#include <exception>
#include <utility>

#include "content/language.h"
#include "web/json_text.h"

namespace boramsol {

// ---------------------------------------------------------------- dialogs

std::string _safe_text(const DrawArgument& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::get_if<long long>(&value)) return std::to_string(*i);
    // A whole double loses its point here: 2.0 gives "2", where json_fraction would give "2.0".
    if (const auto* d = std::get_if<double>(&value)) return number_text(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    std::string joined;  // a list as one text: its items, comma-separated
    for (const std::string& item : std::get<std::vector<std::string>>(value)) {
        // The comma depends on the text so far, not on the item's position: {"", "a"} gives "a",
        // while {"a", ""} gives "a, ".
        if (!joined.empty()) joined += ", ";
        joined += item;
    }
    return joined;
}

// The type of the first argument decides how the rest is read: a list holds the finished lines, a
// bool is the last-level flag, and anything else makes every argument a line of its own. With no
// arguments the dialog has no lines and the wording for a level that is not the last;
// _build_payload relies on that for its fallback.
ModalRecord _capture_level_complete(const ChoiceGame&, const DrawArguments& args) {
    std::vector<std::string> lines;
    bool last = false;
    if (!args.empty()) {
        if (const auto* list = std::get_if<std::vector<std::string>>(&args[0])) {
            lines = *list;
            // The flag after a list is optional; a second argument of another type is passed over
            // and `last` stays false.
            if (args.size() > 1) {
                if (const auto* flag = std::get_if<bool>(&args[1])) last = *flag;
            }
        } else if (const auto* flag = std::get_if<bool>(&args[0])) {
            last = *flag;
            // Both values are needed for the line: {true, 3, 5} gives "3 / 5", while {true, 3}
            // gives no line.
            if (args.size() >= 3) lines.push_back(_safe_text(args[1]) + " / " + _safe_text(args[2]));
        } else {
            for (const DrawArgument& a : args) lines.push_back(_safe_text(a));
        }
    }
    ModalRecord record;
    record.modalKicker = LEVEL_COMPLETE_KICKER;
    record.modalTitle = last ? LAST_LEVEL_COMPLETE_DIALOG_TITLE : LEVEL_COMPLETE_DIALOG_TITLE;
    record.modalBody = last ? LAST_LEVEL_COMPLETE_DIALOG_BODY : LEVEL_COMPLETE_DIALOG_BODY;
    record.modalLines = std::move(lines);
    record.primaryAction = NEXT_ACTION;
    record.primaryLabel = last ? FINISH_LABEL : NEXT_LEVEL_LABEL;
    record.secondaryAction = MENU_ACTION;
    record.secondaryLabel = TO_MENU_LABEL;
    return record;
}

ModalRecord _capture_game_complete(const DrawArguments& args) {
    ModalRecord record;
    record.modalKicker = GAME_COMPLETE_KICKER;
    record.modalTitle = GAME_COMPLETE_DIALOG_TITLE;
    record.modalBody = GAME_COMPLETE_DIALOG_BODY;
    if (!args.empty()) {
        // Only a list in first place supplies lines; with other arguments or none the dialog still
        // appears, without them.
        if (const auto* list = std::get_if<std::vector<std::string>>(&args[0])) record.modalLines = *list;
    }
    record.primaryAction = MENU_ACTION;
    record.primaryLabel = TO_MENU_LABEL;
    return record;
}

ModalRecord _capture_license() {
    ModalRecord record;
    record.modalKicker = GUIDE_KICKER;
    record.modalTitle = GUIDE_TITLE;
    record.modalBody = GUIDE_DIALOG_BODY;
    record.primaryAction = MENU_ACTION;
    record.primaryLabel = TO_MENU_LABEL;
    return record;
}

// The capture starts empty and each screen fills only its own part, so the menu leaves no bar,
// toast or dialog behind.
OverlayCapture _capture_view(const ChoiceGame& game, const QuizView& view) {
    OverlayCapture capture;
    switch (view.screen) {
        case Screen::Menu: break;
        case Screen::Playing:
        case Screen::Feedback:
            if (const std::optional<TopBarView> bar = top_bar_of(view, game.language_manager)) {
                capture.hud = HudRecord{bar->left_lines, bar->center_line, bar->right_lines};
            }
            capture.toast = message_of(view);
            break;
        case Screen::LevelComplete:
            // The false is the last-level flag, so a dialog made from a view carries the
            // next-level wording.
            capture.modal = _capture_level_complete(game, {DrawArgument(view.summary_lines), DrawArgument(false)});
            break;
        case Screen::GameComplete: capture.modal = _capture_game_complete({DrawArgument(game_end_lines_of(view))}); break;
        case Screen::License: capture.modal = _capture_license(); break;
    }
    return capture;
}

// ---------------------------------------------------------------- adapter

namespace {

// In place of the renderer's full-screen drawings: the page shows the menu, the top
// bar, the answer's message and the dialogs itself, from the frame's view, so none of
// them is drawn on the canvas.
class PageDrawings final : public ScreenDrawings {
public:
    void draw_menu() override {}
    void draw_top_bar(const TextLines&, const std::optional<std::string>&, const std::optional<TextLines>&) override {}
    void draw_feedback(const std::string&, Color) override {}
    void draw_level_complete(const TextLines&, bool) override {}
    void draw_game_complete(const TextLines&) override {}
    void draw_license(int) override {}
};

}  // namespace

// The game is held by reference and must outlive the overlay, which it does by owning it. The page
// may be null; the bridge checks it at each use.
WebDomOverlay::WebDomOverlay(ChoiceGame& g, std::string bundle_id, BrowserPage* page)
    : game(g), bundle(std::move(bundle_id)), bridge(page) {}

void WebDomOverlay::update() {
    const std::optional<std::string> action = bridge.consume_action();
    // Set when a word arrived, even one the quiz refuses, so settled() stays false for this frame
    // and a further word can be fetched in the next.
    took_action_ = action.has_value();
    _handle_action(action);
    game._own_update();
}

// The old records are moved out first, leaving empty ones. They come back only for a reused frame,
// so a draw without a screen hands over a payload without stale texts.
void WebDomOverlay::draw() {
    // The records of the frame drawn last, for a frame that is kept as it is.
    OverlayCapture drawn = std::exchange(_pellam_overlay_capture, OverlayCapture{});
    try {
        // A failure here is swallowed so that the frame is still drawn and its state handed over.
        game._reset_web_content_blocks();
    } catch (...) {
    }
    // Must precede the questions below: last_frame_reused() and view() are asked about the frame
    // this call has just dealt with.
    game._own_draw();
    if (game.last_frame_reused()) {
        // Drawn from the same things as the frame kept, so its state object is that
        // frame's too: when the page has that one already, the bridge would find
        // the same text and hand nothing over.
        _pellam_overlay_capture = std::move(drawn);
        // While the page's game-UI object was absent the flag is false, so even a reused frame
        // goes on to sync and tries again.
        if (kept_state_handed_over_) return;
    } else if (game.screen) {
        // A frame drawn: what it shows besides the canvas, from its view.
        _pellam_overlay_capture = _capture_view(game, game.view());
    }
    kept_state_handed_over_ = bridge.sync(_build_payload());
}

// The current screen decides what is visible, and the captured records supply the texts.
StatePayload WebDomOverlay::_build_payload() const {
    const OverlayCapture& capture = _pellam_overlay_capture;
    const QuizView view = game.view();
    const Screen screen = view.screen;
    const bool active = screen == Screen::Playing || screen == Screen::Feedback;

    std::optional<ModalRecord> modal = capture.modal;
    // A dialog screen without a captured record gets one built here, so modalVisible holds on all
    // three of these screens; the two completion dialogs then have no lines.
    if (!modal) {
        if (screen == Screen::License) modal = _capture_license();
        else if (screen == Screen::GameComplete) modal = _capture_game_complete({});
        else if (screen == Screen::LevelComplete) modal = _capture_level_complete(game, {});
    }
    // Without a captured bar the lines are empty, though hudVisible, which follows the screen
    // alone, may still be true.
    const HudRecord hud = capture.hud.value_or(HudRecord{});

    StatePayload p;
    p.menuVisible = screen == Screen::Menu;
    p.hudVisible = active;
    p.modalVisible = modal.has_value();
    p.blockPointer = p.menuVisible || p.modalVisible;
    p.leftLines = hud.left_lines;
    p.rightLines = hud.right_lines;
    p.centerLine = hud.center_line;
    if (active) {
        // If the blocks cannot be built, the rest of the state still goes out with an empty list.
        try {
            p.contentBlocks = game._build_web_content_blocks();
        } catch (...) {
            p.contentBlocks.clear();
        }
        p.toastText = capture.toast;
        // Both are needed: a waiting answer without a message gives no record, and to_json then
        // omits the key.
        if (view.waiting && !p.toastText.empty()) {
            const LanguageManager& lang = game.language_manager;
            // Filled by position, so the order must match AnswerRecord's fields; swapping the two
            // indices or two of the labels would still compile.
            p.answer = AnswerRecord{view.waiting->proverb,
                                    view.waiting->right_index,
                                    view.waiting->chosen_index,
                                    lang.get_text("gentle_right"),
                                    lang.get_text("gentle_chosen"),
                                    lang.get_text("gentle_next"),
                                    std::string(CONTINUE_ACTION)};
        }
    }
    // Without a dialog these members keep their empty defaults, and to_json still writes them.
    if (modal) {
        p.modalKicker = modal->modalKicker;
        p.modalTitle = modal->modalTitle;
        p.modalBody = modal->modalBody;
        p.modalLines = modal->modalLines;
        p.primaryAction = modal->primaryAction;
        p.primaryLabel = modal->primaryLabel;
        p.secondaryAction = modal->secondaryAction;
        p.secondaryLabel = modal->secondaryLabel;
    }
    return p;
}

WebDomOverlay* apply_web_dom_overlay(ChoiceGame& game, std::string bundle) {
    // Checked before anything is changed, so other builds keep their own drawings and adapter.
    if (!game.is_web()) return nullptr;
    auto overlay = std::make_unique<WebDomOverlay>(game, std::move(bundle), game.page());
    // Taken before the move below, which empties `overlay` but leaves the object at its address.
    // The returned pointer is valid only as long as the game keeps this adapter.
    WebDomOverlay& ref = *overlay;
    game.ui_renderer->replace_drawings(std::make_unique<PageDrawings>());
    // The overlay puts back the kept frame's records (draw above).
    game.set_reuse_with_replaced_drawings(true);
    game.set_frame_adapter(std::move(overlay));
    return &ref;
}

}  // namespace boramsol
