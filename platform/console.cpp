/*
 * On Windows, points unused output streams at the parent process's console and switches it to
 * UTF-8. Arguments are rebuilt as UTF-8 from the wide command line, with argv as the fallback.
 * Elsewhere the streams are left alone and argv is copied as it is.
 */
#include "platform/console.h"

#include <cstdio>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <filesystem>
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

bool is_console(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

void attach_parent_console() {
    // Both are read before AttachConsole, which can itself change the standard handles.
    const bool out_in_use = handle_in_use(STD_OUTPUT_HANDLE);
    const bool err_in_use = handle_in_use(STD_ERROR_HANDLE);
    bool attached = false;
    if ((!out_in_use || !err_in_use) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        attached = true;
        FILE* ignored = nullptr;
        // With output redirected to a file and no error handle, only stderr is reopened, so the
        // file still gets the output.
        if (!out_in_use) freopen_s(&ignored, "CONOUT$", "w", stdout);
        if (!err_in_use) freopen_s(&ignored, "CONOUT$", "w", stderr);
    }
    // The game's texts are UTF-8; a console shows them right only when told so.
    if (attached || is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) {
        SetConsoleOutputCP(CP_UTF8);
    }
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    int count = 0;
    // One block holds the array and its strings; both ways out below release it with LocalFree.
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> result;
    try {
        for (int i = 0; i < count; ++i) {
            const std::u8string text = std::filesystem::path(wide[i]).u8string();
            result.emplace_back(text.begin(), text.end());
        }
    } catch (...) {
        // A failed conversion drops the partial list, so the caller gets argv whole, not a mix.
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
