// SPDX-License-Identifier: Apache-2.0
#include "session/log_format.h"

#include <vector>

#include "session/csv.h"

namespace boramsol {

std::string session_log_header_line() {
    return csv_line(std::vector<std::string>(SESSION_LOG_COLUMNS.begin(), SESSION_LOG_COLUMNS.end()));
}

std::string session_log_line(const SessionRecord& r) {
    return csv_line({r.game, std::string(r.completed ? SESSION_COMPLETED : SESSION_STOPPED),
                     to_iso_string(r.started_at), to_iso_string(r.ended_at), std::to_string(r.duration_seconds),
                     r.language, std::to_string(r.levels_cleared), std::to_string(r.correct_actions),
                     std::to_string(r.wrong_actions), std::to_string(r.hints_used), std::to_string(r.restarts),
                     std::to_string(r.score)});
}

}  // namespace boramsol
