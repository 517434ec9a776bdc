// SPDX-License-Identifier: Apache-2.0
#pragma once
// What may be a player's name: the rule the menu's "사람 추가" and renaming ask of a
// typed name, and that the player list asks of every name it reads back.
//
// A name is trimmed of white space and invisible marks at both ends, then counted in
// characters as code points (not bytes, and not grapheme clusters: a flag or a family
// emoji made of several code points counts as several). It is shown exactly as typed;
// it never becomes part of a path, so "../x" and "CON" are names like any other.
//
// What the type can draw of a name that the rule takes: the page's type in the browser
// draws every script and emoji the device has. On the desktop, the Korean system font
// (Malgun Gothic, Noto Sans CJK KR) draws every Hangul syllable and Latin, but the
// built-in font only the characters of the game's own texts; SDL_ttf draws no colour
// emoji (an empty box), and right-to-left letters in the order they were typed, not
// turned around. Such names are still names: nothing is lost, only drawn less well.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace boramsol {

inline constexpr std::size_t PLAYER_NAME_MAX_CHARACTERS = 20;

enum class NameProblem {
    None,
    Empty,             // nothing left after trimming (empty, spaces, invisible marks only)
    TooLong,           // more than PLAYER_NAME_MAX_CHARACTERS after trimming
    ControlCharacter,  // a control character (NUL, tab, line break...) or a mark that
                       // turns the direction of the text around it, inside the name
    InvalidText,       // not well-formed UTF-8 (a lone surrogate, a cut sequence), a
                       // replacement character or a noncharacter
};

struct NameCheck {
    NameProblem problem = NameProblem::None;
    std::string name;  // the trimmed name, when problem is None
};

// Checks a typed name. Letters of any script, emoji and right-to-left text are names.
NameCheck check_player_name(std::string_view typed);

// The Korean sentence that tells the player what is wrong; empty for None.
std::string_view name_problem_text(NameProblem problem);

// Whether `name` (already checked) is the name of one of `names`, also when it differs
// only in the case of Latin letters. Such a name is allowed after the question
// PLAYER_NAME_DUPLICATE_TEXT.
bool is_duplicate_name(std::string_view name, const std::vector<std::string>& names);

}  // namespace boramsol
