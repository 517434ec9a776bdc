// SPDX-License-Identifier: Apache-2.0
#pragma once
// Where the program's files lie: its own folder, the resource folder that assets are
// read from, the player's own data folder, and which of them holds the practice log.
// Only the standard library and the operating system: the report program uses these
// without SDL, and the game reads the same folders through them.

#include <filesystem>
#include <optional>
#include <string_view>

namespace boramsol {

// The folder of the running program, with a separator at its end ("/usr/games/"), or
// nullopt when the system does not say. The browser build has none.
std::optional<std::filesystem::path> program_folder();

// The folder that assets are read from and session_logs is made in; fixed at first use.
const std::filesystem::path& resource_folder();
// The resource folder of a program that lies in `program_folder`: that folder when it
// holds assets/ (the build tree), else ../share/boramsol beside it when that holds
// assets/ (an install), else the program folder itself.
std::filesystem::path resolve_resource_folder(const std::filesystem::path& program_folder);
// The resource folder joined with a relative path; neither normalised nor checked.
std::filesystem::path get_resource_path(std::string_view relative_path);
std::filesystem::path get_resource_path(const std::filesystem::path& base,
                                        std::string_view relative_path);

// The per-user data folder (created if missing), or nullopt when there is none:
// $XDG_DATA_HOME/boramsol/ or ~/.local/share/boramsol/ on Linux, %APPDATA%\boramsol\ on
// Windows, /libsdl/boramsol/ in the browser's file system; with a separator at its end.
std::optional<std::filesystem::path> user_data_folder();

// The file that the Windows setup and the Linux package put into the resource folder.
// An installed program's folder belongs to the installer (an uninstall or an upgrade
// replaces it), so its practice log goes to the player's own data folder instead. The
// zip and the build tree have no such file and keep the log beside the program.
inline constexpr std::string_view INSTALLED_MARKER_NAME = "boramsol-installed";
bool is_installed_program(const std::filesystem::path& resource_folder);
// Where the practice log folder lies first: the user data folder's "session_logs" for an
// installed program that has a user data folder, else the resource folder's. The other
// one, when it differs, is where a row goes that cannot be written there.
struct LogFolders {
    std::filesystem::path primary;
    std::optional<std::filesystem::path> fallback;
};
LogFolders choose_log_folders(const std::filesystem::path& resource_folder,
                              const std::optional<std::filesystem::path>& user_data);

}  // namespace boramsol
