// SPDX-License-Identifier: Apache-2.0
#pragma once
// The report on a device with several players: whose logs are where, and the first
// page with one line per player that links to each player's own page.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/log_loading.h"
#include "session/local_time.h"
#include "session/log_format.h"
#include "session/players.h"

namespace boramsol {

// The players of the log folders (the game's and its fallback's), the first folder's
// word first where both know a player, by their order; read as found, nothing changed.
// `several` is false on a device where no second player was ever added (`players`
// then holds the first player alone).
struct DevicePlayers {
    std::vector<Player> players;  // those still there
    bool several = false;
    bool list_damaged = false;  // a list that does not read: the players were found from the folders
};
DevicePlayers find_device_players(const std::vector<std::filesystem::path>& log_folders);

// A player's log in each of the log folders.
std::vector<std::filesystem::path> player_log_files(const std::vector<std::filesystem::path>& log_folders,
                                                    std::string_view id);

// The log folders the report looks in: the resource folder's, then the per-user data
// folder's (as default_log_files).
std::vector<std::filesystem::path> default_log_folders();

// The player that `wanted` names: her id, else her name (trimmed as the name rule
// trims it). Several players of that name: `ambiguous` holds them all, `player` none.
struct PlayerChoice {
    std::optional<Player> player;
    std::vector<Player> ambiguous;
};
PlayerChoice choose_player(const std::vector<Player>& players, std::string_view wanted);

// One line of the first page.
struct PlayerFigures {
    std::size_t games_7_days = 0;   // games begun today or in the 6 days before
    std::size_t games_30_days = 0;  // today or in the 29 days before
    long long seconds = 0;          // time practised (negative durations as 0)
    int furthest_level = 0;         // the furthest level any game reached
    std::optional<LocalDateTime> last_game;  // the newest game's start
};
PlayerFigures player_figures(const std::vector<SessionRecord>& rows, const LocalDateTime& today);

struct PlayerPageLine {
    Player player;
    PlayerFigures figures;
    std::string page;  // the player's page, as a link from the first page
};
std::string render_players_page(const std::vector<PlayerPageLine>& lines, const LocalDateTime& today);

// The file of a player's page beside the first page `first_page`: its name with
// "-ID" before the extension ("boramsol-report-k3x7a2mq.html").
std::filesystem::path player_page_file(const std::filesystem::path& first_page, std::string_view id);

}  // namespace boramsol
