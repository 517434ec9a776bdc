// SPDX-License-Identifier: Apache-2.0
// Window size rule, type sizes, palette, state identifiers and the proverb bank.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "content/constants.h"
#include "platform/display.h"
#include "platform/screen_settings.h"

namespace boramsol {
namespace {

struct DesktopCase {
    const char* label;
    bool is_web;
    std::optional<ScreenSize> desktop;  // what the query answers; nullopt: it failed
    ScreenSize window;
    int large, medium, small;
};

TEST(ConstantsWindowSize, DesktopTable) {
    const DesktopCase cases[] = {
        {"full HD", false, ScreenSize{1920, 1080}, {1440, 900}, 67, 49, 34},
        {"1600x900", false, ScreenSize{1600, 900}, {1440, 810}, 60, 44, 30},
        {"1440x900", false, ScreenSize{1440, 900}, {1380, 810}, 60, 44, 30},
        {"1366x768", false, ScreenSize{1366, 768}, {1306, 740}, 55, 40, 28},
        {"1280x720", false, ScreenSize{1280, 720}, {1220, 740}, 55, 40, 28},
        {"1024x768: wider than the desktop", false, ScreenSize{1024, 768}, {1100, 740}, 55, 40, 28},
        {"lower bounds met exactly", false, ScreenSize{1160, 830}, {1100, 740}, 55, 40, 28},
        {"one above the lower bounds", false, ScreenSize{1161, 831}, {1101, 741}, 55, 40, 28},
        {"upper bounds met exactly", false, ScreenSize{1500, 990}, {1440, 900}, 67, 49, 34},
        {"4K", false, ScreenSize{3840, 2160}, {1440, 900}, 67, 49, 34},
        {"tiny desktop", false, ScreenSize{640, 480}, {1100, 740}, 55, 40, 28},
        {"query fails", false, std::nullopt, {1440, 900}, 67, 49, 34},
        {"browser, whatever the desktop", true, ScreenSize{1024, 768}, {1440, 900}, 67, 49, 34},
    };
    for (const DesktopCase& c : cases) {
        SCOPED_TRACE(c.label);
        int calls = 0;
        // A desktop whose work area is not known: the window follows the desktop alone.
        const ScreenSize window = plan_window(c.is_web, [&]() -> std::optional<DisplayArea> {
                                      ++calls;
                                      if (!c.desktop) return std::nullopt;
                                      return DisplayArea{*c.desktop, std::nullopt};
                                  }).picture;
        EXPECT_EQ(window, c.window);
        EXPECT_EQ(calls, c.is_web ? 0 : 1);  // the browser build never queries the display
        EXPECT_EQ(window_size_for_desktop(c.is_web ? std::optional<ScreenSize>{} : c.desktop),
                  c.window);
        const DisplaySettings s = display_settings_for(window);
        EXPECT_EQ(s, (DisplaySettings{c.window.width, c.window.height, c.large, c.medium, c.small}));
    }
}

TEST(ConstantsTypeSizes, TruncatedAndRaisedToMinimums) {
    struct Row {
        int height, large, medium, small;
    };
    const Row rows[] = {
        {900, 67, 49, 34},  // 67.5, 49.5, 34.2: truncated, not rounded
        {810, 60, 44, 30},
        {740, 55, 40, 28},  // 28.12: the small size sits on its minimum
        {500, 52, 38, 28},  // below the program's range the minimums take over
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.height);
        const DisplaySettings s = display_settings_for({1200, r.height});
        EXPECT_EQ(s.SCREEN_WIDTH, 1200);
        EXPECT_EQ(s.SCREEN_HEIGHT, r.height);
        EXPECT_EQ(s.FONT_SIZE_LARGE, r.large);
        EXPECT_EQ(s.FONT_SIZE_MEDIUM, r.medium);
        EXPECT_EQ(s.FONT_SIZE_SMALL, r.small);
    }
}

// Under the dummy video driver (as ctest runs us) the desktop is 1024 x 768.
TEST(ConstantsDesktopQuery, StartsVideoOnlyAndLeavesItRunning) {
    const bool was_running = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const std::optional<DisplayArea> area = query_display_area();
    ASSERT_TRUE(area.has_value()) << SDL_GetError();
    const ScreenSize desktop = area->desktop;
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u);
    if (!was_running) {
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);  // video alone was started
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::string_view(driver) == "dummy") {
        EXPECT_EQ(desktop, (ScreenSize{1024, 768}));
        EXPECT_EQ(get_optimal_screen_size(), (ScreenSize{1100, 740}));
    }
    // The run's settings are computed once and follow the rule.
    const DisplaySettings& first = settings();
    EXPECT_EQ(&first, &settings());
    EXPECT_EQ(first, display_settings_for(get_optimal_screen_size()));
    if (!was_running) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(ConstantsPalette, NamesOrderAndHexValues) {
    const std::pair<std::string_view, std::string_view> expected[] = {
        {"WHITE", "#ffffff"},
        {"BLACK", "#36322c"},
        {"DARK_GRAY", "#72695e"},
        {"LIGHT_GRAY", "#f0eae0"},
        {"BACKGROUND", "#fcf8f0"},
        {"PANEL", "#f5ecde"},
        {"PANEL_BORDER", "#c6ac84"},
        {"SUCCESS", "#6d984a"},
        {"ERROR", "#c8604e"},
        {"ACCENT", "#e9b052"},
        {"HEADER", "#966f3d"},
        {"SOFT_BLUE", "#f3e8d5"},
    };
    ASSERT_EQ(COLOR_TABLE.size(), std::size(expected));
    for (std::size_t i = 0; i < COLOR_TABLE.size(); ++i) {
        EXPECT_EQ(COLOR_TABLE[i].first, expected[i].first);
        EXPECT_EQ(COLOR_TABLE[i].second.hex(), expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(COLORS.BLACK.hex(), "#36322c");
    EXPECT_EQ(COLORS.SOFT_BLUE.hex(), "#f3e8d5");
    EXPECT_EQ(COLORS.SUCCESS, (Color{109, 152, 74}));
}

TEST(ConstantsGameStates, LookupOfTheSixKeysAndNothingElse) {
    EXPECT_EQ(GAME_STATES.MENU, "menu");
    EXPECT_EQ(GAME_STATES.LICENSE, "license");
    const std::pair<std::string_view, std::string_view> keys[] = {
        {"MENU", "menu"},
        {"PLAYING", "playing"},
        {"FEEDBACK", "feedback"},
        {"LEVEL_COMPLETE", "level_complete"},
        {"GAME_COMPLETE", "game_complete"},
        {"LICENSE", "license"},
    };
    for (const auto& [key, identifier] : keys) {
        EXPECT_EQ(lookup_game_state(key), std::optional<std::string_view>(identifier)) << key;
    }
    EXPECT_EQ(lookup_game_state("GAME_OVER"), std::nullopt);
    EXPECT_EQ(lookup_game_state("menu"), std::nullopt);
    EXPECT_EQ(lookup_game_state(""), std::nullopt);
    EXPECT_EQ(lookup_game_state("GAME_OVER").value_or("game_over"), "game_over");
}

TEST(ConstantsLevelConfig, ExtraProverbsFromLevelIndexTen) {
    EXPECT_FALSE(get_level_config(0).use_extra);
    EXPECT_FALSE(get_level_config(9).use_extra);
    EXPECT_TRUE(get_level_config(10).use_extra);
    EXPECT_TRUE(get_level_config(19).use_extra);
}

bool only_hangul_and_spaces(std::string_view text) {
    for (char32_t c : utf8_decode(text)) {
        if (c != U' ' && (c < 0xAC00 || c > 0xD7A3)) return false;
    }
    return true;
}

TEST(ConstantsProverbBank, TextsAndTheirProperties) {
    // Spot checks of order and bytes.
    EXPECT_EQ(COMMON_PROVERBS[0].head, "가는 말이 고와야");
    EXPECT_EQ(COMMON_PROVERBS[0].ending, "오는 말이 곱다");
    EXPECT_EQ(COMMON_PROVERBS[17].ending, "한 걸음부터");
    EXPECT_EQ(COMMON_PROVERBS[19].head, "가재는");
    EXPECT_EQ(EXTRA_PROVERBS[7].ending, "한 길 사람 속은 모른다");
    EXPECT_EQ(EXTRA_PROVERBS[19].head, "종로에서 뺨 맞고");
    EXPECT_EQ(EXTRA_PROVERBS[19].ending, "한강에서 눈 흘긴다");

    std::set<std::string_view> heads, endings;
    std::vector<std::string_view> all_endings;
    for (const auto* table : {&COMMON_PROVERBS, &EXTRA_PROVERBS}) {
        for (const Proverb& p : *table) {
            heads.insert(p.head);
            endings.insert(p.ending);
            all_endings.push_back(p.ending);
            EXPECT_TRUE(only_hangul_and_spaces(p.head)) << p.head;
            EXPECT_TRUE(only_hangul_and_spaces(p.ending)) << p.ending;
            EXPECT_GE(utf8_length(p.head), 2u) << p.head;
            EXPECT_LE(utf8_length(p.head), 11u) << p.head;
            EXPECT_GE(utf8_length(p.ending), 2u) << p.ending;
            EXPECT_LE(utf8_length(p.ending), 13u) << p.ending;
        }
    }
    EXPECT_EQ(heads.size(), 40u);
    EXPECT_EQ(endings.size(), 40u);

    // Exactly one pair of endings opens with the same two characters: common 18 and extra 8.
    std::vector<std::pair<std::string_view, std::string_view>> sharing;
    for (std::size_t i = 0; i < all_endings.size(); ++i) {
        for (std::size_t j = i + 1; j < all_endings.size(); ++j) {
            if (utf8_prefix(all_endings[i], 2) == utf8_prefix(all_endings[j], 2)) {
                sharing.emplace_back(all_endings[i], all_endings[j]);
            }
        }
    }
    ASSERT_EQ(sharing.size(), 1u);
    EXPECT_EQ(sharing[0].first, COMMON_PROVERBS[17].ending);
    EXPECT_EQ(sharing[0].second, EXTRA_PROVERBS[7].ending);
}

}  // namespace
}  // namespace boramsol
