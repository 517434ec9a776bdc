// SPDX-License-Identifier: Apache-2.0
// The page's JSON text from any bytes at all: pure ASCII out, and a strict reader
// gets back exactly the input's characters, each maximal subpart of an ill-formed
// stretch as U+FFFD. The whole state object, with the input's pieces in its texts,
// reads back member by member; a fraction made of the input's first eight bytes
// reads back to the same number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/support/strict_json.h"
#include "web/json_text.h"
#include "web/web_dom_overlay.h"

using namespace boramsol;
using namespace strict_json;

namespace {

using fuzz_support::fail;

Json read_strictly(const std::string& json) {
    for (const char c : json)
        if (c < 0x20 || c > 0x7E) fail("a byte outside printable ASCII", json);
    try {
        return JsonReader(json).read();
    } catch (const std::exception& e) {
        fail(e.what(), json);
    }
}

// The input cut at NUL bytes into up to `count` texts (the rest empty).
std::vector<std::string> pieces(std::string_view input, std::size_t count) {
    std::vector<std::string> out(count);
    std::size_t i = 0;
    for (char c : input) {
        if (c == '\0' && i + 1 < count) {
            ++i;
            continue;
        }
        out[i] += c;
    }
    return out;
}

void same_text(const Json& j, const std::string& original, const char* key) {
    if (j.kind != Json::String || j.text != expected_text(original)) fail("a text read back wrong", key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // One text, amid other members, so nothing around it is disturbed.
    std::string json = "[";
    append_json_string(json, input);
    json += ", \"end\"]";
    const Json list = read_strictly(json);
    if (list.kind != Json::Array || list.items.size() != 2) fail("the list fell apart", json);
    same_text(list.items[0], input, "the text");
    if (list.items[1].text != "end") fail("the next item was disturbed", json);

    // The state object.
    const std::vector<std::string> t = pieces(input, 12);
    StatePayload p;
    p.menuVisible = size % 2 == 1;
    p.blockPointer = size % 3 == 1;
    p.leftLines = {t[0], t[1]};
    p.rightLines = {t[2]};
    p.centerLine = t[3];
    ContentBlock block;
    block.x = static_cast<int>(size) - 500;
    block.text = t[4];
    block.style = {{"label", t[5]}, {"lineHeight", 1.15}};
    p.contentBlocks.push_back(block);
    p.toastText = t[6];
    p.modalTitle = t[7];
    p.modalLines = {t[8], t[9]};
    p.primaryAction = t[10];
    p.secondaryLabel = t[11];
    const std::string state_text = to_json(p);
    const Json state = read_strictly(state_text);
    if (state.kind != Json::Object || state.keys.size() != 17) fail("the state object's members", state_text);
    try {
        same_text(state.at("leftLines").items.at(0), t[0], "leftLines");
        same_text(state.at("leftLines").items.at(1), t[1], "leftLines");
        same_text(state.at("rightLines").items.at(0), t[2], "rightLines");
        same_text(state.at("centerLine"), t[3], "centerLine");
        const Json& b = state.at("contentBlocks").items.at(0);
        same_text(b.at("text"), t[4], "text");
        same_text(b.at("label"), t[5], "label");
        if (b.at("x").text != std::to_string(block.x)) fail("x", state_text);
        same_text(state.at("toastText"), t[6], "toastText");
        same_text(state.at("modalTitle"), t[7], "modalTitle");
        same_text(state.at("modalLines").items.at(0), t[8], "modalLines");
        same_text(state.at("modalLines").items.at(1), t[9], "modalLines");
        same_text(state.at("primaryAction"), t[10], "primaryAction");
        same_text(state.at("secondaryLabel"), t[11], "secondaryLabel");
        if (state.at("menuVisible").boolean != p.menuVisible) fail("menuVisible", state_text);
    } catch (const std::out_of_range& e) {
        fail(e.what(), state_text);
    } catch (const std::runtime_error& e) {
        fail(e.what(), state_text);
    }

    // A fraction.
    if (size >= sizeof(double)) {
        double v;
        std::memcpy(&v, data, sizeof v);
        const std::string text = json_fraction(v);
        if (!std::isfinite(v)) {
            if (text != "null") fail("NaN or an infinity not written as null", text);
        } else {
            const Json number = read_strictly(text);
            if (number.kind != Json::Number) fail("a fraction that is no JSON number", text);
            const double back = std::strtod(text.c_str(), nullptr);
            if (back != v || std::signbit(back) != std::signbit(v)) fail("a fraction that reads back wrong", text);
            if (text.find_first_of(".e") == std::string::npos) fail("a fraction written as a whole number", text);
        }
    }
    return 0;
}
