// SPDX-License-Identifier: Apache-2.0
#include "platform/screen_settings.h"

#include "platform/display.h"
#include "platform/platform_utils.h"

namespace boramsol {

const WindowPlan& window_plan() {
    static const WindowPlan plan = plan_window(IS_WEB_PLATFORM, query_display_area);
    return plan;
}

ScreenSize get_optimal_screen_size() { return window_plan().picture; }

const DisplaySettings& settings() {
    static const DisplaySettings computed = display_settings_for(window_plan().picture);
    return computed;
}

}  // namespace boramsol
