// SPDX-License-Identifier: Apache-2.0
// Icon loading: fitting to a size, the cache of found and missing icons, refused
// names, and smooth down-scaling.

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/icons.h"
#include "platform/platform_utils.h"
#include "tests/support/temp_folder.h"

namespace boramsol {
namespace {

using testing_support::TempFolder;
namespace fs = std::filesystem;

// Channel values from 0 to 255 with alpha first, so {255, 200, 40, 10} is an opaque colour with
// red 200. They are ints so that arithmetic and failure messages show numbers, not characters.
struct Argb {
    int a, r, g, b;
};

// The caller owns the surface through the SurfacePtr. It is empty if SDL cannot create one, and
// put() and get() need a real surface.
SurfacePtr make_surface(int w, int h) {
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
}

void put(SDL_Surface* s, int x, int y, Argb c) {
    // Rows are stepped by pitch, the row's length in bytes, because SDL may pad a row beyond its w
    // * 4 bytes of pixels.
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    // Nothing is masked here: a channel above 255 would spill into its neighbour, so callers keep
    // to 0..255.
    const Uint32 v = (Uint32(c.a) << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | Uint32(c.b);
    // Copying the bytes avoids reading or writing a Uint32 through a Uint8 pointer. x * 4 holds
    // only for 32-bit surfaces.
    std::memcpy(row + x * 4, &v, 4);
}

Argb get(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 v = 0;
    std::memcpy(&v, row + x * 4, 4);
    // Undoes the packing in put(): 0xFFC8280A comes back as 255, 200, 40, 10.
    return {int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
}

// A PNG of one colour, w x h, saved as `name` in `folder`.
void write_png(const fs::path& folder, const std::string& name, int w, int h, Argb c = {255, 200, 40, 10}) {
    SurfacePtr s = make_surface(w, h);
    // A failed ASSERT leaves only this helper. The calling test runs on and then fails at its own
    // checks of the icon.
    ASSERT_TRUE(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) put(s.get(), x, y, c);
    ASSERT_EQ(IMG_SavePNG(s.get(), (folder / name).string().c_str()), 0) << IMG_GetError();
}

class IconCacheTest : public ::testing::Test {
protected:
    // Must stay above cache_: members are built in the order they are declared, and the cache
    // takes this folder's path.
    TempFolder folder_;
    IconCache cache_{folder_.path()};
};

TEST_F(IconCacheTest, FitsIntoTheSizeWithoutEnlarging) {
    write_png(folder_.path(), "wide.png", 600, 300);
    write_png(folder_.path(), "tall.png", 30, 1000);
    write_png(folder_.path(), "small.png", 100, 50);

    // The longer side sets the scale: 600 becomes 256, and 300 * 256 / 600 gives 128.
    SDL_Surface* wide = cache_.load("wide.png", 256);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->w, 256);
    EXPECT_EQ(wide->h, 128);
    EXPECT_EQ(wide->format->format, SDL_PIXELFORMAT_ARGB8888);
    // A picture of one colour must keep that colour when its pixels are averaged, wherever it is
    // sampled.
    const Argb c = get(wide, 100, 60);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(c.r, 200);
    EXPECT_EQ(c.g, 40);

    SDL_Surface* tall = cache_.load("tall.png", 10);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(tall->w, 1);  // 0.3 pixels wide would be none: a side keeps at least one
    EXPECT_EQ(tall->h, 10);

    // Already within 256, so the size stays as it is, yet the surface must still come out as
    // ARGB8888.
    SDL_Surface* small = cache_.load("small.png", 256);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->w, 100);
    EXPECT_EQ(small->h, 50);
    EXPECT_EQ(small->format->format, SDL_PIXELFORMAT_ARGB8888);
}

TEST_F(IconCacheTest, KeepsOneEntryPerNameAndSize) {
    write_png(folder_.path(), "wide.png", 600, 300);
    // load() hands out a plain pointer to a surface that the test never frees. Comparing pointers
    // later shows whether the same entry came back.
    SDL_Surface* big = cache_.load("wide.png", 256);
    SDL_Surface* little = cache_.load("wide.png", 64);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(little, nullptr);
    EXPECT_NE(big, little);
    EXPECT_EQ(little->w, 64);
    EXPECT_EQ(little->h, 32);
    EXPECT_EQ(cache_.size(), 2u);

    // Once loaded, an icon comes from the cache even when its file is gone.
    fs::remove(folder_.path() / "wide.png");
    EXPECT_EQ(cache_.load("wide.png", 256), big);
    EXPECT_EQ(cache_.load("wide.png", 64), little);
    EXPECT_EQ(cache_.size(), 2u);
}

TEST_F(IconCacheTest, MissingIconStaysMissing) {
    // This miss has to come before the file is written, or there would be no remembered failure to
    // test.
    EXPECT_EQ(cache_.load("later.png", 256), nullptr);
    write_png(folder_.path(), "later.png", 40, 40);
    // The failure is remembered: the file that appeared is not read for this size...
    EXPECT_EQ(cache_.load("later.png", 256), nullptr);
    // ...while another size is a new key and finds it.
    EXPECT_NE(cache_.load("later.png", 128), nullptr);
}

TEST_F(IconCacheTest, UnreadableFileIsMissing) {
    // Three ways to be present yet unusable: text under a picture's name, a file of no bytes, and
    // a directory.
    folder_.write("broken.png", "this is not a picture");
    folder_.write("empty.png", "");
    fs::create_directories(folder_.path() / "folder.png");
    EXPECT_EQ(cache_.load("broken.png", 256), nullptr);
    EXPECT_EQ(cache_.load("empty.png", 256), nullptr);
    EXPECT_EQ(cache_.load("folder.png", 256), nullptr);
}

TEST(IconNames, OnlyPlainFileNamesInsideTheFolderAreLoaded) {
    TempFolder root;
    const fs::path icons = root.path() / "icons";
    fs::create_directories(icons / "sub");
    write_png(root.path(), "outside.png", 8, 8);
    write_png(icons / "sub", "inner.png", 8, 8);
    IconCache cache(icons);

    // The first three names lead to real pictures when joined to the icons folder (an absolute
    // path replaces it), so null there means the name was refused, not that the file was absent.
    // The length 13 keeps the zero byte and the x after it; without it the string would end at
    // "outside.png".
    const std::vector<std::string> names = {"../outside.png", (root.path() / "outside.png").string(), "sub/inner.png", "sub\\inner.png", "",
          ".", "..", std::string("outside.png\0x", 13)};
    for (const std::string& name : names) {
        EXPECT_EQ(cache.load(name, 64), nullptr) << name;
    }
}

TEST(IconSizes, NoRoomLeavesASinglePixel) {
    TempFolder folder;
    write_png(folder.path(), "dot.png", 20, 10);
    IconCache cache(folder.path());
    // Zero and a negative limit both end at one pixel a side, not at a null icon.
    for (int max_size : {0, -5}) {
        SDL_Surface* icon = cache.load("dot.png", max_size);
        ASSERT_NE(icon, nullptr) << max_size;
        EXPECT_EQ(icon->w, 1);
        EXPECT_EQ(icon->h, 1);
    }
}

TEST(ProcessIconCache, ReadsTheResourceIcons) {
    EXPECT_EQ(_image_cache().icons_folder(), get_resource_path("assets/icons"));
    // Both calls must return the same object, or icons would not be shared between callers.
    EXPECT_EQ(&_image_cache(), &_image_cache());
    EXPECT_EQ(load_icon("no-such-icon-here.png", 64), nullptr);
}

TEST(SmoothScale, AveragesTheCoveredPixels) {
    // Black and white checks average to mid grey.
    SurfacePtr checks = make_surface(2, 2);
    // Two black and two white pixels average to 510 / 4 = 127.5, so the check below allows either
    // rounding.
    put(checks.get(), 0, 0, {255, 0, 0, 0});
    put(checks.get(), 1, 0, {255, 255, 255, 255});
    put(checks.get(), 0, 1, {255, 255, 255, 255});
    put(checks.get(), 1, 1, {255, 0, 0, 0});
    SurfacePtr grey = smooth_scale(checks.get(), 1, 1);
    ASSERT_TRUE(grey);
    const Argb g = get(grey.get(), 0, 0);
    EXPECT_EQ(g.a, 255);
    EXPECT_NEAR(g.r, 128, 1);
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);

    // Three pixels onto two: the middle one is split half and half.
    SurfacePtr row = make_surface(3, 1);
    // Each target pixel covers 1.5 source pixels. The left one is (0 + 0.5 * 255) / 1.5 = 85, the
    // right one (0.5 * 255 + 255) / 1.5 = 255.
    put(row.get(), 0, 0, {255, 0, 0, 0});
    put(row.get(), 1, 0, {255, 255, 255, 255});
    put(row.get(), 2, 0, {255, 255, 255, 255});
    SurfacePtr two = smooth_scale(row.get(), 2, 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(get(two.get(), 0, 0).r, 85);
    EXPECT_EQ(get(two.get(), 1, 0).r, 255);
}

TEST(SmoothScale, TransparentPixelsDoNotDarkenEdges) {
    SurfacePtr edge = make_surface(2, 1);
    put(edge.get(), 0, 0, {255, 250, 120, 20});
    // The clear pixel is stored as black. Colours must be weighted by alpha: a plain average would
    // halve red to 125, while only alpha should drop, to about 255 / 2.
    put(edge.get(), 1, 0, {0, 0, 0, 0});
    SurfacePtr one = smooth_scale(edge.get(), 1, 1);
    ASSERT_TRUE(one);
    const Argb c = get(one.get(), 0, 0);
    EXPECT_NEAR(c.a, 128, 1);
    EXPECT_EQ(c.r, 250);
    EXPECT_EQ(c.g, 120);
    EXPECT_EQ(c.b, 20);
}

TEST(SmoothScale, ConvertsOtherFormatsAndRefusesNothingToScale) {
    // RGB24 has no alpha channel, so the scaled copy must come out fully opaque.
    SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24));
    ASSERT_TRUE(rgb);
    SDL_FillRect(rgb.get(), nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    SurfacePtr scaled = smooth_scale(rgb.get(), 2, 2);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->format->format, SDL_PIXELFORMAT_ARGB8888);
    const Argb c = get(scaled.get(), 1, 1);
    EXPECT_EQ(c.a, 255);
    EXPECT_EQ(c.r, 10);
    EXPECT_EQ(c.g, 20);
    EXPECT_EQ(c.b, 30);

    // A null source, a zero width and a negative height each give an empty SurfacePtr.
    EXPECT_FALSE(smooth_scale(nullptr, 2, 2));
    EXPECT_FALSE(smooth_scale(rgb.get(), 0, 2));
    EXPECT_FALSE(smooth_scale(rgb.get(), 2, -1));
}

}  // namespace
}  // namespace boramsol
