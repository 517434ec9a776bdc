// SPDX-License-Identifier: Apache-2.0
// boramsol-report [-o OUT.html] [--player NAME|ID] [LOG.csv ...]
// Turns the game's practice logs into one HTML page for caregivers. On a device with
// several players, without --player: a first page with a line per player and a page of
// her own for each, beside it.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "report/session_report.h"
#include "session/local_time.h"

namespace {

constexpr std::string_view USAGE = "사용법: boramsol-report [-o OUT.html] [--player 이름|ID] [LOG.csv ...]";

std::string shown(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

bool write_page(const std::filesystem::path& file, const std::string& page) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(page.data(), static_cast<std::streamsize>(page.size()));
    if (out) out.close();
    if (!out) std::cerr << "보고서를 쓸 수 없습니다: " << shown(file) << "\n";
    return static_cast<bool>(out);
}

// The report of the device's players: one player's page, or the first page and one
// page each. 0, 1 (a page not written) or 2 (no such player).
int report_players(const boramsol::DevicePlayers& device, const std::vector<std::filesystem::path>& folders,
                   const std::optional<std::string>& wanted, const std::filesystem::path& output) {
    using namespace boramsol;
    const LocalDateTime today = local_now();
    // The game sets such a list aside and makes it again at its next start; the report
    // only reads, and says what it did.
    if (device.list_damaged) std::cout << "사람 목록을 읽을 수 없어 기록 폴더를 보고 사람을 찾았습니다.\n";
    if (wanted) {
        const PlayerChoice choice = choose_player(device.players, *wanted);
        if (!choice.player) {
            if (choice.ambiguous.empty()) {
                std::cerr << "그런 사람이 없습니다: " << *wanted << "\n있는 사람:";
                for (const Player& p : device.players) std::cerr << " " << p.name << " (" << p.id << ")";
                std::cerr << "\n";
            } else {
                std::cerr << "같은 이름이 있습니다: " << *wanted << ". --player 에 ID를 적어 주세요:";
                for (const Player& p : choice.ambiguous) std::cerr << " " << p.id;
                std::cerr << "\n";
            }
            return 2;
        }
        const SessionReport report = load_session_logs(player_log_files(folders, choice.player->id));
        if (!write_page(output, render_report_html(report, today, ReportFiles::Named,
                                                   ReportOwner{choice.player->name, {}})))
            return 1;
        std::cout << "보고서를 썼습니다: " << shown(output) << " (" << choice.player->name << " 님, 기록 "
                  << report.rows.size() << "개, 건너뛴 줄 " << report.skipped_lines << "개)\n";
        return 0;
    }
    std::vector<PlayerPageLine> lines;
    std::size_t rows = 0;
    std::size_t skipped = 0;
    for (const Player& p : device.players) {
        const SessionReport report = load_session_logs(player_log_files(folders, p.id));
        const std::filesystem::path file = player_page_file(output, p.id);
        const std::string back = shown(output.filename());
        if (!write_page(file, render_report_html(report, today, ReportFiles::Named, ReportOwner{p.name, back})))
            return 1;
        lines.push_back(PlayerPageLine{p, player_figures(report.rows, today), shown(file.filename())});
        rows += report.rows.size();
        skipped += report.skipped_lines;
    }
    if (!write_page(output, render_players_page(lines, today))) return 1;
    std::cout << "보고서를 썼습니다: " << shown(output) << " (사람 " << lines.size() << "명, 한 사람에 한 쪽씩 옆에; 기록 "
              << rows << "개, 건너뛴 줄 " << skipped << "개)\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    boramsol::attach_parent_console();
    const std::vector<std::string> args = boramsol::utf8_arguments(argc, argv);
    fs::path output = fs::u8path(boramsol::REPORT_FILE_NAME);
    bool output_given = false;
    std::vector<fs::path> files;
    std::optional<std::string> player;
    bool options_done = false;
    const std::size_t count = args.size();
    for (std::size_t i = 1; i < count; ++i) {
        const std::string_view arg = args[i];
        if (!options_done && (arg == "-h" || arg == "--help")) {
            std::cout << USAGE << "\n";
            return 0;
        }
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "-o") {
            if (i + 1 >= count || output_given || args[i + 1].empty()) {
                std::cerr << USAGE << "\n";
                return 2;
            }
            output = fs::u8path(args[++i]);
            output_given = true;
        } else if (!options_done && arg == "--player") {
            if (i + 1 >= count || player || args[i + 1].empty()) {
                std::cerr << USAGE << "\n";
                return 2;
            }
            player = args[++i];
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            std::cerr << "알 수 없는 옵션: " << arg << "  " << USAGE << "\n";
            return 2;
        } else {
            files.push_back(fs::u8path(arg));
        }
    }
    if (player && !files.empty()) {
        std::cerr << "--player 와 기록 파일은 함께 줄 수 없습니다.  " << USAGE << "\n";
        return 2;
    }
    try {
        if (files.empty()) {
            const std::vector<fs::path> folders = boramsol::default_log_folders();
            const boramsol::DevicePlayers device = boramsol::find_device_players(folders);
            // One player left (the others removed) reads as a device of one player: the
            // first one's report as it always was, another one's page of her own.
            const bool one_other = device.players.size() == 1 && device.players[0].id != boramsol::FIRST_PLAYER_ID;
            if (one_other && !player) player = device.players[0].id;
            if (device.players.size() > 1 || player) return report_players(device, folders, player, output);
            files = boramsol::default_log_files();
        }
        const boramsol::SessionReport report = boramsol::load_session_logs(files);
        const std::string page = boramsol::render_report_html(report, boramsol::local_now());

        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        if (out) out.write(page.data(), static_cast<std::streamsize>(page.size()));
        if (out) out.close();
        if (!out) {
            std::cerr << "보고서를 쓸 수 없습니다: " << shown(output) << "\n";
            return 1;
        }
        std::cout << "보고서를 썼습니다: " << shown(output) << " (기록 " << report.rows.size()
                  << "개, 건너뛴 줄 " << report.skipped_lines << "개)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "보고서를 만들 수 없습니다: " << e.what() << "\n";
        return 1;
    }
}
