// SPDX-License-Identifier: Apache-2.0
// What runs when the system ends the program under the game.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/system_ending.h"

namespace boramsol {
namespace {

TEST(SystemEnding, TheHandlerRunsOnceAndItsFailureStaysInside) {
    int runs = 0;
    set_system_ending_handler([&runs] { ++runs; });
    run_system_ending_handler();
    run_system_ending_handler();  // a second notice (several windows) does nothing more
    EXPECT_EQ(runs, 1);

    set_system_ending_handler([] { throw std::runtime_error("disk gone"); });
    EXPECT_NO_THROW(run_system_ending_handler());

    set_system_ending_handler([&runs] { ++runs; });
    set_system_ending_handler(nullptr);  // taken back: nothing runs
    run_system_ending_handler();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace boramsol
