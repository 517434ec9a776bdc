// SPDX-License-Identifier: Apache-2.0
// What only the Windows program does: the fonts folder, folders named in Hangul (a
// user folder may well be), and several programs appending to one log at once.

#include <gtest/gtest.h>

#ifdef _WIN32

#include <windows.h>

#include <SDL_ttf.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "session/durable_append.h"
#include "session/shared_session_logger.h"
#include "tests/support/test_session_support.h"
#include "tests/support/platform_test_support.h"

namespace boramsol {
namespace {

using namespace session_test;
using testing_support::covers_korean;
using testing_support::NANUM_GOTHIC;

fs::path u8(const char* text) { return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text))); }

std::string utf8_of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

TEST(WindowsFonts, MalgunGothicComesFromTheWindowsFontsFolder) {
    wchar_t windows[MAX_PATH + 1] = {};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH + 1), 0u);
    const fs::path malgun = fs::path(windows) / L"Fonts" / L"malgun.ttf";
    const auto found = find_system_font("malgungothic");
    if (!fs::exists(malgun)) {
        EXPECT_EQ(found, std::nullopt);
        GTEST_SKIP() << "no malgun.ttf in this system's fonts folder";
    }
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(u8(found->path.c_str()), malgun)) << found->path;
    // The other platforms' names find nothing here.
    EXPECT_EQ(find_system_font("notosanscjkkr"), std::nullopt);
    EXPECT_EQ(find_system_font("applegothic"), std::nullopt);

    // With no candidate file in the resource folder, the game's font is that one.
    TempFolder temp;
    const FontHandle font = load_ui_font(34, FontSources{temp.path(), "win32", find_system_font});
    ASSERT_TRUE(font);
    EXPECT_EQ(font.origin(), FontOrigin::system_font);
    EXPECT_EQ(font.source(), found->path);
    EXPECT_TRUE(covers_korean(font));
}

// A resource folder under a user folder named in Hangul: the candidate font is found
// and loaded there, and the log is written there.
TEST(WindowsPaths, AResourceFolderNamedInHangulHoldsTheFontAndTheLog) {
    if (!fs::exists(NANUM_GOTHIC)) GTEST_SKIP() << "NanumGothic is not installed";
    TempFolder temp;
    const fs::path base = temp.path() / u8("김영희") / u8("보람솔 게임");
    temp.copy_in(NANUM_GOTHIC, fs::relative(base / "assets" / "fonts" / "malgun.ttf", temp.path()));

    const FontHandle font = load_ui_font(34, FontSources{base, "win32", nullptr});
    ASSERT_TRUE(font);
    EXPECT_EQ(font.origin(), FontOrigin::candidate_file);
    EXPECT_EQ(font.source(), utf8_of(base / "assets" / "fonts" / "malgun.ttf"));
    EXPECT_TRUE(covers_korean(font));

    ManualClock clock;
    std::ostringstream errors;
    {
        SessionLogger log(KEY, options(base / "session_logs", std::nullopt, clock, &errors));
        log.start();
        log.finish("stopped");
        log.start();
        log.finish("completed");
        EXPECT_EQ(log.pending_rows(), 0u);
    }
    const auto lines = crlf_lines(read_file(base / "session_logs" / (KEY + "_sessions.csv")));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0] + "\r\n", HEADER);
    EXPECT_EQ(errors.str(), "");
}

// The per-user folder (%APPDATA%) under a Hangul user name takes the row when the
// program's folder cannot be written, and the note names both places in UTF-8.
TEST(WindowsPaths, TheFallbackFolderNamedInHangulTakesTheRow) {
    TempFolder temp;
    const fs::path dir = temp.path() / u8("프로그램") / "session_logs";
    const fs::path fallback = temp.path() / u8("사용자") / "AppData" / "Roaming" / "boramsol" / "session_logs";
    temp.write(fs::relative(dir, temp.path()), "not a folder");
    ManualClock clock;
    std::ostringstream errors;
    {
        SessionLogger log(KEY, options(dir, fallback, clock, &errors));
        log.start();
        log.finish("stopped");
        EXPECT_EQ(log.pending_rows(), 0u);
    }
    const auto lines = crlf_lines(read_file(fallback / (KEY + "_sessions.csv")));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 2u);
    EXPECT_EQ(read_file(dir), "not a folder");
    EXPECT_EQ(errors.str(), "session log: " + utf8_of(dir / (KEY + "_sessions.csv")) +
                                " not writable; saved to " +
                                utf8_of(fallback / (KEY + "_sessions.csv")) + "\n");
}

// A device or a folder in the log file's place is no log: nothing is written to it.
TEST(WindowsPaths, OnlyARegularFileIsAppendedTo) {
    TempFolder temp;
    fs::create_directories(temp.path() / "folder.csv");
    EXPECT_FALSE(append_whole_lines(temp.path() / "folder.csv", "h\r\n", "row\r\n"));
    EXPECT_TRUE(fs::is_empty(temp.path() / "folder.csv"));
    // NUL names the device that swallows everything, in any folder.
    EXPECT_FALSE(append_whole_lines(temp.path() / "NUL", "h\r\n", "row\r\n"));
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temp.path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"folder.csv"});
}

// ---- Eight programs appending at once. The test program starts copies of itself;
// a copy sees the log folder in APPEND_CHILD_VARIABLE and appends its rows once the
// parent opens the gate (a named event).

constexpr const wchar_t* APPEND_CHILD_VARIABLE = L"BORAMSOL_TEST_APPEND_CHILD";
constexpr int CHILDREN = 8;
constexpr int ROWS_EACH = 150;

std::wstring gate_name(DWORD parent) { return L"Local\\boramsol-test-gate-" + std::to_wstring(parent); }

// In a copy: append the rows, then end the process (the copy runs no other test).
void run_as_appending_child(const std::wstring& job) {
    // job: "<parent pid>|<child number>|<folder>"
    const std::size_t a = job.find(L'|');
    const std::size_t b = job.find(L'|', a + 1);
    const DWORD parent = static_cast<DWORD>(std::stoul(job.substr(0, a)));
    const int child = std::stoi(job.substr(a + 1, b - a - 1));
    const fs::path dir = job.substr(b + 1);
    HANDLE gate = OpenEventW(SYNCHRONIZE, FALSE, gate_name(parent).c_str());
    if (gate == nullptr) std::_Exit(3);
    WaitForSingleObject(gate, 60000);
    CloseHandle(gate);
    std::_Exit(append_numbered_rows(dir, child, ROWS_EACH));
}

TEST(WindowsSessionLog, ProgramsAppendingAtOnceLeaveOneHeaderAndWholeRows) {
    if (const wchar_t* job = _wgetenv(APPEND_CHILD_VARIABLE)) run_as_appending_child(job);

    TempFolder tmp;
    // A folder named in Hangul, as a user's own folder may be.
    const fs::path dir = tmp.path() / u8("기록") / "session_logs";
    const DWORD self = GetCurrentProcessId();
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, gate_name(self).c_str());
    ASSERT_NE(gate, nullptr);

    wchar_t program[MAX_PATH * 4] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH * 4), 0u);
    const std::wstring command =
        L"\"" + std::wstring(program) +
        L"\" --gtest_filter=WindowsSessionLog.ProgramsAppendingAtOnceLeaveOneHeaderAndWholeRows";
    std::vector<PROCESS_INFORMATION> children;
    for (int child = 0; child < CHILDREN; ++child) {
        const std::wstring job = std::to_wstring(self) + L"|" + std::to_wstring(child) + L"|" + dir.wstring();
        SetEnvironmentVariableW(APPEND_CHILD_VARIABLE, job.c_str());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::wstring line = command;
        ASSERT_TRUE(CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info))
            << GetLastError();
        children.push_back(info);
    }
    SetEnvironmentVariableW(APPEND_CHILD_VARIABLE, nullptr);
    SetEvent(gate);
    for (const PROCESS_INFORMATION& info : children) {
        EXPECT_EQ(WaitForSingleObject(info.hProcess, 120000), WAIT_OBJECT_0);
        DWORD code = 99;
        GetExitCodeProcess(info.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    CloseHandle(gate);

    expect_whole_rows_in_order(dir / (KEY + "_sessions.csv"), KEY, CHILDREN, ROWS_EACH);
    // Nothing of the writes is left beside the log.
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() != fs::path(KEY + "_sessions.csv")) others.push_back(utf8_of(entry.path()));
    }
    EXPECT_TRUE(others.empty()) << others.front();
}

}  // namespace
}  // namespace boramsol

#endif
