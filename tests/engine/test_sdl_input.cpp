// SPDX-License-Identifier: Apache-2.0
// SDL's events as the quiz's moves.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/sdl_input.h"
#include "tests/support/scripted_input.h"

using namespace boramsol;
using engine_test::click_event;
using engine_test::finger_event;
using engine_test::key_event;
using engine_test::wheel_event;

// Puts hand-built SDL events through read_sdl_event and compares the kind and the optional move
// that come back with a table. Several rows take an event that counts and alter one detail, such
// as the repeat count, the button or the mouse id, so a failure points at one rule. A left click
// and a finger give a Press that carries no move.
TEST(SdlInput, EventsBecomeTheQuizsMovesOrNothing) {
    SDL_Event flipped = wheel_event(3);
    // Nothing but the direction differs from a plain wheel of 3, so the row expects the sign
    // turned: 3 steps become WheelMove{-3}.
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    SDL_Event key_up = key_event(SDLK_SPACE);
    key_up.type = SDL_KEYUP;
    struct Row {
        std::string name;
        SDL_Event event;
        SdlInputKind kind;
        std::optional<Move> move;
    };
    const std::vector<Row> table = {
        {"Space", key_event(SDLK_SPACE), SdlInputKind::Move, KeyMove{QuizKey::Space}},
        {"Return", key_event(SDLK_RETURN), SdlInputKind::Move, KeyMove{QuizKey::Return}},
        {"I", key_event(SDLK_i), SdlInputKind::Move, KeyMove{QuizKey::Guide}},
        {"S", key_event(SDLK_s), SdlInputKind::Move, KeyMove{QuizKey::Gentle}},
        {"an arrow", key_event(SDLK_LEFT), SdlInputKind::Move, KeyMove{QuizKey::Left}},
        {"a held key's repeat", key_event(SDLK_SPACE, 1), SdlInputKind::Nothing, std::nullopt},
        {"a key let go", key_up, SdlInputKind::Nothing, std::nullopt},
        {"keypad Enter", key_event(SDLK_KP_ENTER), SdlInputKind::Nothing, std::nullopt},
        {"another key", key_event(SDLK_a), SdlInputKind::Nothing, std::nullopt},
        {"the left button", click_event(5, 5), SdlInputKind::Press, std::nullopt},
        {"the right button", click_event(5, 5, SDL_BUTTON_RIGHT), SdlInputKind::Nothing, std::nullopt},
        {"SDL's copy of a touch", click_event(5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), SdlInputKind::Nothing,
         std::nullopt},
        {"a finger", finger_event(0.01f, 0.01f), SdlInputKind::Press, std::nullopt},
        {"the wheel", wheel_event(-2), SdlInputKind::Move, WheelMove{-2}},
        {"a flipped wheel", flipped, SdlInputKind::Move, WheelMove{-3}},
        {"the close", close, SdlInputKind::Close, CloseMove{}},
        {"a window event", window, SdlInputKind::Window, std::nullopt},
    };
    for (const Row& t : table) {
        SCOPED_TRACE(t.name);
        const SdlInput input = read_sdl_event(t.event);
        EXPECT_EQ(input.kind, t.kind);
        // An ASSERT, because the lines below dereference both moves; with one side empty they
        // would read an optional that holds nothing.
        ASSERT_EQ(input.move.has_value(), t.move.has_value());
        if (!t.move) continue;
        // A wrong alternative is recorded here before std::get below throws on it, so the log
        // tells why. For CloseMove this is the whole check, as no figure of it is compared.
        EXPECT_EQ(input.move->index(), t.move->index());
        if (const auto* k = std::get_if<KeyMove>(&*t.move)) {
            EXPECT_EQ(std::get<KeyMove>(*input.move).key, k->key);
        }
        if (const auto* w = std::get_if<WheelMove>(&*t.move)) {
            EXPECT_EQ(std::get<WheelMove>(*input.move).steps, w->steps);
        }
    }
}
