// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "common/color.h"

using boramsol::Color;

TEST(Color, HexIsLowerCaseSixDigits) {
    EXPECT_EQ((Color{54, 50, 44}).hex(), "#36322c");
    EXPECT_EQ((Color{255, 255, 255}).hex(), "#ffffff");
    EXPECT_EQ((Color{0, 10, 171}).hex(), "#000aab");
}
