// SPDX-License-Identifier: Apache-2.0
#pragma once
// A TrueType face loaded at one pixel size, and the text images it renders.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/color.h"
#include "platform/sdl_handles.h"

typedef struct _TTF_Font TTF_Font;

namespace boramsol {

class FallbackFaces;

struct TextSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const TextSize&, const TextSize&) = default;
};

// Where a font came from in the fallback chain of load_ui_font.
enum class FontOrigin { candidate_file, system_font, default_font };

// Owns one TTF_Font. Holds the font subsystem open for as long as it lives, so a
// handle may outlive every other user of SDL_ttf safely. Move-only.
class FontHandle {
public:
    // Opens face `face_index` of the file at `path` (UTF-8) at `pixel_size`.
    // Returns an empty handle when the file cannot be loaded. The file is loaded once
    // (mapped into memory where the system can, else read whole): handles open at the
    // same time share its bytes, whatever their sizes or faces, and FreeType reads
    // glyphs from memory instead of seeking in the file. A file that has changed on
    // disk (its size or time stamp) since the open handles loaded it is loaded anew.
    static FontHandle open_file(const std::string& path, int pixel_size, long face_index,
                                FontOrigin origin);
    // Opens a font held in memory that lives for the whole run (the built-in font).
    static FontHandle open_static_memory(const unsigned char* data, std::size_t size, int pixel_size,
                                         FontOrigin origin, std::string source_name);

    FontHandle();
    FontHandle(FontHandle&& other) noexcept;
    FontHandle& operator=(FontHandle&& other) noexcept;
    FontHandle(const FontHandle&) = delete;
    FontHandle& operator=(const FontHandle&) = delete;
    ~FontHandle();

    explicit operator bool() const { return font_ != nullptr; }

    // Recommended distance between baselines, in pixels.
    int line_size() const;
    // Height of every rendered text image (not the line size).
    int height() const;
    // Pixel size of a one-line text; {0, height()} for an empty text.
    TextSize measure(std::string_view text) const;
    // Renders a one-line text, anti-aliased, in one colour on a transparent
    // background. An empty text is never rendered: the result is then null.
    SurfacePtr render(std::string_view text, Color color) const;
    // The same image, kept by the handle for later calls with the same text and
    // colour (the most recently used ones, within TEXT_IMAGE_BUDGET bytes). The
    // handle owns it; it stays valid until this handle renders TEXT_IMAGE_BUDGET
    // bytes of other texts, or is moved from or destroyed. Null for an empty text.
    SDL_Surface* text_image(std::string_view text, Color color) const;
    static constexpr std::size_t TEXT_IMAGE_BUDGET = 4u << 20;

    // Further faces for the characters this face lacks (font_chain.h): measure, render
    // and text_image then draw a text this face cannot draw whole by runs of faces.
    // Desktop only; null (the default) draws with this face alone.
#if !defined(__EMSCRIPTEN__)
    void set_fallback(std::shared_ptr<FallbackFaces> fallback) { fallback_ = std::move(fallback); }
#endif

    int pixel_size() const { return pixel_size_; }
    FontOrigin origin() const { return origin_; }
    // The file path (or built-in name) the face was loaded from, and its face index.
    const std::string& source() const { return source_; }
    long face_index() const { return face_index_; }
    TTF_Font* get() const { return font_; }

private:
    // Takes over an opened font and the font-subsystem reference that came with it,
    // and the bytes it was opened from when it reads them from memory.
    FontHandle(TTF_Font* font, int pixel_size, long face_index, FontOrigin origin,
               std::string source, std::shared_ptr<const void> bytes);
    void reset() noexcept;

    TTF_Font* font_ = nullptr;
    // What font_ reads its glyphs from, kept until font_ is closed (null for the
    // built-in font, which lives in the program).
    std::shared_ptr<const void> bytes_;
    int pixel_size_ = 0;
    long face_index_ = 0;
    FontOrigin origin_ = FontOrigin::default_font;
    std::string source_;
    class TextImages;
    mutable std::unique_ptr<TextImages> text_images_;
#if !defined(__EMSCRIPTEN__)
    std::shared_ptr<FallbackFaces> fallback_;
#endif
};

}  // namespace boramsol
