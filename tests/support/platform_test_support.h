// SPDX-License-Identifier: Apache-2.0
#pragma once
// Helpers shared by the platform and font tests.

#include <SDL_ttf.h>

#include <filesystem>

#include "platform/font.h"
#include "tests/support/temp_folder.h"

namespace boramsol::testing_support {

// A sound Korean TrueType file that Debian's fonts-nanum installs.
inline const std::filesystem::path NANUM_GOTHIC = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// The font draws Hangul: the first and last syllables and those of the game's name.
inline bool covers_korean(const FontHandle& font) {
    for (Uint32 syllable : {0xAC00u, 0xD7A3u, 0xBCF4u, 0xB78Cu, 0xC194u}) {
        if (!TTF_GlyphIsProvided32(font.get(), syllable)) return false;
    }
    return true;
}

}  // namespace boramsol::testing_support
