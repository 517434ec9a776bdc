// SPDX-License-Identifier: Apache-2.0
#include "content/levels.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "common/utf8.h"
#include "content/constants.h"

namespace boramsol {

namespace {

// U+2026 HORIZONTAL ELLIPSIS after a space: the prompt reads "가는 말이 고와야 …".
constexpr std::string_view PROMPT_SUFFIX = " \u2026";

// `count` different indices below `size`, in the order drawn: a partial
// Fisher-Yates shuffle, so every ordered selection is equally likely.
std::vector<std::size_t> draw_indices(std::size_t size, std::size_t count, Rng& rng) {
    std::vector<std::size_t> indices(size);
    for (std::size_t i = 0; i < size; ++i) indices[i] = i;
    count = std::min(count, size);
    for (std::size_t i = 0; i < count; ++i) {
        std::uniform_int_distribution<std::size_t> pick(i, size - 1);
        std::swap(indices[i], indices[pick(rng)]);
    }
    indices.resize(count);
    return indices;
}

// The endings of the pool other than `answer`, in pool order, each text once.
std::vector<const std::string*> other_endings(const std::string& answer,
                                              const std::vector<ProverbPair>& pool) {
    std::vector<const std::string*> out;
    for (const ProverbPair& pair : pool) {
        if (pair.ending == answer) continue;
        const bool seen = std::any_of(out.begin(), out.end(),
                                      [&](const std::string* s) { return *s == pair.ending; });
        if (!seen) out.push_back(&pair.ending);
    }
    return out;
}

void check_pool(const std::vector<ProverbPair>& pool, const char* which) {
    if (pool.empty()) {
        throw std::invalid_argument(std::string("proverb bank: the pool of ") + which +
                                    " holds no proverbs");
    }
    const auto needed = static_cast<std::size_t>(OPTION_COUNT - 1);
    for (const ProverbPair& pair : pool) {
        const std::size_t others = other_endings(pair.ending, pool).size();
        if (others < needed) {
            throw std::invalid_argument(
                std::string("proverb bank: in the pool of ") + which + " the ending \"" +
                pair.ending + "\" has " + std::to_string(others) +
                " different endings beside it; 3 are needed for a question");
        }
    }
}

}  // namespace

Trial Trial::make(std::string head, std::string answer, std::vector<std::string> options) {
    Trial trial;
    const auto found = std::find(options.begin(), options.end(), answer);
    trial.correct_index =
        found == options.end() ? -1 : static_cast<int>(found - options.begin());
    trial.prompt = head;
    trial.prompt += PROMPT_SUFFIX;
    trial.head = std::move(head);
    trial.answer = std::move(answer);
    trial.options = std::move(options);
    return trial;
}

Rng& process_rng() {
    static Rng rng = [] {
        // random_device alone is deterministic on some toolchains, and may throw
        // where there is no entropy source; the clock and an address vary per run.
        std::vector<std::uint32_t> material;
        try {
            std::random_device device;
            for (int i = 0; i < 4; ++i) material.push_back(device());
        } catch (...) {
        }
        const auto ticks = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
        const auto wall = static_cast<std::uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
        const auto where = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&material));
        for (std::uint64_t v : {ticks, wall, where}) {
            material.push_back(static_cast<std::uint32_t>(v));
            material.push_back(static_cast<std::uint32_t>(v >> 32));
        }
        std::seed_seq seed(material.begin(), material.end());
        return Rng(seed);
    }();
    return rng;
}

ProverbBank ProverbBank::standard() {
    ProverbBank bank;
    for (const Proverb& p : COMMON_PROVERBS) {
        bank.common.push_back({std::string(p.head), std::string(p.ending)});
    }
    for (const Proverb& p : EXTRA_PROVERBS) {
        bank.extra.push_back({std::string(p.head), std::string(p.ending)});
    }
    return bank;
}

LevelManager::LevelManager() : LevelManager(ProverbBank::standard(), process_rng()) {}

LevelManager::LevelManager(ProverbBank bank, Rng& rng) : rng_(&rng) {
    common_pool_ = std::move(bank.common);
    full_pool_ = common_pool_;
    full_pool_.insert(full_pool_.end(), std::make_move_iterator(bank.extra.begin()),
                      std::make_move_iterator(bank.extra.end()));
    // A bad bank fails here rather than in the middle of a game.
    check_pool(common_pool_, "levels 1 to 10");
    check_pool(full_pool_, "levels 11 to 20");
}

const std::vector<ProverbPair>& LevelManager::_pool_for(int level_index) const {
    return get_level_config(level_index).use_extra ? full_pool_ : common_pool_;
}

void LevelManager::start_level(int level_index) {
    current_level = level_index;
    current_trial_index = 0;
    score = 0;

    const std::vector<ProverbPair>& pool = _pool_for(level_index);
    std::vector<Trial> built;
    for (std::size_t index :
         draw_indices(pool.size(), static_cast<std::size_t>(TRIALS_PER_LEVEL), *rng_)) {
        built.push_back(_make_trial(pool[index].head, pool[index].ending, pool, *rng_));
    }
    trials = std::move(built);
    current_trial.reset();
    if (!trials.empty()) current_trial = trials.front();
}

const Trial* LevelManager::get_current_trial() const {
    return current_trial ? &*current_trial : nullptr;
}

bool LevelManager::check_answer(int option_index) {
    if (!current_trial || option_index != current_trial->correct_index) return false;
    score += 1;
    return true;
}

bool LevelManager::next_trial() {
    current_trial_index += 1;
    if (current_trial_index >= 0 && current_trial_index < static_cast<int>(trials.size())) {
        current_trial = trials[static_cast<std::size_t>(current_trial_index)];
        return true;
    }
    return false;
}

bool LevelManager::is_last_level() const { return current_level >= TOTAL_LEVELS - 1; }

void LevelManager::next_level() { current_level += 1; }

LevelInfo LevelManager::get_level_info() const {
    return LevelInfo{current_level + 1, current_trial_index + 1, static_cast<int>(trials.size()),
                     score};
}

int LevelManager::get_total_levels() const { return TOTAL_LEVELS; }

Trial LevelManager::_make_trial(const std::string& head, const std::string& answer,
                                const std::vector<ProverbPair>& pool, Rng& rng) {
    const std::vector<const std::string*> candidates = other_endings(answer, pool);

    // Prefer endings that do not begin with the answer's first two characters, so
    // that no wrong option gives itself away by its opening (or the answer by its).
    const std::string_view opening = utf8_prefix(answer, 2);
    std::vector<const std::string*> distinct;
    for (const std::string* ending : candidates) {
        if (utf8_prefix(*ending, 2) != opening) distinct.push_back(ending);
    }
    const auto wrong_count = static_cast<std::size_t>(OPTION_COUNT - 1);
    const std::vector<const std::string*>& source =
        distinct.size() >= wrong_count ? distinct : candidates;

    std::vector<std::string> options;
    for (std::size_t index : draw_indices(source.size(), wrong_count, rng)) {
        options.push_back(*source[index]);
    }
    options.push_back(answer);
    std::shuffle(options.begin(), options.end(), rng);
    return Trial::make(head, answer, std::move(options));
}

}  // namespace boramsol
