// TrueType faces and the text images they render.
//
// Every open handle holds one reference on SDL_ttf (TTF_Init when it opens, TTF_Quit
// when it closes), so FreeType stays up exactly as long as some handle needs it.

#include "platform/font.h"

#include <SDL_ttf.h>

#include <climits>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace boramsol {

namespace {

// Takes one reference on the font subsystem; false (and nothing held) on failure.
bool acquire_ttf() { return TTF_Init() == 0; }

}  // namespace

FontHandle FontHandle::open_file(const std::string& path, int pixel_size, long face_index,
                                 FontOrigin origin) {
    if (pixel_size <= 0) {
        SDL_SetError("font size %d is not positive", pixel_size);
        return {};
    }
    if (face_index < 0) {
        SDL_SetError("font face index %ld is negative", face_index);
        return {};
    }
    if (!acquire_ttf()) return {};
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixel_size, face_index);
    if (font == nullptr) {
        TTF_Quit();
        return {};
    }
    return FontHandle(font, pixel_size, face_index, origin, path);
}

FontHandle FontHandle::open_static_memory(const unsigned char* data, std::size_t size,
                                          int pixel_size, FontOrigin origin,
                                          std::string source_name) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        SDL_SetError("font data is missing or too large");
        return {};
    }
    if (pixel_size <= 0) {
        SDL_SetError("font size %d is not positive", pixel_size);
        return {};
    }
    if (!acquire_ttf()) return {};
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr) {
        TTF_Quit();
        return {};
    }
    // SDL_ttf closes the stream itself, also when opening fails.
    TTF_Font* font = TTF_OpenFontRW(stream, 1, pixel_size);
    if (font == nullptr) {
        TTF_Quit();
        return {};
    }
    return FontHandle(font, pixel_size, 0, origin, std::move(source_name));
}

// The rendered texts of one handle, least recently used first out.
class FontHandle::TextImages {
public:
    SDL_Surface* find(const std::string& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        entries_.splice(entries_.end(), entries_, it->second);  // now the most recent
        return it->second->image.get();
    }
    SDL_Surface* add(std::string key, SurfacePtr image) {
        SDL_Surface* kept = image.get();
        const std::size_t bytes = static_cast<std::size_t>(image->h) * static_cast<std::size_t>(image->pitch);
        // Make room first; the newest image stays even when it alone is over budget.
        while (!entries_.empty() && bytes_ + bytes > TEXT_IMAGE_BUDGET) {
            bytes_ -= entries_.front().bytes;
            index_.erase(entries_.front().key);
            entries_.pop_front();
        }
        entries_.push_back(Entry{key, std::move(image), bytes});
        index_.emplace(std::move(key), std::prev(entries_.end()));
        bytes_ += bytes;
        return kept;
    }

private:
    struct Entry {
        std::string key;
        SurfacePtr image;
        std::size_t bytes = 0;
    };
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};

SDL_Surface* FontHandle::text_image(std::string_view text, Color color) const {
    if (font_ == nullptr) return nullptr;
    const std::string_view line = text.substr(0, text.find('\0'));
    if (line.empty()) return nullptr;
    // The colour first, then the text (which holds no NUL).
    std::string key;
    key.reserve(line.size() + 3);
    key += static_cast<char>(color.r);
    key += static_cast<char>(color.g);
    key += static_cast<char>(color.b);
    key += line;
    if (!text_images_) text_images_ = std::make_unique<TextImages>();
    if (SDL_Surface* kept = text_images_->find(key)) return kept;
    SurfacePtr image = render(line, color);
    if (!image) return nullptr;
    return text_images_->add(std::move(key), std::move(image));
}

FontHandle::FontHandle(TTF_Font* font, int pixel_size, long face_index, FontOrigin origin,
                       std::string source)
    : font_(font),
      pixel_size_(pixel_size),
      face_index_(face_index),
      origin_(origin),
      source_(std::move(source)) {}

FontHandle::FontHandle() = default;

FontHandle::FontHandle(FontHandle&& other) noexcept
    : font_(std::exchange(other.font_, nullptr)),
      pixel_size_(std::exchange(other.pixel_size_, 0)),
      face_index_(std::exchange(other.face_index_, 0)),
      origin_(other.origin_),
      source_(std::move(other.source_)),
      text_images_(std::move(other.text_images_)) {
    other.source_.clear();
}

FontHandle& FontHandle::operator=(FontHandle&& other) noexcept {
    if (this != &other) {
        reset();
        font_ = std::exchange(other.font_, nullptr);
        pixel_size_ = std::exchange(other.pixel_size_, 0);
        face_index_ = std::exchange(other.face_index_, 0);
        origin_ = other.origin_;
        source_ = std::move(other.source_);
        other.source_.clear();
        text_images_ = std::move(other.text_images_);
    }
    return *this;
}

FontHandle::~FontHandle() { reset(); }

void FontHandle::reset() noexcept {
    text_images_.reset();
    if (font_ != nullptr) {
        TTF_CloseFont(font_);
        font_ = nullptr;
        TTF_Quit();
    }
    pixel_size_ = 0;
    face_index_ = 0;
}

int FontHandle::line_size() const { return font_ != nullptr ? TTF_FontLineSkip(font_) : 0; }

int FontHandle::height() const { return font_ != nullptr ? TTF_FontHeight(font_) : 0; }

TextSize FontHandle::measure(std::string_view text) const {
    if (font_ == nullptr) return {};
    const std::string line(text.substr(0, text.find('\0')));
    if (line.empty()) return {0, height()};
    int width = 0;
    int text_height = 0;
    if (TTF_SizeUTF8(font_, line.c_str(), &width, &text_height) != 0) return {0, height()};
    return {width, text_height};
}

SurfacePtr FontHandle::render(std::string_view text, Color color) const {
    if (font_ == nullptr) return nullptr;
    // Texts go to SDL_ttf as C strings, so a text ends at its first NUL, as when measured.
    const std::string line(text.substr(0, text.find('\0')));
    if (line.empty()) return nullptr;
    const SDL_Color fg{color.r, color.g, color.b, 255};
    return SurfacePtr(TTF_RenderUTF8_Blended(font_, line.c_str(), fg));
}

}  // namespace boramsol
