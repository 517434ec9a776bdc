#include "web/web_dom_overlay.h"

#include <cmath>
#include <exception>
#include <utility>

#include "content/language.h"
#include "web/json_text.h"

namespace boramsol {

// ---------------------------------------------------------------- JSON text

namespace {

void append_key(std::string& out, std::string_view key, bool first) {
    if (!first) out += ", ";
    append_json_string(out, key);
    out += ": ";
}

void append_bool(std::string& out, std::string_view key, bool value, bool first = false) {
    append_key(out, key, first);
    out += value ? "true" : "false";
}

void append_text(std::string& out, std::string_view key, std::string_view value) {
    append_key(out, key, false);
    append_json_string(out, value);
}

void append_lines(std::string& out, std::string_view key, const std::vector<std::string>& lines) {
    append_key(out, key, false);
    out += '[';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ", ";
        append_json_string(out, lines[i]);
    }
    out += ']';
}

void append_style_value(std::string& out, const StyleValue& value) {
    if (const auto* i = std::get_if<long long>(&value)) {
        out += std::to_string(*i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        out += json_fraction(*d);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        append_json_string(out, *s);
    } else if (const auto* c = std::get_if<Color>(&value)) {
        append_json_string(out, c->hex());
    }
}

void append_block(std::string& out, const ContentBlock& block) {
    out += '{';
    append_key(out, "x", true);
    out += std::to_string(block.x);
    append_key(out, "y", false);
    out += std::to_string(block.y);
    append_key(out, "w", false);
    out += std::to_string(block.w);
    append_key(out, "h", false);
    out += std::to_string(block.h);
    append_text(out, "text", block.text);
    for (const auto& [key, value] : block.style) {
        append_key(out, key, false);
        append_style_value(out, value);
    }
    out += '}';
}

// Number text as the page's own number-to-text would give it: 3, 1.5.
std::string number_text(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        return std::to_string(static_cast<long long>(v));
    }
    const std::string s = json_fraction(v);
    return s == "null" ? (std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity")) : s;
}

}  // namespace

std::string to_json(const StatePayload& p) {
    std::string out;
    out.reserve(1024);
    out += '{';
    append_bool(out, "menuVisible", p.menuVisible, true);
    append_bool(out, "hudVisible", p.hudVisible);
    append_bool(out, "modalVisible", p.modalVisible);
    append_bool(out, "blockPointer", p.blockPointer);
    append_lines(out, "leftLines", p.leftLines);
    append_lines(out, "rightLines", p.rightLines);
    append_text(out, "centerLine", p.centerLine);
    append_key(out, "contentBlocks", false);
    out += '[';
    for (std::size_t i = 0; i < p.contentBlocks.size(); ++i) {
        if (i) out += ", ";
        append_block(out, p.contentBlocks[i]);
    }
    out += ']';
    append_text(out, "toastText", p.toastText);
    append_text(out, "modalKicker", p.modalKicker);
    append_text(out, "modalTitle", p.modalTitle);
    append_text(out, "modalBody", p.modalBody);
    append_lines(out, "modalLines", p.modalLines);
    append_text(out, "primaryAction", p.primaryAction);
    append_text(out, "primaryLabel", p.primaryLabel);
    append_text(out, "secondaryAction", p.secondaryAction);
    append_text(out, "secondaryLabel", p.secondaryLabel);
    if (p.answer) {
        const AnswerRecord& a = *p.answer;
        append_key(out, "answer", false);
        out += '{';
        append_key(out, "proverb", true);
        append_json_string(out, a.proverb);
        append_key(out, "rightIndex", false);
        out += std::to_string(a.rightIndex);
        append_key(out, "chosenIndex", false);
        out += std::to_string(a.chosenIndex);
        append_text(out, "rightLabel", a.rightLabel);
        append_text(out, "chosenLabel", a.chosenLabel);
        append_text(out, "continueLabel", a.continueLabel);
        append_text(out, "continueAction", a.continueAction);
        out += '}';
    }
    out += '}';
    return out;
}

// ---------------------------------------------------------------- dialogs

std::string _safe_text(const DrawArgument& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* i = std::get_if<long long>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) return number_text(*d);
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    std::string joined;  // a list as one text: its items, comma-separated
    for (const std::string& item : std::get<std::vector<std::string>>(value)) {
        if (!joined.empty()) joined += ", ";
        joined += item;
    }
    return joined;
}

ModalRecord _capture_level_complete(const ChoiceGame&, const DrawArguments& args) {
    std::vector<std::string> lines;
    bool last = false;
    if (!args.empty()) {
        if (const auto* list = std::get_if<std::vector<std::string>>(&args[0])) {
            lines = *list;
            if (args.size() > 1) {
                if (const auto* flag = std::get_if<bool>(&args[1])) last = *flag;
            }
        } else if (const auto* flag = std::get_if<bool>(&args[0])) {
            last = *flag;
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

// ---------------------------------------------------------------- bridge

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

// ---------------------------------------------------------------- adapter

namespace {

// The renderer's full-screen drawings, turned into records for the page.
class CaptureDrawings final : public ScreenDrawings {
public:
    explicit CaptureDrawings(WebDomOverlay& overlay) : overlay_(overlay) {}

    void draw_menu() override {}
    void draw_top_bar(const TextLines& left_lines, const std::optional<std::string>& center_line,
                      const std::optional<TextLines>& right_lines) override {
        overlay_._pellam_overlay_capture.hud =
            HudRecord{left_lines, center_line.value_or(std::string()), right_lines.value_or(TextLines{})};
    }
    void draw_feedback(const std::string& text, Color) override { overlay_._pellam_overlay_capture.toast = text; }
    void draw_level_complete(const TextLines& summary_lines, bool is_last_level) override {
        overlay_._pellam_overlay_capture.modal =
            _capture_level_complete(overlay_.game, {DrawArgument(summary_lines), DrawArgument(is_last_level)});
    }
    void draw_game_complete(const TextLines& summary_lines) override {
        overlay_._pellam_overlay_capture.modal = _capture_game_complete({DrawArgument(summary_lines)});
    }
    void draw_license(int) override { overlay_._pellam_overlay_capture.modal = _capture_license(); }

private:
    WebDomOverlay& overlay_;
};

bool is_overlay_state(std::string_view state) {
    return state == MENU_STATE || state == LEVEL_COMPLETE_STATE || state == GAME_COMPLETE_STATE ||
           state == GAME_OVER_STATE || state == LICENSE_STATE;
}

}  // namespace

WebDomOverlay::WebDomOverlay(ChoiceGame& g, std::string bundle_id, BrowserPage* page)
    : game(g), bundle(std::move(bundle_id)), bridge(page) {}

void WebDomOverlay::update() {
    const std::optional<std::string> action = bridge.consume_action();
    took_action_ = action.has_value();
    _handle_action(action);
    game._own_update();
}

void WebDomOverlay::draw() {
    // The records of the frame drawn last, for a frame that is kept as it is.
    OverlayCapture drawn = std::exchange(_pellam_overlay_capture, OverlayCapture{});
    try {
        game._reset_web_content_blocks();
    } catch (...) {
    }
    game._own_draw();
    if (game.last_frame_reused()) {
        // Drawn from the same things as the frame kept, so its state object is that
        // frame's too: when the page has that one already, the bridge would find
        // the same text and hand nothing over.
        _pellam_overlay_capture = std::move(drawn);
        if (kept_state_handed_over_) return;
    }
    kept_state_handed_over_ = bridge.sync(_build_payload());
}

StatePayload WebDomOverlay::_build_payload() const {
    const OverlayCapture& capture = _pellam_overlay_capture;
    const std::string_view state = game.state;
    const bool active = !is_overlay_state(state);

    std::optional<ModalRecord> modal = capture.modal;
    if (!modal) {
        if (state == LICENSE_STATE) modal = _capture_license();
        else if (state == GAME_COMPLETE_STATE) modal = _capture_game_complete({});
        else if (state == LEVEL_COMPLETE_STATE) modal = _capture_level_complete(game, {});
    }
    const HudRecord hud = capture.hud.value_or(HudRecord{});

    StatePayload p;
    p.menuVisible = state == MENU_STATE;
    p.hudVisible = active;
    p.modalVisible = modal.has_value();
    p.blockPointer = p.menuVisible || p.modalVisible;
    p.leftLines = hud.left_lines;
    p.rightLines = hud.right_lines;
    p.centerLine = hud.center_line;
    if (active) {
        try {
            p.contentBlocks = game._build_web_content_blocks();
        } catch (...) {
            p.contentBlocks.clear();
        }
        p.toastText = capture.toast;
        if (game.answer_waits() && !p.toastText.empty()) {
            const LanguageManager& lang = game.language_manager;
            p.answer = AnswerRecord{game.feedback_proverb,
                                    game.feedback_right_index,
                                    game.feedback_chosen_index,
                                    lang.get_text("gentle_right"),
                                    lang.get_text("gentle_chosen"),
                                    lang.get_text("gentle_next"),
                                    std::string(CONTINUE_ACTION)};
        }
    }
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

void WebDomOverlay::_go_menu() {
    if (game.state != MENU_STATE && game.state != GAME_COMPLETE_STATE) {
        try {
            game._finish_session("stopped");
        } catch (...) {
        }
    }
    game.license_scroll_offset = 0;
    game.feedback_text.clear();
    game.feedback_timer = 0;
    game.summary_lines.clear();
    game.state = GAME_STATES.MENU;
}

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

WebDomOverlay* apply_web_dom_overlay(ChoiceGame& game, std::string bundle) {
    if (!game.is_web()) return nullptr;
    auto overlay = std::make_unique<WebDomOverlay>(game, std::move(bundle), game.page());
    WebDomOverlay& ref = *overlay;
    game.ui_renderer->replace_drawings(std::make_unique<CaptureDrawings>(ref));
    // The overlay puts back the kept frame's records (draw above).
    game.set_reuse_with_replaced_drawings(true);
    game.set_frame_adapter(std::move(overlay));
    return &ref;
}

}  // namespace boramsol
