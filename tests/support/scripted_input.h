// SPDX-License-Identifier: Apache-2.0
#pragma once
// Input for a game without a window: events queued in advance and handed out in
// order, and the events a player makes. Shared by the tests and the benchmarks.

#include <SDL.h>

#include <deque>

#include "platform/display.h"

namespace engine_test {

using namespace boramsol;

// Input events queued by the test and handed out in order.
class ScriptedEvents final : public EventSource {
public:
    bool poll(SDL_Event& event) override {
        if (queue.empty()) return false;
        event = queue.front();
        queue.pop_front();
        return true;
    }
    std::deque<SDL_Event> queue;
};

inline SDL_Event key_event(SDL_Keycode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat;
    return e;
}

inline SDL_Event click_event(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event finger_event(float x, float y) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

inline SDL_Event wheel_event(int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

inline SDL_Event quit_event() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

}  // namespace engine_test
