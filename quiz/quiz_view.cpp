// SPDX-License-Identifier: Apache-2.0
#include "quiz/quiz_view.h"

namespace boramsol {

namespace {

// Copies what the current screen needs out of the quiz state into a plain QuizView, and derives
// the top bar, message and end line from such a view. Both view_of and game_view_of start from a
// default QuizView and share this function, which only fills optional parts and never clears them.
// Fields that belong to another screen keep their defaults, so a change in them does not make two
// views unequal.
void fill_game_view(QuizView& v, const QuizState& s, const LevelGenerator* levels) {
    v.level_study = quiz::level_study_active(s);
    v.study_phase = s.study_phase;
    v.study_index = s.study_index;
    if (v.level_study && s.study_index >= 0) {
        const StudyScreen& study = s.study_screens[static_cast<std::size_t>(s.study_index)];
        v.study = StudyView{study.title, study.image, study.lines};
        v.study_count = static_cast<int>(s.study_screens.size());
    }
    if (levels) {
        if (const Trial* t = levels->get_current_trial()) {
            v.trial = TrialView{t->prompt, t->image, t->study_text, t->options, t->option_images};
        }
        v.level = levels->get_level_info();
    }
    v.board_rect = s.board_rect;
    v.prompt_rect = s.prompt_rect;
    v.option_rects = s.option_rects;
    v.keyboard_focus_index = s.keyboard_focus_index;
    // The view keeps only whether the timer runs, and takes text and colour only then. A new timer
    // value or a leftover message thus leaves the view equal to the last one.
    v.feedback_shows = s.feedback_timer > 0;
    if (v.feedback_shows) {
        v.feedback_text = s.feedback_text;
        v.feedback_color = s.feedback_color;
    }
    v.stop_asking = s.stop_asking;
    v.stop_focus_index = s.stop_focus_index;
    if (quiz::answer_waits(s)) {
        v.waiting = WaitingAnswerView{s.feedback_chosen_index, s.feedback_right_index, s.feedback_proverb};
    }
}

}  // namespace

std::optional<TopBarView> top_bar_of(const QuizView& v, const LanguageManager& lang) {
    // The level is set only when a generator was given, so a view made without one has no bar.
    if (!v.level) return std::nullopt;
    const LevelInfo& info = *v.level;
    const std::string level = lang.get_text("level") + " " + std::to_string(info.level);
    if (v.level_study) {
        if (!v.study) return std::nullopt;
        // The index counts from 0 but is shown from 1: index 0 of 3 screens reads "1 / 3".
        return TopBarView{{level},
                          lang.get_text("study_now"),
                          {std::to_string(v.study_index + 1) + " / " + std::to_string(v.study_count)}};
    }
    if (!v.trial) return std::nullopt;
    // For the middle text the study phase wins over a waiting answer, and picking an answer is
    // what remains.
    return TopBarView{{level, lang.get_text("question") + " " + std::to_string(info.question) + " / " +
                                  std::to_string(info.total_questions)},
                      lang.get_text(v.study_phase ? "study_now" : v.waiting ? "gentle_continue" : "pick_answer"),
                      {lang.get_text("score") + " " + std::to_string(info.score)}};
}

std::string message_of(const QuizView& v) { return v.feedback_shows ? v.feedback_text : std::string(); }

std::vector<std::string> game_end_lines_of(const QuizView& v) {
    return {quiz::score_line(TOTAL_SCORE_LABEL, v.total_score, v.total_trials)};
}

QuizView view_of(const QuizState& s, const LevelGenerator* levels) {
    QuizView v;
    v.screen = s.screen;
    // The question and its feedback share one picture, so both screens take the same path.
    switch (s.screen) {
        case Screen::Menu: v.gentle_learning = s.gentle_learning; break;
        case Screen::LevelComplete: v.summary_lines = s.summary_lines; break;
        case Screen::GameComplete:
            v.total_score = s.total_score;
            v.total_trials = s.total_trials;
            break;
        case Screen::License: v.license_scroll_offset = s.license_scroll_offset; break;
        case Screen::Playing:
        case Screen::Feedback: {
            fill_game_view(v, s, levels);
            break;
        }
    }
    return v;
}

QuizView game_view_of(const QuizState& s, const LevelGenerator* levels) {
    QuizView v;
    v.screen = s.screen;
    fill_game_view(v, s, levels);
    return v;
}

}  // namespace boramsol
