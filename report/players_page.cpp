// SPDX-License-Identifier: Apache-2.0
#include "report/players_page.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <system_error>

#include "common/utf8.h"
#include "content/file_names.h"
#include "content/text_tables.h"
#include "report/style.h"
#include "report/summary.h"
#include "report/words.h"
#include "session/player_names.h"

namespace boramsol {

namespace fs = std::filesystem;

namespace {

// What the first page adds to the report's style sheet: the players' links as large
// targets and their symbols' colours.
constexpr PaletteText PLAYERS_STYLE = R"css(
table.rows td.who a { display: inline-block; min-height: 48px; padding: 8px 0; color: {{HEADER}}; font-weight: bold; }
table.rows td.who .symbol { display: inline-block; width: 1.2em; font-size: 24px; }
)css";

// True once the folder holds the player list file or a subfolder named like a player id, so
// players are noticed even where the list itself is gone.
bool lists_players(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(player_list_file(folder), error)) return true;
    // The error_code forms keep the directory walk from throwing: a folder that cannot be opened
    // sets `error`, the loop ends at once and the answer is false.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = path_to_utf8(it->path().filename());
        // The name tests come first, so is_directory is asked only about entries whose name fits;
        // a plain file with such a name does not count.
        if (name.size() == PLAYER_ID_LENGTH && is_player_id(name) && it->is_directory(error)) return true;
    }
    return false;
}

}  // namespace

DevicePlayers find_device_players(const std::vector<fs::path>& log_folders) {
    DevicePlayers out;
    std::vector<Player> all;
    for (const fs::path& folder : log_folders) {
        if (!lists_players(folder)) continue;
        out.several = true;
        PlayersFound found = find_players(folder);
        out.list_damaged = out.list_damaged || found.list_damaged;
        for (Player& p : found.players) {
            // An id already met in an earlier folder wins and the later entry is dropped whole, so
            // the order of `log_folders` decides whose name and symbol are shown.
            const bool known = std::any_of(all.begin(), all.end(), [&](const Player& q) { return q.id == p.id; });
            if (!known) all.push_back(std::move(p));
        }
    }
    // Filtering has to follow the merge: done per folder, it would let a later folder's entry
    // stand in for a player whose first entry is not active.
    out.players = active_players(all);
    // With nobody left the caller still gets one entry, the first player, and `several` returns to
    // false even if a folder set it above.
    if (out.players.empty()) {
        out.several = false;
        out.players = {Player{std::string(FIRST_PLAYER_ID), PlayerSymbol::Flower, 0, false, std::string(FIRST_PLAYER_NAME)}};
    }
    return out;
}

std::vector<fs::path> player_log_files(const std::vector<fs::path>& log_folders, std::string_view id) {
    std::vector<fs::path> files;
    for (const fs::path& folder : log_folders) files.push_back(player_log_file(folder, id));
    return files;
}

std::vector<fs::path> default_log_folders() {
    std::vector<fs::path> folders;
    for (const fs::path& file : default_log_files()) folders.push_back(file.parent_path());
    return folders;
}

// The id is compared with the text exactly as given and wins over an equal name. When nothing
// fits, both members stay empty.
PlayerChoice choose_player(const std::vector<Player>& players, std::string_view wanted) {
    PlayerChoice choice;
    for (const Player& p : players)
        if (p.id == wanted) {
            choice.player = p;
            return choice;
        }
    // Names are compared with the checked form, `name.name`, not with `wanted` itself; a text the
    // check refuses ends the search with an empty choice.
    const NameCheck name = check_player_name(wanted);
    if (name.problem != NameProblem::None) return choice;
    for (const Player& p : players)
        if (p.name == name.name) choice.ambiguous.push_back(p);
    // A single hit moves to `player`, so entries left in `ambiguous` mean at least two players
    // share the name.
    if (choice.ambiguous.size() == 1) {
        choice.player = choice.ambiguous.front();
        choice.ambiguous.clear();
    }
    return choice;
}

PlayerFigures player_figures(const std::vector<SessionRecord>& rows, const LocalDateTime& today) {
    PlayerFigures f;
    const long long today_day = day_number(today);
    for (const SessionRecord& r : rows) {
        const long long day = day_number(r.started_at);
        // Both windows include today: with today as day 100, days 94 to 100 count here and days 71
        // to 100 below. A game dated after today enters neither count, yet still adds to the time,
        // the level and the last game.
        if (day <= today_day && day > today_day - 7) ++f.games_7_days;
        if (day <= today_day && day > today_day - 30) ++f.games_30_days;
        // The room left is tested before adding, because signed overflow is undefined; the sum
        // stops at the maximum instead.
        if (r.duration_seconds > 0)
            f.seconds = r.duration_seconds > std::numeric_limits<long long>::max() - f.seconds
                            ? std::numeric_limits<long long>::max()
                            : f.seconds + r.duration_seconds;
        f.furthest_level = std::max(f.furthest_level, levels_reached(r));
        if (!f.last_game || seconds_since_epoch(r.started_at) > seconds_since_epoch(*f.last_game))
            f.last_game = r.started_at;
    }
    return f;
}

std::string render_players_page(const std::vector<PlayerPageLine>& lines, const LocalDateTime& today) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        << "<title>보람솔 연습 기록 - 모든 사람</title>\n<style>" << report_style() << in_palette<PLAYERS_STYLE>()
        << "</style>\n</head>\n<body>\n<main>\n<h1>보람솔 연습 기록</h1>\n<p class=\"made\">"
        << html_escape(date_time_text(today)) << "에 만든 보고서 · " << lines.size()
        << "명</p>\n<p>이름을 누르면 그분의 기록이 열립니다.</p>\n";
    // Heading cells and `data-label` attributes share this array, so the column numbers given to
    // `cell` must follow its order.
    static const char* const LABELS[] = {"이름", "최근 7일", "최근 30일", "연습한 시간", "가장 멀리 간 단계", "마지막 게임"};
    out << "<table class=\"rows players\">\n<thead><tr>";
    for (const char* label : LABELS) out << "<th scope=\"col\">" << label << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const PlayerPageLine& line : lines) {
        const PlayerFigures& f = line.figures;
        const auto cell = [&](int column, const std::string& text, const char* cls) {
            out << "<td class=\"" << cls << "\" data-label=\"" << LABELS[column] << "\">" << html_escape(text) << "</td>";
        };
        out << "<tr><td class=\"who\" data-label=\"" << LABELS[0] << "\"><a href=\"" << html_escape(line.page)
            << "\"><span class=\"symbol\" style=\"color: " << css_color(symbol_color(line.player.symbol)).view()
            << "\" role=\"img\" aria-label=\"" << html_escape(symbol_word(line.player.symbol)) << "\">●</span>"
            << html_escape(line.player.name) << " 님</a></td>";
        cell(1, std::to_string(f.games_7_days) + "회", "num");
        cell(2, std::to_string(f.games_30_days) + "회", "num");
        cell(3, format_hours_minutes(f.seconds), "num");
        cell(4, f.furthest_level > 0 ? std::to_string(f.furthest_level) + "단계" : "-", "num");
        cell(5, f.last_game ? date_time_text(*f.last_game) : "아직 없음", "last");
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</main>\n</body>\n</html>\n";
    return out.str();
}

// `+=` on a path adds characters without a separator: out/report.html with the id abc becomes
// out/report-abc.html.
fs::path player_page_file(const fs::path& first_page, std::string_view id) {
    fs::path name = first_page.stem();
    name += utf8_path("-" + std::string(id));
    name += first_page.extension();
    return first_page.parent_path() / name;
}

}  // namespace boramsol
