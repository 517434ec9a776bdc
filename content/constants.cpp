#include "content/constants.h"

#include <SDL.h>

#include <algorithm>

#include "platform/platform_utils.h"

namespace boramsol {

std::optional<std::string_view> lookup_game_state(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> TABLE{{
        {"MENU", GAME_STATES.MENU},
        {"PLAYING", GAME_STATES.PLAYING},
        {"FEEDBACK", GAME_STATES.FEEDBACK},
        {"LEVEL_COMPLETE", GAME_STATES.LEVEL_COMPLETE},
        {"GAME_COMPLETE", GAME_STATES.GAME_COMPLETE},
        {"LICENSE", GAME_STATES.LICENSE},
    }};
    for (const auto& [name, identifier] : TABLE) {
        if (name == key) return identifier;
    }
    return std::nullopt;
}

ScreenSize window_size_for_desktop(std::optional<ScreenSize> desktop) {
    if (!desktop) return DEFAULT_SCREEN_SIZE;
    // Leave room for the window frame and task bars, within 1100-1440 x 740-900.
    // Small desktops still get the minimum, even when it is larger than they are.
    return ScreenSize{
        std::min(1440, std::max(1100, desktop->width - 60)),
        std::min(900, std::max(740, desktop->height - 90)),
    };
}

ScreenSize get_optimal_screen_size(
    bool is_web, const std::function<std::optional<ScreenSize>()>& query_desktop) {
    if (is_web || !query_desktop) return DEFAULT_SCREEN_SIZE;
    return window_size_for_desktop(query_desktop());
}

std::optional<ScreenSize> query_desktop_size() {
    // Only video is started here: a full start fails as a whole when, say, no sound
    // server answers, and that must not cost the player a window fitted to the desktop.
    // The game starts the other subsystems itself when it opens the window.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return std::nullopt;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return std::nullopt;
    if (mode.w <= 0 || mode.h <= 0) return std::nullopt;
    return ScreenSize{mode.w, mode.h};
}

ScreenSize get_optimal_screen_size() {
    return get_optimal_screen_size(IS_WEB_PLATFORM, query_desktop_size);
}

namespace {

int type_size(int height, double factor, int minimum) {
    // Truncated toward zero, never rounded: 67.5 gives 67.
    const int size = static_cast<int>(static_cast<double>(height) * factor);
    return std::max(minimum, size);
}

}  // namespace

DisplaySettings display_settings_for(ScreenSize size) {
    return DisplaySettings{
        size.width,
        size.height,
        type_size(size.height, 0.075, 52),
        type_size(size.height, 0.055, 38),
        type_size(size.height, 0.038, 28),
    };
}

const DisplaySettings& settings() {
    static const DisplaySettings computed = display_settings_for(get_optimal_screen_size());
    return computed;
}

LevelConfig get_level_config(int level_index) {
    return LevelConfig{level_index >= 10};
}

}  // namespace boramsol
