// SPDX-License-Identifier: Apache-2.0
#pragma once
// A one-line text drawn by several faces, for a player's name on the desktop: the
// interface font first, and for each character it lacks a further face that has it:
// an installed font (fontconfig on Linux, the Windows font folder), else the game's
// names font (assets/fonts/BoramsolNamesSans.ttf: every Hangul syllable and Latin to
// Latin Extended-A). Each further face is opened only when a text first needs it, so a
// text the interface font covers opens nothing more.
//
// A character that no face has (a colour emoji, a script nobody installed) is drawn as
// one replacement character (U+FFFD); one that shows nothing by itself (a joiner, a
// direction mark, the variation selector after an emoji) is then left out. Right-to-left letters are drawn in the order they
// are stored, left to right: a name in Arabic or Hebrew reads mirrored, but every
// letter shows and nothing else moves.
//
// The browser build draws names in its page only; none of this is built into it.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/color.h"
#include "platform/font.h"
#include "platform/platform_utils.h"
#include "platform/sdl_handles.h"

namespace boramsol {

// One stretch of a text that one face draws: characters [begin, end) of the decoded
// text; `face` is the index of the face in the chain (0 the interface font), or
// NO_FACE for characters no face has.
struct TextRun {
    static constexpr int NO_FACE = -1;
    int face = NO_FACE;
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Cuts `text` into the longest runs that one face draws: each character goes to the
// face `face_for` names for it. Neighbours of the same face are one run.
std::vector<TextRun> split_into_runs(std::u32string_view text, const std::function<int(char32_t)>& face_for);

// Where the further faces come from; tests give other ones.
struct FallbackSources {
    // Installed faces that may have the character, best first (each is opened and
    // asked); none when the machine has none or none is looked for.
    std::function<std::vector<SystemFontFile>(char32_t)> find_system_fonts_for;
    // The names font's file (UTF-8); empty for none.
    std::string names_font_path;
};
// The installed faces that have `c`, best first: by fontconfig on Linux (outline faces
// only: colour emoji do not scale to the game's sizes), on Windows the font folder's
// faces that cover most (Malgun Gothic, Segoe UI, Segoe UI Symbol, Segoe UI Emoji,
// which draws in one colour here). Each character is looked up once per run.
std::vector<SystemFontFile> find_system_fonts_for(char32_t c);
// fontconfig or the Windows font folder, and the names font in the resource folder.
FallbackSources default_fallback_sources();

// The further faces at one pixel size, opened as texts need them. Shared by the
// handles of that size (FontHandle::set_fallback).
class FallbackFaces {
public:
    FallbackFaces(int pixel_size, FallbackSources sources);

    // The opened face that draws `c`, opening one if need be; null when none does.
    const FontHandle* face_for(char32_t c);
    // Where the faces opened so far come from, in the order they were opened.
    std::vector<std::string> opened_sources() const;
    int pixel_size() const { return pixel_size_; }

private:
    const FontHandle* open(const std::string& path, long face_index, FontOrigin origin);

    int pixel_size_;
    FallbackSources sources_;
    std::vector<std::unique_ptr<FontHandle>> faces_;
    // Faces (file, index) that did not open, not tried again.
    std::vector<std::pair<std::string, long>> failed_;
    bool names_font_tried_ = false;
    // What each character met (null: no face has it).
    std::unordered_map<char32_t, const FontHandle*> found_;
};

// The interface font with its further faces.
class FontChain {
public:
    FontChain(const FontHandle& primary, FallbackFaces& fallback) : primary_(primary), fallback_(fallback) {}

    // True when the interface font alone draws every character of `text`.
    bool primary_covers(std::string_view text) const;
    // Pixel size of the one-line text; the height is the interface font's.
    TextSize measure(std::string_view text) const;
    // The text rendered run by run on one transparent image as high as the interface
    // font's, every face on the interface font's baseline. Null for an empty text (or
    // one of nothing but marks that show nothing).
    SurfacePtr render(std::string_view text, Color color) const;

private:
    struct FaceRun {
        const FontHandle* face;
        std::string text;
    };
    std::vector<FaceRun> runs(std::string_view text) const;

    const FontHandle& primary_;
    FallbackFaces& fallback_;
};

// Gives `font` the further faces of its size from `sources` (desktop only).
void attach_fallback(FontHandle& font, const FallbackSources& sources);

}  // namespace boramsol
