// SPDX-License-Identifier: Apache-2.0
#include "platform/frame_trace.h"

#include <chrono>
#include <cstdlib>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/resource.h>
#elif defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#endif

namespace boramsol {

std::unique_ptr<FrameTrace> FrameTrace::from_environment() {
    const char* path = std::getenv(FRAME_TRACE_VARIABLE);
    if (path == nullptr || *path == '\0') return nullptr;
    return open(path);
}

std::unique_ptr<FrameTrace> FrameTrace::open(const char* path) {
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return nullptr;
    return std::unique_ptr<FrameTrace>(new FrameTrace(file));
}

FrameTrace::FrameTrace(std::FILE* file) : file_(file) {
    // Large enough that a whole game's frames cost a write only now and then.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    const std::int64_t mono = monotonic_ns();
    const auto real = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    std::fprintf(file_, "clock %lld %lld\n", static_cast<long long>(mono), static_cast<long long>(real));
}

FrameTrace::~FrameTrace() {
    std::fprintf(file_, "exit %lld %ld\n", static_cast<long long>(monotonic_ns()), peak_resident_kb());
    std::fclose(file_);
}

void FrameTrace::frame(std::string_view state) {
    const std::int64_t now = monotonic_ns();
    std::fprintf(file_, "frame %lld %.*s\n", static_cast<long long>(now), static_cast<int>(state.size()),
                 state.data());
    if (++frames_ == 1) std::fflush(file_);
}

void FrameTrace::mark(std::string_view what) {
    std::fprintf(file_, "mark %lld %.*s\n", static_cast<long long>(monotonic_ns()), static_cast<int>(what.size()),
                 what.data());
}

void FrameTrace::note(std::string_view key, std::string_view text) {
    std::fprintf(file_, "%.*s %.*s\n", static_cast<int>(key.size()), key.data(), static_cast<int>(text.size()),
                 text.data());
}

std::int64_t FrameTrace::monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long FrameTrace::peak_resident_kb() {
#if defined(__unix__) || defined(__APPLE__)
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return -1;
#if defined(__APPLE__)
    return static_cast<long>(usage.ru_maxrss / 1024);  // bytes there
#else
    return static_cast<long>(usage.ru_maxrss);  // kB on Linux
#endif
#elif defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
    return static_cast<long>(counters.PeakWorkingSetSize / 1024);
#else
    return -1;
#endif
}

}  // namespace boramsol
