// SPDX-License-Identifier: Apache-2.0
// Several players on one device: the list file, each player's own log, and what the
// list does when it meets a damaged file, a deleted folder or another program.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "content/file_names.h"
#include "content/text_tables.h"
#include "session/players.h"
#include "tests/support/temp_folder.h"

namespace boramsol {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Binary mode keeps "\r\n" as it was written, so a comparison covers each byte. A file that cannot
// be opened reads as an empty string, not as an error.
std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Random numbers counted up from `start`, so that each id is known and new.
RandomNumbers counting(std::uint32_t start = 1) {
    // The counter lives on the heap, so copies of the returned function go on with one count
    // instead of each starting again.
    auto next = std::make_shared<std::uint32_t>(start);
    // The multiplier is odd, so modulo 2^32 two different counts cannot give the same number. The
    // same `start` repeats the same sequence, which lets a test work out beforehand the id that
    // add_player will try first.
    return [next] { return (*next)++ * 2654435761u; };
}

// Goes through active_players, so removed players are left out and the names follow the players'
// order.
std::vector<std::string> names_of(const std::vector<Player>& players) {
    std::vector<std::string> names;
    for (const Player& p : active_players(players)) names.push_back(p.name);
    return names;
}

// Paths are relative to `folder` so that they can be compared with a fixed set. Folders are not
// listed, so an empty one goes unseen, and a missing `folder` throws.
std::set<fs::path> files_under(const fs::path& folder) {
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder));
    return files;
}

// The line ends are CRLF on purpose: a log that was read and written again with plain line feeds
// would no longer compare equal.
const std::string LOG_BYTES = "game,status\r\nkelvory_28_boramsol,completed\r\n";

TEST(PlayerSymbols, EachHasItsOwnTextIdWordAndAColourToldApart) {
    std::set<std::string_view> ids;
    for (std::size_t i = 0; i < PLAYER_SYMBOL_COUNT; ++i) {
        const auto symbol = static_cast<PlayerSymbol>(i);
        // insert() gives false for a text already in the set, so two symbols sharing an id fail
        // here.
        EXPECT_TRUE(ids.insert(symbol_text_id(symbol)).second);
        EXPECT_EQ(symbol_from_text_id(symbol_text_id(symbol)), symbol);
        EXPECT_FALSE(symbol_word(symbol).empty());
        // Compares only with earlier symbols, so each pair is measured once and no symbol is
        // measured against itself.
        for (std::size_t k = 0; k < i; ++k) {
            const Color a = symbol_color(symbol);
            const Color b = symbol_color(static_cast<PlayerSymbol>(k));
            // Straight-line distance in RGB. Colours 20 apart in each channel are about 34.6 apart
            // and fail the limit below; 21 apart in each gives about 36.4 and passes.
            const double distance = std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
            EXPECT_GT(distance, 35.0) << symbol_text_id(symbol) << " and " << symbol_text_id(static_cast<PlayerSymbol>(k));
        }
        // Soft colours: neither glaring white nor near black.
        const Color c = symbol_color(symbol);
        // Only the strongest channel is bounded, to 111 through 239, so a colour may still have
        // one or two very low channels.
        EXPECT_LT(std::max({c.r, c.g, c.b}), 240);
        EXPECT_GT(std::max({c.r, c.g, c.b}), 110);
    }
    // The text id is matched with its case: the lists below write symbols in lower case, and a
    // capital letter makes the id unknown.
    EXPECT_FALSE(symbol_from_text_id("Flower"));
    EXPECT_EQ(symbol_word(PlayerSymbol::Flower), "꽃");
}

TEST(PlayerIds, MadeIdsAreEightBase32LettersAndNeverTheFirstPlayers) {
    // A constant source fixes the id however many numbers are drawn and whichever bits are used:
    // all bits clear pick the first letter of the alphabet each time, all bits set pick the last.
    const RandomNumbers zero = [] { return 0u; };
    const RandomNumbers ones = [] { return 0xFFFFFFFFu; };
    EXPECT_EQ(make_player_id(zero), "aaaaaaaa");
    EXPECT_EQ(make_player_id(ones), "77777777");
    const std::string id = make_player_id(system_random_numbers());
    EXPECT_TRUE(is_player_id(id)) << id;
    // An id becomes a folder name, so path parts and device names must fail. So must seven or nine
    // letters, capitals, and the digit 1, which the base32 alphabet of a to z and 2 to 7 lacks.
    for (const char* not_an_id : {"", "..", "CON", "aaaaaaa", "aaaaaaaaa", "AAAAAAAA", "aaaa1aaa", "aaaa/aaa"})
        EXPECT_FALSE(is_player_id(not_an_id)) << not_an_id;
    EXPECT_TRUE(is_player_id(FIRST_PLAYER_ID));
}

TEST(PlayerListText, ReadsBackWhatItWritesAndAnEditorsLineEnds) {
    // The orders have a gap, the removed player stands in the middle, and two names look like a
    // path and a device. The list must come back in the same sequence with the removed player
    // still in it.
    const std::vector<Player> players = {
        {"first", PlayerSymbol::Flower, 0, false, "처음 사람"},
        {"k3x7a2mq", PlayerSymbol::House, 7, true, "../x"},
        {"abcdefgh", PlayerSymbol::Sun, 2, false, "CON \U0001F33B"},
    };
    const std::string text = player_list_text(players);
    // The inner find stops at the end of the first line and the outer one at the end of the
    // second; the last + 1 takes in that line feed. The comparison therefore covers exactly the
    // two heading lines.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "boramsol players 1\nid\tsymbol\torder\tremoved\tname\n");
    EXPECT_EQ(read_player_list(text), players);
    // Builds the text as an editor might save it, with a byte-order mark in front and CRLF at each
    // line end. Neither may end up in a field.
    std::string edited = "\xEF\xBB\xBF";
    for (char c : text) edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(read_player_list(edited), players);
    // Takes off the final "\r\n". The last line still has all five fields, so it counts as whole,
    // unlike the line in the next test that stops after its third field.
    edited.resize(edited.size() - 2);  // the last line's end lost
    EXPECT_EQ(read_player_list(edited), players);
    const std::vector<Player> by_order = active_players(players);
    // The player at order 7 is removed, which leaves orders 0 and 2, so the player at order 2 is
    // at index 1.
    ASSERT_EQ(by_order.size(), 2u);
    EXPECT_EQ(by_order[1].id, "abcdefgh");
}

TEST(PlayerListText, ADamagedListIsNoListButItsGoodLinesAreSalvaged) {
    const std::string head = "boramsol players 1\nid\tsymbol\torder\tremoved\tname\n";
    // The one line that is valid by itself. Rows that include it show that one bad neighbour makes
    // the strict reader refuse the whole text.
    const std::string good = "abcdefgh\tsun\t1\t0\t영희\n";
    const struct {
        const char* what;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"another header", "boramsol players 2\nid\tsymbol\torder\tremoved\tname\n" + good},
        {"a line cut short", head + good + "bcdefghi\tsun\t2"},
        {"an id of a name", head + "김영희\tsun\t1\t0\t김영희\n"},
        {"a symbol unknown", head + "bcdefghi\trose\t1\t0\t철수\n"},
        {"an order not a number", head + "bcdefghi\tsun\t-1\t0\t철수\n"},
        {"a flag not 0 or 1", head + "bcdefghi\tsun\t1\tyes\t철수\n"},
        {"an empty name", head + "bcdefghi\tsun\t1\t0\t\n"},
        {"a name with spaces around", head + "bcdefghi\tsun\t1\t0\t 철수\n"},
        {"a sixth field", head + "bcdefghi\tsun\t1\t0\t철\t수\n"},
        {"an id twice", head + good + "abcdefgh\tmoon\t3\t0\t철수\n"},
        {"a blank line", head + good + "\n"},
        {"invalid UTF-8", head + "bcdefghi\tsun\t1\t0\t\xC3\n"},
    };
    for (const auto& d : damaged) {
        EXPECT_FALSE(read_player_list(d.text)) << d.what;
        // This loop also passes when nothing is salvaged, so it shows only that no bad line gets
        // through. The check after the table shows that the good line is really returned.
        for (const Player& p : salvage_player_lines(d.text)) EXPECT_EQ(p.id, "abcdefgh") << d.what;
    }
    // When an id comes twice, the earlier line wins: 영희 stays, and the later, well-formed line for
    // 철수 is dropped.
    const std::vector<Player> kept = salvage_player_lines(head + good + "garbage\n" + "abcdefgh\tmoon\t3\t0\t철수\n");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "영희");
}

TEST(PlayersOnDisk, OnePlayerWritesNothingAndKeepsTheLogInPlace) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    // With no folder at all there is still one player, and asking must not create the folder.
    EXPECT_EQ(read_players(logs).players.size(), 1u);
    EXPECT_FALSE(fs::exists(logs));
    tmp.write("session_logs/" + std::string(SESSION_LOG_FILE_NAME), LOG_BYTES);
    const PlayersRead read = read_players(logs);
    ASSERT_EQ(read.players.size(), 1u);
    EXPECT_EQ(read.players[0].id, FIRST_PLAYER_ID);
    EXPECT_FALSE(read.set_aside);
    // Compares the whole set of files, so a list, a card or a helper file left behind by the read
    // would fail here.
    EXPECT_EQ(files_under(logs), std::set<fs::path>{fs::u8path(SESSION_LOG_FILE_NAME)});
    EXPECT_EQ(player_log_file(logs, FIRST_PLAYER_ID), logs / fs::u8path(SESSION_LOG_FILE_NAME));
}

TEST(PlayersOnDisk, ASecondPlayerGetsAFolderOfHerIdAndTheFirstLogIsUntouched) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    tmp.write("session_logs/" + std::string(SESSION_LOG_FILE_NAME), LOG_BYTES);
    // The time is kept as well as the bytes, because a log rewritten with equal content would pass
    // the comparison of bytes alone.
    const auto before = fs::last_write_time(logs / fs::u8path(SESSION_LOG_FILE_NAME));

    const PlayerAdded added = add_player(logs, "  ../x ", PlayerSymbol::Bird, counting());
    ASSERT_EQ(added.result, PlayerChange::Done);
    EXPECT_EQ(added.player.name, "../x");
    EXPECT_TRUE(is_player_id(added.player.id));
    EXPECT_EQ(names_of(added.players), (std::vector<std::string>{std::string(FIRST_PLAYER_NAME), "../x"}));
    EXPECT_EQ(read_all(logs / fs::u8path(SESSION_LOG_FILE_NAME)), LOG_BYTES);
    EXPECT_EQ(fs::last_write_time(logs / fs::u8path(SESSION_LOG_FILE_NAME)), before);
    // Her folder is named by her id, never her name; her log has the one file name.
    EXPECT_TRUE(fs::is_directory(logs / added.player.id));
    // session_logs joined with "../x" would lead to x beside session_logs. Nothing there means the
    // name was not used as a path.
    EXPECT_FALSE(fs::exists(tmp.path() / "x"));
    EXPECT_EQ(player_log_file(logs, added.player.id), logs / added.player.id / fs::u8path(SESSION_LOG_FILE_NAME));
    // What add_player returns must equal what the next read finds on disk, so a caller can use the
    // returned list without reading again.
    EXPECT_EQ(read_players(logs).players, added.players);

    const PlayerAdded third = add_player(logs, "CON", PlayerSymbol::Sun, counting(99));
    ASSERT_EQ(third.result, PlayerChange::Done);
    EXPECT_EQ(active_players(third.players).size(), 3u);
    // A new player gets a higher order than the one added before, which puts her last among the
    // active players.
    EXPECT_GT(third.player.order, added.player.order);
    EXPECT_EQ(add_player(logs, " ", PlayerSymbol::Sun, counting(7)).result, PlayerChange::BadName);
    EXPECT_EQ(active_players(read_players(logs).players).size(), 3u);
}

TEST(PlayersOnDisk, AnIdAlreadyTakenIsNotGivenAgain) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    // A fresh counting(5) gives the same numbers as the one passed to add_player below, so this is
    // the id that add_player would make first.
    const std::string taken = make_player_id(counting(5));
    // No list exists yet, so only the folder under removed_players shows that the id is in use.
    // Giving it again would mix two players' records.
    tmp.write("session_logs/removed_players/" + taken + "/x");  // a removed player's
    const PlayerAdded added = add_player(logs, "영희", PlayerSymbol::Sun, counting(5));
    ASSERT_EQ(added.result, PlayerChange::Done);
    EXPECT_NE(added.player.id, taken);
}

TEST(PlayersOnDisk, RenameAndSymbolReachTheListAndTheCard) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    // The first add also puts the first player in the list, which is why FIRST_PLAYER_ID can be
    // renamed below although no log of his was written.
    const Player p = add_player(logs, "영희", PlayerSymbol::Sun, counting()).player;
    EXPECT_EQ(rename_player(logs, p.id, " 김영희 "), PlayerChange::Done);
    EXPECT_EQ(change_player_symbol(logs, p.id, PlayerSymbol::Moon), PlayerChange::Done);
    EXPECT_EQ(rename_player(logs, p.id, std::string("a\0b", 3)), PlayerChange::BadName);
    // The id is well formed and the new name is good, so the only reason left to refuse is that
    // nobody in the list has that id.
    EXPECT_EQ(rename_player(logs, "zzzzzzzz", "철수"), PlayerChange::UnknownPlayer);
    EXPECT_EQ(rename_player(logs, FIRST_PLAYER_ID, "할머니"), PlayerChange::Done);
    const std::vector<Player> now = active_players(read_players(logs).players);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0].name, "할머니");
    EXPECT_EQ(now[1].name, "김영희");
    EXPECT_EQ(now[1].symbol, PlayerSymbol::Moon);
    // The card holds the same line as the list, after both the rename and the new symbol.
    // Rebuilding a damaged list depends on this copy.
    EXPECT_EQ(read_all(logs / p.id / fs::u8path(PLAYER_CARD_FILE_NAME)), player_line(now[1]));
}

TEST(PlayersOnDisk, RemovingMovesTheRecordAsideAndNeverDeletesIt) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    const std::string first_log = "session_logs/" + std::string(SESSION_LOG_FILE_NAME);
    tmp.write(first_log, LOG_BYTES);
    const Player p = add_player(logs, "영희", PlayerSymbol::Sun, counting()).player;
    tmp.write("session_logs/" + p.id + "/" + std::string(SESSION_LOG_FILE_NAME), "her rows");

    EXPECT_EQ(remove_player(logs, p.id), PlayerChange::Done);
    EXPECT_FALSE(fs::exists(logs / p.id));
    EXPECT_EQ(read_all(logs / "removed_players" / p.id / fs::u8path(SESSION_LOG_FILE_NAME)), "her rows");
    // She is gone, so the first player is the only active one left. Removing him is refused,
    // because a list must keep at least one active player.
    EXPECT_EQ(remove_player(logs, FIRST_PLAYER_ID), PlayerChange::LastPlayer);
    EXPECT_EQ(player_change_text(PlayerChange::LastPlayer), LAST_PLAYER_KEPT_TEXT);

    // The first player's log goes into a folder of its own there, the new one stays.
    const Player q = add_player(logs, "철수", PlayerSymbol::Tree, counting(50)).player;
    // Now that 철수 is there the same call succeeds. The first player has no folder to move, since
    // his log lies directly in session_logs.
    EXPECT_EQ(remove_player(logs, FIRST_PLAYER_ID), PlayerChange::Done);
    EXPECT_FALSE(fs::exists(logs / fs::u8path(SESSION_LOG_FILE_NAME)));
    EXPECT_EQ(read_all(logs / "removed_players" / "first" / fs::u8path(SESSION_LOG_FILE_NAME)), LOG_BYTES);
    const std::vector<Player> now = active_players(read_players(logs).players);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].id, q.id);

    // A row that a game of hers still running writes later is moved aside too, beside.
    tmp.write(first_log, "late row");
    // Called for its effect, not its result: the list marks the first player as removed, yet a log
    // lies in his place again. The folder "first" is already taken, so the row goes to "first-2"
    // and the earlier record is not overwritten.
    read_players(logs);
    EXPECT_EQ(read_all(logs / "removed_players" / "first-2" / fs::u8path(SESSION_LOG_FILE_NAME)), "late row");
}

TEST(PlayersOnDisk, ARemovalCutShortIsFinishedByTheNextRead) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    const Player p = add_player(logs, "영희", PlayerSymbol::Sun, counting()).player;
    std::vector<Player> list = read_players(logs).players;
    // Sets the flag for her and clears it for everyone else. Saved while her folder is still in
    // place, this is the state of a removal that stopped after the list was written and before the
    // folder was moved.
    for (Player& each : list) each.removed = each.id == p.id;
    tmp.write("session_logs/" + std::string(PLAYER_LIST_FILE_NAME), player_list_text(list));  // folder still there
    read_players(logs);
    EXPECT_FALSE(fs::exists(logs / p.id));
    // The card is found in the new place, so the folder was moved with its content and not just
    // emptied or deleted.
    EXPECT_TRUE(fs::exists(logs / "removed_players" / p.id / fs::u8path(PLAYER_CARD_FILE_NAME)));
}

TEST(PlayersOnDisk, ADamagedListIsSetAsideOnceAndRebuiltFromTheFolders) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    tmp.write("session_logs/" + std::string(SESSION_LOG_FILE_NAME), LOG_BYTES);
    // The two sources start at different counts, so a and b get different ids and each repair
    // below concerns one player only.
    const Player a = add_player(logs, "영희", PlayerSymbol::Sun, counting(1)).player;
    const Player b = add_player(logs, "철수", PlayerSymbol::Moon, counting(2)).player;
    tmp.write("session_logs/" + b.id + "/" + std::string(SESSION_LOG_FILE_NAME), "b's rows");
    const fs::path list = logs / fs::u8path(PLAYER_LIST_FILE_NAME);
    // A hand edit that broke the header and a's line; b's line still reads.
    std::string text = read_all(list);
    // A capital B in the header is enough for the strict reader to refuse the whole list.
    text.replace(0, 8, "Boramsol");
    // One letter is too short for an id, so a's line cannot be salvaged either, and her name has
    // to come from elsewhere.
    text.replace(text.find(a.id), a.id.size(), "a");
    tmp.write("session_logs/" + std::string(PLAYER_LIST_FILE_NAME), text);
    const std::string damaged = text;

    // find_players only reports the damage. The bytes must stay as they are, because setting the
    // list aside and writing a new one is left to read_players.
    const PlayersFound found = find_players(logs);  // the report's look changes nothing
    EXPECT_TRUE(found.list_damaged);
    EXPECT_EQ(read_all(list), damaged);

    const PlayersRead read = read_players(logs);
    EXPECT_TRUE(read.set_aside);
    EXPECT_TRUE(read.saved);
    // The damaged list is kept byte for byte under a numbered name, so nothing that a person might
    // still restore from it is lost.
    EXPECT_EQ(read_all(logs / (std::string(PLAYER_LIST_FILE_NAME) + ".unreadable-1")), damaged);
    std::set<std::string> names;
    for (const Player& p : active_players(read.players)) names.insert(p.name);
    // a's name comes from her folder's card, b's from her line, the first player's log in place.
    EXPECT_EQ(names, (std::set<std::string>{"영희", "철수", std::string(FIRST_PLAYER_NAME)}));
    EXPECT_EQ(read_all(logs / b.id / fs::u8path(SESSION_LOG_FILE_NAME)), "b's rows");
    EXPECT_EQ(read_all(logs / fs::u8path(SESSION_LOG_FILE_NAME)), LOG_BYTES);

    // The first read has saved a good list, so this one finds nothing to set aside and returns the
    // same players.
    const PlayersRead again = read_players(logs);  // said once
    EXPECT_FALSE(again.set_aside);
    EXPECT_EQ(again.players, read.players);
}

TEST(PlayersOnDisk, AListLostWithItsCardsStillKeepsEveryFolderAsAPlayer) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    const Player a = add_player(logs, "영희", PlayerSymbol::Sun, counting(1)).player;
    // Without the card, and with the list overwritten next, nothing on disk holds her name any
    // more. Only the folder, named by her id, is left.
    fs::remove(logs / a.id / fs::u8path(PLAYER_CARD_FILE_NAME));
    // The length is given because the literal alone would stop at its first NUL and write an empty
    // file.
    tmp.write("session_logs/" + std::string(PLAYER_LIST_FILE_NAME), std::string("\0\0\0", 3));
    const PlayersRead read = read_players(logs);
    EXPECT_TRUE(read.set_aside);
    std::vector<Player> active = active_players(read.players);
    ASSERT_EQ(active.size(), 1u);  // no first log was ever written: only her folder is there
    EXPECT_EQ(active[0].id, a.id);
    EXPECT_EQ(active[0].name, std::string(UNNAMED_PLAYER_NAME) + " 1");
}

TEST(PlayersOnDisk, AListThatCannotBeWrittenAddsNoOneAndSaysSo) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    add_player(logs, "영희", PlayerSymbol::Sun, counting(1));
    const std::string before = read_all(logs / fs::u8path(PLAYER_LIST_FILE_NAME));
    // Where the new list is written beside the old one, a folder: the write fails.
    fs::create_directories(logs / (std::string(PLAYER_LIST_FILE_NAME) + ".new"));
    const PlayerAdded added = add_player(logs, "철수", PlayerSymbol::Moon, counting(2));
    // The new list could not be written, so 철수 must not appear as added: the result says so, the
    // returned players are the old ones, and the list file keeps its bytes.
    EXPECT_EQ(added.result, PlayerChange::NotSaved);
    EXPECT_EQ(player_change_text(added.result), PLAYER_LIST_NOT_SAVED_TEXT);
    EXPECT_EQ(names_of(added.players), (std::vector<std::string>{std::string(FIRST_PLAYER_NAME), "영희"}));
    EXPECT_EQ(read_all(logs / fs::u8path(PLAYER_LIST_FILE_NAME)), before);
    // Removal needs the list written too. If that fails, the player stays active, and both are
    // still there on the next read.
    EXPECT_EQ(remove_player(logs, FIRST_PLAYER_ID), PlayerChange::NotSaved);
    EXPECT_EQ(names_of(read_players(logs).players).size(), 2u);
}

TEST(PlayersOnDisk, AFolderInTheListsPlaceIsSetAsideLikeADamagedList) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    const Player a = add_player(logs, "영희", PlayerSymbol::Sun, counting(1)).player;
    const fs::path list = logs / fs::u8path(PLAYER_LIST_FILE_NAME);
    fs::remove(list);
    // A folder cannot be read as a list and would also stand in the way of a new one, so it has to
    // be moved before the list can be saved.
    fs::create_directory(list);
    tmp.write("session_logs/" + std::string(PLAYER_LIST_FILE_NAME) + "/inside", "kept");
    const PlayersRead read = read_players(logs);
    EXPECT_TRUE(read.set_aside);
    EXPECT_TRUE(read.saved);
    // The file inside is still there, which shows that the folder was renamed whole and not
    // cleared to make room.
    EXPECT_EQ(read_all(logs / (std::string(PLAYER_LIST_FILE_NAME) + ".unreadable-1") / "inside"), "kept");
    const std::optional<std::vector<Player>> again = read_player_list(read_all(list));
    ASSERT_TRUE(again);
    // back() is used because she comes last whether or not the rebuilt list also holds the first
    // player.
    EXPECT_EQ(active_players(*again).back().name, "영희");
    EXPECT_EQ(active_players(*again).back().id, a.id);
}

TEST(PlayersOnDisk, AFolderDeletedWhileRunningLeavesThePlayerAndHerLogPath) {
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    const Player a = add_player(logs, "영희", PlayerSymbol::Sun, counting(1)).player;
    // Takes her card and log away too, while the list still names her. The list decides who is a
    // player, so a missing folder does not remove her.
    fs::remove_all(logs / a.id);
    const std::vector<Player> active = active_players(read_players(logs).players);
    ASSERT_EQ(active.size(), 2u);
    EXPECT_EQ(active[1].id, a.id);
    // Renaming her makes her folder (with its card) again.
    EXPECT_EQ(rename_player(logs, a.id, "김영희"), PlayerChange::Done);
    EXPECT_TRUE(fs::exists(logs / a.id / fs::u8path(PLAYER_CARD_FILE_NAME)));
}

#ifndef _WIN32
TEST(PlayersOnDisk, ProgramsAddingAtOnceLoseNoPlayerAndAddNoneTwice) {
    // Six programs with four players each make 24 adds, all competing for one list file.
    constexpr int PROGRAMS = 6;
    constexpr int EACH = 4;
    TempFolder tmp;
    const fs::path logs = tmp.path() / "session_logs";
    fs::create_directories(logs);
    int gate[2];
    // The pipe is a starting gate. Each child waits in read() until no process holds the write
    // end, so the programs begin adding at about the same moment. A child must close its own copy
    // first, or it would keep the gate shut for itself and the others.
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int program = 0; program < PROGRAMS; ++program) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte = 0;
            (void)!::read(gate[0], &byte, 1);
            // The count leaves through the exit status, and at most four fits there. Leaving with
            // _exit runs no destructors, so the child's copy of `tmp` does not clean up the folder
            // the others are using.
            int failed = 0;
            for (int i = 0; i < EACH; ++i) {
                // Program and index make each name unique, so a lost or doubled add can be told by
                // name. The ids come from the system's random numbers, because counting() would
                // give each program the same sequence.
                const std::string name = "p" + std::to_string(program) + "-" + std::to_string(i);
                if (add_player(logs, name, PlayerSymbol::Star, system_random_numbers()).result != PlayerChange::Done)
                    ++failed;
            }
            ::_exit(failed);
        }
        // Only the parent gets here, since a child has already left through _exit. A negative pid
        // means that fork failed.
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    // The parent closed its ends just above, which opens the gate. The list may be read only after
    // every child has ended, or adds still under way would look like lost ones.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::optional<std::vector<Player>> list = read_player_list(read_all(logs / fs::u8path(PLAYER_LIST_FILE_NAME)));
    ASSERT_TRUE(list);
    // A multiset keeps repeated names, so a player added twice raises the count; a plain set would
    // hide that.
    std::multiset<std::string> names;
    for (const Player& p : *list) names.insert(p.name);
    // The first player plus 6 * 4 added ones makes 25. The loop below then checks each name by
    // itself, because one lost and one doubled would also add up to 25.
    EXPECT_EQ(names.size(), 1u + PROGRAMS * EACH);
    for (int program = 0; program < PROGRAMS; ++program)
        for (int i = 0; i < EACH; ++i)
            EXPECT_EQ(names.count("p" + std::to_string(program) + "-" + std::to_string(i)), 1u);
}
#endif

}  // namespace
}  // namespace boramsol
