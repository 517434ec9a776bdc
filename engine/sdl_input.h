// SPDX-License-Identifier: Apache-2.0
#pragma once
// SDL's events as the quiz's moves: keys, wheel steps and the close become moves; a
// press (the left button, a finger) is placed on the picture by the game, which
// knows its window; a window event only says the surface may be new.

#include <SDL.h>

#include <optional>

#include "quiz/quiz_core.h"

namespace boramsol {

enum class SdlInputKind { Nothing, Move, Press, Window, Close };
struct SdlInput {
    SdlInputKind kind = SdlInputKind::Nothing;
    std::optional<Move> move;  // for Move
};

// What one event is to the game. A key held down counts once (its repeats are
// nothing); SDL's mouse copy of a touch is nothing (the finger's press answers).
SdlInput read_sdl_event(const SDL_Event& event);

// The quiz's key for an SDL key; nullopt for a key the game does not know.
std::optional<QuizKey> quiz_key(SDL_Keycode key);
// The SDL key of an arrow (for the arrow rule, which is written for SDL's keys).
SDL_Keycode sdl_key(QuizKey key);
// The wheel's steps, a flipped wheel turned back.
long long wheel_steps(const SDL_MouseWheelEvent& wheel);

}  // namespace boramsol
