// SPDX-License-Identifier: Apache-2.0
#pragma once
// SDL's keys and wheel steps as the quiz's moves.

#include <SDL.h>

#include <optional>

#include "engine/quiz_core.h"

namespace boramsol {

// The quiz's key for an SDL key; nullopt for a key the game does not know.
std::optional<QuizKey> quiz_key(SDL_Keycode key);
// The SDL key of an arrow (for the arrow rule, which is written for SDL's keys).
SDL_Keycode sdl_key(QuizKey key);
// The wheel's steps, a flipped wheel turned back.
long long wheel_steps(const SDL_MouseWheelEvent& wheel);

}  // namespace boramsol
