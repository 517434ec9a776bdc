// SPDX-License-Identifier: Apache-2.0
#pragma once
// Several players on one device, each with her own practice log.
//
// Nothing of this is there until a second player is added: a device with one player
// has no player list, and its log is where it always was. The first player is that log,
// in place (her id is FIRST_PLAYER_ID); every further player has a folder inside the
// log folder named by an id the program makes, holding a log of the same file name.
//
// The list is one small text file in the log folder (PLAYER_LIST_FILE_NAME), for a
// person to read: a header line, a line naming the columns, then one line per player,
// its fields separated by tabs:
//
//     boramsol players 1
//     id	symbol	order	removed	name
//     first	flower	0	0	처음 사람
//     k3x7a2mq	sun	1	0	김영희
//
// It is always written whole, beside itself and then renamed, and every change is made
// during the program's turn on the log folder (the turn the journals take), re-reading
// the list first: two programs adding players at once both find their player there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color.h"

namespace boramsol {

// The symbols a player is known by besides her name, each drawn in its own colour.
// Their text ids are what the list stores: they never change.
enum class PlayerSymbol : std::uint8_t {
    Flower, Sun, Tree, Bird, Moon, Star, Fish, Mountain, Leaf, Butterfly, Apple, House
};
inline constexpr std::size_t PLAYER_SYMBOL_COUNT = 12;

std::string_view symbol_text_id(PlayerSymbol symbol);
std::optional<PlayerSymbol> symbol_from_text_id(std::string_view text_id);
// The word for the symbol ("꽃"), for a screen reader and the report.
std::string_view symbol_word(PlayerSymbol symbol);
// Its colour (content/palette.json, SYMBOL_*).
Color symbol_color(PlayerSymbol symbol);

// The first player's id: the log that was there before a second player was added.
// Made ids are eight letters and digits of base32, so none can be this one.
inline constexpr std::string_view FIRST_PLAYER_ID = "first";
inline constexpr std::size_t PLAYER_ID_LENGTH = 8;

struct Player {
    std::string id;
    PlayerSymbol symbol = PlayerSymbol::Flower;
    long long order = 0;  // the place on the choice screen, smallest first
    bool removed = false;
    std::string name;

    friend bool operator==(const Player&, const Player&) = default;
};

// Whether `id` is one the program makes (eight of a-z and 2-7), or FIRST_PLAYER_ID.
bool is_player_id(std::string_view id);

// The list's text, its players in the order given.
std::string player_list_text(const std::vector<Player>& players);
// One player's line as the list and her folder's card hold it, with its line end.
std::string player_line(const Player& player);
// The list read back, or nullopt when it is not a list as player_list_text writes it:
// a header that is not this one, a line without its five fields, an id, symbol, order
// or flag that does not read, a name the name rule refuses, an id twice. A byte-order
// mark at the start and carriage returns before line ends (an editor's) are allowed.
std::optional<std::vector<Player>> read_player_list(std::string_view text);
// The lines of a damaged list that still read as players (the first of an id twice).
std::vector<Player> salvage_player_lines(std::string_view text);

// The players still there, by `order` (the list's order where two are alike).
std::vector<Player> active_players(const std::vector<Player>& players);

// Where things lie inside the log folder `log_folder`.
std::filesystem::path player_list_file(const std::filesystem::path& log_folder);
// The player's log: the log folder's own for the first player, else her folder's.
std::filesystem::path player_log_folder(const std::filesystem::path& log_folder, std::string_view id);
std::filesystem::path player_log_file(const std::filesystem::path& log_folder, std::string_view id);

// The source of the random ids, a new 32-bit number a call.
using RandomNumbers = std::function<std::uint32_t()>;
RandomNumbers system_random_numbers();
// A new id: eight base32 characters of 40 random bits.
std::string make_player_id(const RandomNumbers& random);

// The players of a log folder as found, without changing anything (the report's
// view): the list when it reads; else, when it is damaged or missing while players'
// folders are there, the list rebuilt from its lines that still read, the folders'
// cards and the log in place. Without list or folders: the first player alone, and
// `list_found` false.
struct PlayersFound {
    std::vector<Player> players;
    bool list_found = false;   // a list file is there
    bool list_damaged = false; // ... and it does not read
};
PlayersFound find_players(const std::filesystem::path& log_folder);

// The players of a log folder for the game, putting things right first, during the
// folder's turn: a damaged list is set aside (renamed "...unreadable-N", never removed)
// and the rebuilt one written; a player that the list says is removed but whose folder
// (or, for the first player, her log) is still in place is moved aside now.
// `set_aside` is true only for the call that set the list aside, so the program says
// so once (PLAYER_LIST_SET_ASIDE_TEXT).
struct PlayersRead {
    std::vector<Player> players;
    bool set_aside = false;
    bool saved = true;  // false when a repair could not be written (tried again next time)
};
PlayersRead read_players(const std::filesystem::path& log_folder);

enum class PlayerChange { Done, NotSaved, UnknownPlayer, LastPlayer, BadName };

struct PlayerAdded {
    PlayerChange result = PlayerChange::Done;
    Player player;                // the new player, when Done
    std::vector<Player> players;  // the list as it is now
};
// Adds a player of the already checked `name` (check_player_name) with `symbol`. The
// first add writes the list with the first player (FIRST_PLAYER_NAME, the flower) and
// the new one. The new player's folder and card are made at once; a folder that
// cannot be made is made by her first game.
PlayerAdded add_player(const std::filesystem::path& log_folder, std::string_view name, PlayerSymbol symbol,
                       const RandomNumbers& random);

// Renames a player (the name checked again here) or gives her another symbol.
PlayerChange rename_player(const std::filesystem::path& log_folder, std::string_view id, std::string_view name);
PlayerChange change_player_symbol(const std::filesystem::path& log_folder, std::string_view id, PlayerSymbol symbol);

// Removes a player from the choice: the list marks her removed, then her folder is
// moved into REMOVED_PLAYERS_FOLDER (the first player's log into a folder of its own
// there), never deleted. The last player left is kept (LastPlayer).
PlayerChange remove_player(const std::filesystem::path& log_folder, std::string_view id);

// The Korean sentence for a change that did not happen; empty for Done.
std::string_view player_change_text(PlayerChange change);

}  // namespace boramsol
