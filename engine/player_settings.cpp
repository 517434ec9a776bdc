// SPDX-License-Identifier: Apache-2.0
#include "engine/player_settings.h"

#include <fstream>
#include <string>
#include <system_error>

namespace boramsol {

namespace fs = std::filesystem;

namespace {

constexpr const char* GENTLE_NAME = "gentle_learning";
// A settings file is a few bytes; anything much longer is not one.
constexpr std::streamsize MAX_SETTINGS_BYTES = 4096;

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

}  // namespace

PlayerSettings load_player_settings(const fs::path& file) {
    PlayerSettings settings;
    if (file.empty()) return settings;
    try {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return settings;
        std::ifstream in(file, std::ios::binary);
        if (!in) return settings;
        std::string text(static_cast<std::size_t>(MAX_SETTINGS_BYTES), '\0');
        in.read(text.data(), MAX_SETTINGS_BYTES);
        text.resize(static_cast<std::size_t>(in.gcount()));
        std::size_t at = 0;
        while (at <= text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = trimmed(text.substr(at, end - at));
            const auto eq = line.find('=');
            if (eq != std::string::npos && trimmed(line.substr(0, eq)) == GENTLE_NAME) {
                const std::string value = trimmed(line.substr(eq + 1));
                // Only a clear "on" turns it on; the last line for it counts.
                settings.gentle_learning = value == "on";
            }
            at = end + 1;
        }
    } catch (...) {
        return PlayerSettings{};
    }
    return settings;
}

bool save_player_settings(const fs::path& file, const PlayerSettings& settings) {
    if (file.empty()) return false;
    try {
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        fs::path temporary = file;
        temporary += ".new";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            if (!out) return false;
            out << GENTLE_NAME << '=' << (settings.gentle_learning ? "on" : "off") << '\n';
            out.flush();
            if (!out) {
                out.close();
                fs::remove(temporary, ec);
                return false;
            }
        }
        fs::rename(temporary, file, ec);
        if (ec) {
            // Some systems will not rename over a file that is there.
            std::error_code gone;
            if (fs::is_regular_file(file, gone)) fs::remove(file, gone);
            ec.clear();
            fs::rename(temporary, file, ec);
        }
        if (ec) {
            fs::remove(temporary, ec);
            return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

PlayerSettings load_player_settings(const PlayerSettingsPlaces& places) {
    try {
        std::error_code ec;
        const bool has_file = !places.file.empty() && fs::is_regular_file(places.file, ec);
        const bool has_fallback = !places.fallback.empty() && fs::is_regular_file(places.fallback, ec);
        if (has_file && has_fallback) {
            std::error_code a, b;
            const auto file_time = fs::last_write_time(places.file, a);
            const auto fallback_time = fs::last_write_time(places.fallback, b);
            if (!a && !b && fallback_time > file_time) return load_player_settings(places.fallback);
            return load_player_settings(places.file);
        }
        if (has_file) return load_player_settings(places.file);
        if (has_fallback) return load_player_settings(places.fallback);
    } catch (...) {
    }
    return PlayerSettings{};
}

bool save_player_settings(const PlayerSettingsPlaces& places, const PlayerSettings& settings) {
    if (save_player_settings(places.file, settings)) return true;
    return save_player_settings(places.fallback, settings);
}

}  // namespace boramsol
