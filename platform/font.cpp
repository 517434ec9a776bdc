// SPDX-License-Identifier: Apache-2.0
// TrueType faces and the text images they render.
//
// Every open handle holds one reference on SDL_ttf (TTF_Init when it opens, TTF_Quit
// when it closes), so FreeType stays up exactly as long as some handle needs it.

#include "platform/font.h"

#if !defined(__EMSCRIPTEN__)
#include "platform/font_chain.h"
#endif

#include <SDL_ttf.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__EMSCRIPTEN__)
#define BORAMSOL_MAP_FONT_FILES 1
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#define BORAMSOL_MAP_FONT_FILES 0
#endif

namespace boramsol {

namespace {

// Takes one reference on the font subsystem; false (and nothing held) on failure.
bool acquire_ttf() { return TTF_Init() == 0; }

// A font file's bytes in memory, for as long as some face reads them. Where the system
// can map files they are mapped, not copied: the pages come from the system's file
// cache when FreeType first touches them, so a face costs no read of the whole file
// (a collection of Korean faces is some 20 MB, of which a whole game touches a few)
// and the pages count only once, however many sizes read them. Elsewhere the file is
// read whole. Font files are expected to stay as they are while the game runs: an
// update that replaces a file makes a new one, and the mapping keeps the old, but a
// file cut short in place would fault when a glyph past its new end is read.
class FontBytes {
public:
    // Null, with SDL's error set, when the file cannot be read.
    static std::shared_ptr<const FontBytes> load(const std::filesystem::path& file, const std::string& path) {
        std::shared_ptr<FontBytes> bytes(new FontBytes());
#if BORAMSOL_MAP_FONT_FILES
        if (bytes->map(path)) return bytes;
#endif
        if (bytes->read(file, path)) return bytes;
        return nullptr;
    }

    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;
    ~FontBytes() {
#if BORAMSOL_MAP_FONT_FILES
        if (mapped_) munmap(const_cast<unsigned char*>(data_), size_);
#endif
    }

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    FontBytes() = default;

    static bool usable_size(std::uintmax_t size, const std::string& path) {
        if (size > 0 && size <= static_cast<std::uintmax_t>(INT_MAX)) return true;
        SDL_SetError("the font file %s is empty or too large", path.c_str());
        return false;
    }

#if BORAMSOL_MAP_FONT_FILES
    bool map(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat info {};
        bool done = false;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            usable_size(static_cast<std::uintmax_t>(info.st_size), path)) {
            const auto size = static_cast<std::size_t>(info.st_size);
            void* start = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (start != MAP_FAILED) {
                data_ = static_cast<const unsigned char*>(start);
                size_ = size;
                mapped_ = true;
                done = true;
            }
        }
        ::close(fd);  // the mapping stays
        return done;
    }
#endif

    bool read(const std::filesystem::path& file, const std::string& path) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error) {
            SDL_SetError("cannot read the font file %s", path.c_str());
            return false;
        }
        if (!usable_size(size, path)) return false;
        copy_.resize(static_cast<std::size_t>(size));
        std::ifstream in(file, std::ios::binary);
        if (!in.read(reinterpret_cast<char*>(copy_.data()), static_cast<std::streamsize>(size))) {
            SDL_SetError("cannot read the font file %s", path.c_str());
            return false;
        }
        data_ = copy_.data();
        size_ = copy_.size();
        return true;
    }

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    std::vector<unsigned char> copy_;
};

// What tells one state of a file from another without reading it.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Font files in memory, each shared by the faces open from it. An entry holds its
// bytes only while some face uses them (the faces own them; the entry only points
// to them), so a file whose faces have all closed is loaded again next time, and so
// is one whose size or time stamp has changed since.
class FontFileCache {
public:
    // The bytes of the file at `path` (UTF-8), loaded now or shared with the faces
    // already open from it; null, with SDL's error set, when it cannot be read.
    std::shared_ptr<const FontBytes> bytes(const std::string& path) {
        const std::filesystem::path file(std::u8string(path.begin(), path.end()));
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            SDL_SetError("no font file at %s", path.c_str());
            return nullptr;
        }
        FileStamp stamp{std::filesystem::file_size(file, error), {}};
        if (!error) stamp.written = std::filesystem::last_write_time(file, error);
        if (error) {
            SDL_SetError("cannot read the font file %s", path.c_str());
            return nullptr;
        }
        Entry& entry = entries_[path];
        if (std::shared_ptr<const FontBytes> shared = entry.bytes.lock(); shared && entry.stamp == stamp) {
            return shared;
        }
        std::shared_ptr<const FontBytes> loaded = FontBytes::load(file, path);
        entry = Entry{loaded, stamp};
        return loaded;
    }

private:
    struct Entry {
        std::weak_ptr<const FontBytes> bytes;
        FileStamp stamp;
    };

    std::map<std::string, Entry> entries_;
};

FontFileCache& font_files() {
    static FontFileCache cache;
    return cache;
}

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
    std::shared_ptr<const FontBytes> bytes = font_files().bytes(path);
    if (!bytes) return {};
    if (!acquire_ttf()) return {};
    SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (stream == nullptr) {
        TTF_Quit();
        return {};
    }
    // SDL_ttf closes the stream itself, also when opening fails.
    TTF_Font* font = TTF_OpenFontIndexRW(stream, 1, pixel_size, face_index);
    if (font == nullptr) {
        TTF_Quit();
        return {};
    }
    return FontHandle(font, pixel_size, face_index, origin, path, std::move(bytes));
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
    return FontHandle(font, pixel_size, 0, origin, std::move(source_name), nullptr);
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
                       std::string source, std::shared_ptr<const void> bytes)
    : font_(font),
      bytes_(std::move(bytes)),
      pixel_size_(pixel_size),
      face_index_(face_index),
      origin_(origin),
      source_(std::move(source)) {}

FontHandle::FontHandle() = default;

FontHandle::FontHandle(FontHandle&& other) noexcept
    : font_(std::exchange(other.font_, nullptr)),
      bytes_(std::move(other.bytes_)),
      pixel_size_(std::exchange(other.pixel_size_, 0)),
      face_index_(std::exchange(other.face_index_, 0)),
      origin_(other.origin_),
      source_(std::move(other.source_)),
      text_images_(std::move(other.text_images_))
#if !defined(__EMSCRIPTEN__)
      ,
      fallback_(std::move(other.fallback_))
#endif
{
    other.source_.clear();
}

FontHandle& FontHandle::operator=(FontHandle&& other) noexcept {
    if (this != &other) {
        reset();
        font_ = std::exchange(other.font_, nullptr);
        bytes_ = std::move(other.bytes_);
        pixel_size_ = std::exchange(other.pixel_size_, 0);
        face_index_ = std::exchange(other.face_index_, 0);
        origin_ = other.origin_;
        source_ = std::move(other.source_);
        other.source_.clear();
        text_images_ = std::move(other.text_images_);
#if !defined(__EMSCRIPTEN__)
        fallback_ = std::move(other.fallback_);
#endif
    }
    return *this;
}

FontHandle::~FontHandle() { reset(); }

void FontHandle::reset() noexcept {
    text_images_.reset();
#if !defined(__EMSCRIPTEN__)
    fallback_.reset();
#endif
    if (font_ != nullptr) {
        TTF_CloseFont(font_);
        font_ = nullptr;
        TTF_Quit();
    }
    bytes_.reset();  // only after the face that reads them has closed
    pixel_size_ = 0;
    face_index_ = 0;
}

int FontHandle::line_size() const { return font_ != nullptr ? TTF_FontLineSkip(font_) : 0; }

int FontHandle::height() const { return font_ != nullptr ? TTF_FontHeight(font_) : 0; }

TextSize FontHandle::measure(std::string_view text) const {
    if (font_ == nullptr) return {};
    const std::string line(text.substr(0, text.find('\0')));
    if (line.empty()) return {0, height()};
#if !defined(__EMSCRIPTEN__)
    if (fallback_) {
        const FontChain chain(*this, *fallback_);
        if (!chain.primary_covers(line)) return chain.measure(line);
    }
#endif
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
#if !defined(__EMSCRIPTEN__)
    if (fallback_) {
        const FontChain chain(*this, *fallback_);
        if (!chain.primary_covers(line)) return chain.render(line, color);
    }
#endif
    const SDL_Color fg{color.r, color.g, color.b, 255};
    return SurfacePtr(TTF_RenderUTF8_Blended(font_, line.c_str(), fg));
}

}  // namespace boramsol
