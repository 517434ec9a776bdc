// SPDX-License-Identifier: Apache-2.0
// The player list from any bytes: a list that reads is written back to the same
// players, and reads again from its own text; the lines saved from a damaged one are
// players of good names, each id once, each of whose lines reads back alike.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "session/player_names.h"
#include "session/players.h"
#include "tests/fuzz/fuzz_support.h"

using namespace boramsol;
using fuzz_support::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::vector<Player>> list = read_player_list(text);
    if (list) {
        const std::string again = player_list_text(*list);
        if (read_player_list(again) != list) fail("a list does not read back from its own text", text);
        if (active_players(*list).size() > list->size()) fail("more players active than listed", text);
    }
    std::set<std::string> ids;
    for (const Player& p : salvage_player_lines(text)) {
        if (!is_player_id(p.id) || !ids.insert(p.id).second) fail("a salvaged id twice or no id", text);
        const NameCheck name = check_player_name(p.name);
        if (name.problem != NameProblem::None || name.name != p.name) fail("a salvaged name the rule refuses", text);
        const std::vector<Player> one = salvage_player_lines(player_line(p));
        if (one.size() != 1 || one.front() != p) fail("a salvaged player's line does not read back", text);
        if (list && std::find(list->begin(), list->end(), p) == list->end()) fail("a good list and its lines differ", text);
    }
    return 0;
}
