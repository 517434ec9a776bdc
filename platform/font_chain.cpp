// SPDX-License-Identifier: Apache-2.0
// A text drawn by the interface font and, for what it lacks, further faces.

#include "platform/font_chain.h"

// The browser draws names in its page: nothing here goes into its build.
#if !defined(__EMSCRIPTEN__)

#include <SDL_ttf.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "common/utf8.h"

namespace boramsol {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Characters that show nothing by themselves: joiners, direction marks, variation
// selectors (the one after an emoji), the byte order mark. When no face has one it is
// left out rather than shown as a replacement character.
bool shows_nothing(char32_t c) {
    return c == 0x00AD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

bool provides(const FontHandle& face, char32_t c) {
    return face && TTF_GlyphIsProvided32(face.get(), static_cast<Uint32>(c)) != 0;
}

// The width of one run in its face; 0 when it cannot be measured.
int run_width(const FontHandle& face, const std::string& text) {
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(face.get(), text.c_str(), &width, &height) != 0) return 0;
    return std::max(width, 0);
}

}  // namespace

std::vector<TextRun> split_into_runs(std::u32string_view text, const std::function<int(char32_t)>& face_for) {
    std::vector<TextRun> runs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int face = face_for(text[i]);
        if (!runs.empty() && runs.back().face == face) {
            runs.back().end = i + 1;
        } else {
            runs.push_back(TextRun{face, i, i + 1});
        }
    }
    return runs;
}

FallbackFaces::FallbackFaces(int pixel_size, FallbackSources sources)
    : pixel_size_(pixel_size), sources_(std::move(sources)) {}

const FontHandle* FallbackFaces::open(const std::string& path, long face_index, FontOrigin origin) {
    for (const auto& face : faces_) {
        if (face->source() == path && face->face_index() == face_index) return face.get();
    }
    const std::pair<std::string, long> key{path, face_index};
    if (std::find(failed_.begin(), failed_.end(), key) != failed_.end()) return nullptr;
    auto face = std::make_unique<FontHandle>(FontHandle::open_file(path, pixel_size_, face_index, origin));
    if (!*face) {
        failed_.push_back(key);
        return nullptr;
    }
    faces_.push_back(std::move(face));
    return faces_.back().get();
}

const FontHandle* FallbackFaces::face_for(char32_t c) {
    if (const auto it = found_.find(c); it != found_.end()) return it->second;
    const FontHandle* found = nullptr;
    // A face already open that has it: no search, no file opened.
    for (const auto& face : faces_) {
        if (provides(*face, c)) {
            found = face.get();
            break;
        }
    }
    if (found == nullptr && sources_.find_system_fonts_for) {
        std::vector<SystemFontFile> files;
        try {
            files = sources_.find_system_fonts_for(c);
        } catch (const std::exception&) {
            files.clear();
        }
        for (const SystemFontFile& file : files) {
            const FontHandle* face = open(file.path, file.face_index, FontOrigin::system_font);
            if (face != nullptr && provides(*face, c)) {
                found = face;
                break;
            }
        }
    }
    if (found == nullptr && !names_font_tried_ && !sources_.names_font_path.empty()) {
        names_font_tried_ = true;
        const FontHandle* face = open(sources_.names_font_path, 0, FontOrigin::default_font);
        if (face != nullptr && provides(*face, c)) found = face;
    }
    found_.emplace(c, found);
    return found;
}

std::vector<std::string> FallbackFaces::opened_sources() const {
    std::vector<std::string> sources;
    for (const auto& face : faces_) sources.push_back(face->source());
    return sources;
}

bool FontChain::primary_covers(std::string_view text) const {
    for (const char32_t c : utf8_decode(text)) {
        if (!provides(primary_, c)) return false;
    }
    return true;
}

std::vector<FontChain::FaceRun> FontChain::runs(std::string_view text) const {
    const std::u32string characters = utf8_decode(text.substr(0, text.find('\0')));
    // Faces by their index in the chain, the interface font first.
    std::vector<const FontHandle*> faces{&primary_};
    const auto index_of = [&faces](const FontHandle* face) {
        const auto it = std::find(faces.begin(), faces.end(), face);
        if (it != faces.end()) return static_cast<int>(it - faces.begin());
        faces.push_back(face);
        return static_cast<int>(faces.size() - 1);
    };
    const auto face_for = [&](char32_t c) {
        if (provides(primary_, c)) return 0;
        const FontHandle* face = fallback_.face_for(c);
        return face != nullptr ? index_of(face) : TextRun::NO_FACE;
    };
    // What draws the replacement character, looked for once a text needs it: the first
    // face that has it, else the interface font (whose missing-glyph box then stands
    // for it).
    const FontHandle* replacement = nullptr;
    const auto replacement_face = [&]() {
        if (replacement == nullptr) {
            replacement = &primary_;
            if (!provides(primary_, REPLACEMENT)) {
                if (const FontHandle* face = fallback_.face_for(REPLACEMENT)) replacement = face;
            }
        }
        return replacement;
    };

    std::vector<FaceRun> out;
    for (const TextRun& run : split_into_runs(characters, face_for)) {
        FaceRun piece{run.face == TextRun::NO_FACE ? replacement_face() : faces[static_cast<std::size_t>(run.face)],
                      {}};
        for (std::size_t i = run.begin; i < run.end; ++i) {
            if (run.face != TextRun::NO_FACE) {
                append_utf8(piece.text, characters[i]);
            } else if (!shows_nothing(characters[i])) {
                append_utf8(piece.text, REPLACEMENT);
            }
        }
        if (piece.text.empty()) continue;
        if (!out.empty() && out.back().face == piece.face) {
            out.back().text += piece.text;
        } else {
            out.push_back(std::move(piece));
        }
    }
    return out;
}

TextSize FontChain::measure(std::string_view text) const {
    if (!primary_) return {};
    // A text of marks alone measures as the empty text does.
    int width = 0;
    for (const FaceRun& run : runs(text)) width += run_width(*run.face, run.text);
    return {width, primary_.height()};
}

SurfacePtr FontChain::render(std::string_view text, Color color) const {
    if (!primary_) return nullptr;
    const std::vector<FaceRun> pieces = runs(text);
    if (pieces.empty()) return nullptr;
    const SDL_Color fg{color.r, color.g, color.b, 255};
    std::vector<SurfacePtr> images;
    int width = 0;
    for (const FaceRun& run : pieces) {
        SurfacePtr image(TTF_RenderUTF8_Blended(run.face->get(), run.text.c_str(), fg));
        if (image) width += image->w;
        images.push_back(std::move(image));
    }
    const int height = primary_.height();
    if (width <= 0 || height <= 0) return nullptr;
    SurfacePtr line(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!line) return nullptr;
    SDL_FillRect(line.get(), nullptr, SDL_MapRGBA(line->format, color.r, color.g, color.b, 0));
    const int baseline = TTF_FontAscent(primary_.get());
    int x = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SDL_Surface* image = images[i].get();
        if (image == nullptr) continue;
        // The runs sit side by side, so each is copied as it is, its coverage kept.
        SDL_SetSurfaceBlendMode(image, SDL_BLENDMODE_NONE);
        SDL_Rect at{x, baseline - TTF_FontAscent(pieces[i].face->get()), image->w, image->h};
        SDL_BlitSurface(image, nullptr, line.get(), &at);
        x += image->w;
    }
    return line;
}

void attach_fallback(FontHandle& font, const FallbackSources& sources) {
    if (font) font.set_fallback(std::make_shared<FallbackFaces>(font.pixel_size(), sources));
}

FallbackSources default_fallback_sources() {
    return FallbackSources{find_system_fonts_for,
                           path_to_utf8(resource_folder() / "assets" / "fonts" / "BoramsolNamesSans.ttf")};
}

}  // namespace boramsol

#endif  // !__EMSCRIPTEN__
