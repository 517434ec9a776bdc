// SPDX-License-Identifier: Apache-2.0
#include "report/practice_view.h"

#include <algorithm>

#include "report/chart.h"
#include "report/report_page.h"
#include "report/summary.h"
#include "report/words.h"

namespace boramsol {

std::size_t practice_view_page_end(const std::vector<SessionRecord>& rows, std::size_t first) {
    std::size_t end = std::min(rows.size(), first + PRACTICE_VIEW_PAGE_GAMES);
    // The rest of the last game's day too, unless that day alone is very long.
    const std::size_t longest = std::min(rows.size(), first + 3 * PRACTICE_VIEW_PAGE_GAMES);
    while (end > first && end < longest &&
           day_number(rows[end].started_at) == day_number(rows[end - 1].started_at))
        ++end;
    if (end < rows.size() && end == longest &&
        day_number(rows[end].started_at) == day_number(rows[end - 1].started_at))
        end = std::min(rows.size(), first + PRACTICE_VIEW_PAGE_GAMES);
    return end;
}

std::string render_practice_view_page(const SessionReport& report, std::size_t first) {
    const std::vector<SessionRecord>& rows = report.rows;
    if (first >= rows.size()) return {};
    const std::size_t end = practice_view_page_end(rows, first);
    std::string html = render_game_list(rows, first, end);
    if (end < rows.size()) {
        // The rest comes when asked for: a long log would otherwise hold up the page.
        html += "<p class=\"more\"><button type=\"button\" class=\"button button-secondary button-more\" "
                "data-more=\"" + std::to_string(end) + "\">지난 게임 더 보기 (남은 게임 " +
                std::to_string(rows.size() - end) + "회)</button></p>\n";
    }
    return html;
}

std::string render_practice_view_html(const SessionReport& report) {
    if (report.rows.empty() && report.skipped_lines == 0) return {};
    std::string html;
    if (report.rows.empty()) {
        html = "<p class=\"empty\">" + std::string(NO_READABLE_ROW) + "</p>\n";
    } else {
        // The weeks need a today; the view shows only the totals.
        html = render_summary_cards(summarize(report.rows, LocalDateTime{}, 0));
    }
    if (report.skipped_lines > 0)
        html += "<p class=\"skipped\">" + skipped_lines_text(report.skipped_lines) + "</p>\n";
    if (report.rows.empty()) return html;
    return html + render_score_chart(report.rows) + "<h3 class=\"list-title\">게임마다 (최근 것부터)</h3>\n" +
           render_practice_view_page(report, 0);
}

std::string render_share_text(const SessionReport& report, const LocalDateTime& today) {
    const auto furthest = [](auto first, auto last) {
        int level = 0;
        for (auto it = first; it != last; ++it) level = std::max(level, levels_reached(*it));
        return level;
    };
    const ReportSummary all = summarize(report.rows, today, 0);
    std::string text = "보람솔 연습 기록 (" + long_date_text(today) + ")\n";
    if (report.rows.empty()) return text + "아직 기록이 없습니다.\n";
    text += "연습한 게임: " + std::to_string(all.sessions) + "회 (끝까지 마침 " + std::to_string(all.completed) +
            "회), 연습한 시간 " + format_hours_minutes(all.total_seconds) + "\n";
    const int best = furthest(report.rows.begin(), report.rows.end());
    if (best > 0) text += "가장 멀리 간 단계: " + std::to_string(best) + "단계\n";
    // The last week: today and the six days before it, by the games' start.
    const long long from = day_number(today) - 6, to = day_number(today);
    std::vector<SessionRecord> week;
    for (const SessionRecord& r : report.rows) {
        const long long d = day_number(r.started_at);
        if (d >= from && d <= to) week.push_back(r);
    }
    if (week.empty()) {
        text += "최근 7일: 연습 없음\n";
    } else {
        const ReportSummary w = summarize(week, today, 0);
        text += "최근 7일: " + std::to_string(w.sessions) + "회, " + format_hours_minutes(w.total_seconds);
        const int week_best = furthest(week.begin(), week.end());
        if (week_best > 0) text += ", 가장 멀리 간 단계 " + std::to_string(week_best) + "단계";
        text += "\n";
    }
    const SessionRecord& last = report.rows.front();
    text += "마지막 게임: " + long_date_text(last.started_at) + " " + time_text(last.started_at) + ", " +
            outcome_text(last) + "\n";
    return text;
}

}  // namespace boramsol
