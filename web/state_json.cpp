// SPDX-License-Identifier: Apache-2.0
// The state object's JSON text (to_json), member by member in the order the page
// reads them.

#include <string>
#include <variant>
#include <vector>

#include "web/json_text.h"
#include "web/web_dom_overlay.h"

namespace boramsol {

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

}  // namespace boramsol
