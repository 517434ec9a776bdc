// SPDX-License-Identifier: Apache-2.0
// Several players on one device, measured against one player's log in the same run:
// reading the player list, adding a player, and making the report's first page of 60
// players with 10,000 rows each.
//   boramsol-players-bench [--players N] [--rows N] [--rounds N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


#include "content/file_names.h"
#include "report/players_page.h"
#include "report/session_report.h"
#include "session/players.h"

namespace fs = std::filesystem;
using namespace boramsol;

namespace {

// Generates logs in a scratch folder, times work on them and prints each cost as a multiple of
// reading one log. main writes one synthetic log per player, passes each measured step to
// median_ms as a lambda, and deletes the folder after printing. The reading steps run before the
// step that adds players, because adding lengthens the stored list. Their results go into one
// running total, whose last digit is printed.
double median_ms(int rounds, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With an even number of rounds this is the upper of the two middle times, not their mean. The
    // index needs at least one round.
    return times[times.size() / 2];
}

// Rows depend only on the row number and the player, so repeated runs read the same bytes. Row 29
// of player 1 is a stopped game on 2024-02-03 with 24 correct actions and a duration of 59.
std::string log_of(int rows, int player) {
    std::string text =
        "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,correct_actions,wrong_actions,"
        "hints_used,restarts,score\r\n";
    char line[160];
    for (int i = 0; i < rows; ++i) {
        // Staying within 28 gives a valid day in February too; the dates repeat after 336 rows.
        const int day = 1 + (i + player) % 28;
        const int month = 1 + (i / 28) % 12;
        const int right = (i * 7 + player) % 90;
        std::snprintf(line, sizeof line,
                      "kelvory_28_boramsol,%s,2024-%02d-%02dT10:%02d:00,2024-%02d-%02dT10:%02d:30,%d,ko,0,%d,%d,0,0,%d\r\n",
                      i % 3 ? "stopped" : "completed", month, day, i % 60, month, day, i % 60, 30 + i % 900, right,
                      10, right);
        text += line;
    }
    return text;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // Binary mode keeps the CRLF row ends from being translated on Windows.
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    int players = 60;
    int rows = 10000;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view arg = argv[i];
        // Zero, negatives and text that is not a number become 1, which keeps the median and the
        // per-player division defined.
        const int value = std::max(1, std::atoi(argv[i + 1]));
        if (arg == "--players") players = value;
        if (arg == "--rows") rows = value;
        if (arg == "--rounds") rounds = value;
    }
    const fs::path folder = fs::temp_directory_path() / ("boramsol-players-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path logs = folder / "session_logs";
    fs::remove_all(folder);
    // Copying a std::function copies its lambda; through the shared pointer the copies continue
    // one sequence instead of repeating values.
    auto counter = std::make_shared<std::uint32_t>(1);
    const RandomNumbers random = [counter] { return (*counter)++ * 2654435761u; };

    // Player 0 gets a log without an add_player call, so the loop starts at 1.
    write(logs / fs::u8path(SESSION_LOG_FILE_NAME), log_of(rows, 0));
    for (int p = 1; p < players; ++p) {
        const PlayerAdded added = add_player(logs, "사람 " + std::to_string(p), PlayerSymbol::Sun, random);
        if (added.result != PlayerChange::Done) {
            std::fprintf(stderr, "could not add player %d\n", p);
            return 1;
        }
        write(player_log_file(logs, added.player.id), log_of(rows, p));
    }
    const std::vector<fs::path> folders = {logs};
    const LocalDateTime today{2024, 12, 31, 12, 0, 0, 0};

    std::size_t seen = 0;
    const double one_log = median_ms(rounds, [&] {
        const SessionReport report = load_session_logs({player_log_file(logs, FIRST_PLAYER_ID)});
        seen += player_figures(report.rows, today).games_30_days;
    });
    const double list = median_ms(rounds, [&] { seen += read_players(logs).players.size(); });
    const double device = median_ms(rounds, [&] { seen += find_device_players(folders).players.size(); });
    const double first_page = median_ms(rounds, [&] {
        const DevicePlayers found = find_device_players(folders);
        std::vector<PlayerPageLine> lines;
        for (const Player& p : found.players) {
            const SessionReport report = load_session_logs(player_log_files(folders, p.id));
            lines.push_back(PlayerPageLine{p, player_figures(report.rows, today), p.id + ".html"});
        }
        seen += render_players_page(lines, today).size();
    });
    int added = 0;
    // The count of successes also numbers the new names, so it must grow for the next name to
    // differ; the exit status compares it with rounds.
    const double add = median_ms(rounds, [&] {
        added += add_player(logs, "더 " + std::to_string(added), PlayerSymbol::Moon, random).result == PlayerChange::Done;
    });

    std::printf("== several players: %d players, %d rows each (median of %d)\n", players, rows, rounds);
    std::printf("one player's log read and counted        %9.2f ms  (the yardstick)\n", one_log);
    std::printf("the player list read (the game's start)  %9.2f ms  = %.4f x the yardstick\n", list, list / one_log);
    std::printf("the players found (the report's look)    %9.2f ms  = %.4f x\n", device, device / one_log);
    std::printf("a player added                           %9.2f ms  = %.4f x\n", add, add / one_log);
    // With 60 players, 600 ms against a 10 ms yardstick prints 60.00 x and 1.00 x each; that share
    // includes finding the players and rendering.
    std::printf("the first page of all of them            %9.2f ms  = %.2f x (%d logs: %.2f x each)\n", first_page,
                first_page / one_log, players, first_page / one_log / players);
    std::printf("(%zu)\n", seen % 10);
    fs::remove_all(folder);
    return added == rounds ? 0 : 1;
}
