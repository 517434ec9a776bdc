// SPDX-License-Identifier: Apache-2.0
#pragma once
// The names of the files the game keeps for the player's practice: the folder its log
// lies in, the log file, and the page the caregivers' report writes. The game, the
// report program and the browser build all take them from here.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "content/game_numbers.h"

namespace boramsol {

// The folder that holds the practice log, beside the program or in the player's own
// data folder. An array of characters, so that paths are made from it as from a
// written-out name.
inline constexpr char SESSION_LOG_FOLDER[] = "session_logs";

// Boramsol's key in the log: the first field of each of its rows and the start of its
// log file's name.
inline constexpr std::string_view GAME_SESSION_KEY = "kelvory_28_boramsol";

// A game's log file is its key followed by SESSION_LOG_FILE_SUFFIX (content/game_numbers.json).

// The log file of the game with the key `game_key`.
inline std::string session_log_file_name(std::string_view game_key) {
    std::string name;
    name.reserve(game_key.size() + SESSION_LOG_FILE_SUFFIX.size());
    name.append(game_key.data(), game_key.size());
    name.append(SESSION_LOG_FILE_SUFFIX.data(), SESSION_LOG_FILE_SUFFIX.size());
    return name;
}

namespace file_names_detail {
inline constexpr auto LOG_FILE_NAME = [] {
    std::array<char, GAME_SESSION_KEY.size() + SESSION_LOG_FILE_SUFFIX.size()> name{};
    const auto after_key = std::copy(GAME_SESSION_KEY.begin(), GAME_SESSION_KEY.end(), name.begin());
    std::copy(SESSION_LOG_FILE_SUFFIX.begin(), SESSION_LOG_FILE_SUFFIX.end(), after_key);
    return name;
}();
}  // namespace file_names_detail

// Boramsol's own log file inside a session_logs folder.
inline constexpr std::string_view SESSION_LOG_FILE_NAME{file_names_detail::LOG_FILE_NAME.data(),
                                                        file_names_detail::LOG_FILE_NAME.size()};

// The report page's file name (boramsol-report's output when none is given, and the
// name the browser build offers when it sends the report).
inline constexpr std::string_view REPORT_FILE_NAME = "boramsol-report.html";

// Several players on one device. The player list, a small text file in the log
// folder; each player after the first has a folder there named by her id (never by her
// name) holding a log of the same name as above, and a removed player's folder (or, for
// the first player, her log) is moved into the folder of removed players.
inline constexpr std::string_view PLAYER_LIST_FILE_NAME = "boramsol_players.txt";
// The card in each further player's folder that names her, so that a list that had to
// be set aside is made again with her name.
inline constexpr std::string_view PLAYER_CARD_FILE_NAME = "boramsol_player.txt";
inline constexpr std::string_view REMOVED_PLAYERS_FOLDER = "removed_players";

}  // namespace boramsol
