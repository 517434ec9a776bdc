// SPDX-License-Identifier: Apache-2.0
// Where the board and the options lie, and that every option can be reached on
// every window the game can open.

#include <gtest/gtest.h>

#include <vector>

#include "quiz/option_layout.h"
#include "tests/support/engine_test_support.h"

using boramsol::compute_option_layout;
using boramsol::Rect;

TEST(OptionLayout, FullHeightWindowsKeepTheGameLayout) {
    struct Case {
        int w, h, columns;
        Rect board, prompt;
        std::vector<Rect> options;
    };
    const Case cases[] = {
        {1440, 900, 1, {160, 130, 1120, 280}, {188, 158, 1064, 224},
         {{160, 436, 1120, 88}, {160, 548, 1120, 88}, {160, 660, 1120, 88}, {160, 772, 1120, 88}}},
        {1100, 900, 1, {40, 130, 1020, 280}, {68, 158, 964, 224},
         {{40, 436, 1020, 88}, {40, 548, 1020, 88}, {40, 660, 1020, 88}, {40, 772, 1020, 88}}},
        {1440, 900, 2, {160, 130, 1120, 280}, {188, 158, 1064, 224},
         {{160, 436, 548, 126}, {732, 436, 548, 126}, {160, 586, 548, 126}, {732, 586, 548, 126}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.columns << " columns");
        const auto layout = compute_option_layout(c.w, c.h, 4, c.columns);
        EXPECT_EQ(layout.board_rect, c.board);
        EXPECT_EQ(layout.prompt_rect, c.prompt);
        EXPECT_EQ(layout.option_rects, c.options);
    }
}

TEST(OptionLayout, LowWindowsLowerTheBoardThenTheGapsSoEveryOptionFits) {
    struct Case {
        int h;
        int board_height;
        int row_gap;
    };
    // 810: the board alone gives way (280 -> 214); 740: the board stops at 150 and
    // the rows close up to 22 px.
    const Case cases[] = {{900, 280, 24}, {876, 280, 24}, {875, 279, 24}, {810, 214, 24}, {760, 164, 24},
                          {740, 150, 22}};
    for (const Case& c : cases) {
        for (const int w : {1100, 1440}) {
            SCOPED_TRACE(testing::Message() << w << " x " << c.h);
            const auto layout = compute_option_layout(w, c.h, 4, 1);
            EXPECT_EQ(layout.board_rect.y, 130);
            EXPECT_EQ(layout.board_rect.height, c.board_height);
            EXPECT_EQ(layout.prompt_rect, layout.board_rect.inflate(-56, -56));
            ASSERT_EQ(layout.option_rects.size(), 4u);
            EXPECT_EQ(layout.option_rects[0].y, layout.board_rect.bottom() + 26);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_EQ(layout.option_rects[i].height, 88);
                if (i > 0) {
                EXPECT_EQ(layout.option_rects[i].y - layout.option_rects[i - 1].bottom(), c.row_gap);
            }
            }
            EXPECT_LE(layout.option_rects[3].bottom(), c.h - 16);
        }
    }
}

TEST(OptionLayout, NoOptionsOrOddCountsStayWellFormed) {
    EXPECT_TRUE(compute_option_layout(1440, 900, 0, 1).option_rects.empty());
    const auto three = compute_option_layout(1440, 900, 3, 2);
    ASSERT_EQ(three.option_rects.size(), 3u);
    EXPECT_EQ(three.option_rects[2], (Rect{160, 586, 548, 126}));
    EXPECT_EQ(compute_option_layout(1440, 900, 4, 0).option_rects.size(), 4u);  // no columns counts as one
}

TEST(OptionLayout, OnTheSmallestWindowEveryOptionCanBePointedAt) {
    for (const int h : {740, 810, 900}) {
        for (int target = 0; target < 4; ++target) {
            SCOPED_TRACE(testing::Message() << "height " << h << ", option " << target);
            engine_test::Harness<> game(engine_test::HarnessOptions::at(h == 740 ? 1100 : 1440, h));
            game.press(SDLK_SPACE);
            game.frames(1);
            const Rect& r = game.game->option_rects.at(static_cast<std::size_t>(target));
            ASSERT_LE(r.bottom(), h);
            // The lowest row of the button is inside the window and counts.
            game.push(engine_test::click_event(r.centerx(), r.bottom() - 1));
            game.frames(1);
            EXPECT_EQ(game.game->state, boramsol::GAME_STATES.FEEDBACK);
            EXPECT_EQ(game.game->level_manager->get_level_info().score, target == game.correct_index() ? 1 : 0);
        }
    }
}
