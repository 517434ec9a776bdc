// SPDX-License-Identifier: Apache-2.0
#pragma once
// The player's own choices that the desktop program keeps from one run to the next:
// for now only "천천히 배우기". They live in a small text file beside the session log
// folder, one "name=value" line each. A file that is missing, unreadable or broken
// reads as the choices being off; one that cannot be written is left as it is. The
// game goes on either way, and the session log never depends on this file.

#include <filesystem>

namespace boramsol {

// The file's name, beside the folder "session_logs" in the resource folder.
inline constexpr const char* PLAYER_SETTINGS_FILE = "boramsol_settings.txt";

struct PlayerSettings {
    bool gentle_learning = false;
    friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

// The choices in `file`; all off when the path is empty or the file cannot be read
// or holds no valid line for a choice. Never throws.
PlayerSettings load_player_settings(const std::filesystem::path& file);

// Where the choices are kept: the file beside the session log folder and, for a
// program whose folder the player may not write to (an installed one), a second
// place in the user's data folder, as the session log has. Empty paths are none.
struct PlayerSettingsPlaces {
    std::filesystem::path file;
    std::filesystem::path fallback;
};

// The choices of whichever of the two files was written last; all off without one.
PlayerSettings load_player_settings(const PlayerSettingsPlaces& places);
// Written to the first file, or to the fallback when the first cannot be written.
bool save_player_settings(const PlayerSettingsPlaces& places, const PlayerSettings& settings);

// Writes the choices to `file` (through a temporary file beside it, so that a
// broken write leaves the old file whole). False when it could not be written or
// the path is empty. Never throws.
bool save_player_settings(const std::filesystem::path& file, const PlayerSettings& settings);

}  // namespace boramsol
