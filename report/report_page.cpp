#include "report/session_report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "content/constants.h"
#include "platform/platform_utils.h"
#include "session/csv.h"
#include "session/shared_session_logger.h"

namespace boramsol {

namespace fs = std::filesystem;

namespace {

// A decimal integer, a minus sign allowed, nothing else; false when it does not fit.
bool parse_integer(std::string_view text, long long& out) {
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == sign) return false;
    if (text.size() - sign <= 18) {
        // Up to 18 digits always fit: the common case, without the library's checks.
        long long value = 0;
        for (std::size_t i = sign; i < text.size(); ++i) {
            const char c = text[i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        out = sign ? -value : value;
        return true;
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

// The short runs of digits of a time ("2024", "05"); no sign.
bool parse_digits(std::string_view text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : DAYS[month - 1];
}

// One record's fields, looked at where they lie. A record with more fields than a
// row holds keeps one more (`count` is then COLUMN_COUNT + 1): that is bad enough.
constexpr std::size_t COLUMN_COUNT = SESSION_LOG_COLUMNS.size();
struct Fields {
    std::array<std::string_view, COLUMN_COUNT + 1> at{};
    std::size_t count = 0;
    bool broken = false;

    void add(std::string_view field) {
        if (count <= COLUMN_COUNT) at[count] = field;
        if (count <= COLUMN_COUNT) ++count;
    }
};

bool is_header(const Fields& f) {
    if (f.count != COLUMN_COUNT) return false;
    for (std::size_t i = 0; i < COLUMN_COUNT; ++i)
        if (f.at[i] != SESSION_LOG_COLUMNS[i]) return false;
    return true;
}

// Fills a fresh record from a row's fields; false when they are not a row.
bool fill_record(const Fields& fields, SessionRecord& r) {
    if (fields.count != COLUMN_COUNT) return false;
    const auto& f = fields.at;
    if (f[1] == "completed") {
        r.completed = true;
    } else if (f[1] != "stopped") {
        return false;
    }
    if (!parse_local_time(f[2], r.started_at) || !parse_local_time(f[3], r.ended_at)) return false;
    long long* numbers[] = {&r.duration_seconds, nullptr,          &r.levels_cleared,
                            &r.correct_actions,  &r.wrong_actions, &r.hints_used,
                            &r.restarts,         &r.score};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        if (numbers[i] == nullptr) continue;  // the language column
        if (!parse_integer(f[4 + i], *numbers[i])) return false;
    }
    r.game.assign(f[0].data(), f[0].size());
    r.language.assign(f[5].data(), f[5].size());
    return true;
}

// The row goes straight into its place, with no object of its own on the way: in
// the browser build every call that may throw from a frame that holds one costs a
// trip through JavaScript, and a long log has hundreds of thousands of rows.
void take_record(const Fields& fields, ParsedLog& out) {
    if (fields.broken) {
        ++out.skipped_lines;
        return;
    }
    if (is_header(fields)) return;
    if (!fill_record(fields, out.rows.emplace_back())) {
        out.rows.pop_back();
        ++out.skipped_lines;
    }
}

std::string path_text(const fs::path& p) {
    try {
        const std::u8string u = p.u8string();
        return std::string(u.begin(), u.end());
    } catch (...) {
        return "?";
    }
}

long long floor_div(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

LocalDateTime from_days(long long days) {
    // Inverse of days_from_civil (H. Hinnant's civil_from_days).
    days += 719468;
    const long long era = floor_div(days, 146097);
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    LocalDateTime t;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
    return t;
}

// The day of the week of `days` since 1970-01-01, 0 = Monday. 1970-01-01 was a
// Thursday: (days + 3) mod 7 is 0 on Mondays.
int weekday_of_day(long long days) { return static_cast<int>(((days + 3) % 7 + 7) % 7); }

// Days since 1970-01-01 of the Monday that begins the week of `days`.
long long week_start_day(long long days) { return days - weekday_of_day(days); }

long long day_number(const LocalDateTime& t) { return days_from_civil(t.year, t.month, t.day); }

std::string two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string date_text(const LocalDateTime& t) {
    return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day);
}

std::string time_text(const LocalDateTime& t) { return two(t.hour) + ":" + two(t.minute); }

std::string date_time_text(const LocalDateTime& t) { return date_text(t) + " " + time_text(t); }

std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string duration_text(long long seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds < 60) return std::to_string(seconds) + "초";
    return std::to_string(seconds / 60) + "분";
}

// 0 = Monday.
int weekday_of(const LocalDateTime& t) { return weekday_of_day(day_number(t)); }

std::string long_date_text(const LocalDateTime& t) {
    static const char* const DAYS[] = {"월", "화", "수", "목", "금", "토", "일"};
    return std::to_string(t.year) + "년 " + std::to_string(t.month) + "월 " + std::to_string(t.day) +
           "일 (" + DAYS[weekday_of(t)] + ")";
}

// Whether a game was left just after a level's last answer: it then ended where a
// level ends, and says so ("3단계 마침").
bool left_at_level_end(const SessionRecord& r) {
    return !r.completed && has_answers(r) && answer_count(r) % TRIALS_PER_LEVEL == 0;
}

// How a game ended, in words that do not make a short sitting a failure.
std::string outcome_text(const SessionRecord& r) {
    if (r.completed) return "끝까지 마침";
    if (left_at_level_end(r)) return std::to_string(levels_reached(r)) + "단계 마침";
    return has_answers(r) ? "중간까지 함" : "답하기 전에 나감";
}

const char* outcome_class(const SessionRecord& r) { return r.completed ? "done" : "part"; }

// "3단계까지", or "-" for a game without an answer.
std::string reached_text(const SessionRecord& r) {
    const int levels = levels_reached(r);
    return levels == 0 ? "-" : std::to_string(levels) + "단계까지";
}

// "맞힘 4 / 5 (80%)", or "답 없음".
std::string answers_text(const SessionRecord& r) {
    if (!has_answers(r)) return "답 없음";
    return "맞힘 " + std::to_string(r.correct_actions) + " / " + std::to_string(answer_count(r)) + " (" +
           std::to_string(std::lround(score_percent(r))) + "%)";
}

const char* const PAGE_STYLE = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #fcf8f0; color: #36322c; font-size: 20px; line-height: 1.5;
       font-family: "Noto Sans KR", "Noto Sans CJK KR", "Malgun Gothic", "Apple SD Gothic Neo", sans-serif;
       overflow-wrap: anywhere; }
main { max-width: 1180px; margin: 0 auto; padding: 20px 16px 56px; }
h1 { font-size: 32px; line-height: 1.25; margin: 0 0 8px; }
h2 { font-size: 26px; margin: 36px 0 12px; border-bottom: 3px solid #c6ac84; padding-bottom: 4px; }
p.made { margin: 0 0 16px; }
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(150px, 1fr)); gap: 12px; }
.card { border: 2px solid #c6ac84; border-radius: 12px; padding: 10px 14px; background: #fff; }
.card .label { display: block; font-size: 18px; }
.card .value { display: block; font-size: 30px; font-weight: bold; white-space: nowrap; }
.done { color: #4f7335; }
.weeks { border-collapse: collapse; width: 100%; max-width: 640px; }
.weeks td { padding: 4px 0; vertical-align: middle; }
.weeks td.week, .weeks td.count { white-space: nowrap; }
.weeks td.week { padding-right: 12px; }
.weeks td.count { padding-left: 10px; text-align: right; }
.weeks td.bar-cell { width: 100%; }
svg.bar { display: block; width: 100%; height: 22px; }
svg.bar rect { fill: #e9b052; }
svg.chart { width: 100%; height: auto; background: #fff; border: 2px solid #c6ac84; border-radius: 12px; }
svg.chart text { fill: #36322c; font-family: inherit; }
svg.chart-wide { display: none; }
svg.mark { display: inline-block; width: 24px; height: 24px; vertical-align: middle; }
.legend { margin: 8px 0 0; }
.legend span { margin-right: 24px; white-space: nowrap; }
.chart-note { margin: 8px 0 0; }
table.rows { border-collapse: collapse; width: 100%; background: #fff; }
table.rows th, table.rows td { border: 1px solid #c6ac84; padding: 6px 8px; text-align: left; }
table.rows th { background: #f3e8d4; }
table.rows td.num { text-align: right; }
.empty { font-size: 28px; font-weight: bold; margin: 32px 0 8px; }
code { font-size: 18px; word-break: break-all; }
.note { margin-top: 24px; }
/* On a phone every row of the table is a small card of labelled lines. */
@media (max-width: 759px) {
  table.rows, table.rows tbody, table.rows tr, table.rows td { display: block; width: 100%; }
  table.rows thead { display: none; }
  table.rows { background: none; }
  table.rows tr { background: #fff; border: 2px solid #c6ac84; border-radius: 12px; margin: 0 0 12px;
                  padding: 6px 12px; }
  table.rows td { border: 0; padding: 2px 0; display: flex; justify-content: space-between; gap: 12px;
                  text-align: right; }
  table.rows td.num { text-align: right; }
  table.rows td::before { content: attr(data-label); font-weight: bold; text-align: left; color: #36322c; }
}
@media (min-width: 760px) {
  main { padding: 32px 24px 64px; }
  h1 { font-size: 40px; }
  h2 { font-size: 30px; }
  body { font-size: 22px; }
  svg.chart-wide { display: block; }
  svg.chart-narrow { display: none; }
}
)";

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

// The chart's size and type, in the picture's own units.
struct ChartFrame {
    const char* css_class;
    double width, height, left, right, top, bottom;
    int font_size;
};
// The wide picture for a desktop, the narrow one for a phone: each keeps its labels
// at least 14 pixels high at the widths it is shown at.
constexpr ChartFrame WIDE_CHART{"chart chart-wide", 1100, 420, 86, 30, 24, 64, 24};
constexpr ChartFrame NARROW_CHART{"chart chart-narrow", 400, 300, 62, 16, 18, 52, 17};

// `tips` holds each drawn game's escaped tooltip, made once for both pictures.
void render_chart_svg(std::ostringstream& out, const std::vector<const SessionRecord*>& ordered,
                      const std::vector<std::string>& tips, const ChartFrame& f) {
    const double plot_w = f.width - f.left - f.right, plot_h = f.height - f.top - f.bottom;
    long long first = 0, last = 0;
    if (!ordered.empty()) {
        first = seconds_since_epoch(ordered.front()->started_at);
        last = seconds_since_epoch(ordered.back()->started_at);
    }
    const auto x_of = [&](const LocalDateTime& t) {
        if (last == first) return f.left + plot_w / 2;
        return f.left + plot_w * static_cast<double>(seconds_since_epoch(t) - first) /
                            static_cast<double>(last - first);
    };
    const auto y_of = [&](double percent) { return f.top + plot_h * (1.0 - percent / 100.0); };

    out << "<svg class=\"" << f.css_class << "\" viewBox=\"0 0 " << f.width << " " << f.height
        << "\" font-size=\"" << f.font_size
        << "\" role=\"img\" aria-label=\"게임마다 맞힌 비율(%)을 날짜 순서로 보여 주는 그림\">\n";
    for (int p = 0; p <= 100; p += 25) {
        const std::string y = fixed1(y_of(p));
        out << "<line x1=\"" << f.left << "\" y1=\"" << y << "\" x2=\"" << f.width - f.right
            << "\" y2=\"" << y << "\" stroke=\"#c6ac84\" stroke-width=\"" << (p == 0 ? 2 : 1) << "\""
            << (p == 0 ? "" : " stroke-dasharray=\"4 6\"") << "/>\n"
            << "<text x=\"" << f.left - 10 << "\" y=\"" << fixed1(y_of(p) + f.font_size / 3.0)
            << "\" text-anchor=\"end\">" << p << "%</text>\n";
    }
    // Date labels: the first and last day, and on the wide picture the middle one
    // when it differs from both.
    std::vector<std::pair<double, std::string>> labels;
    if (!ordered.empty()) {
        const LocalDateTime a = ordered.front()->started_at;
        const LocalDateTime b = ordered.back()->started_at;
        if (date_text(a) == date_text(b)) {
            labels.push_back({f.left + plot_w / 2, date_text(a)});
        } else {
            labels.push_back({f.left, date_text(a)});
            labels.push_back({f.width - f.right, date_text(b)});
            const LocalDateTime m = from_days(floor_div(first + (last - first) / 2, 86400));
            if (f.width > 600 && date_text(m) != date_text(a) && date_text(m) != date_text(b))
                labels.push_back({f.left + plot_w / 2, date_text(m)});
        }
    }
    for (const auto& [x, text] : labels) {
        const char* anchor = x <= f.left ? "start" : (x >= f.width - f.right ? "end" : "middle");
        out << "<text x=\"" << fixed1(x <= f.left ? f.left - f.font_size * 2.0 : x) << "\" y=\""
            << f.height - f.bottom + f.font_size * 1.6 << "\" text-anchor=\"" << anchor << "\">"
            << html_escape(text) << "</text>\n";
    }

    std::string line;
    for (const SessionRecord* r : ordered) {
        if (!r->completed) continue;
        line += fixed1(x_of(r->started_at)) + "," + fixed1(y_of(score_percent(*r))) + " ";
    }
    if (!line.empty())
        out << "<polyline points=\"" << line
            << "\" fill=\"none\" stroke=\"#e9b052\" stroke-width=\"3\"/>\n";
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const SessionRecord* r = ordered[i];
        const std::string x = fixed1(x_of(r->started_at));
        const std::string y = fixed1(y_of(score_percent(*r)));
        if (r->completed) {
            out << "<circle class=\"pt-done\" cx=\"" << x << "\" cy=\"" << y
                << "\" r=\"9\" fill=\"#6d984a\" stroke=\"#36322c\" stroke-width=\"1.5\">";
        } else {
            out << "<circle class=\"pt-stopped\" cx=\"" << x << "\" cy=\"" << y
                << "\" r=\"8\" fill=\"#fff\" stroke=\"#72695e\" stroke-width=\"3\">";
        }
        out << "<title>" << tips[i] << "</title></circle>\n";
    }
    out << "</svg>\n";
}

}  // namespace

std::string session_log_line(const SessionRecord& r) {
    return csv_line({r.game, r.completed ? "completed" : "stopped", to_iso_string(r.started_at),
                     to_iso_string(r.ended_at), std::to_string(r.duration_seconds), r.language,
                     std::to_string(r.levels_cleared), std::to_string(r.correct_actions),
                     std::to_string(r.wrong_actions), std::to_string(r.hints_used),
                     std::to_string(r.restarts), std::to_string(r.score)});
}

long long answer_count(const SessionRecord& row) {
    const long long right = std::max(row.correct_actions, 0LL);
    const long long wrong = std::max(row.wrong_actions, 0LL);
    return right > std::numeric_limits<long long>::max() - wrong ? std::numeric_limits<long long>::max()
                                                                 : right + wrong;
}

bool has_answers(const SessionRecord& row) { return answer_count(row) > 0; }

int levels_reached(const SessionRecord& row) {
    const long long answers = answer_count(row);
    const long long levels = answers / TRIALS_PER_LEVEL + (answers % TRIALS_PER_LEVEL != 0 ? 1 : 0);
    return static_cast<int>(std::min<long long>(levels, TOTAL_LEVELS));
}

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

std::string render_score_chart(const std::vector<SessionRecord>& rows) {
    // Oldest first, so that the line runs left to right. A game without an answer
    // has no share of right answers and no point: it is counted under the picture.
    std::size_t with_answers = 0;
    for (const SessionRecord& r : rows) with_answers += has_answers(r) ? 1 : 0;
    const std::size_t without = rows.size() - with_answers;
    std::vector<std::pair<long long, const SessionRecord*>> keyed(with_answers);
    std::size_t k = 0;
    for (const SessionRecord& r : rows)
        if (has_answers(r)) keyed[k++] = {seconds_since_epoch(r.started_at), &r};
    // Rows come newest first (a report's order): then the order is theirs turned
    // round, with games that began in the same second kept in the rows' order.
    if (std::is_sorted(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; })) {
        std::reverse(keyed.begin(), keyed.end());
        for (std::size_t i = 0; i < keyed.size();) {
            std::size_t j = i + 1;
            while (j < keyed.size() && keyed[j].first == keyed[i].first) ++j;
            std::reverse(keyed.begin() + static_cast<std::ptrdiff_t>(i), keyed.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    } else {
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // Past some hundreds of points the picture is a blur and slow to show: the
    // latest games make it, and the note says so.
    const std::size_t drawn = std::min(keyed.size(), CHART_MOST_POINTS);
    std::vector<const SessionRecord*> ordered(drawn);
    for (std::size_t i = 0; i < drawn; ++i) ordered[i] = keyed[keyed.size() - drawn + i].second;

    std::ostringstream out;
    std::vector<std::string> tips(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const SessionRecord& r = *ordered[i];
        tips[i] = html_escape(date_time_text(r.started_at) + " " + outcome_text(r) + ", " +
                              (left_at_level_end(r) ? std::string() : reached_text(r) + ", ") + answers_text(r));
    }
    render_chart_svg(out, ordered, tips, WIDE_CHART);
    render_chart_svg(out, ordered, tips, NARROW_CHART);
    out << "<p class=\"legend\"><span><svg class=\"mark\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" aria-hidden=\"true\">"
           "<circle cx=\"12\" cy=\"12\" r=\"9\" fill=\"#6d984a\" stroke=\"#36322c\"/></svg> 끝까지 마친 게임</span>"
           "<span><svg class=\"mark\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" aria-hidden=\"true\"><circle cx=\"12\" cy=\"12\" "
           "r=\"8\" fill=\"#fff\" stroke=\"#72695e\" stroke-width=\"3\"/></svg> 중간까지 한 게임</span>"
           "<span>세로: 맞힌 수 ÷ (맞힌 수 + 틀린 수)</span></p>\n";
    if (ordered.empty()) {
        out << "<p class=\"chart-note\">아직 답을 고른 게임이 없어 그림에 점이 없습니다.</p>\n";
    }
    if (with_answers > ordered.size()) {
        out << "<p class=\"chart-note\">답을 고른 게임 " << with_answers << "회 가운데 최근 " << ordered.size()
            << "회만 그렸습니다. 아래 목록에는 모두 있습니다.</p>\n";
    }
    if (without > 0) {
        out << "<p class=\"chart-note\">답하기 전에 나간 게임 " << without
            << "회는 맞힌 비율이 없어 그림에 넣지 않았습니다. 아래 목록에는 있습니다.</p>\n";
    }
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

std::string skipped_lines_text(std::size_t lines) {
    return "읽을 수 없는 줄 " + std::to_string(lines) + "개는 건너뛰었습니다.";
}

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

namespace {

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

bool parse_local_time(std::string_view s, LocalDateTime& out) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':')
        return false;
    LocalDateTime t;
    if (!parse_digits(s.substr(0, 4), t.year) || !parse_digits(s.substr(5, 2), t.month) ||
        !parse_digits(s.substr(8, 2), t.day) || !parse_digits(s.substr(11, 2), t.hour) ||
        !parse_digits(s.substr(14, 2), t.minute) || !parse_digits(s.substr(17, 2), t.second))
        return false;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return false;
    out = t;
    return true;
}

long long seconds_since_epoch(const LocalDateTime& t) {
    return day_number(t) * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

SessionLogReader::SessionLogReader(std::string_view text) : _text(text) {
    if (_text.substr(0, 3) == "\xEF\xBB\xBF") _text.remove_prefix(3);
}

bool SessionLogReader::read(ParsedLog& out, std::size_t budget) {
    const std::size_t size = _text.size();
    const std::size_t stop = budget >= size - _at ? size : _at + budget;
    while (_at < stop) {
        // Most lines hold no quote: their fields are what lies between the commas,
        // and the line end is the record's end.
        const std::size_t line_feed = _text.find('\n', _at);
        const std::size_t line_end = line_feed == std::string_view::npos ? size : line_feed;
        std::string_view line = _text.substr(_at, line_end - _at);
        if (line.find('"') != std::string_view::npos) {
            _read_quoted_record(out);
            continue;
        }
        _at = line_feed == std::string_view::npos ? size : line_feed + 1;
        if (line_feed != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty()) continue;  // a blank line
        Fields fields;
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find(',', from);
            if (comma == std::string_view::npos) {
                fields.add(line.substr(from));
                break;
            }
            fields.add(line.substr(from, comma - from));
            from = comma + 1;
        }
        take_record(fields, out);
    }
    return done();
}

// RFC 4180 quoting: a quoted field may hold commas, doubled quotes and line breaks.
void SessionLogReader::_read_quoted_record(ParsedLog& out) {
    std::vector<std::string> values;
    std::string field;
    bool in_quotes = false;
    bool after_quote = false;   // a quoted field has closed; only , or a line end may follow
    bool field_quoted = false;  // the current field began with a quote
    Fields fields;
    const std::size_t size = _text.size();
    std::size_t i = _at;
    for (; i < size; ++i) {
        const char c = _text[i];
        if (in_quotes) {
            if (c == '"') {
                if (i + 1 < size && _text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    in_quotes = false;
                    after_quote = true;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == '\r' && i + 1 < size && _text[i + 1] == '\n') continue;
        if (c == '\n') {
            ++i;
            break;
        }
        if (c == ',') {
            values.push_back(std::move(field));
            field.clear();
            after_quote = field_quoted = false;
        } else if (after_quote) {
            fields.broken = true;
        } else if (c == '"') {
            if (field.empty() && !field_quoted) {
                in_quotes = field_quoted = true;
            } else {
                fields.broken = true;
            }
        } else {
            field += c;
        }
    }
    if (in_quotes) fields.broken = true;  // the text ended inside a quoted field
    values.push_back(std::move(field));
    _at = i;
    for (const std::string& v : values) fields.add(v);
    take_record(fields, out);
}

ParsedLog parse_session_log(std::string_view text) {
    ParsedLog log;
    log.rows.reserve(text.size() / 96);  // a row the game writes is 90 to 100 bytes
    SessionLogReader(text).read(log);
    return log;
}

namespace {

// How many times each row was taken so far, when several files are read together.
using RowCounts = std::unordered_map<std::string, std::size_t>;

// Adds a log text's rows. Within one file every row is a game of its own, identical
// ones too (two games left within the same second); a row that another file holds
// as well is the same game copied to both folders, so a row counts as often as the
// file that holds it most often has it.
void add_log_text(SessionReport& report, RowCounts* taken, std::string_view text) {
    ParsedLog log = parse_session_log(text);
    report.skipped_lines += log.skipped_lines;
    if (taken == nullptr) {
        report.rows.insert(report.rows.end(), std::make_move_iterator(log.rows.begin()),
                           std::make_move_iterator(log.rows.end()));
        return;
    }
    RowCounts here;
    for (SessionRecord& row : log.rows) {
        std::string line = session_log_line(row);
        const std::size_t nth = ++here[line];
        std::size_t& before = (*taken)[std::move(line)];
        if (nth <= before) continue;
        before = nth;
        report.rows.push_back(std::move(row));
    }
}

}  // namespace

void sort_newest_first(std::vector<SessionRecord>& rows) {
    // Keys worked out once, and the rows moved in place: a long log has many.
    struct Key {
        long long started, ended;
        std::size_t index;
    };
    std::vector<Key> keys(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        keys[i] = {seconds_since_epoch(rows[i].started_at), seconds_since_epoch(rows[i].ended_at), i};
    const auto newer = [](const Key& a, const Key& b) {
        if (a.started != b.started) return a.started > b.started;
        if (a.ended != b.ended) return a.ended > b.ended;
        return a.index < b.index;
    };
    const auto same_time = [](const Key& a, const Key& b) { return a.started == b.started && a.ended == b.ended; };
    // A log is written in the order games end, so it is most often oldest first
    // already: turned round, with rows of the same times kept in the file's order.
    const bool oldest_first = std::is_sorted(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.started != b.started ? a.started < b.started : a.ended < b.ended;
    });
    if (oldest_first) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(keys.begin(), keys.end());
        for (std::size_t i = 0; i < keys.size();) {
            std::size_t j = i + 1;
            while (j < keys.size() && same_time(keys[i], keys[j])) ++j;
            std::reverse(rows.begin() + static_cast<std::ptrdiff_t>(i), rows.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
        return;
    }
    std::sort(keys.begin(), keys.end(), newer);
    // Row keys[i].index goes to place i: follow each cycle of that order once.
    std::vector<bool> placed(rows.size(), false);
    for (std::size_t start = 0; start < rows.size(); ++start) {
        if (placed[start]) continue;
        std::size_t at = start;
        SessionRecord held = std::move(rows[start]);
        while (true) {
            placed[at] = true;
            const std::size_t from = keys[at].index;
            if (from == start) {
                rows[at] = std::move(held);
                break;
            }
            rows[at] = std::move(rows[from]);
            at = from;
        }
    }
}

SessionReport load_session_logs(const std::vector<fs::path>& files) {
    SessionReport report;
    RowCounts taken;
    for (const fs::path& file : files) {
        report.looked_at.push_back(file);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (in.bad()) continue;
        report.found.push_back(file);
        add_log_text(report, files.size() > 1 ? &taken : nullptr, text);
    }
    sort_newest_first(report.rows);
    return report;
}

SessionReport merge_session_logs(const std::vector<std::string_view>& texts) {
    SessionReport report;
    RowCounts taken;
    for (const std::string_view text : texts) add_log_text(report, texts.size() > 1 ? &taken : nullptr, text);
    sort_newest_first(report.rows);
    return report;
}

PracticeLogReading::PracticeLogReading(std::string text, const fs::path& name)
    : _text(std::move(text)), _reader(_text) {
    _log.rows.reserve(_text.size() / 96);  // a row the game writes is 90 to 100 bytes
    _report.looked_at.push_back(name);
    _report.found.push_back(name);
}

bool PracticeLogReading::read(std::size_t budget) {
    if (_done) return true;
    // The sort is a step of its own, after the last piece, so that no one step is long.
    if (!_parsed) {
        _parsed = _reader.read(_log, budget);
        return false;
    }
    _report.rows = std::move(_log.rows);
    _report.skipped_lines = _log.skipped_lines;
    sort_newest_first(_report.rows);
    _done = true;
    // The rows hold their own texts: the file's bytes are no longer needed.
    _reader = SessionLogReader({});
    std::string().swap(_text);
    return true;
}

std::vector<fs::path> default_log_files() {
    std::vector<fs::path> files;
    try {
        files.push_back(resource_folder() / "session_logs" / SESSION_LOG_FILE_NAME);
    } catch (...) {
        files.push_back(fs::path("session_logs") / SESSION_LOG_FILE_NAME);
    }
    if (std::optional<fs::path> data = user_data_folder()) {
        fs::path fallback = *data / "session_logs" / SESSION_LOG_FILE_NAME;
        std::error_code ec;
        const bool same = fs::exists(fallback, ec) && fs::equivalent(fallback, files.front(), ec);
        if (!same) files.push_back(std::move(fallback));
    }
    return files;
}

ReportSummary summarize(const std::vector<SessionRecord>& rows, const LocalDateTime& today,
                        int week_count) {
    ReportSummary s;
    s.sessions = rows.size();
    for (const SessionRecord& r : rows) {
        (r.completed ? s.completed : s.stopped) += 1;
        if (!has_answers(r)) {
            ++s.without_answers;
        } else if (!r.completed) {
            ++s.stopped_with_answers;
        }
        // Held at the largest number: a tampered file must not run the sum over.
        if (r.duration_seconds > 0)
            s.total_seconds = r.duration_seconds > std::numeric_limits<long long>::max() - s.total_seconds
                                  ? std::numeric_limits<long long>::max()
                                  : s.total_seconds + r.duration_seconds;
    }
    if (s.sessions > 0)
        s.completion_percent = static_cast<int>((s.completed * 200 + s.sessions) / (2 * s.sessions));
    const long long this_week = week_start_day(day_number(today));
    for (int i = week_count - 1; i >= 0; --i) {
        WeekCount w;
        const long long start = this_week - 7LL * i;
        w.week_start = from_days(start);
        for (const SessionRecord& r : rows) {
            const long long d = day_number(r.started_at);
            if (d >= start && d < start + 7) ++w.sessions;
        }
        s.weeks.push_back(w);
    }
    return s;
}

double score_percent(const SessionRecord& row) {
    const long long answers = answer_count(row);
    if (answers <= 0) return 0.0;
    const double percent = 100.0 * static_cast<double>(row.score) / static_cast<double>(answers);
    return std::clamp(percent, 0.0, 100.0);
}

std::string format_hours_minutes(long long seconds) {
    if (seconds < 0) seconds = 0;
    const long long minutes = seconds / 60;
    const long long hours = minutes / 60;
    if (minutes == 0) return std::to_string(seconds) + "초";
    if (hours == 0) return std::to_string(minutes) + "분";
    return std::to_string(hours) + "시간 " + std::to_string(minutes % 60) + "분";
}

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string render_report_html(const SessionReport& report, const LocalDateTime& today) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"ko\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        << "<title>보람솔 연습 기록</title>\n<style>" << PAGE_STYLE << "</style>\n</head>\n"
        << "<body>\n<main>\n<h1>보람솔 연습 기록</h1>\n<p class=\"made\">"
        << html_escape(date_time_text(today)) << "에 만든 보고서</p>\n";
    if (report.rows.empty()) {
        // Lines that could not be read are not "no record": they are said as they are.
        out << "<p class=\"empty\">" << (report.skipped_lines > 0 ? NO_READABLE_ROW : "아직 기록이 없습니다.")
            << "</p>\n<p>찾아본 곳:</p>\n";
        render_sources(out, report);
        if (report.skipped_lines > 0) out << "<p>" << skipped_lines_text(report.skipped_lines) << "</p>\n";
    } else {
        const ReportSummary summary = summarize(report.rows, today);
        out << "<h2>요약</h2>\n" << render_summary_cards(summary);
        render_weeks(out, summary);
        out << "<h2>맞힌 비율</h2>\n" << render_score_chart(report.rows);
        render_table(out, report.rows);
        out << "<div class=\"note\"><p>읽은 파일:</p>\n";
        render_sources(out, report);
        if (report.skipped_lines > 0) out << "<p>" << skipped_lines_text(report.skipped_lines) << "</p>\n";
        out << "</div>\n";
    }
    out << "</main>\n</body>\n</html>\n";
    return out.str();
}

}  // namespace boramsol
