// SPDX-License-Identifier: Apache-2.0
#pragma once
// The game's fixed settings: frame rate, level counts, palette, state identifiers,
// window and type sizes, and the proverb bank with its level configuration.

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "common/color.h"
#include "common/rect.h"
#include "common/window_geometry.h"
#include "content/game_numbers.h"
#include "content/palette_table.h"

namespace boramsol {

inline constexpr int TOTAL_LEVELS = 20;
inline constexpr int TRIALS_PER_LEVEL = 5;
inline constexpr int FEEDBACK_DURATION = 72;  // frames: 1.2 seconds at 60 frames a second
inline constexpr int OPTION_COUNT = 4;
// The game's colours (COLORS, COLOR_TABLE, and the report's SUCCESS_TEXT and
// TABLE_HEADING) are written once in content/palette.json, and the numbers the page needs too (FPS, PRESS_GUARD_FRAMES, DEFAULT_SCREEN_WIDTH and
// _HEIGHT, TOP_BAR_SIDE_ROOM) in content/game_numbers.json: the build makes them into
// the two headers included above.

// ---- Game state identifiers. They stay inside the program.
struct GameStates {
    std::string_view MENU;
    std::string_view PLAYING;
    std::string_view FEEDBACK;
    std::string_view LEVEL_COMPLETE;
    std::string_view GAME_COMPLETE;
    std::string_view LICENSE;
};

inline constexpr GameStates GAME_STATES{
    "menu", "playing", "feedback", "level_complete", "game_complete", "license",
};

// The identifier stored under a key such as "MENU"; nullopt for any other key
// (there is no "GAME_OVER" entry), so callers supply their own default.
std::optional<std::string_view> lookup_game_state(std::string_view key);

// ---- Window size, chosen once at start-up from the desktop of the primary display.
using ScreenSize = PixelSize;

inline constexpr ScreenSize DEFAULT_SCREEN_SIZE{DEFAULT_SCREEN_WIDTH, DEFAULT_SCREEN_HEIGHT};

// nullopt (the desktop could not be read) gives 1440 x 900; otherwise
// width = min(1440, max(1100, w - 60)), height = min(900, max(740, h - 90)).
ScreenSize window_size_for_desktop(std::optional<ScreenSize> desktop);

// Room kept around the window for the frame the window manager draws: the title bar
// above and the thin borders.
inline constexpr int WINDOW_FRAME_WIDTH = 16;
inline constexpr int WINDOW_FRAME_HEIGHT = 40;
inline constexpr int WINDOW_FRAME_TOP = WINDOW_FRAME_HEIGHT - WINDOW_FRAME_WIDTH / 2;

// The size the game lays its screens out for, and the window that shows them.
struct WindowPlan {
    ScreenSize picture;  // SCREEN_WIDTH x SCREEN_HEIGHT
    ScreenSize window;   // the picture, or the picture scaled down as a whole to fit
    std::optional<Point> position;  // the window's inside on the desktop; none: SDL centres it
    // The usable bounds, when the window nearly fills them: it is then moved into
    // place once the window manager has framed it.
    std::optional<Rect> work_area;

    bool scaled() const { return !(window == picture); }
    friend bool operator==(const WindowPlan&, const WindowPlan&) = default;
};

// The picture follows the desktop rule above, but no larger than the work area
// (the usable bounds less the frame) where that is still at least 1100 x 740. Where
// the work area is smaller than that, the picture stays at the smallest layout and
// the window shows it scaled down, aspect kept, so that the whole window lies inside
// the work area. The window is placed in the middle of the work area, its frame
// included. Without usable bounds only the desktop rule counts; without a display
// the picture and the window are 1440 x 900.
WindowPlan plan_window(std::optional<DisplayArea> area);

// The browser build's window is always 1440 x 900, unscaled, and the display is not
// queried.
WindowPlan plan_window(bool is_web, const std::function<std::optional<DisplayArea>()>& query_display);

// ---- Window size with the three type sizes that follow from its height.
struct DisplaySettings {
    int SCREEN_WIDTH = 0;
    int SCREEN_HEIGHT = 0;
    int FONT_SIZE_LARGE = 0;
    int FONT_SIZE_MEDIUM = 0;
    int FONT_SIZE_SMALL = 0;

    friend constexpr bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

// Type sizes are height x 0.075 / 0.055 / 0.038, truncated, at least 52 / 38 / 28.
DisplaySettings display_settings_for(ScreenSize size);

// ---- Proverb bank: each proverb split into the head shown and the ending to find.
struct Proverb {
    std::string_view head;
    std::string_view ending;
};

// 20 very common proverbs: the only ones in levels 1 to 10.
inline constexpr std::array<Proverb, 20> COMMON_PROVERBS{{
    {"가는 말이 고와야", "오는 말이 곱다"},
    {"낮말은 새가 듣고", "밤말은 쥐가 듣는다"},
    {"티끌 모아", "태산"},
    {"우물 안", "개구리"},
    {"소 잃고", "외양간 고친다"},
    {"등잔 밑이", "어둡다"},
    {"발 없는 말이", "천 리 간다"},
    {"백지장도", "맞들면 낫다"},
    {"세 살 버릇", "여든까지 간다"},
    {"원숭이도", "나무에서 떨어진다"},
    {"바늘 도둑이", "소도둑 된다"},
    {"아니 땐 굴뚝에", "연기 날까"},
    {"고생 끝에", "낙이 온다"},
    {"남의 떡이", "커 보인다"},
    {"배보다", "배꼽이 더 크다"},
    {"시작이", "반이다"},
    {"옷이", "날개다"},
    {"천 리 길도", "한 걸음부터"},
    {"호랑이도 제 말 하면", "온다"},
    {"가재는", "게 편이다"},
}};

// 20 less common proverbs, added from level 11 on.
inline constexpr std::array<Proverb, 20> EXTRA_PROVERBS{{
    {"열 번 찍어", "안 넘어가는 나무 없다"},
    {"하늘이 무너져도", "솟아날 구멍이 있다"},
    {"목마른 놈이", "우물 판다"},
    {"미운 놈", "떡 하나 더 준다"},
    {"벼는 익을수록", "고개를 숙인다"},
    {"사공이 많으면", "배가 산으로 간다"},
    {"서당 개 삼 년이면", "풍월을 읊는다"},
    {"열 길 물속은 알아도", "한 길 사람 속은 모른다"},
    {"웃는 낯에", "침 못 뱉는다"},
    {"자라 보고 놀란 가슴", "솥뚜껑 보고 놀란다"},
    {"콩 심은 데 콩 나고", "팥 심은 데 팥 난다"},
    {"개천에서", "용 난다"},
    {"구슬이 서 말이라도", "꿰어야 보배"},
    {"낫 놓고", "기역 자도 모른다"},
    {"도둑이", "제 발 저리다"},
    {"뛰는 놈 위에", "나는 놈 있다"},
    {"믿는 도끼에", "발등 찍힌다"},
    {"빈 수레가", "요란하다"},
    {"김칫국부터", "마신다"},
    {"종로에서 뺨 맞고", "한강에서 눈 흘긴다"},
}};

// Levels 1 to 10 (indices 0 to 9) use the common proverbs only; later levels add the extra ones.
struct LevelConfig {
    bool use_extra = false;
};

LevelConfig get_level_config(int level_index);

}  // namespace boramsol
