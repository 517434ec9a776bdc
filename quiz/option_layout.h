// SPDX-License-Identifier: Apache-2.0
#pragma once
// Where the question board, its prompt area and the option buttons lie on the
// window of the size fixed at start-up.

#include <vector>

#include "common/rect.h"

namespace boramsol {

struct OptionLayout {
    Rect board_rect;
    Rect prompt_rect;  // the board less 28 px on every side
    std::vector<Rect> option_rects;
};

// The board is up to 1120 px wide, centred, from y 130, 280 px high; the options
// stand 26 px under it in `columns` columns, 24 px apart, each 88 to 126 px high.
//
// On a low window that would push the lowest option past the bottom edge (below
// `screen_height` - 16), the board is made lower first (down to 150 px, the
// options moving up with it), then the rows are brought closer (down to 12 px), so
// that every option can be seen and pointed at.
OptionLayout compute_option_layout(int screen_width, int screen_height, int option_count, int columns);

}  // namespace boramsol
