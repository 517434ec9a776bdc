// SPDX-License-Identifier: Apache-2.0
#pragma once
// The documents a device keeps in the family's database: one for every finished row
// of each player's log, and one for the device itself (its players, when it last
// sent). A row's document id is the hash of the device, the player, the row's bytes
// and how many identical rows come before it in that player's log, so the same game
// sent twice, from a restored backup or after a crash is always the same document.
// Documents that come back from a server are read strictly: anything of another
// shape, too large, or with a name that could pass for something else is refused.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session/local_time.h"
#include "session/log_format.h"

namespace boramsol {

inline constexpr std::string_view SYNC_ROW_ID_PREFIX = "row:";
inline constexpr std::string_view SYNC_DEVICE_ID_PREFIX = "device:";
// The role of a device's account on the server; its user name is the device id.
inline constexpr std::string_view SYNC_DEVICE_ROLE = "boramsol-device";
// The largest document the reader takes, and the most players a device lists.
inline constexpr std::size_t SYNC_MAX_DOCUMENT_BYTES = 256 * 1024;
inline constexpr std::size_t SYNC_MAX_PLAYERS = 500;
// A player's name: at most this many characters (code points) when read back.
inline constexpr std::size_t SYNC_MAX_NAME_CHARS = 64;
// The longest row sent (the game's rows are under 100 bytes; the database's rules take
// none longer).
inline constexpr std::size_t SYNC_MAX_ROW_BYTES = 4096;

// A device or player id: 1 to 64 of A-Z, a-z, 0-9, '_' and '-'.
bool sync_id_ok(std::string_view id);

// "row:" and 64 hex digits: SHA-256 of "boramsol-row\n", the device, "\n", the
// player, "\n", the ordinal in decimal, "\n" and the row (its line without the line
// end). `ordinal` counts the identical rows before it in the player's log, from 0.
std::string sync_row_id(std::string_view device, std::string_view player, std::string_view row,
                        std::size_t ordinal);
// The one revision a row document ever has: "1-" and the first 32 hex digits of the
// hash in its id, so that sending the row again is the same revision, which a
// server keeps once.
std::string sync_row_rev(std::string_view row_id);

struct RowDocument {
    std::string id;
    std::string device;
    std::string player;
    std::string row;  // the log's line, without "\r\n"
    std::size_t ordinal = 0;
    SessionRecord record;  // the row's columns
    int level_reached = 0;  // how far the game went (1..20, 0 without an answer)

    friend bool operator==(const RowDocument&, const RowDocument&) = default;
};

// The document of a row of the log, or nullopt when an id is not usable or `row` is
// not a row exactly as the game writes it (one line, its line end left off, no
// quoted field, every number within the 2^53 that a double holds exactly).
std::optional<RowDocument> make_row_document(std::string_view device, std::string_view player,
                                             std::string_view row, std::size_t ordinal);
// Its JSON text, with "_id" and "_rev".
std::string row_document_json(const RowDocument& doc);

struct SyncPlayer {
    std::string id;
    std::string name;
    std::string symbol;  // the symbol's word: 1 to 32 of a-z and '_'
    friend bool operator==(const SyncPlayer&, const SyncPlayer&) = default;
};

struct DeviceDocument {
    std::string device;
    std::vector<SyncPlayer> players;
    std::optional<LocalDateTime> last_sent;  // to the second; none before the first sending
    std::string rev;                         // the server's revision to update, "" for a new one
    friend bool operator==(const DeviceDocument&, const DeviceDocument&) = default;
};

std::string device_document_id(std::string_view device);
// Whether a name can be shown as it is: valid UTF-8, 1 to SYNC_MAX_NAME_CHARS
// characters, not blank, without control characters or the marks that turn the
// direction of text (which could make a name read as another).
bool sync_name_ok(std::string_view name);
bool sync_symbol_ok(std::string_view symbol);
// The device document's JSON text ("_rev" only when `rev` is set), or nullopt when an
// id, a name or a symbol is not usable, a player is listed twice, or there are too many.
std::optional<std::string> device_document_json(const DeviceDocument& doc);

// Strict readers of a document's JSON text as a server hands it back: nullopt for
// anything that is not exactly such a document (a row's columns must be its row's,
// and its id the hash of what it says).
std::optional<RowDocument> read_row_document(std::string_view json);
std::optional<DeviceDocument> read_device_document(std::string_view json);

}  // namespace boramsol
