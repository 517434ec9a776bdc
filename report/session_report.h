// SPDX-License-Identifier: Apache-2.0
#pragma once
// The caregivers' report: reads the practice logs the game writes, merges them and
// turns them into one self-contained HTML page, and the browser build's view of its
// log. Each part has its own header; this one brings them together.
//   session/log_reading.h   the log's rows read back (tolerant of bad lines)
//   report/log_loading.h    the log files found, read and merged, newest first
//   report/summary.h        a game's figures and the totals, week by week
//   report/words.h          how dates, times and a game's end are said
//   report/chart.h          the chart of the share of right answers
//   report/report_page.h    the HTML page and its parts
//   report/players_page.h   several players: whose logs, and the page of all of them
//   report/practice_view.h  the browser's view of the log and the family's lines
//   report/style.h          the page's style sheet, in the game's palette

#include "content/file_names.h"
#include "report/chart.h"
#include "report/log_loading.h"
#include "report/players_page.h"
#include "report/practice_view.h"
#include "report/report_page.h"
#include "report/summary.h"
#include "report/words.h"
#include "session/local_time.h"
#include "session/log_format.h"
#include "session/log_reading.h"
