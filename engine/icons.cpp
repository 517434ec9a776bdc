// SPDX-License-Identifier: Apache-2.0
// The icon loader and its process-wide cache, with smooth down-scaling.

#include "engine/icons.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/platform_utils.h"

namespace boramsol {

namespace {

constexpr Uint32 ICON_FORMAT = SDL_PIXELFORMAT_ARGB8888;

void ensure_image_loader() {
    // Loading works without it, but it keeps the PNG decoder loaded for the whole run.
    static const int started = IMG_Init(IMG_INIT_PNG);
    (void)started;
}

// Icons are plain file names inside the icons folder: anything that names a folder,
// climbs out of it or points elsewhere is refused.
bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::filesystem::path utf8_file_name(std::string_view name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string utf8_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Reads the pixels of a 32-bit ARGB surface into a plain array, row by row.
std::vector<Uint32> read_pixels(SDL_Surface* s) {
    std::vector<Uint32> pixels(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
    if (SDL_LockSurface(s) != 0) return {};
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w), row,
                    static_cast<std::size_t>(s->w) * sizeof(Uint32));
    }
    SDL_UnlockSurface(s);
    return pixels;
}

// One source pixel's share of a target pixel along one axis.
struct Share {
    int source = 0;
    std::int64_t weight = 0;
};

// Which source pixels each of `target` pixels covers, and how much of each. Lengths
// are counted in 1/target of a source pixel, so every share is a whole number and a
// target pixel's shares add up to `source` exactly.
std::vector<std::vector<Share>> axis_shares(int source, int target) {
    std::vector<std::vector<Share>> shares(static_cast<std::size_t>(target));
    for (int t = 0; t < target; ++t) {
        const std::int64_t begin = static_cast<std::int64_t>(t) * source;
        const std::int64_t end = begin + source;
        for (auto s = static_cast<int>(begin / target); s < source; ++s) {
            const std::int64_t s_begin = static_cast<std::int64_t>(s) * target;
            if (s_begin >= end) break;
            const std::int64_t overlap = std::min(end, s_begin + target) - std::max(begin, s_begin);
            if (overlap > 0) shares[static_cast<std::size_t>(t)].push_back({s, overlap});
        }
    }
    return shares;
}

std::int64_t rounded_quotient(std::int64_t numerator, std::int64_t denominator) {
    return (numerator + denominator / 2) / denominator;
}

}  // namespace

IconCache::IconCache(std::filesystem::path icons_folder) : folder_(std::move(icons_folder)) {}

SDL_Surface* IconCache::load(std::string_view file_name, int max_size) {
    auto key = std::make_pair(std::string(file_name), max_size);
    if (auto found = entries_.find(key); found != entries_.end()) return found->second.get();

    SurfacePtr& entry = entries_[std::move(key)];
    if (!is_plain_file_name(file_name)) return nullptr;

    ensure_image_loader();
    const SurfacePtr decoded(IMG_Load(utf8_text(folder_ / utf8_file_name(file_name)).c_str()));
    if (!decoded) return nullptr;
    SurfacePtr image(SDL_ConvertSurfaceFormat(decoded.get(), ICON_FORMAT, 0));
    if (!image || image->w <= 0 || image->h <= 0) return nullptr;

    // scale = min(max / w, max / h, 1), worked out exactly: the longer side becomes
    // max_size and the other keeps its proportion, rounded down. A max_size of 0 or
    // less leaves a 1 x 1 icon, the smallest an image can be.
    const std::int64_t w = image->w;
    const std::int64_t h = image->h;
    const std::int64_t longer = std::max(w, h);
    if (max_size < longer) {
        const std::int64_t limit = std::max(max_size, 0);
        const auto new_w = static_cast<int>(std::max<std::int64_t>(1, w * limit / longer));
        const auto new_h = static_cast<int>(std::max<std::int64_t>(1, h * limit / longer));
        image = smooth_scale(image.get(), new_w, new_h);
        if (!image) return nullptr;
    }
    SDL_SetSurfaceBlendMode(image.get(), SDL_BLENDMODE_BLEND);
    entry = std::move(image);
    return entry.get();
}

IconCache& _image_cache() {
    static IconCache cache(get_resource_path("assets/icons"));
    return cache;
}

SDL_Surface* load_icon(std::string_view file_name, int max_size) {
    return _image_cache().load(file_name, max_size);
}

SurfacePtr smooth_scale(SDL_Surface* image, int width, int height) {
    if (image == nullptr || width <= 0 || height <= 0 || image->w <= 0 || image->h <= 0) return nullptr;
    const SurfacePtr source(SDL_ConvertSurfaceFormat(image, ICON_FORMAT, 0));
    if (!source) return nullptr;
    SurfacePtr result(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, ICON_FORMAT));
    if (!result) return nullptr;

    const int sw = source->w;
    const int sh = source->h;
    const std::vector<Uint32> pixels = read_pixels(source.get());
    if (pixels.empty()) return nullptr;
    const auto columns = axis_shares(sw, width);
    const auto rows = axis_shares(sh, height);
    // Every target pixel covers sw x sh units of area in all.
    const std::int64_t area = static_cast<std::int64_t>(sw) * sh;

    if (SDL_LockSurface(result.get()) != 0) return nullptr;
    for (int ty = 0; ty < height; ++ty) {
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(result->pixels) +
                                              static_cast<std::ptrdiff_t>(ty) * result->pitch);
        for (int tx = 0; tx < width; ++tx) {
            // Colours are weighted by their alpha as well as their area, so the colour of
            // a fully transparent pixel never bleeds into the edge of a shape.
            std::int64_t sum_a = 0, sum_r = 0, sum_g = 0, sum_b = 0;
            std::int64_t plain_r = 0, plain_g = 0, plain_b = 0;
            for (const Share& row : rows[static_cast<std::size_t>(ty)]) {
                const Uint32* line = pixels.data() + static_cast<std::size_t>(row.source) * static_cast<std::size_t>(sw);
                for (const Share& col : columns[static_cast<std::size_t>(tx)]) {
                    const Uint32 p = line[col.source];
                    const std::int64_t weight = row.weight * col.weight;
                    const std::int64_t a = (p >> 24) & 0xFF;
                    const std::int64_t r = (p >> 16) & 0xFF;
                    const std::int64_t g = (p >> 8) & 0xFF;
                    const std::int64_t b = p & 0xFF;
                    sum_a += weight * a;
                    sum_r += weight * a * r;
                    sum_g += weight * a * g;
                    sum_b += weight * a * b;
                    plain_r += weight * r;
                    plain_g += weight * g;
                    plain_b += weight * b;
                }
            }
            std::int64_t r = 0, g = 0, b = 0;
            if (sum_a > 0) {
                r = rounded_quotient(sum_r, sum_a);
                g = rounded_quotient(sum_g, sum_a);
                b = rounded_quotient(sum_b, sum_a);
            } else {  // all transparent: keep the plain average colour
                r = rounded_quotient(plain_r, area);
                g = rounded_quotient(plain_g, area);
                b = rounded_quotient(plain_b, area);
            }
            const std::int64_t a = rounded_quotient(sum_a, area);
            out[tx] = static_cast<Uint32>((a << 24) | (r << 16) | (g << 8) | b);
        }
    }
    SDL_UnlockSurface(result.get());
    SDL_SetSurfaceBlendMode(result.get(), SDL_BLENDMODE_BLEND);
    return result;
}

}  // namespace boramsol
