// SPDX-License-Identifier: Apache-2.0
#include "common/console.h"

#include "common/utf8.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <iostream>
#include <streambuf>
#include <string>
#endif

namespace boramsol {

#ifdef _WIN32

namespace {

// True when the standard handle leads to a console, a file or a pipe.
bool handle_in_use(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Text for a console window goes to it in UTF-16: bytes written to a console are read
// in a code page that the C runtime and the console may each see differently, and
// the game's texts are Korean. Writes straight through; a UTF-8 sequence cut at the
// end of one write waits for the rest.
class ConsoleBuffer final : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override {
        pending_.append(data, static_cast<std::size_t>(size));
        // Everything up to the last whole UTF-8 sequence.
        std::size_t whole = pending_.size();
        std::size_t back = 0;
        while (back < 3 && back < whole &&
               (static_cast<unsigned char>(pending_[whole - 1 - back]) & 0xC0) == 0x80) {
            ++back;
        }
        if (back < whole) {
            const unsigned char lead = static_cast<unsigned char>(pending_[whole - 1 - back]);
            const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (length > back + 1) whole -= back + 1;
        }
        if (whole > 0) {
            const int chars = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole),
                                                  nullptr, 0);
            if (chars > 0) {
                std::wstring text(static_cast<std::size_t>(chars), L'\0');
                MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), text.data(), chars);
                DWORD written = 0;
                WriteConsoleW(console_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            }
            pending_.erase(0, whole);
        }
        return size;
    }

private:
    HANDLE console_;
    std::string pending_;
};

// Sends a standard stream to the console when `handle` is one. The buffer lives for
// the rest of the program (the streams are flushed after every static object is gone).
void write_to_console(std::ostream& stream, HANDLE handle) {
    if (!is_console(handle)) return;
    stream.flush();
    stream.rdbuf(new ConsoleBuffer(handle));
}

}  // namespace

void attach_parent_console() {
    const bool out_in_use = handle_in_use(STD_OUTPUT_HANDLE);
    const bool err_in_use = handle_in_use(STD_ERROR_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if ((!out_in_use || !err_in_use) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                     nullptr);
        FILE* ignored = nullptr;
        if (!out_in_use) {
            freopen_s(&ignored, "CONOUT$", "w", stdout);
            out = console;
        }
        if (!err_in_use) {
            freopen_s(&ignored, "CONOUT$", "w", stderr);
            err = console;
        }
    }
    // Output to a file or a pipe stays the UTF-8 bytes the game writes.
    write_to_console(std::cout, out);
    write_to_console(std::cerr, err);
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> result;
    try {
        for (int i = 0; i < count; ++i) {
            result.push_back(path_to_utf8(std::filesystem::path(wide[i])));
        }
    } catch (...) {
        LocalFree(wide);
        return std::vector<std::string>(argv, argv + argc);
    }
    LocalFree(wide);
    return result;
}

#else

void attach_parent_console() {}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

#endif

}  // namespace boramsol
