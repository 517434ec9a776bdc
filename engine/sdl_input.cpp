// SPDX-License-Identifier: Apache-2.0
#include "engine/sdl_input.h"

namespace boramsol {

// Letters match by keycode, so they follow the keyboard layout. A key added here needs its
// counterpart in sdl_key.
std::optional<QuizKey> quiz_key(SDL_Keycode key) {
    switch (key) {
        case SDLK_SPACE: return QuizKey::Space;
        case SDLK_RETURN: return QuizKey::Return;
        case SDLK_ESCAPE: return QuizKey::Escape;
        case SDLK_LEFT: return QuizKey::Left;
        case SDLK_RIGHT: return QuizKey::Right;
        case SDLK_UP: return QuizKey::Up;
        case SDLK_DOWN: return QuizKey::Down;
        case SDLK_i: return QuizKey::Guide;
        case SDLK_s: return QuizKey::Gentle;
        default: return std::nullopt;
    }
}

// No default label, so compilers can warn when a new QuizKey is left out; a value outside the enum
// ends at SDLK_UNKNOWN.
SDL_Keycode sdl_key(QuizKey key) {
    switch (key) {
        case QuizKey::Space: return SDLK_SPACE;
        case QuizKey::Return: return SDLK_RETURN;
        case QuizKey::Escape: return SDLK_ESCAPE;
        case QuizKey::Left: return SDLK_LEFT;
        case QuizKey::Right: return SDLK_RIGHT;
        case QuizKey::Up: return SDLK_UP;
        case QuizKey::Down: return SDLK_DOWN;
        case QuizKey::Guide: return SDLK_i;
        case QuizKey::Gentle: return SDLK_s;
    }
    return SDLK_UNKNOWN;
}

SdlInput read_sdl_event(const SDL_Event& e) {
    switch (e.type) {
        // The move is filled in here too, although the kind is not Move.
        case SDL_QUIT: return {SdlInputKind::Close, CloseMove{}};
        case SDL_KEYDOWN:
            if (e.key.repeat != 0) return {};
            if (const std::optional<QuizKey> key = quiz_key(e.key.keysym.sym)) return {SdlInputKind::Move, KeyMove{*key}};
            return {};
        case SDL_MOUSEBUTTONDOWN:
            // SDL can report one tap both as a finger and as a mouse button; without the
            // SDL_TOUCH_MOUSEID test it would count as two presses.
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) return {SdlInputKind::Press, std::nullopt};
            return {};
        case SDL_FINGERDOWN: return {SdlInputKind::Press, std::nullopt};
        case SDL_WINDOWEVENT: return {SdlInputKind::Window, std::nullopt};
        // A purely sideways scroll has y 0 and still comes out as a Move, of 0 steps.
        case SDL_MOUSEWHEEL: return {SdlInputKind::Move, WheelMove{wheel_steps(e.wheel)}};
        default: return {};
    }
}

long long wheel_steps(const SDL_MouseWheelEvent& wheel) {
    // Wide: a wild step count (INT_MIN, or turned over by a flipped wheel) does not overflow.
    long long steps = wheel.y;
    // With y = -2 on a flipped wheel the result is 2.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
    return steps;
}

}  // namespace boramsol
