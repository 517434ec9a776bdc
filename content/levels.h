// SPDX-License-Identifier: Apache-2.0
#pragma once
// The level generator: draws each level's questions from the proverb bank, checks
// answers and keeps the score of the current level.

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace boramsol {

// One question: a proverb's head and four endings, one of them right.
struct Trial {
    std::string head;
    std::string answer;
    std::vector<std::string> options;
    int correct_index = -1;  // the first option equal to answer; -1 if none is
    std::string image;       // always empty: no question here is a picture
    std::string prompt;      // head, a space and "…"
    std::string study_text;  // always empty: no question here has a study phase
    // One icon file name per option for a picture question's options; empty: the
    // options are texts (always, in this game).
    std::vector<std::string> option_images;

    static Trial make(std::string head, std::string answer, std::vector<std::string> options);
};

struct LevelInfo {
    int level = 1;  // shown to the player: level index + 1
    int question = 1;
    int total_questions = 0;
    int score = 0;

    friend bool operator==(const LevelInfo&, const LevelInfo&) = default;
};

// A level study screen that a title may show before a level's first question.
// This game has none.
struct StudyScreen {
    std::string title;               // empty: none
    std::string image;               // icon file name; empty: none
    std::vector<std::string> lines;  // empty: none
};

// What the quiz engine asks of a title's level generator.
class LevelGenerator {
public:
    virtual ~LevelGenerator() = default;
    // Draws the level's questions and makes the first one current.
    virtual void start_level(int level_index) = 0;
    // nullptr before the first start_level.
    virtual const Trial* get_current_trial() const = 0;
    // True when the index is the current question's right option; counts the level score.
    virtual bool check_answer(int option_index) = 0;
    // Makes the next question current; false when the level has none left.
    virtual bool next_trial() = 0;
    virtual bool is_last_level() const = 0;
    // Moves to the next level index without starting it.
    virtual void next_level() = 0;
    virtual LevelInfo get_level_info() const = 0;
    // The 0-based index of the current level.
    virtual int current_level_index() const = 0;
    // The current level's study screens; none unless a title offers them.
    virtual std::vector<StudyScreen> study_screens() const { return {}; }
};

using Rng = std::mt19937_64;

// The generator of the whole process, seeded once from an unpredictable source.
Rng& process_rng();

struct ProverbPair {
    std::string head;
    std::string ending;
};

struct ProverbBank {
    std::vector<ProverbPair> common;  // levels 1 to 10
    std::vector<ProverbPair> extra;   // added from level 11 on

    // The game's own 20 common and 20 extra proverbs.
    static ProverbBank standard();
};

class LevelManager : public LevelGenerator {
public:
    // The game's bank and the process generator.
    LevelManager();
    // Throws std::invalid_argument when the bank cannot yield every level: a pool
    // with no proverbs, or an ending with fewer than 3 different endings beside it.
    // The manager keeps a reference to `rng`, which must outlive it.
    LevelManager(ProverbBank bank, Rng& rng);

    int current_level = 0;
    int current_trial_index = 0;
    int score = 0;
    std::vector<Trial> trials;
    std::optional<Trial> current_trial;

    // Draws the level's questions and makes the first one current.
    void start_level(int level_index) override;
    // nullptr before the first start_level.
    const Trial* get_current_trial() const override;
    // True when the index is the current question's right option; then score grows by 1.
    bool check_answer(int option_index) override;
    // Makes the next question current; false (the last one stays current) when none is left.
    bool next_trial() override;
    bool is_last_level() const override;
    // Moves to the next level index without starting it.
    void next_level() override;
    LevelInfo get_level_info() const override;
    int current_level_index() const override { return current_level; }
    int get_total_levels() const;

    // One question for (head, answer): three other endings of the pool, preferring
    // those that begin differently from the answer, and the answer, shuffled.
    static Trial _make_trial(const std::string& head, const std::string& answer,
                             const std::vector<ProverbPair>& pool, Rng& rng);

private:
    const std::vector<ProverbPair>& _pool_for(int level_index) const;

    std::vector<ProverbPair> common_pool_;
    std::vector<ProverbPair> full_pool_;  // common, then extra
    Rng* rng_;
};

}  // namespace boramsol
