// SPDX-License-Identifier: Apache-2.0
#include "report/report_page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "report/chart.h"
#include "report/style.h"
#include "report/summary.h"
#include "report/words.h"

namespace boramsol {

namespace fs = std::filesystem;

namespace {

std::string path_text(const fs::path& p) {
    try {
        const std::u8string u = p.u8string();
        return std::string(u.begin(), u.end());
    } catch (...) {
        return "?";
    }
}

void render_weeks(std::ostringstream& out, const ReportSummary& s) {
    out << "<h2>주별 연습 횟수 (최근 " << s.weeks.size() << "주)</h2>\n<table class=\"weeks\">\n";
    std::size_t most = 1;
    for (const WeekCount& w : s.weeks) most = std::max(most, w.sessions);
    for (const WeekCount& w : s.weeks) {
        const std::size_t width = w.sessions * 100 / most;
        out << "<tr><td class=\"week\">" << w.week_start.month << "월 " << w.week_start.day
            << "일부터</td><td class=\"bar-cell\"><svg class=\"bar\" viewBox=\"0 0 100 10\" "
               "preserveAspectRatio=\"none\" aria-hidden=\"true\"><rect width=\""
            << width << "\" height=\"10\" rx=\"1\"/></svg></td><td class=\"count\">" << w.sessions
            << "회</td></tr>\n";
    }
    out << "</table>\n";
}

void render_table(std::ostringstream& out, const std::vector<SessionRecord>& rows) {
    out << "<h2>모든 기록 (최근 것부터)</h2>\n<table class=\"rows\">\n<thead><tr>";
    static const char* const LABELS[] = {"시작", "끝", "결과", "어디까지", "맞힘", "틀림", "맞힌 비율", "걸린 시간"};
    for (const char* label : LABELS) out << "<th scope=\"col\">" << label << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const SessionRecord& r : rows) {
        const auto cell = [&](int column, const std::string& text, const char* cls = "") {
            out << "<td" << (*cls ? " class=\"" : "") << cls << (*cls ? "\"" : "") << " data-label=\""
                << LABELS[column] << "\">" << html_escape(text) << "</td>";
        };
        const bool same_day = date_text(r.started_at) == date_text(r.ended_at);
        out << "<tr>";
        cell(0, date_time_text(r.started_at));
        cell(1, same_day ? time_text(r.ended_at) : date_time_text(r.ended_at));
        cell(2, outcome_text(r), outcome_class(r));
        cell(3, reached_text(r));
        cell(4, std::to_string(r.correct_actions), "num");
        cell(5, std::to_string(r.wrong_actions), "num");
        cell(6, has_answers(r) ? std::to_string(std::lround(score_percent(r))) + "%" : "-", "num");
        cell(7, duration_text(r.duration_seconds), "num");
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n";
}

void render_sources(std::ostringstream& out, const SessionReport& report) {
    out << "<ul>\n";
    for (const fs::path& p : report.looked_at) {
        const bool found = std::find(report.found.begin(), report.found.end(), p) !=
                           report.found.end();
        out << "<li><code>" << html_escape(path_text(p)) << "</code>"
            << (found ? "" : " (파일 없음)") << "</li>\n";
    }
    out << "</ul>\n";
}

}  // namespace

std::string render_summary_cards(const ReportSummary& s) {
    std::ostringstream out;
    out << "<div class=\"cards\">\n";
    const auto card = [&](const std::string& label, const std::string& value,
                          const char* cls = "") {
        out << "<div class=\"card\"><span class=\"label\">" << html_escape(label)
            << "</span><span class=\"value" << (*cls ? " " : "") << cls << "\">" << html_escape(value)
            << "</span></div>\n";
    };
    card("연습한 게임", std::to_string(s.sessions) + "회");
    card("끝까지 마침", std::to_string(s.completed) + "회", "done");
    card("중간까지 함", std::to_string(s.stopped_with_answers) + "회");
    card("답하기 전에 나감", std::to_string(s.without_answers) + "회");
    card("연습한 시간", format_hours_minutes(s.total_seconds));
    out << "</div>\n";
    return out.str();
}

std::string render_game_list(const std::vector<SessionRecord>& rows, std::size_t first, std::size_t end) {
    std::ostringstream out;
    out << "<div class=\"games\">\n";
    std::string day;
    end = std::min(end, rows.size());
    for (std::size_t i = first; i < end; ++i) {
        const SessionRecord& r = rows[i];
        const std::string this_day = date_text(r.started_at);
        if (this_day != day) {
            if (!day.empty()) out << "</ul>\n";
            day = this_day;
            out << "<h3 class=\"day\">" << html_escape(long_date_text(r.started_at)) << "</h3>\n<ul>\n";
        }
        out << "<li><span class=\"when\">" << html_escape(time_text(r.started_at))
            << "</span> <span class=\"outcome " << outcome_class(r) << "\">" << html_escape(outcome_text(r))
            << "</span> ";
        if (has_answers(r)) {
            if (!left_at_level_end(r))
                out << "<span class=\"reached\">" << html_escape(reached_text(r)) << "</span> ";
            out << "<span class=\"answers\">" << html_escape(answers_text(r)) << "</span> ";
        }
        out << "<span class=\"took\">" << html_escape(duration_text(r.duration_seconds)) << "</span></li>\n";
    }
    if (!day.empty()) out << "</ul>\n";
    out << "</div>\n";
    return out.str();
}

std::string render_game_list(const std::vector<SessionRecord>& rows) {
    return render_game_list(rows, 0, rows.size());
}

namespace {

// What a player's own page adds to the style sheet: its link back as a large target.
constexpr PaletteText OWNER_STYLE = R"css(
p.back a { display: inline-block; min-height: 48px; padding: 8px 0; color: {{HEADER}}; font-weight: bold; }
)css";

std::string page(const SessionReport& report, const LocalDateTime& today, ReportFiles files,
                 const ReportOwner* owner) {
    const bool named = files == ReportFiles::Named;
    const std::string whose = owner ? " - " + html_escape(owner->name) + " 님" : "";
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        << "<title>보람솔 연습 기록" << whose << "</title>\n<style>" << report_style() << (owner ? in_palette<OWNER_STYLE>() : "")
        << "</style>\n</head>\n"
        << "<body>\n<main>\n";
    if (owner && !owner->back.empty())
        out << "<p class=\"back\"><a href=\"" << html_escape(owner->back) << "\">모든 사람 보기</a></p>\n";
    out << "<h1>보람솔 연습 기록" << whose << "</h1>\n<p class=\"made\">"
        << html_escape(date_time_text(today)) << "에 만든 보고서</p>\n";
    if (report.rows.empty()) {
        // Lines that could not be read are not "no record": they are said as they are.
        out << "<p class=\"empty\">" << (report.skipped_lines > 0 ? NO_READABLE_ROW : "아직 기록이 없습니다.")
            << "</p>\n";
        if (named) {
            out << "<p>찾아본 곳:</p>\n";
            render_sources(out, report);
        }
        if (report.skipped_lines > 0) out << "<p>" << skipped_lines_text(report.skipped_lines) << "</p>\n";
    } else {
        const ReportSummary summary = summarize(report.rows, today);
        out << "<h2>요약</h2>\n" << render_summary_cards(summary);
        render_weeks(out, summary);
        out << "<h2>맞힌 비율</h2>\n" << render_score_chart(report.rows);
        render_table(out, report.rows);
        if (named || report.skipped_lines > 0) {
            out << "<div class=\"note\">";
            if (named) {
                out << "<p>읽은 파일:</p>\n";
                render_sources(out, report);
            }
            if (report.skipped_lines > 0) out << "<p>" << skipped_lines_text(report.skipped_lines) << "</p>\n";
            out << "</div>\n";
        }
    }
    out << "</main>\n</body>\n</html>\n";
    return out.str();
}

}  // namespace

std::string render_report_html(const SessionReport& report, const LocalDateTime& today, ReportFiles files) {
    return page(report, today, files, nullptr);
}

std::string render_report_html(const SessionReport& report, const LocalDateTime& today, ReportFiles files,
                               const ReportOwner& owner) {
    return page(report, today, files, &owner);
}

}  // namespace boramsol
