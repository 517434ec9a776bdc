// SPDX-License-Identifier: Apache-2.0
#pragma once
// The code a caregiver's page shows to connect a device to the family's database, and
// that the player types (or `boramsol --connect CODE` takes):
//
//     BRS1-XXXXX-XXXXX-...-C
//
// "BRS1-", then Crockford's base32 (0-9 and A-Z without I, L, O and U; upper or lower
// case; dashes and spaces anywhere are left out) of the bytes: a version byte (1), the
// database's address, "\n", the device's id, "\n", its password; the bits are taken
// from the first byte's highest on, the last symbol filled with zero bits. The last
// symbol is a check over all those before it (Luhn's algorithm in base 32), so that one
// mistyped symbol or two neighbours swapped are found before anything is tried.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sync/couch_client.h"

namespace boramsol {

inline constexpr std::string_view CONNECT_CODE_PREFIX = "BRS1-";
inline constexpr std::uint8_t CONNECT_CODE_VERSION = 1;
// A device's password: this many printable ASCII characters (no space), at least
// 80 random bits when drawn from base32.
inline constexpr std::size_t CONNECT_PASSWORD_MIN = 16;
inline constexpr std::size_t CONNECT_PASSWORD_MAX = 64;
// The longest code read (as typed, dashes and spaces included).
inline constexpr std::size_t CONNECT_CODE_MAX_CHARS = 4096;

struct ConnectCode {
    std::string address;  // the database's address as given ("https://couch.example.org/family")
    std::string device;   // the device's id, its account's user name
    std::string password;
    friend bool operator==(const ConnectCode&, const ConnectCode&) = default;
};

enum class ConnectCodeProblem {
    NONE,
    NOT_A_CODE,   // no "BRS1-" in front, a symbol that is not base32, or too long or short
    CHECK,        // the check symbol does not match: a symbol mistyped
    VERSION,      // made for another version of the game
    MALFORMED,    // the bytes are not address, device and password
    ADDRESS,      // the address is not one the game sends to (read_server_address)
    PLAIN_HTTP,   // http:// to another computer
    DEVICE,       // the device's id breaks sync_id_ok
    PASSWORD,     // not 16 to 64 printable ASCII characters
};

// The code's contents, or nullopt with the reason in `problem`.
std::optional<ConnectCode> read_connect_code(std::string_view typed, ConnectCodeProblem& problem);
// The account the code names (its address read by read_server_address); the code
// must be one read_connect_code accepts.
CouchAccount connect_account(const ConnectCode& code);

// The code of `code` in upper case, in groups of five symbols, or nullopt when
// read_connect_code would not take it back.
std::optional<std::string> write_connect_code(const ConnectCode& code);

// The symbol of a value 0..31, and the value of a symbol in either case (-1 for any
// other character, I, L, O and U among them: a code is read one way only).
char crockford_symbol(unsigned value);
int crockford_value(char symbol);

}  // namespace boramsol
