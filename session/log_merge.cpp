// SPDX-License-Identifier: Apache-2.0
#include "session/log_merge.h"

#include <map>
#include <vector>

namespace boramsol {

namespace {

// The lines of `text`, each with its line end; the last one may have none.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find('\n', begin);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(begin, next - begin));
        begin = next;
    }
    return lines;
}

// The first line of `text`, with its line end.
std::string_view first_line(std::string_view text) {
    const std::size_t end = text.find('\n');
    return end == std::string_view::npos ? text : text.substr(0, end + 1);
}

// A line without its line end ("\r\n" or "\n"), so that a last line cut before its
// end still matches the whole one.
std::string_view content_of(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The lines of `copy` that `stored` does not hold as many times, in order.
std::string lines_missing(std::string_view stored, std::string_view copy) {
    std::map<std::string_view, std::size_t> held;
    for (std::string_view line : lines_of(stored)) ++held[content_of(line)];
    std::string missing;
    for (std::string_view line : lines_of(copy)) {
        auto found = held.find(content_of(line));
        if (found != held.end() && found->second > 0) {
            --found->second;
            continue;
        }
        missing.append(line);
    }
    return missing;
}

}  // namespace

std::string merge_log(std::string_view stored, std::string_view copy, std::optional<std::size_t> known) {
    std::string added;
    if (known && *known <= copy.size() && stored.substr(0, *known) == copy.substr(0, *known)) {
        added = std::string(copy.substr(*known));
    } else {
        added = lines_missing(stored, copy);
    }
    std::string merged(stored);
    if (added.empty()) return merged;
    if (!stored.empty()) {
        const std::string_view added_header = first_line(added);
        if (content_of(added_header) == content_of(first_line(stored))) {
            added.erase(0, added_header.size());
            if (added.empty()) return merged;
        }
        if (merged.back() == '\r') {
            merged.push_back('\n');
        } else if (merged.back() != '\n') {
            merged.append("\r\n");
        }
    }
    merged.append(added);
    return merged;
}

}  // namespace boramsol
