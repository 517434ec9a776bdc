// SPDX-License-Identifier: Apache-2.0
#pragma once
// The report page's style sheet. Every {{NAME}} in it is the palette's colour of that
// name (content/constants.h), filled in when the program is built (report/style.h).

#include "report/style.h"

namespace boramsol {

inline constexpr PaletteText REPORT_STYLE_SHEET = R"css(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: {{BACKGROUND}}; color: {{BLACK}}; font-size: 20px; line-height: 1.5;
       font-family: "Noto Sans KR", "Noto Sans CJK KR", "Malgun Gothic", "Apple SD Gothic Neo", sans-serif;
       word-break: keep-all; overflow-wrap: break-word; }
main { max-width: 1180px; margin: 0 auto; padding: 20px 16px 56px; }
h1 { font-size: 32px; line-height: 1.25; margin: 0 0 8px; }
h2 { font-size: 26px; margin: 36px 0 12px; border-bottom: 3px solid {{PANEL_BORDER}}; padding-bottom: 4px; }
p.made { margin: 0 0 16px; }
.cards { display: grid; grid-template-columns: repeat(auto-fit, minmax(150px, 1fr)); gap: 12px; }
.card { border: 2px solid {{PANEL_BORDER}}; border-radius: 12px; padding: 10px 14px; background: {{WHITE}}; }
.card .label { display: block; font-size: 18px; }
.card .value { display: block; font-size: 30px; font-weight: bold; line-height: 1.25; }
.done { color: {{SUCCESS_TEXT}}; }
.weeks { border-collapse: collapse; width: 100%; max-width: 640px; }
.weeks td { padding: 4px 0; vertical-align: middle; }
.weeks td.week, .weeks td.count { white-space: nowrap; }
.weeks td.week { padding-right: 12px; }
.weeks td.count { padding-left: 10px; text-align: right; }
.weeks td.bar-cell { width: 100%; }
svg.bar { display: block; width: 100%; height: 22px; }
svg.bar rect { fill: {{ACCENT}}; }
svg.chart { width: 100%; height: auto; background: {{WHITE}}; border: 2px solid {{PANEL_BORDER}}; border-radius: 12px; }
svg.chart text { fill: {{BLACK}}; font-family: inherit; }
svg.chart-wide { display: none; }
svg.mark { display: inline-block; width: 24px; height: 24px; vertical-align: middle; }
.legend { margin: 8px 0 0; }
.legend span { margin-right: 24px; white-space: nowrap; }
.chart-note { margin: 8px 0 0; }
table.rows { border-collapse: collapse; width: 100%; background: {{WHITE}}; }
table.rows th, table.rows td { border: 1px solid {{PANEL_BORDER}}; padding: 6px 8px; text-align: left; }
table.rows th { background: {{TABLE_HEADING}}; }
table.rows td.num { text-align: right; }
.empty { font-size: 28px; font-weight: bold; margin: 32px 0 8px; }
code { font-size: 18px; word-break: break-all; }
.note { margin-top: 24px; }
/* On a phone every row of the table is a small card of labelled lines. */
@media (max-width: 759px) {
  table.rows, table.rows tbody, table.rows tr, table.rows td { display: block; width: 100%; }
  table.rows thead { display: none; }
  table.rows { background: none; }
  table.rows tr { background: {{WHITE}}; border: 2px solid {{PANEL_BORDER}}; border-radius: 12px; margin: 0 0 12px;
                  padding: 6px 12px; }
  table.rows td { border: 0; padding: 2px 0; display: flex; justify-content: space-between; gap: 12px;
                  text-align: right; }
  table.rows td.num { text-align: right; }
  table.rows td::before { content: attr(data-label); font-weight: bold; text-align: left; color: {{BLACK}}; }
}
@media (min-width: 760px) {
  main { padding: 32px 24px 64px; }
  h1 { font-size: 40px; }
  h2 { font-size: 30px; }
  body { font-size: 22px; }
  svg.chart-wide { display: block; }
  svg.chart-narrow { display: none; }
}
)css";

}  // namespace boramsol
