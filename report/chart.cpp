// SPDX-License-Identifier: Apache-2.0
#include "report/chart.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

#include "content/constants.h"
#include "report/style.h"
#include "report/summary.h"
#include "report/words.h"

namespace boramsol {

namespace {

std::string fixed1(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The chart's colours are the palette's, named in its markup ({{SUCCESS}}) and filled
// in when the program is built.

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
            << "\" y2=\"" << y << in_palette<"\" stroke=\"{{PANEL_BORDER}}\" stroke-width=\"">() << (p == 0 ? 2 : 1) << "\""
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
            const LocalDateTime m = civil_from_days(day_of_second(first + (last - first) / 2));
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
            << in_palette<"\" fill=\"none\" stroke=\"{{ACCENT}}\" stroke-width=\"3\"/>\n">();
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const SessionRecord* r = ordered[i];
        const std::string x = fixed1(x_of(r->started_at));
        const std::string y = fixed1(y_of(score_percent(*r)));
        if (r->completed) {
            out << "<circle class=\"pt-done\" cx=\"" << x << "\" cy=\"" << y
                << in_palette<"\" r=\"9\" fill=\"{{SUCCESS}}\" stroke=\"{{BLACK}}\" stroke-width=\"1.5\">">();
        } else {
            out << "<circle class=\"pt-stopped\" cx=\"" << x << "\" cy=\"" << y
                << in_palette<"\" r=\"8\" fill=\"{{WHITE}}\" stroke=\"{{DARK_GRAY}}\" stroke-width=\"3\">">();
        }
        out << "<title>" << tips[i] << "</title></circle>\n";
    }
    out << "</svg>\n";
}

}  // namespace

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
    out << in_palette<
        "<p class=\"legend\"><span><svg class=\"mark\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" aria-hidden=\"true\">"
        "<circle cx=\"12\" cy=\"12\" r=\"9\" fill=\"{{SUCCESS}}\" stroke=\"{{BLACK}}\"/></svg> 끝까지 마친 게임</span>"
        "<span><svg class=\"mark\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" aria-hidden=\"true\"><circle cx=\"12\" cy=\"12\" "
        "r=\"8\" fill=\"{{WHITE}}\" stroke=\"{{DARK_GRAY}}\" stroke-width=\"3\"/></svg> 중간까지 한 게임</span>"
        "<span>세로: 맞힌 수 ÷ (맞힌 수 + 틀린 수)</span></p>\n">();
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

}  // namespace boramsol
