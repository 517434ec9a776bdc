// SPDX-License-Identifier: Apache-2.0
#pragma once
// Boramsol itself: the quiz engine with this title's caption, session key and one
// column of options. It adds nothing else.

#include <string_view>

#include "content/file_names.h"
#include "engine/choice_engine.h"

namespace boramsol {

class Game : public ChoiceGame {
public:
    static constexpr std::string_view CAPTION = GAME_TITLE;
    static constexpr std::string_view SESSION_NAME = GAME_SESSION_KEY;
    static constexpr int OPTION_COLUMNS = 1;
    static constexpr TitleSettings SETTINGS{CAPTION, SESSION_NAME, OPTION_COLUMNS};

    explicit Game(EngineEnvironment environment = EngineEnvironment::standard())
        : ChoiceGame(SETTINGS, std::move(environment)) {}
};

}  // namespace boramsol
