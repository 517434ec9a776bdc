// SPDX-License-Identifier: Apache-2.0
#include "quiz/option_layout.h"

#include <algorithm>

namespace boramsol {

namespace {

// Works out the rectangles of a question screen by integer arithmetic alone. Width is shared among
// the columns first, then a button height is chosen from the room under a full-height board. If
// the rows still end too low, the board and then the row gap give way, and the rectangles are
// built from the final values.
constexpr int BOARD_TOP = 130;
constexpr int BOARD_HEIGHT = 280;
constexpr int MIN_BOARD_HEIGHT = 150;
constexpr int PROMPT_INSET = 28;
constexpr int OPTIONS_BELOW_BOARD = 26;
constexpr int GAP = 24;
constexpr int MIN_ROW_GAP = 12;
constexpr int BOTTOM_MARGIN = 16;

// Rounds down where plain division rounds toward zero: -3 / 2 gives -2, not -1. Needs b > 0.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

OptionLayout compute_option_layout(int screen_width, int screen_height, int option_count, int columns) {
    columns = std::max(1, columns);
    option_count = std::max(0, option_count);
    const int board_width = std::min(1120, screen_width - 80);
    const int board_x = floor_div(screen_width - board_width, 2);
    // Rounds up, so 5 options in 2 columns take 3 rows. At least one row, even with no options,
    // keeps the division by rows below valid.
    const int rows = std::max(1, (option_count + columns - 1) / columns);

    const int button_width = (board_width - GAP * (columns - 1)) / columns;
    const int room = screen_height - (BOARD_TOP + BOARD_HEIGHT) - 64;
    const int button_height = std::max(88, std::min(126, (room - GAP * (rows - 1)) / rows));

    // Fit the options into the window: a lower board first, then closer rows.
    const int limit = screen_height - BOTTOM_MARGIN;
    const int buttons_height = rows * button_height;
    int board_height = BOARD_HEIGHT;
    int row_gap = GAP;
    // Captures by reference, so each call sees the board height and row gap as they are by then.
    auto options_bottom = [&] {
        return BOARD_TOP + board_height + OPTIONS_BELOW_BOARD + buttons_height + row_gap * (rows - 1);
    };
    if (option_count > 0 && options_bottom() > limit) {
        // At height 720 with 4 rows of 88, the bottom is 860 against a limit of 704: 280 - 156 is
        // raised to 150.
        board_height = std::max(MIN_BOARD_HEIGHT, board_height - (options_bottom() - limit));
        if (options_bottom() > limit && rows > 1) {
            const int free = limit - (BOARD_TOP + board_height + OPTIONS_BELOW_BOARD) - buttons_height;
            // Continuing that case, 46 px over 3 gaps gives 15; rounding down keeps the last row
            // within the limit.
            row_gap = std::max(MIN_ROW_GAP, floor_div(free, rows - 1));
        }
    }

    OptionLayout layout;
    layout.board_rect = {board_x, BOARD_TOP, board_width, board_height};
    layout.prompt_rect = {board_x + PROMPT_INSET, BOARD_TOP + PROMPT_INSET, board_width - 2 * PROMPT_INSET,
                          board_height - 2 * PROMPT_INSET};
    const int options_top = layout.board_rect.bottom() + OPTIONS_BELOW_BOARD;
    layout.option_rects.reserve(static_cast<std::size_t>(option_count));
    for (int i = 0; i < option_count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        layout.option_rects.push_back({board_x + column * (button_width + GAP),
                                       options_top + row * (button_height + row_gap), button_width,
                                       button_height});
    }
    return layout;
}

}  // namespace boramsol
