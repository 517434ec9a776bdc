// SPDX-License-Identifier: Apache-2.0
#pragma once
// Reading the session log back: the rows of a log text as records, tolerant of what
// a cut-off write, a hand edit or another program may have left in the file.

#include <cstddef>
#include <string_view>
#include <vector>

#include "session/log_format.h"

namespace boramsol {

// The records of a CSV text (RFC 4180 quoting, CR LF or LF line ends). Header lines
// and blank lines are passed over; every other line that is not a valid row (wrong
// number of fields, broken quoting, a number or time that does not parse, an unknown
// status) is counted in `skipped_lines` and left out.
struct ParsedLog {
    std::vector<SessionRecord> rows;
    std::size_t skipped_lines = 0;
};
ParsedLog parse_session_log(std::string_view text);

// The same, a piece at a time, so that a long log can be read without holding up
// the page that shows it. The text must outlive the reader.
class SessionLogReader {
public:
    explicit SessionLogReader(std::string_view text);
    // Reads whole records until at least `budget` more bytes are read or the text
    // ends, adding their rows and bad lines to `out`; true once the text is read.
    bool read(ParsedLog& out, std::size_t budget = static_cast<std::size_t>(-1));
    bool done() const { return _at >= _text.size(); }
    std::size_t bytes_read() const { return _at; }

private:
    void _read_quoted_record(ParsedLog& out);

    std::string_view _text;
    std::size_t _at = 0;
};

}  // namespace boramsol
