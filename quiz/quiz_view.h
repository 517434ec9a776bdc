// SPDX-License-Identifier: Apache-2.0
#pragma once
// What a frame shows, as plain data: the screen and, for it alone, everything its
// picture is drawn from. The desktop draws it, the browser's adapter makes the page's
// state of it, and two frames with equal views draw the same pixels (so a frame
// whose view equals the one drawn last is kept as it is).

#include <optional>
#include <string>
#include <vector>

#include "common/color.h"
#include "common/rect.h"
#include "content/language.h"
#include "content/levels.h"
#include "quiz/quiz_core.h"

namespace boramsol {

// The question that shows, as the level generator hands it.
struct TrialView {
    std::string prompt;
    std::string image;
    std::string study_text;
    std::vector<std::string> options;
    std::vector<std::string> option_images;
    friend bool operator==(const TrialView&, const TrialView&) = default;
};

// A study screen of the level.
struct StudyView {
    std::string title;
    std::string image;
    std::vector<std::string> lines;
    friend bool operator==(const StudyView&, const StudyView&) = default;
};

// A message that waits for "다음": what the answer was about.
struct WaitingAnswerView {
    int chosen_index = -1;
    int right_index = -1;
    std::string proverb;
    friend bool operator==(const WaitingAnswerView&, const WaitingAnswerView&) = default;
};

struct QuizView {
    Screen screen = Screen::Menu;
    // The menu: the desktop's toggle of "천천히 배우기".
    bool gentle_learning = false;
    // A question, its study or its answer's message.
    bool level_study = false;  // one of the level's study screens shows
    bool study_phase = false;
    int study_index = 0;
    std::optional<StudyView> study;  // the study screen that shows
    int study_count = 0;
    std::optional<TrialView> trial;
    std::optional<LevelInfo> level;
    Rect board_rect;
    Rect prompt_rect;
    std::vector<Rect> option_rects;
    int keyboard_focus_index = 0;
    bool feedback_shows = false;
    std::string feedback_text;
    Color feedback_color;
    bool stop_asking = false;
    int stop_focus_index = 0;
    std::optional<WaitingAnswerView> waiting;
    // A level's summary.
    std::vector<std::string> summary_lines;
    // The game's end.
    int total_score = 0;
    int total_trials = 0;
    // The guide.
    int license_scroll_offset = 0;

    friend bool operator==(const QuizView&, const QuizView&) = default;
};

// The top bar of a question or a study screen: the level and the question on the
// left, what to do now in the middle, the score (or the study screen's place) on the
// right.
struct TopBarView {
    std::vector<std::string> left_lines;
    std::string center_line;
    std::vector<std::string> right_lines;
    friend bool operator==(const TopBarView&, const TopBarView&) = default;
};

// The top bar the view shows; none while no question (or study screen) shows.
std::optional<TopBarView> top_bar_of(const QuizView& v, const LanguageManager& lang);
// The answer's message as a line over the game (the page's toast); empty when none
// shows.
std::string message_of(const QuizView& v);
// The game's end: its one line, the total score.
std::vector<std::string> game_end_lines_of(const QuizView& v);

// The view of the state; `levels` null: no question shows.
QuizView view_of(const QuizState& s, const LevelGenerator* levels);
// The question's part of the view, whatever the screen.
QuizView game_view_of(const QuizState& s, const LevelGenerator* levels);

}  // namespace boramsol
