// SPDX-License-Identifier: Apache-2.0
#include "session/players.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <system_error>

#include "common/utf8.h"
#include "content/file_names.h"
#include "content/palette_table.h"
#include "content/text_tables.h"
#include "session/player_names.h"
#include "session/session_journal.h"

namespace boramsol {

namespace fs = std::filesystem;

namespace {

// Keeps a log folder's list of players on disk and makes it again from what lies beside it when it
// does not read. A player is one tab-separated line, written by player_line and read by read_line;
// a second copy, the card, goes into the folder of a player other than the first, whose log lies
// in the log folder itself. find_players only reads, falling back on salvaged lines and cards.
// Changes go through change_list, which waits for the folder's turn, runs repair and hands over
// the list just read; a change writes the list before it touches a player's card or folder.
struct SymbolFacts {
    // Also the word stored in lists and cards: when one is changed here, read_line refuses the
    // lines that hold the old one.
    std::string_view text_id;
    Color color;
};

// Indexed by PlayerSymbol's value, so the entries must stand in the enum's order.
constexpr std::array<SymbolFacts, PLAYER_SYMBOL_COUNT> SYMBOLS{{
    {"flower", SYMBOL_FLOWER},
    {"sun", SYMBOL_SUN},
    {"tree", SYMBOL_TREE},
    {"bird", SYMBOL_BIRD},
    {"moon", SYMBOL_MOON},
    {"star", SYMBOL_STAR},
    {"fish", SYMBOL_FISH},
    {"mountain", SYMBOL_MOUNTAIN},
    {"leaf", SYMBOL_LEAF},
    {"butterfly", SYMBOL_BUTTERFLY},
    {"apple", SYMBOL_APPLE},
    {"house", SYMBOL_HOUSE},
}};
static_assert(PLAYER_SYMBOL_NAMES.size() == PLAYER_SYMBOL_COUNT);
// House must stay the last symbol: a symbol's value is its index in the tables, and the count is
// the bound that the lookups below check against.
static_assert(static_cast<std::size_t>(PlayerSymbol::House) + 1 == PLAYER_SYMBOL_COUNT);

// Both tables are indexed by the same value; an entry out of place would show one symbol's word
// with another's colour. An entry left out of SYMBOLS is found too, since its text_id would be
// empty.
constexpr bool symbols_match_their_words() {
    for (std::size_t i = 0; i < PLAYER_SYMBOL_COUNT; ++i)
        if (SYMBOLS[i].text_id != PLAYER_SYMBOL_NAMES[i].first) return false;
    return true;
}
static_assert(symbols_match_their_words(), "content/texts.json's PLAYER_SYMBOL_NAMES in PlayerSymbol's order");

// read_player_list wants this line and the next one exactly; a list with another first line counts
// as damaged, though salvage_player_lines still takes its players.
constexpr std::string_view LIST_HEADER = "boramsol players 1";
constexpr std::string_view LIST_COLUMNS = "id\tsymbol\torder\tremoved\tname";
constexpr std::string_view BASE32 = "abcdefghijklmnopqrstuvwxyz234567";
// The greatest order read or given. It has ten digits, the most that read_order takes.
constexpr long long MAX_ORDER = 1'000'000'000LL;

// The text's lines without their line ends (a carriage return before one dropped), a
// byte-order mark at its start skipped; a last line without its end counts.
std::vector<std::string_view> lines_of(std::string_view text) {
    // Only the byte-order mark goes; the views returned point into `text`, which must outlive
    // them.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // After the last line `next` is the text's size, which ends the loop: "a\n" gives one
        // line, "a\n\n" gives "a" and an empty one.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        at = next;
    }
    return lines;
}

std::optional<long long> read_order(std::string_view text) {
    // Ten digits at most, so the sum stays below 10,000,000,000 and cannot overflow before it is
    // compared with MAX_ORDER. A sign or a space is refused as no digit.
    if (text.empty() || text.size() > 10) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > MAX_ORDER) return std::nullopt;
    return value;
}

// One line of a list or a card, without its line end. It is taken whole or not at all: a field
// that does not read makes the line nullopt, and the caller decides whether that spoils the list
// or only loses the line.
std::optional<Player> read_line(std::string_view line) {
    std::array<std::string_view, 5> fields;
    std::size_t at = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The first four fields end at a tab and the fifth takes the rest of the line. A line with
        // three tabs is refused; a fifth tab lands in the name, where check_player_name does not
        // let it pass.
        const std::size_t tab = i + 1 < fields.size() ? line.find('\t', at) : line.size();
        if (tab == std::string_view::npos) return std::nullopt;
        fields[i] = line.substr(at, tab - at);
        at = tab + 1;
    }
    Player p;
    if (!is_player_id(fields[0])) return std::nullopt;
    p.id.assign(fields[0]);
    const std::optional<PlayerSymbol> symbol = symbol_from_text_id(fields[1]);
    const std::optional<long long> order = read_order(fields[2]);
    if (!symbol || !order || (fields[3] != "0" && fields[3] != "1")) return std::nullopt;
    p.symbol = *symbol;
    p.order = *order;
    p.removed = fields[3] == "1";
    // The name as written: a name the rule would trim or refuse is no name of the list's.
    const NameCheck name = check_player_name(fields[4]);
    // The checked name is a piece of what was typed, so equal sizes mean that nothing was trimmed.
    if (name.problem != NameProblem::None || name.name.size() != fields[4].size()) return std::nullopt;
    p.name = name.name;
    return p;
}

bool is_file(const fs::path& p) {
    std::error_code error;
    return fs::is_regular_file(p, error);
}

// A regular file's bytes; anything else in its place (a folder, a device) reads as
// nothing, `ok` false. A read that fails half-way (which the stream may throw) too.
std::string read_file(const fs::path& file, bool& ok) {
    ok = false;
    if (!is_file(file)) return {};
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return {};
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty file that reads well gives "" with `ok` true; only `ok` tells it from a file
        // that could not be read.
        ok = !in.bad();
        return text;
    } catch (...) {
        return {};
    }
}
bool is_folder(const fs::path& p) {
    std::error_code error;
    return fs::is_directory(p, error);
}
bool present(const fs::path& p) {
    std::error_code error;
    // The link itself is asked, not its target, so a link that leads nowhere still occupies its
    // name. A path that cannot be looked at counts as not there.
    return fs::exists(fs::symlink_status(p, error));
}

// The players' folders in the log folder (named by a made id), in the order of their names.
std::vector<std::string> player_folders(const fs::path& log_folder) {
    std::vector<std::string> ids;
    std::error_code error;
    for (fs::directory_iterator it(log_folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = path_to_utf8(it->path().filename());
        // The length is asked as well because is_player_id also takes the first player's fixed id.
        if (name.size() == PLAYER_ID_LENGTH && is_player_id(name) && it->is_directory(error)) ids.push_back(name);
    }
    // A directory is listed in no set order; sorting makes rebuilt give the same places and
    // numbers each time for the same folders.
    std::sort(ids.begin(), ids.end());
    return ids;
}

Player first_player() {
    Player p;
    p.id.assign(FIRST_PLAYER_ID);
    p.symbol = PlayerSymbol::Flower;
    p.order = 0;
    p.name.assign(FIRST_PLAYER_NAME);
    return p;
}

// The place after the last one, removed players counted: orders 0 and 4 give 5, an empty list
// gives 0. At MAX_ORDER it stops growing, so that read_order still takes what is written; equal
// orders then keep the list's own order.
long long next_order(const std::vector<Player>& players) {
    long long most = -1;
    for (const Player& p : players) most = std::max(most, p.order);
    return std::min(most + 1, MAX_ORDER);
}

// The list made again: the lines that still read, then the first player's log in place
// and every player's folder that no line names, with the name on its card.
std::vector<Player> rebuilt(const fs::path& log_folder, std::vector<Player> players) {
    // Looks into `players` as it grows, so a player added below is not added twice.
    const auto named = [&](std::string_view id) {
        return std::any_of(players.begin(), players.end(), [&](const Player& p) { return p.id == id; });
    };
    if (!named(FIRST_PLAYER_ID) && is_file(player_log_file(log_folder, FIRST_PLAYER_ID))) {
        Player first = first_player();
        first.order = players.empty() ? 0 : next_order(players);
        players.push_back(first);
    }
    std::size_t unnamed = 0;
    for (const std::string& id : player_folders(log_folder)) {
        if (named(id)) continue;
        Player p;
        bool ok = false;
        const std::string card = read_file(player_log_folder(log_folder, id) / utf8_path(PLAYER_CARD_FILE_NAME), ok);
        const std::vector<std::string_view> lines = lines_of(card);
        std::optional<Player> from_card = ok && !lines.empty() ? read_line(lines.front()) : std::nullopt;
        if (from_card && from_card->id == id) {
            p = *from_card;
            // The folder is still in place and no line says that its player was removed, so the
            // player counts as here.
            p.removed = false;
        } else {
            p.id = id;
            // Symbols go round by the number of players so far: with one player listed, 1 %
            // PLAYER_SYMBOL_COUNT gives the sun.
            p.symbol = static_cast<PlayerSymbol>(players.size() % PLAYER_SYMBOL_COUNT);
            p.name.assign(UNNAMED_PLAYER_NAME);
            p.name += ' ';
            p.name += std::to_string(++unnamed);
        }
        // The card's own order is passed over: it may be taken by now, and the end of the list is
        // free.
        p.order = next_order(players);
        players.push_back(std::move(p));
    }
    // The result must hold an active player: find_players takes a list without one for damaged,
    // and would do so again at the next reading.
    if (active_players(players).empty()) {
        Player first = first_player();
        first.order = next_order(players);
        // A first player's line that says she was removed gives way to her being here.
        players.erase(std::remove_if(players.begin(), players.end(),
                                     [](const Player& p) { return p.id == FIRST_PLAYER_ID; }),
                      players.end());
        // Added after her old line is erased, since read_player_list refuses a list that names one
        // id twice.
        players.push_back(first);
    }
    return players;
}

// A name in `folder` that nothing has yet: `stem`, else `stem-2`, `stem-3`, ...
fs::path free_name(const fs::path& folder, const std::string& stem) {
    fs::path candidate = folder / utf8_path(stem);
    for (int n = 2; present(candidate) && n < 100000; ++n) candidate = folder / utf8_path(stem + "-" + std::to_string(n));
    return candidate;
}

// Moves a removed player's record aside, when it is still in place. True when nothing
// of hers is left in place.
bool move_aside(const fs::path& log_folder, const Player& p) {
    std::error_code error;
    const fs::path removed = log_folder / utf8_path(REMOVED_PLAYERS_FOLDER);
    // The first player's folder is the log folder, which holds the others' folders and the list,
    // so only her log file is moved, into a new folder made for it.
    if (p.id == FIRST_PLAYER_ID) {
        const fs::path log = player_log_file(log_folder, p.id);
        if (!present(log)) return true;
        fs::create_directories(removed, error);
        const fs::path place = free_name(removed, p.id);
        fs::create_directory(place, error);
        if (error) return false;
        fs::rename(log, place / utf8_path(SESSION_LOG_FILE_NAME), error);
        return !error;
    }
    const fs::path folder = player_log_folder(log_folder, p.id);
    // Nothing in place counts as done, so repair can ask this of each removed player at every
    // pass.
    if (!present(folder)) return true;
    fs::create_directories(removed, error);
    fs::rename(folder, free_name(removed, p.id), error);
    return !error;
}

bool write_list(const fs::path& log_folder, const std::vector<Player>& players) {
    return replace_file_durably(player_list_file(log_folder), player_list_text(players));
}

bool write_card(const fs::path& log_folder, const Player& p) {
    // The first player has no card: rebuilt knows her by her log file.
    if (p.id == FIRST_PLAYER_ID) return true;
    const fs::path folder = player_log_folder(log_folder, p.id);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    // The card is the player's line in the list's own form, so rebuilt reads it with read_line.
    return replace_file_durably(folder / utf8_path(PLAYER_CARD_FILE_NAME), player_line(p));
}

// What read_players does, during the folder's turn.
PlayersRead repair(const fs::path& log_folder) {
    PlayersRead out;
    const PlayersFound found = find_players(log_folder);
    out.players = found.players;
    if (found.list_damaged) {
        const fs::path list = player_list_file(log_folder);
        fs::path aside;
        for (int n = 1; n < 100000; ++n) {
            aside = list;
            // Joined to the file's name, not put below it as a folder: the first is the list's
            // name with ".unreadable-1", the next free number after that.
            aside += ".unreadable-" + std::to_string(n);
            if (!present(aside)) break;
        }
        std::error_code error;
        fs::rename(list, aside, error);
        if (error) {
            // The damaged list could not be moved, so this pass writes nothing over it; the
            // players found are still returned.
            out.saved = false;
            return out;
        }
        out.set_aside = true;
        out.saved = write_list(log_folder, out.players);
    } else if (!found.list_found) {
        if (player_folders(log_folder).empty()) return out;  // one player: nothing to write
        out.saved = write_list(log_folder, out.players);
    }
    // Finishes a removal that was cut off after the list was written, or whose move failed.
    for (const Player& p : out.players)
        if (p.removed && !move_aside(log_folder, p)) out.saved = false;
    return out;
}

// Runs `change` on the list as it stands on disk during the folder's turn, not on a copy the
// caller read before, so what another program changed in the meantime is kept. The change itself
// must write the list.
template <typename Change>
PlayerChange change_list(const fs::path& log_folder, Change change) {
    try {
        std::error_code error;
        fs::create_directories(log_folder, error);
        // Stays the answer when the turn is not had and `change` never runs.
        PlayerChange result = PlayerChange::NotSaved;
        during_folder_turn(log_folder, [&] {
            PlayersRead now = repair(log_folder);
            result = change(now.players);
            return true;
        });
        return result;
    } catch (...) {
        return PlayerChange::NotSaved;
    }
}

// The pointer leads into `players` and holds only until the vector grows or shrinks. A removed
// player is not found, so she cannot be renamed or removed again.
Player* find_active(std::vector<Player>& players, std::string_view id) {
    for (Player& p : players)
        if (p.id == id && !p.removed) return &p;
    return nullptr;
}

}  // namespace

std::string_view symbol_text_id(PlayerSymbol symbol) {
    const auto i = static_cast<std::size_t>(symbol);
    // A value outside the enum falls back to the first symbol, so player_line still writes a word
    // that read_line knows.
    return i < PLAYER_SYMBOL_COUNT ? SYMBOLS[i].text_id : SYMBOLS[0].text_id;
}

std::optional<PlayerSymbol> symbol_from_text_id(std::string_view text_id) {
    for (std::size_t i = 0; i < PLAYER_SYMBOL_COUNT; ++i)
        if (SYMBOLS[i].text_id == text_id) return static_cast<PlayerSymbol>(i);
    return std::nullopt;
}

std::string_view symbol_word(PlayerSymbol symbol) {
    const auto i = static_cast<std::size_t>(symbol);
    return PLAYER_SYMBOL_NAMES[i < PLAYER_SYMBOL_COUNT ? i : 0].second;
}

Color symbol_color(PlayerSymbol symbol) {
    const auto i = static_cast<std::size_t>(symbol);
    return SYMBOLS[i < PLAYER_SYMBOL_COUNT ? i : 0].color;
}

// Besides the first player's id, only small letters and the digits 2 to 7 at the fixed length:
// such an id holds no dot, separator or capital and can serve as a folder's name.
bool is_player_id(std::string_view id) {
    if (id == FIRST_PLAYER_ID) return true;
    return id.size() == PLAYER_ID_LENGTH &&
           std::all_of(id.begin(), id.end(), [](char c) { return BASE32.find(c) != std::string_view::npos; });
}

// The reverse of read_line. The name must have passed check_player_name, since a tab or line break
// inside it would spoil the line.
std::string player_line(const Player& p) {
    std::string line = p.id;
    line += '\t';
    line += symbol_text_id(p.symbol);
    line += '\t';
    line += std::to_string(p.order);
    line += p.removed ? "\t1\t" : "\t0\t";
    line += p.name;
    line += '\n';
    return line;
}

std::string player_list_text(const std::vector<Player>& players) {
    std::string text;
    text.append(LIST_HEADER);
    text += '\n';
    text.append(LIST_COLUMNS);
    text += '\n';
    for (const Player& p : players) text += player_line(p);
    return text;
}

// Strict: one line that does not read, a blank one too, or an id named twice refuses the whole
// list, and find_players then rebuilds it. The two header lines alone give an empty list, not
// nullopt.
std::optional<std::vector<Player>> read_player_list(std::string_view text) {
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.size() < 2 || lines[0] != LIST_HEADER || lines[1] != LIST_COLUMNS) return std::nullopt;
    std::vector<Player> players;
    std::set<std::string, std::less<>> ids;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        std::optional<Player> p = read_line(lines[i]);
        if (!p || !ids.insert(p->id).second) return std::nullopt;
        players.push_back(std::move(*p));
    }
    return players;
}

// Takes what reads and drops the rest; of two lines with one id the first stays. The header lines
// drop out by themselves: the first has no tab, the second has the word "order" where a number
// must be.
std::vector<Player> salvage_player_lines(std::string_view text) {
    std::vector<Player> players;
    std::set<std::string, std::less<>> ids;
    for (std::string_view line : lines_of(text)) {
        std::optional<Player> p = read_line(line);
        if (p && ids.insert(p->id).second) players.push_back(std::move(*p));
    }
    return players;
}

std::vector<Player> active_players(const std::vector<Player>& players) {
    std::vector<Player> active;
    std::copy_if(players.begin(), players.end(), std::back_inserter(active), [](const Player& p) { return !p.removed; });
    // Stable, so players with equal orders stay as the list has them.
    std::stable_sort(active.begin(), active.end(), [](const Player& a, const Player& b) { return a.order < b.order; });
    return active;
}

fs::path player_list_file(const fs::path& log_folder) {
    return log_folder / utf8_path(PLAYER_LIST_FILE_NAME);
}

fs::path player_log_folder(const fs::path& log_folder, std::string_view id) {
    return id == FIRST_PLAYER_ID ? log_folder : log_folder / utf8_path(id);
}

fs::path player_log_file(const fs::path& log_folder, std::string_view id) {
    return player_log_folder(log_folder, id) / utf8_path(SESSION_LOG_FILE_NAME);
}

RandomNumbers system_random_numbers() {
    return [] {
        std::random_device device;
        return static_cast<std::uint32_t>(device());
    };
}

std::string make_player_id(const RandomNumbers& random) {
    // 40 bits, 32 from one number and the top 8 of another: eight letters of five bits each. An id
    // longer than that would only gain an 'a' at its front.
    const std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 8) | (random() >> 24);
    std::string id(PLAYER_ID_LENGTH, 'a');
    // Takes five bits at a time from the highest down: 0 gives 'a', 26 gives '2', 31 gives '7'.
    for (std::size_t i = 0; i < PLAYER_ID_LENGTH; ++i) id[i] = BASE32[(bits >> (5 * (PLAYER_ID_LENGTH - 1 - i))) & 31];
    return id;
}

// Writes nothing, so it can be asked without the folder's turn; repair is what saves its findings.
// The players returned include at least one active player, whatever the folder holds.
PlayersFound find_players(const fs::path& log_folder) {
    PlayersFound found;
    try {
        const fs::path list = player_list_file(log_folder);
        found.list_found = present(list);
        if (found.list_found) {
            bool ok = false;
            const std::string text = read_file(list, ok);
            std::optional<std::vector<Player>> read = ok ? read_player_list(text) : std::nullopt;
            // A list that reads but has only removed players is treated as damaged too, since
            // somebody must be there to play.
            if (read && !active_players(*read).empty()) {
                found.players = std::move(*read);
                return found;
            }
            found.list_damaged = true;
            // When the bytes could not be read there is nothing to salvage, and the folders with
            // their cards are all that is left to go by.
            found.players = rebuilt(log_folder, ok ? salvage_player_lines(text) : std::vector<Player>{});
            return found;
        }
        found.players = player_folders(log_folder).empty() ? std::vector<Player>{first_player()}
                                                           : rebuilt(log_folder, {});
    } catch (...) {
        found.players = {first_player()};
    }
    return found;
}

PlayersRead read_players(const fs::path& log_folder) {
    PlayersRead out;
    try {
        // A folder not made yet, or one with neither a list nor players' folders, means the first
        // player alone: nothing is created and no turn is taken.
        if (!is_folder(log_folder) || (!present(player_list_file(log_folder)) && player_folders(log_folder).empty())) {
            out.players = {first_player()};
            return out;
        }
        if (!during_folder_turn(log_folder, [&] {
                out = repair(log_folder);
                return true;
            })) {
            // Without the turn nothing may be written, so the players are only looked up and
            // `saved` tells that repairs are still to be made.
            out.players = find_players(log_folder).players;
            out.saved = false;
        }
    } catch (...) {
        out.players = {first_player()};
        out.saved = false;
    }
    return out;
}

PlayerAdded add_player(const fs::path& log_folder, std::string_view name, PlayerSymbol symbol,
                       const RandomNumbers& random) {
    PlayerAdded out;
    // Checked before the turn: a refused name leaves the folder as it is.
    const NameCheck checked = check_player_name(name);
    if (checked.problem != NameProblem::None) {
        out.result = PlayerChange::BadName;
        out.players = find_players(log_folder).players;
        return out;
    }
    out.result = change_list(log_folder, [&](std::vector<Player>& players) {
        Player p;
        for (int attempt = 0; attempt < 1000 && p.id.empty(); ++attempt) {
            std::string id = make_player_id(random);
            // An id is taken when a line names it, a folder in place has it, or a removed player's
            // record lies under it; using it again would mix two players' records.
            const bool taken = std::any_of(players.begin(), players.end(), [&](const Player& q) { return q.id == id; }) ||
                               present(player_log_folder(log_folder, id)) ||
                               present(log_folder / utf8_path(REMOVED_PLAYERS_FOLDER) / utf8_path(id));
            if (!taken) p.id = std::move(id);
        }
        // No free id in 1000 tries: gives up without a change.
        if (p.id.empty()) return PlayerChange::NotSaved;
        p.symbol = symbol;
        p.order = next_order(players);
        p.name = checked.name;
        players.push_back(p);
        // The list goes first: if it cannot be written, no folder is left behind that a later
        // rebuild would take for a player.
        if (!write_list(log_folder, players)) {
            // Taken out again, so that the list returned matches what is stored.
            players.pop_back();
            out.players = players;
            return PlayerChange::NotSaved;
        }
        write_card(log_folder, p);
        out.player = p;
        out.players = players;
        return PlayerChange::Done;
    });
    // Empty when the change never ran or found no free id; the caller still gets a list to show.
    if (out.result == PlayerChange::NotSaved && out.players.empty()) out.players = find_players(log_folder).players;
    return out;
}

// A name that another player has is not refused here; asking about it is left to the caller, with
// is_duplicate_name.
PlayerChange rename_player(const fs::path& log_folder, std::string_view id, std::string_view name) {
    const NameCheck checked = check_player_name(name);
    if (checked.problem != NameProblem::None) return PlayerChange::BadName;
    return change_list(log_folder, [&](std::vector<Player>& players) {
        Player* p = find_active(players, id);
        if (!p) return PlayerChange::UnknownPlayer;
        p->name = checked.name;
        if (!write_list(log_folder, players)) return PlayerChange::NotSaved;
        // The list is what counts and is already stored; the card only serves a later rebuild, so
        // its result does not change the answer.
        write_card(log_folder, *p);
        return PlayerChange::Done;
    });
}

PlayerChange change_player_symbol(const fs::path& log_folder, std::string_view id, PlayerSymbol symbol) {
    return change_list(log_folder, [&](std::vector<Player>& players) {
        Player* p = find_active(players, id);
        if (!p) return PlayerChange::UnknownPlayer;
        p->symbol = symbol;
        if (!write_list(log_folder, players)) return PlayerChange::NotSaved;
        write_card(log_folder, *p);
        return PlayerChange::Done;
    });
}

PlayerChange remove_player(const fs::path& log_folder, std::string_view id) {
    return change_list(log_folder, [&](std::vector<Player>& players) {
        Player* p = find_active(players, id);
        if (!p) return PlayerChange::UnknownPlayer;
        // The last active player stays, because a list with none would read as damaged and bring
        // the first player back.
        if (active_players(players).size() <= 1) return PlayerChange::LastPlayer;
        // The line stays in the list, marked: it keeps the id from being given again and lets
        // repair find a record that was not moved.
        p->removed = true;
        if (!write_list(log_folder, players)) return PlayerChange::NotSaved;
        // Moved after the list says so: a program that stops in between moves it next time.
        move_aside(log_folder, *p);
        return PlayerChange::Done;
    });
}

std::string_view player_change_text(PlayerChange change) {
    switch (change) {
        case PlayerChange::Done: return {};
        case PlayerChange::LastPlayer: return LAST_PLAYER_KEPT_TEXT;
        // One sentence for all refused names; name_problem_text has the one for the exact problem.
        case PlayerChange::BadName: return PLAYER_NAME_INVALID_TEXT;
        case PlayerChange::NotSaved:
        case PlayerChange::UnknownPlayer: return PLAYER_LIST_NOT_SAVED_TEXT;
    }
    // Reached only by a value outside the enum.
    return PLAYER_LIST_NOT_SAVED_TEXT;
}

}  // namespace boramsol
