// SPDX-License-Identifier: Apache-2.0
#pragma once
// Sizes of windows and pictures in whole pixels, and the two rules that place them:
// a window in the middle of the desktop's work area, and a picture scaled down as a
// whole into a smaller window. Plain arithmetic: the settings plan the window with
// it before the display opens, and the display shows the picture by it.

#include <optional>

#include "common/rect.h"

namespace boramsol {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The primary display: its whole size and the part that windows may use (less the
// task bars and panels that the desktop keeps for itself), in desktop pixels.
struct DisplayArea {
    PixelSize desktop;
    std::optional<Rect> usable;
};

// Where a window of the given inside size goes so that it lies in the middle of the
// work area with its frame (left, top, right, bottom borders). When it cannot lie
// there whole, its inside is kept in the work area first, its top edge last of all.
Point place_in_work_area(Rect work_area, PixelSize window, int left, int top, int right, int bottom);

// Where a picture lies in a window of the given size when it is shown scaled: the
// largest rectangle of the picture's aspect that fits, centred.
Rect fit_picture(PixelSize picture, PixelSize window);

}  // namespace boramsol
