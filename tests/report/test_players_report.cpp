// SPDX-License-Identifier: Apache-2.0
// The report on a device with several players: the first page's figures and links,
// finding whose logs are where, and naming a player on the command line.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/file_names.h"
#include "report/players_page.h"
#include "report/report_page.h"
#include "session/players.h"
#include "tests/support/temp_folder.h"

namespace boramsol {
namespace {

namespace fs = std::filesystem;

// Builds session rows in memory, turns them into per-player figures and HTML, and checks the
// results by searching for exact pieces of markup. Rows go through player_figures into a
// PlayerPageLine, which render_players_page prints, while a single player's page comes from
// render_report_html with a ReportOwner. The later tests choose a player from a list and find log
// folders on disk, the last one inside a temporary folder. No state is shared between tests. This
// helper sets the end equal to the start, so a row's length comes only from the seconds passed in,
// which may be negative.
SessionRecord game(LocalDateTime start, long long seconds, long long right, long long wrong) {
    SessionRecord r;
    r.game = "kelvory_28_boramsol";
    r.started_at = start;
    r.ended_at = start;
    r.duration_seconds = seconds;
    r.language = "ko";
    r.correct_actions = right;
    r.wrong_actions = wrong;
    r.score = right;
    return r;
}

TEST(PlayersReport, FiguresCountTheLastSevenAndThirtyDaysWithTodayIncluded) {
    const LocalDateTime today{2024, 5, 31, 9, 0, 0, 0};
    const std::vector<SessionRecord> rows = {
        game({2024, 5, 31, 8, 0, 0, 0}, 600, 8, 2),    // today: 2 levels
        game({2024, 5, 25, 23, 59, 0, 0}, 60, 3, 0),   // 6 days before: in both
        game({2024, 5, 24, 10, 0, 0, 0}, -30, 21, 0),  // 7 days before: 30 only; 5 levels; clock set back
        game({2024, 5, 2, 10, 0, 0, 0}, 120, 0, 0),    // 29 days before
        game({2024, 5, 1, 10, 0, 0, 0}, 120, 0, 0),    // 30 days before: neither
        game({2024, 6, 2, 10, 0, 0, 0}, 0, 0, 0),      // after today (a clock set forward): neither
    };
    // The windows count calendar days, not spans of 24 hours: 24 May 10:00 is only 6 days and 23
    // hours before today's 09:00, yet it falls outside the seven days, which run from 25 to 31
    // May.
    const PlayerFigures f = player_figures(rows, today);
    EXPECT_EQ(f.games_7_days, 2u);
    EXPECT_EQ(f.games_30_days, 4u);
    // The total takes in rows outside both windows, such as 1 May, and counts the negative
    // duration as zero: 900, where a plain sum would give 870.
    EXPECT_EQ(f.seconds, 600 + 60 + 120 + 120);
    // Five answers make a level and a begun level counts, so 21 answers reach level 5.
    EXPECT_EQ(f.furthest_level, 5);
    ASSERT_TRUE(f.last_game);
    // The latest start wins even when it lies after today, unlike in the day counts.
    EXPECT_EQ(*f.last_game, (LocalDateTime{2024, 6, 2, 10, 0, 0, 0}));
    const PlayerFigures none = player_figures({}, today);
    EXPECT_EQ(none.games_30_days, 0u);
    EXPECT_FALSE(none.last_game);
}

TEST(PlayersReport, TheFirstPageHasALineAndALinkPerPlayerInMarkupSafeText) {
    const LocalDateTime today{2024, 5, 31, 9, 0, 0, 0};
    PlayerPageLine a{{"first", PlayerSymbol::Flower, 0, false, "할머니"}, {}, "boramsol-report-first.html"};
    a.figures = player_figures({game({2024, 5, 30, 10, 5, 0, 0}, 3700, 8, 2)}, today);
    // Empty figures stand for a player without games, and the name holds characters that HTML must
    // escape.
    const PlayerPageLine b{{"abcdefgh", PlayerSymbol::Bird, 1, false, "<b>&\"x"}, {}, "boramsol-report-abcdefgh.html"};
    const std::string page = render_players_page({a, b}, today);
    EXPECT_NE(page.find("<a href=\"boramsol-report-first.html\">"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"boramsol-report-abcdefgh.html\">"), std::string::npos);
    EXPECT_NE(page.find("할머니 님</a>"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;&amp;&quot;x 님"), std::string::npos);
    EXPECT_EQ(page.find("<b>&"), std::string::npos);
    EXPECT_NE(page.find("aria-label=\"새\""), std::string::npos);
    // 3700 seconds show as 1 hour 1 minute with the odd 40 seconds dropped, and 8 + 2 answers give
    // level 2. The "not yet" text comes from the second player, who has no last game.
    for (const char* shown : {"1시간 1분", "2단계", "2024-05-30 10:05", "아직 없음", "2명"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    // The id goes between the stem and the extension, and the folder is kept.
    EXPECT_EQ(player_page_file(fs::path("out") / "page.html", "abcdefgh"), fs::path("out") / "page-abcdefgh.html");
}

TEST(PlayersReport, APlayersOwnPageSaysWhoseItIsAndTheOneOfAllIsUnchanged) {
    const LocalDateTime today{2024, 5, 31, 9, 0, 0, 0};
    SessionReport report;
    report.rows = {game({2024, 5, 30, 10, 5, 0, 0}, 600, 8, 2)};
    const std::string plain = render_report_html(report, today);
    const std::string hers = render_report_html(report, today, ReportFiles::Named, ReportOwner{"영희", "all.html"});
    EXPECT_NE(hers.find("<h1>보람솔 연습 기록 - 영희 님</h1>"), std::string::npos);
    EXPECT_NE(hers.find("<a href=\"all.html\">모든 사람 보기</a>"), std::string::npos);
    // This suffix follows a person's name, so its absence shows that a report without an owner
    // addresses nobody.
    EXPECT_EQ(plain.find("님"), std::string::npos);
    EXPECT_NE(plain.find("<h1>보람솔 연습 기록</h1>"), std::string::npos);
}

TEST(PlayersReport, APlayerIsNamedByIdOrByNameAndASharedNameAsksForTheId) {
    const std::vector<Player> players = {
        {"first", PlayerSymbol::Flower, 0, false, "영희"},
        {"abcdefgh", PlayerSymbol::Sun, 1, false, "철수"},
        {"bcdefghi", PlayerSymbol::Moon, 2, false, "영희"},
    };
    // Spaces around the typed name are ignored.
    EXPECT_EQ(choose_player(players, " 철수 ").player->id, "abcdefgh");
    EXPECT_EQ(choose_player(players, "bcdefghi").player->id, "bcdefghi");
    // With two players of one name no one is picked, and both candidates come back so that the
    // caller can ask for an id.
    const PlayerChoice shared = choose_player(players, "영희");
    EXPECT_FALSE(shared.player);
    EXPECT_EQ(shared.ambiguous.size(), 2u);
    // An empty candidate list tells an unknown name from a shared one.
    for (const char* nobody : {"민수", "", "../x"}) {
        const PlayerChoice c = choose_player(players, nobody);
        EXPECT_FALSE(c.player) << nobody;
        EXPECT_TRUE(c.ambiguous.empty()) << nobody;
    }
}

TEST(PlayersReport, TheDevicesPlayersComeFromEitherLogFolderOnce) {
    testing_support::TempFolder tmp;
    const fs::path game_logs = tmp.path() / "a";
    const fs::path fallback_logs = tmp.path() / "b";
    fs::create_directories(game_logs);
    // The second folder does not exist yet, so a missing folder must not make the search fail.
    EXPECT_FALSE(find_device_players({game_logs, fallback_logs}).several);
    // The constant number source makes the id repeatable from run to run.
    const Player her = add_player(fallback_logs, "영희", PlayerSymbol::Sun, [] { return 7u; }).player;
    const DevicePlayers device = find_device_players({game_logs, fallback_logs});
    EXPECT_TRUE(device.several);
    // One player was added but two are listed: hers comes second, after an entry that was there
    // without being added here.
    ASSERT_EQ(device.players.size(), 2u);
    EXPECT_EQ(device.players[1].id, her.id);
    // One path per folder comes back, in the order the folders were given, although no log has
    // been written in this test.
    EXPECT_EQ(player_log_files({game_logs, fallback_logs}, her.id),
              (std::vector<fs::path>{game_logs / her.id / fs::u8path(SESSION_LOG_FILE_NAME),
                                     fallback_logs / her.id / fs::u8path(SESSION_LOG_FILE_NAME)}));
}

}  // namespace
}  // namespace boramsol
