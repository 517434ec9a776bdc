// SPDX-License-Identifier: Apache-2.0
#pragma once
// Icons for picture questions, picture options and study screens: PNG files under
// the resource folder's assets/icons, decoded once per (file name, largest size),
// scaled down smoothly to fit that size, and kept for the rest of the run. A file
// that cannot be loaded is remembered as missing and never read again.

#include <SDL.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sdl_handles.h"

namespace boramsol {

class IconCache {
public:
    explicit IconCache(std::filesystem::path icons_folder);

    // The icon `file_name` scaled (never enlarged) to fit max_size x max_size, in
    // 32-bit ARGB with per-pixel alpha; nullptr when it cannot be loaded. The image
    // belongs to the cache and lives as long as it does.
    SDL_Surface* load(std::string_view file_name, int max_size);

    std::size_t size() const { return entries_.size(); }
    const std::filesystem::path& icons_folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::map<std::pair<std::string, int>, SurfacePtr> entries_;  // null: could not be loaded
};

// The cache of the whole process, over get_resource_path("assets/icons").
IconCache& _image_cache();

// load() of the process-wide cache.
SDL_Surface* load_icon(std::string_view file_name, int max_size);

// `image` scaled to width x height by averaging the source pixels each target pixel
// covers (area sampling, alpha-weighted); a new 32-bit ARGB surface.
SurfacePtr smooth_scale(SDL_Surface* image, int width, int height);

}  // namespace boramsol
