// SPDX-License-Identifier: Apache-2.0
// The gameplay screen on real pixels, the browser's content blocks, and the
// optional title features (study screens, study text, pictures) through a small
// test title that supplies them.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <string>
#include <vector>

#include "engine/icons.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/surface_test_support.h"

using namespace engine_test;

namespace {

using boramsol::test_support::pixel;

Uint32 rgb(Color c) { return (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b; }
bool is(SDL_Surface* s, int x, int y, Color c) { return pixel(s, x, y) == rgb(c); }

// How many pixels of `r` are none of the given colours (text ink, pictures).
int other_pixels(SDL_Surface* s, const Rect& r, std::initializer_list<Color> colours) {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            bool known = false;
            for (Color c : colours) known = known || is(s, x, y, c);
            n += known ? 0 : 1;
        }
    return n;
}

long long style_int(const ContentBlock& b, const std::string& key) {
    for (const auto& [k, v] : b.style)
        if (k == key) return std::get<long long>(v);
    ADD_FAILURE() << "no " << key;
    return -1;
}

}  // namespace

TEST(GameplayScreen, BoardButtonsAndRingOnThePixels) {
    Harness<> h;
    h.press(SDLK_SPACE);
    h.frames(1);
    SDL_Surface* s = h.memory->surface();
    const Rect board{160, 130, 1120, 280};
    ASSERT_EQ(h.game->board_rect, board);
    // The board covers exactly its rectangle, its 2-px border inside the edge.
    EXPECT_TRUE(is(s, board.x - 1, board.centery(), COLORS.BACKGROUND));
    EXPECT_TRUE(is(s, board.x, board.centery(), COLORS.PANEL_BORDER));
    EXPECT_TRUE(is(s, board.x + 1, board.centery(), COLORS.PANEL_BORDER));
    EXPECT_TRUE(is(s, board.x + 2, board.centery(), COLORS.WHITE));
    EXPECT_TRUE(is(s, board.x, board.bottom() - 1, COLORS.BACKGROUND));  // rounded corner
    EXPECT_TRUE(is(s, board.centerx(), board.bottom() - 1, COLORS.PANEL_BORDER));
    EXPECT_TRUE(is(s, board.centerx(), board.bottom(), COLORS.BACKGROUND));
    // The prompt is written on the board.
    EXPECT_GT(other_pixels(s, h.game->prompt_rect, {COLORS.WHITE}), 100);

    // Each button: a 3-px border, white inside, with its label.
    for (const Rect& r : h.game->option_rects) {
        EXPECT_TRUE(is(s, r.x + 2, r.centery(), COLORS.PANEL_BORDER));
        EXPECT_TRUE(is(s, r.x + 3, r.centery(), COLORS.WHITE));
        EXPECT_GT(other_pixels(s, r.inflate(-8, -8), {COLORS.WHITE}), 50);
    }
    // The ring lies 6 px outside the focused option, 4 px wide, in the accent colour.
    auto ring_on = [&](int i) {
        const Rect& r = h.game->option_rects[static_cast<std::size_t>(i)];
        return is(s, r.x - 6, r.centery(), COLORS.ACCENT) && is(s, r.x - 3, r.centery(), COLORS.ACCENT) &&
               is(s, r.x - 2, r.centery(), COLORS.BACKGROUND);
    };
    EXPECT_TRUE(ring_on(0));
    EXPECT_FALSE(ring_on(1));
    h.press(SDLK_DOWN);
    h.frames(1);
    EXPECT_FALSE(ring_on(0));
    EXPECT_TRUE(ring_on(1));
    // Answered: the ring stays on the focused option under the toast.
    h.press(SDLK_SPACE);
    h.frames(1);
    EXPECT_TRUE(ring_on(1));
    EXPECT_TRUE(h.game->_build_web_content_blocks().empty());  // never on the desktop
}

// A click or a tap on an ending answers it and leaves the ring where the arrow keys
// put it, through the whole message; the next question starts on its first ending.
TEST(GameplayScreen, APointerChoiceLeavesTheRingWhereItWasThroughTheMessage) {
    for (const bool tap : {false, true}) {
        for (int chosen = 0; chosen < 4; ++chosen) {
            SCOPED_TRACE(std::string(tap ? "tap" : "click") + " on ending " + std::to_string(chosen));
            Harness<> h;
            h.press(SDLK_SPACE);
            h.frames(1);
            SDL_Surface* s = h.memory->surface();
            auto ring_on = [&](int i) {
                const Rect& r = h.game->option_rects[static_cast<std::size_t>(i)];
                return is(s, r.x - 6, r.y + 30, COLORS.ACCENT) && is(s, r.x - 3, r.y + 30, COLORS.ACCENT) &&
                       is(s, r.x - 2, r.y + 30, COLORS.BACKGROUND);
            };
            // The keyboard ring starts elsewhere than on the ending that is then pressed.
            const int start = chosen == 3 ? 2 : 3;
            for (int i = 0; i < start; ++i) h.press(SDLK_DOWN);
            h.frames(1);
            ASSERT_TRUE(ring_on(start));
            const Rect& r = h.game->option_rects[static_cast<std::size_t>(chosen)];
            h.push(tap ? finger_event((r.x + 5.5f) / 1440.0f, (r.y + 5.5f) / 900.0f) : click_event(r.x + 5, r.y + 5));
            const bool right = chosen == h.correct_index();
            int message_frames = 0;
            while (h.game->state != GAME_STATES.PLAYING || message_frames == 0) {
                h.frames(1);
                if (h.game->state != GAME_STATES.FEEDBACK) break;
                ++message_frames;
                ASSERT_EQ(h.game->keyboard_focus_index, start);
                for (int i = 0; i < 4; ++i) ASSERT_EQ(ring_on(i), i == start) << "frame " << message_frames;
            }
            EXPECT_EQ(message_frames, 71);
            EXPECT_EQ(h.game->total_score, right ? 1 : 0);
            EXPECT_EQ(h.game->total_trials, 1);
            EXPECT_EQ(h.game->keyboard_focus_index, 0);
            EXPECT_TRUE(ring_on(0));
        }
    }
}

TEST(GameplayScreen, TopBarCarriesLevelQuestionAndLevelScore) {
    Harness<> h;
    h.press(SDLK_SPACE);
    h.frames(1);
    h.game->total_score = 40;  // the game total is not what the bar shows
    const auto calls = h.frame_with({});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].lines, (std::vector<std::string>{"단계 1", "문항 1 / 5"}));
    EXPECT_EQ(calls[0].text, "이어질 뒷말을 골라 주세요.");
    EXPECT_EQ(calls[0].right_lines, (std::vector<std::string>{"점수 0"}));
}

TEST(GameplayScreen, BrowserGetsTextBlocksAndUnlabelledButtons) {
    Harness<> h(HarnessOptions::browser());
    h.press(SDLK_SPACE);
    h.frames(1);
    const auto blocks = h.game->_build_web_content_blocks();
    ASSERT_EQ(blocks.size(), 5u);
    const Trial& trial = *h.game->level_manager->get_current_trial();
    const ContentBlock prompt{188, 158, 1064, 224, trial.prompt,
                              {{"fontSize", 49LL}, {"fontWeight", 800LL}, {"color", std::string("#36322c")},
                               {"paddingX", 16LL}, {"paddingY", 10LL}, {"lineHeight", 1.25}}};
    EXPECT_EQ(blocks[0], prompt);
    for (int i = 0; i < 4; ++i) {
        const ContentBlock option{160, 436 + 112 * i, 1120, 88, trial.options[static_cast<std::size_t>(i)],
                                  {{"fontSize", 49LL}, {"fontWeight", 800LL}, {"color", std::string("#36322c")},
                                   {"paddingX", 14LL}, {"paddingY", 8LL}, {"lineHeight", 1.15}}};
        EXPECT_EQ(blocks[static_cast<std::size_t>(i) + 1], option);
    }
    // The canvas gets the shapes but no text.
    SDL_Surface* s = h.memory->surface();
    EXPECT_EQ(other_pixels(s, h.game->prompt_rect, {COLORS.WHITE}), 0);
    EXPECT_EQ(other_pixels(s, h.game->option_rects[2].inflate(-40, -16), {COLORS.WHITE}), 0);
    // Other screens leave no blocks behind.
    h.press(SDLK_ESCAPE);
    h.frames(1);
    EXPECT_TRUE(h.game->_build_web_content_blocks().empty());
}

TEST(GameplayScreen, CssColoursAndEmptyTexts) {
    EXPECT_EQ(ChoiceGame::_css_color(Color{54, 50, 44}), StyleValue(std::string("#36322c")));
    EXPECT_EQ(ChoiceGame::_css_color(Color{0, 10, 255}), StyleValue(std::string("#000aff")));
    EXPECT_EQ(ChoiceGame::_css_color(std::string("tomato")), StyleValue(std::string("tomato")));
    EXPECT_EQ(ChoiceGame::_css_color(7LL), StyleValue(7LL));

    Harness<> h(HarnessOptions::browser());
    h.game->_add_web_content_block({1, 2, 3, 4}, "", {{"color", COLORS.BLACK}});
    h.game->_add_web_content_block({1, 2, 3, 4}, "글", {{"bgColor", COLORS.WHITE}, {"fontSize", 10LL}});
    const auto blocks = h.game->_build_web_content_blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].style[0], (std::pair<std::string, StyleValue>{"bgColor", std::string("#ffffff")}));
    EXPECT_EQ(blocks[0].style[1].first, "fontSize");
}

// ---------------------------------------------------------------- a title with extras

namespace {

// Two study screens before level 1 (the second with a picture), then questions
// that show a study text first, a picture question, and picture options.
class ExtrasLevels final : public LevelGenerator {
public:
    explicit ExtrasLevels(int lines_on_first_screen) : lines_(lines_on_first_screen) {}
    void start_level(int level_index) override {
        level_ = level_index;
        question_ = 0;
        score_ = 0;
    }
    const Trial* get_current_trial() const override { return &trials_[static_cast<std::size_t>(question_)]; }
    bool check_answer(int i) override {
        const bool right = i == trials_[static_cast<std::size_t>(question_)].correct_index;
        score_ += right ? 1 : 0;
        return right;
    }
    bool next_trial() override {
        if (question_ + 1 >= static_cast<int>(trials_.size())) return false;
        ++question_;
        return true;
    }
    bool is_last_level() const override { return level_ >= 1; }
    void next_level() override { ++level_; }
    LevelInfo get_level_info() const override { return {level_ + 1, question_ + 1, 3, score_}; }
    int current_level_index() const override { return level_; }
    std::vector<StudyScreen> study_screens() const override {
        if (level_ != 0) return {};
        StudyScreen first{"속담 익히기", "", {}};
        for (int i = 0; i < lines_; ++i) first.lines.push_back("줄 " + std::to_string(i + 1));
        return {first, StudyScreen{"", "sun.png", {"해가 뜬다"}}};
    }

    std::vector<Trial> trials_ = make_trials();

private:
    static std::vector<Trial> make_trials() {
        Trial studied = Trial::make("가는 말이 고와야", "오는 말이 곱다", {"오는 말이 곱다", "태산", "개구리", "반이다"});
        studied.study_text = "가는 말이 고와야 오는 말이 곱다";
        Trial picture = Trial::make("해", "해", {"해", "달", "별", "구름"});
        picture.image = "sun.png";
        Trial missing_picture = Trial::make("달", "달", {"해", "달", "별", "구름"});
        missing_picture.image = "no-such-icon.png";
        missing_picture.option_images = {"sun.png", "no-such-icon.png", "sun.png", "sun.png"};
        return {studied, picture, missing_picture};
    }
    int lines_;
    int level_ = 0;
    int question_ = 0;
    int score_ = 0;
};

struct ExtrasTitle {
    explicit ExtrasTitle(int lines, bool web = false) {
        write_icon();
        levels = new ExtrasLevels(lines);
        HarnessOptions o;
        o.web = web;
        o.icons = &icons;
        o.levels = [this]() -> std::unique_ptr<LevelGenerator> { return std::unique_ptr<LevelGenerator>(levels); };
        h = std::make_unique<Harness<ChoiceGame>>(o);
    }
    void write_icon() {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 600, 300, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 20, 90, 200, 255));
        ASSERT_EQ(IMG_SavePNG(s.get(), (folder.path() / "sun.png").string().c_str()), 0);
    }
    session_test::TempFolder folder;
    IconCache icons{folder.path()};
    ExtrasLevels* levels = nullptr;  // owned by the game
    std::unique_ptr<Harness<ChoiceGame>> h;
};

const Color ICON_BLUE{20, 90, 200};

int count_colour(SDL_Surface* s, const Rect& r, Color c) {
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) n += is(s, x, y, c) ? 1 : 0;
    return n;
}

}  // namespace

TEST(TitleExtras, StudyScreensThenStudyTextThenPictures) {
    ExtrasTitle t(3);
    auto& h = *t.h;
    h.press(SDLK_SPACE);
    auto calls = h.frame_with({});
    ASSERT_TRUE(h.game->level_study_active());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].lines, std::vector<std::string>{"단계 1"});
    EXPECT_EQ(calls[0].text, "먼저 속담을 익혀 보세요.");
    EXPECT_EQ(calls[0].right_lines, std::vector<std::string>{"1 / 2"});

    // While a study screen shows, arrows and choices do nothing; a press goes on.
    h.frame_with({key_event(SDLK_DOWN)});
    EXPECT_EQ(h.game->keyboard_focus_index, 0);
    h.game->_handle_choice(0);
    EXPECT_EQ(h.game->total_trials, 0);
    h.frame_with({click_event(5, 5)});
    EXPECT_EQ(h.game->study_index, 1);
    // The second screen's picture (600 x 300 fitted into 260) is drawn under the top.
    SDL_Surface* s = h.memory->surface();
    EXPECT_EQ(count_colour(s, {0, 0, 1440, 900}, ICON_BLUE), 260 * 130);

    // The first question shows its study text first; then its options.
    h.frame_with({key_event(SDLK_RETURN)});
    EXPECT_FALSE(h.game->level_study_active());
    EXPECT_TRUE(h.game->study_phase);
    calls = h.frame_with({key_event(SDLK_DOWN)});
    EXPECT_EQ(calls[0].text, "먼저 속담을 익혀 보세요.");
    EXPECT_EQ(h.game->keyboard_focus_index, 0);
    const Rect study{160, 436, 1120, 107};  // 49 x 2.2
    EXPECT_TRUE(is(s, study.x + 30, study.y + 6, COLORS.SOFT_BLUE));
    EXPECT_TRUE(is(s, study.x + 5, study.bottom() + 5, COLORS.BACKGROUND));  // no options yet
    h.frame_with({finger_event(0.5f, 0.5f)});
    EXPECT_FALSE(h.game->study_phase);
    EXPECT_EQ(h.game->state, GAME_STATES.PLAYING);
    h.frame_with({key_event(SDLK_SPACE)});
    EXPECT_EQ(h.game->total_score, 1);
    h.finish_feedback();

    // A picture question: the icon (256 wide for the 280 board) on the board.
    h.frames(1);
    EXPECT_EQ(count_colour(s, h.game->board_rect, ICON_BLUE), 256 * 128);
    h.frame_with({key_event(SDLK_SPACE)});
    h.finish_feedback();

    // A picture that cannot be loaded: the prompt in its place; picture options as
    // panels holding their icons (the missing one empty) and no labels.
    h.frames(1);
    EXPECT_EQ(count_colour(s, h.game->board_rect, ICON_BLUE), 0);
    EXPECT_GT(other_pixels(s, h.game->prompt_rect, {COLORS.WHITE}), 20);
    const auto& rects = h.game->option_rects;
    const int side = std::min(rects[0].width, rects[0].height) - 16;  // a 2:1 picture in a square
    EXPECT_EQ(count_colour(s, rects[0], ICON_BLUE), side * (side / 2));
    EXPECT_EQ(count_colour(s, rects[1], ICON_BLUE), 0);
    EXPECT_EQ(other_pixels(s, rects[1].inflate(-40, -16), {COLORS.WHITE}), 0);
    EXPECT_TRUE(is(s, rects[1].x + 2, rects[1].centery(), COLORS.PANEL_BORDER));
}

TEST(TitleExtras, StudyLinesShrinkOnlyWhenTheyDoNotFit) {
    struct Case {
        int lines;
        int step;
        long long size;
    };
    for (const Case c : {Case{6, 82, 49}, Case{7, 75, 50}}) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines");
        ExtrasTitle t(c.lines, /*web=*/true);
        auto& h = *t.h;
        h.press(SDLK_SPACE);
        h.frames(1);
        const auto blocks = h.game->_build_web_content_blocks();
        // Title, the lines, the hint.
        ASSERT_EQ(blocks.size(), static_cast<std::size_t>(c.lines) + 2);
        EXPECT_EQ(blocks[0].text, "속담 익히기");
        EXPECT_EQ((Rect{blocks[0].x, blocks[0].y, blocks[0].w, blocks[0].h}), (Rect{184, 156, 1072, 78}));
        for (int i = 0; i < c.lines; ++i) {
            const ContentBlock& b = blocks[static_cast<std::size_t>(i) + 1];
            EXPECT_EQ(b.y, 244 + i * c.step);
            EXPECT_EQ(b.h, c.step);
            EXPECT_EQ(style_int(b, "fontSize"), c.size);
        }
        const ContentBlock& hint = blocks.back();
        EXPECT_EQ((Rect{hint.x, hint.y, hint.w, hint.h}), (Rect{160, 806, 1120, 61}));
        EXPECT_EQ(style_int(hint, "fontWeight"), 700);
        EXPECT_EQ(hint.text, "다 보셨으면 화면을 누르거나 스페이스를 누르세요.");
    }
}
