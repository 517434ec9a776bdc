// SPDX-License-Identifier: Apache-2.0
#include "session/log_reading.h"

#include <array>
#include <charconv>
#include <iterator>
#include <string>
#include <system_error>

namespace boramsol {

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
    if (f[1] == SESSION_COMPLETED) {
        r.completed = true;
    } else if (f[1] != SESSION_STOPPED) {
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

}  // namespace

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

}  // namespace boramsol
