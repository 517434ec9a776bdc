// SPDX-License-Identifier: Apache-2.0
#include "content/constants.h"

#include <algorithm>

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

WindowPlan plan_window(std::optional<DisplayArea> area) {
    if (!area) return WindowPlan{DEFAULT_SCREEN_SIZE, DEFAULT_SCREEN_SIZE, std::nullopt, std::nullopt};
    const ScreenSize by_desktop = window_size_for_desktop(area->desktop);
    if (!area->usable || area->usable->width <= 0 || area->usable->height <= 0) {
        return WindowPlan{by_desktop, by_desktop, std::nullopt, std::nullopt};
    }
    const Rect& usable = *area->usable;
    const int room_w = std::max(1, usable.width - WINDOW_FRAME_WIDTH);
    const int room_h = std::max(1, usable.height - WINDOW_FRAME_HEIGHT);
    // A picture lower or narrower than the work area allows, down to the smallest layout.
    const ScreenSize picture{std::min(by_desktop.width, std::max(1100, room_w)),
                             std::min(by_desktop.height, std::max(740, room_h))};
    ScreenSize window = picture;
    if (picture.width > room_w || picture.height > room_h) {
        const Rect shown = fit_picture(picture, {room_w, room_h});
        window = {shown.width, shown.height};
    }
    // In the middle of the work area, the frame's title bar and borders counted in.
    const Point position = place_in_work_area(usable, window, WINDOW_FRAME_WIDTH / 2,
                                              WINDOW_FRAME_TOP, WINDOW_FRAME_WIDTH / 2,
                                              WINDOW_FRAME_HEIGHT - WINDOW_FRAME_TOP);
    // Where the window fills the work area nearly, it is put in place once its real
    // frame is known; elsewhere a frame of another size than the room kept for it
    // still fits, and the program starts without waiting for the window manager.
    const bool tight = window.width + 2 * WINDOW_FRAME_WIDTH > usable.width ||
                       window.height + 2 * WINDOW_FRAME_HEIGHT > usable.height;
    return WindowPlan{picture, window, position, tight ? std::optional<Rect>(usable) : std::nullopt};
}

WindowPlan plan_window(bool is_web, const std::function<std::optional<DisplayArea>()>& query_display) {
    if (is_web || !query_display) return plan_window(std::nullopt);
    return plan_window(query_display());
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

LevelConfig get_level_config(int level_index) {
    return LevelConfig{level_index >= 10};
}

}  // namespace boramsol
