// SPDX-License-Identifier: Apache-2.0
#pragma once
// The window and type sizes of this run: planned by the settings' rules
// (content/constants) from the primary display as it is when first asked, and
// fixed from then on. The browser build's window is 1440 x 900 and asks no display.

#include "content/constants.h"

namespace boramsol {

// The window of this run, planned on the first call and fixed from then on.
const WindowPlan& window_plan();

// The picture size of this run (SCREEN_WIDTH x SCREEN_HEIGHT).
ScreenSize get_optimal_screen_size();

// The settings of this run, computed on the first call and fixed from then on.
const DisplaySettings& settings();

}  // namespace boramsol
