// SPDX-License-Identifier: Apache-2.0
#pragma once
// Helpers shared by the session log tests: a fresh folder per test, a clock the
// test sets by hand, and reading a log file back.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "session/shared_session_logger.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace session_test {

namespace fs = std::filesystem;
using boramsol::LocalDateTime;

inline const std::string HEADER =
    "game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
    "correct_actions,wrong_actions,hints_used,restarts,score\r\n";

using boramsol::testing_support::TempFolder;

// A clock that shows whatever the test last set.
struct ManualClock {
    std::shared_ptr<LocalDateTime> now = std::make_shared<LocalDateTime>(LocalDateTime{2024, 5, 1, 10, 0, 0, 0});
    boramsol::WallClock clock() const {
        return [now = now] { return *now; };
    }
    void set(const LocalDateTime& t) const { *now = t; }
};

inline boramsol::SessionLogOptions options(const fs::path& log_dir, std::optional<fs::path> fallback,
                                           const ManualClock& clock, std::ostream* errors) {
    boramsol::SessionLogOptions o;
    o.log_dir = log_dir;
    if (fallback) o.fallback_dir = [fallback] { return fallback; };
    o.wall_clock = clock.clock();
    o.error_stream = errors;
    return o;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// The lines of a file whose every line ends in CR LF; nullopt when it holds a
// partial line or a bare line break.
inline std::optional<std::vector<std::string>> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find("\r\n", begin);
        if (end == std::string::npos) return std::nullopt;
        std::string line = text.substr(begin, end - begin);
        if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
        lines.push_back(std::move(line));
        begin = end + 2;
    }
    return lines;
}

// Fields of a line that needs no quotes.
inline std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.emplace_back();
    return fields;
}

inline const std::string KEY = "kelvory_28_boramsol";

// A logger's surroundings for one test: its folder, a fallback folder, a clock the
// test sets and the stream that receives the logger's notes.
class SessionLogFixture : public ::testing::Test {
protected:
    TempFolder tmp;
    fs::path dir = tmp.path() / "session_logs";
    fs::path fallback = tmp.path() / "fallback";
    ManualClock clock;
    std::ostringstream errors;

    boramsol::SessionLogger make_logger(const std::string& key, std::optional<fs::path> fallback_dir) {
        return boramsol::SessionLogger(key, options(dir, fallback_dir, clock, &errors));
    }
};

// What each of several programs appending to one log at once does: `rows_each`
// games, its number in the correct_actions column and the scores 0, 1, 2, ... in
// turn. The status to end the program with: 0 when every row went into the file.
inline int append_numbered_rows(const fs::path& dir, int child, int rows_each) {
    int status = 0;
    ManualClock clock;
    boramsol::SessionLogger log(KEY, options(dir, std::nullopt, clock, nullptr));
    for (int i = 0; i < rows_each; ++i) {
        log.start();
        log.set_metric("correct_actions", child);
        log.set_metric("score", i);
        log.finish("completed");
        if (log.pending_rows() != 0) status = 1;
    }
    return status;
}

// The log that several programs appended to at once: one header, then whole rows
// only, children * rows_each of them. Each program (its number in the
// correct_actions column) wrote its rows with the scores 0, 1, 2, ... in turn; its
// rows must appear whole and in the order it wrote them.
inline void expect_whole_rows_in_order(const fs::path& log, const std::string& key, int children,
                                       int rows_each) {
    const auto lines = crlf_lines(read_file(log));
    ASSERT_TRUE(lines.has_value()) << "a partial line";
    ASSERT_EQ(lines->size(), 1u + static_cast<std::size_t>(children) * static_cast<std::size_t>(rows_each));
    EXPECT_EQ((*lines)[0] + "\r\n", HEADER);
    std::vector<int> next_score(static_cast<std::size_t>(children), 0);
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const std::vector<std::string> fields = split_fields((*lines)[i]);
        ASSERT_EQ(fields.size(), 12u) << (*lines)[i];
        ASSERT_EQ(fields[0], key) << (*lines)[i];
        const int child = std::stoi(fields[7]);
        ASSERT_TRUE(child >= 0 && child < children) << (*lines)[i];
        EXPECT_EQ(std::stoi(fields[11]), next_score[static_cast<std::size_t>(child)]++) << (*lines)[i];
    }
    for (int child = 0; child < children; ++child) EXPECT_EQ(next_score[static_cast<std::size_t>(child)], rows_each);
}

}  // namespace session_test

