// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/banner.h"

TEST(Banner, FiveLinesWithRulesTitleSubtitleAndPlatform) {
    std::ostringstream out;
    boramsol::print_banner(out, "Linux");
    const std::string rule(60, '=');
    EXPECT_EQ(out.str(), rule + "\n보람솔\n속담의 앞부분을 보고 뒷말을 이어 보세요.\n" + rule +
                             "\n현재 플랫폼: Linux\n");
}
