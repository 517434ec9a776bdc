// SPDX-License-Identifier: Apache-2.0
#include "common/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace boramsol {

Point place_in_work_area(Rect work_area, PixelSize window, int left, int top, int right, int bottom) {
    const int frame_w = window.width + left + right;
    const int frame_h = window.height + top + bottom;
    auto axis = [](int start, int length, int frame, int before, int after, int inside) {
        int at = start + Rect::floor_half(length - frame) + before;
        at = std::max(at, start + before);                       // the frame's top or left edge in
        at = std::min(at, start + length - after - inside);      // the inside's far edge in
        return std::max(at, start);                              // the inside's near edge in, above all
    };
    return {axis(work_area.x, work_area.width, frame_w, left, right, window.width),
            axis(work_area.y, work_area.height, frame_h, top, bottom, window.height)};
}

Rect fit_picture(PixelSize picture, PixelSize window) {
    if (picture.width <= 0 || picture.height <= 0 || window.width <= 0 || window.height <= 0) return {};
    // The side that limits the scale takes the window's whole length; the other one
    // follows the picture's aspect, rounded down, never below one pixel.
    const double scale = std::min(static_cast<double>(window.width) / picture.width,
                                  static_cast<double>(window.height) / picture.height);
    const int w = std::clamp(static_cast<int>(std::floor(picture.width * scale + 1e-9)), 1, window.width);
    const int h = std::clamp(static_cast<int>(std::floor(picture.height * scale + 1e-9)), 1, window.height);
    return {(window.width - w) / 2, (window.height - h) / 2, w, h};
}

}  // namespace boramsol
