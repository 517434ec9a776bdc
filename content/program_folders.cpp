// SPDX-License-Identifier: Apache-2.0
#include "content/program_folders.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "common/utf8.h"
#include "content/file_names.h"

#ifdef _WIN32
#ifndef NOGDI
#define NOGDI  // wingdi.h's ERROR macro would clash with the palette's ERROR
#endif
#include <windows.h>
#include <shlobj.h>
#else
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#endif

namespace boramsol {

namespace {

// Finds where the program's assets, the player's own files and the practice log lie. The running
// program's folder leads to the resource folder, which is worked out once and kept, while the
// player's data folder is looked up, and made if missing, at each call. The log folders are then
// ordered by whether the marker file lies among the resources. A folder that cannot be found or
// made comes back as nullopt, and the callers choose something else.
constexpr std::string_view APP_FOLDER = "boramsol";

// The error_code form does not throw for a missing or unreadable path; such a path counts as no
// folder.
bool is_folder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// `folder` made with every folder above it that is missing; false when it is not there
// afterwards. Elsewhere than on Windows each new folder is the player's alone (0700):
// the practice log is no one else's business on a shared computer.
bool make_folder(const std::filesystem::path& folder) {
#ifdef _WIN32
    // The error is not read: the check at the end decides, and it also accepts a folder that was
    // there before.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
#else
    std::filesystem::path made;
    // For "/home/a/.local" this tries "/home", "/home/a" and "/home/a/.local" in turn; the root
    // itself and the empty part after a trailing separator are skipped.
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (part.empty() || part == made.root_path()) continue;
        // EEXIST is the normal answer for the upper folders. It also comes when a plain file has
        // the name, which is why the last check asks for a folder.
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
#endif
    return is_folder(folder);
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// $XDG_DATA_HOME, else $HOME/.local/share; an empty variable counts as none.
std::optional<std::filesystem::path> data_home() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0') return utf8_path(xdg);
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return std::nullopt;
    return utf8_path(home) / ".local" / "share";
}
#endif

}  // namespace

std::optional<std::filesystem::path> program_folder() {
#if defined(__EMSCRIPTEN__)
    return std::nullopt;
#elif defined(_WIN32)
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        // A path that does not fit is cut and the buffer's size returned, so only a smaller length
        // means the whole name. The buffer then doubles from 260 to 520 and on, and the search
        // ends once 33280 characters were not enough.
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return std::nullopt;
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        if (name.size() >= 32768) return std::nullopt;
        name.resize(name.size() * 2);
    }
    return std::filesystem::path(name).parent_path() / "";
#else
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.has_parent_path()) return std::nullopt;
    return program.parent_path() / "";
#endif
}

std::filesystem::path resolve_resource_folder(const std::filesystem::path& program_folder) {
    if (is_folder(program_folder / "assets")) return program_folder;
    const std::filesystem::path installed = program_folder / ".." / "share" / "boramsol";
    if (is_folder(installed / "assets")) {
        std::error_code error;
        // Takes the ".." out: "/usr/games/../share/boramsol" becomes "/usr/share/boramsol". If
        // that fails, the joined path still serves, since assets/ was just found through it.
        std::filesystem::path canonical = std::filesystem::weakly_canonical(installed, error);
        return error ? installed : canonical;
    }
    return program_folder;
}

const std::filesystem::path& resource_folder() {
    // Worked out at the first call only, so a later change of the current folder does not move the
    // assets, and the returned reference stays valid.
    static const std::filesystem::path folder = [] {
#ifdef __EMSCRIPTEN__
        // The browser build reads its assets from the root of the virtual file system.
        return std::filesystem::path("/");
#else
        std::filesystem::path own;
        if (std::optional<std::filesystem::path> found = program_folder()) {
            own = *found;
        } else {
            std::error_code error;
            own = std::filesystem::current_path(error);
        }
        return resolve_resource_folder(own);
#endif
    }();
    return folder;
}

std::filesystem::path get_resource_path(const std::filesystem::path& base,
                                        std::string_view relative_path) {
    // An absolute relative_path would replace base altogether, as the path operator does.
    return base / utf8_path(relative_path);
}

std::filesystem::path get_resource_path(std::string_view relative_path) {
    return get_resource_path(resource_folder(), relative_path);
}

std::optional<std::filesystem::path> user_data_folder() {
#if defined(__EMSCRIPTEN__)
    const std::filesystem::path folder = std::filesystem::path("/libsdl") / utf8_path(APP_FOLDER);
#elif defined(_WIN32)
    wchar_t app_data[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, app_data))) {
        return std::nullopt;
    }
    const std::filesystem::path folder = std::filesystem::path(app_data) / utf8_path(APP_FOLDER);
#else
    const std::optional<std::filesystem::path> home = data_home();
    if (!home) return std::nullopt;
    const std::filesystem::path folder = *home / utf8_path(APP_FOLDER);
#endif
    if (!make_folder(folder)) return std::nullopt;
    return folder / "";
}

bool is_installed_program(const std::filesystem::path& resource_folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(resource_folder / utf8_path(INSTALLED_MARKER_NAME),
                                            error);
}

LogFolders choose_log_folders(const std::filesystem::path& resource_folder,
                              const std::optional<std::filesystem::path>& user_data) {
    const std::filesystem::path beside = get_resource_path(resource_folder, SESSION_LOG_FOLDER);
    std::optional<std::filesystem::path> own;
    // Without a user data folder this stays nullopt, so even an installed program logs beside its
    // resources and has no fallback.
    if (user_data) own = *user_data / SESSION_LOG_FOLDER;
    if (own && is_installed_program(resource_folder)) return {*own, beside};
    return {beside, own};
}

}  // namespace boramsol
