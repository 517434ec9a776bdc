// SPDX-License-Identifier: Apache-2.0
#pragma once
// A record of the frames a program presents, for measuring it from outside: off
// unless an environment variable names the file to write. The desktop game and the
// process benchmark's reference program write it alike, so that both are read the
// same way.
//
// The file, one record a line, times in nanoseconds of the monotonic clock:
//   clock <monotonic> <realtime>   both clocks read at one moment (the first line)
//   mark <monotonic> <what>        a moment of the start-up a program names
//   font <pixel size> <face index> <source>   notes a program adds
//   frame <monotonic> <state>      one line per presented frame, after the present
//   exit <monotonic> <peak resident kB>   the last line, when the trace is closed
// The lines are buffered; the first frame's line is flushed at once, so that a
// watcher sees when the first picture is up.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace boramsol {

inline constexpr const char* FRAME_TRACE_VARIABLE = "BORAMSOL_FRAME_TRACE";

class FrameTrace {
public:
    // The trace that BORAMSOL_FRAME_TRACE names, or null when the variable is unset
    // or empty, or the file cannot be opened (the program runs on untraced).
    static std::unique_ptr<FrameTrace> from_environment();
    // A trace into `path`; null when it cannot be opened.
    static std::unique_ptr<FrameTrace> open(const char* path);

    FrameTrace(const FrameTrace&) = delete;
    FrameTrace& operator=(const FrameTrace&) = delete;
    // Writes the exit line and closes the file.
    ~FrameTrace();

    // One presented frame, stamped now.
    void frame(std::string_view state);
    // A moment worth telling apart, stamped now ("mark <monotonic> <what>").
    void mark(std::string_view what);
    // A line "<key> <text>" (no line breaks in either).
    void note(std::string_view key, std::string_view text);

    // The monotonic clock the trace stamps with, in nanoseconds.
    static std::int64_t monotonic_ns();
    // The largest resident set of this process so far, in kB; -1 when unknown.
    static long peak_resident_kb();

private:
    explicit FrameTrace(std::FILE* file);
    std::FILE* file_;
    long long frames_ = 0;
};

}  // namespace boramsol
