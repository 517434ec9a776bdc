// SPDX-License-Identifier: Apache-2.0
// The interface font's fallback chain: candidate file, system font, built-in font.

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "tests/support/platform_test_support.h"

namespace boramsol {
namespace {

namespace fs = std::filesystem;
using testing_support::covers_korean;
using testing_support::NANUM_GOTHIC;
using testing_support::TempFolder;

constexpr Color INK{40, 30, 20};

struct FallbackCase {
    const char* name;
    std::vector<std::string> sound;    // copies of a real font
    std::vector<std::string> damaged;  // garbage bytes
    std::vector<std::string> folders;
    enum Finder { nanum, nothing, bogus } finder;
    FontOrigin origin;
    const char* source;  // relative to the resource folder, or "" for the finder's/built-in
};

void PrintTo(const FallbackCase& c, std::ostream* out) { *out << c.name; }

class FontFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FontFallback, PicksTheRightStep) {
    if (!fs::exists(NANUM_GOTHIC)) GTEST_SKIP() << "NanumGothic is not installed";
    const FallbackCase& c = GetParam();
    TempFolder temp;
    for (const auto& file : c.sound) temp.copy_in(NANUM_GOTHIC, file);
    for (const auto& file : c.damaged) temp.write(file, "\x01\x02garbage, not a TrueType file");
    for (const auto& folder : c.folders) fs::create_directories(temp.path() / folder);

    std::vector<std::string> asked;
    const std::string bogus = (temp.path() / "no" / "such.ttf").string();
    FontSources sources{temp.path(), "linux", [&](std::string_view name) -> std::optional<SystemFontFile> {
                            asked.emplace_back(name);
                            switch (c.finder) {
                                case FallbackCase::nanum: return SystemFontFile{NANUM_GOTHIC.string(), 0};
                                case FallbackCase::bogus: return SystemFontFile{bogus, 0};
                                case FallbackCase::nothing: break;
                            }
                            return std::nullopt;
                        }};

    const FontHandle font = load_ui_font(34, sources);
    ASSERT_TRUE(font);
    EXPECT_EQ(font.origin(), c.origin);
    EXPECT_EQ(font.pixel_size(), 34);
    switch (c.origin) {
        case FontOrigin::candidate_file:
            EXPECT_EQ(font.source(), (temp.path() / fs::path(c.source).make_preferred()).string());
            EXPECT_TRUE(asked.empty());
            break;
        case FontOrigin::system_font:
            EXPECT_EQ(font.source(), NANUM_GOTHIC.string());
            EXPECT_EQ(asked, std::vector<std::string>{"notosanscjkkr"});
            break;
        case FontOrigin::default_font:
            EXPECT_EQ(font.source(), "built-in BoramsolFallbackSans");
            EXPECT_EQ(asked.size(), 1u);
            break;
    }
    EXPECT_NE(font.render("보람솔", INK), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    FontLayouts, FontFallback,
    ::testing::Values(
        FallbackCase{"first_candidate_beats_the_others",
                     {"assets/fonts/malgun.ttf", "malgun.ttf", "NotoSansKR-VF.ttf"}, {}, {},
                     FallbackCase::nanum, FontOrigin::candidate_file, "assets/fonts/malgun.ttf"},
        FallbackCase{"third_candidate_at_the_top", {"NotoSansKR-VF.ttf"}, {}, {}, FallbackCase::nanum,
                     FontOrigin::candidate_file, "NotoSansKR-VF.ttf"},
        FallbackCase{"noto_under_assets_is_no_candidate", {"assets/fonts/NotoSansKR-VF.ttf"}, {}, {},
                     FallbackCase::nanum, FontOrigin::system_font, ""},
        FallbackCase{"damaged_first_skips_sound_second", {"malgun.ttf"}, {"assets/fonts/malgun.ttf"}, {},
                     FallbackCase::nanum, FontOrigin::system_font, ""},
        FallbackCase{"folder_named_like_the_font", {"NotoSansKR-VF.ttf"}, {}, {"malgun.ttf"},
                     FallbackCase::nanum, FontOrigin::system_font, ""},
        FallbackCase{"nothing_anywhere", {}, {}, {}, FallbackCase::nothing, FontOrigin::default_font, ""},
        FallbackCase{"system_font_path_is_bogus", {}, {}, {}, FallbackCase::bogus,
                     FontOrigin::default_font, ""},
        FallbackCase{"damaged_candidate_and_no_system_font", {}, {"assets/fonts/malgun.ttf"}, {},
                     FallbackCase::nothing, FontOrigin::default_font, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FontFallbackNames, AsksForThePlatformsSystemFont) {
    for (const auto& [id, name] : {std::pair{"win32", "malgungothic"}, std::pair{"darwin", "applegothic"},
                                   std::pair{"emscripten", "notosanscjkkr"},
                                   std::pair{"cygwin", "notosanscjkkr"}}) {
        TempFolder temp;
        std::string asked;
        const FontHandle font = load_ui_font(20, FontSources{temp.path(), id, [&](std::string_view n) {
                                                                asked = n;
                                                                return std::optional<SystemFontFile>{};
                                                            }});
        EXPECT_EQ(asked, name) << id;
        EXPECT_EQ(font.origin(), FontOrigin::default_font) << id;
    }
    // No finder at all behaves like a finder that finds nothing.
    TempFolder temp;
    EXPECT_EQ(load_ui_font(20, FontSources{temp.path(), "linux", nullptr}).origin(),
              FontOrigin::default_font);
}

TEST(FontSystem, KoreanNameFindsAFaceThatCoversKorean) {
    const auto found = find_system_font("notosanscjkkr");
    if (!found && fs::exists(NANUM_GOTHIC)) FAIL() << "NanumGothic is installed but not found";
    if (!found) GTEST_SKIP() << "no Korean font is installed";
    const FontHandle font =
        FontHandle::open_file(found->path, 34, found->face_index, FontOrigin::system_font);
    ASSERT_TRUE(font) << found->path << " #" << found->face_index;
    EXPECT_TRUE(covers_korean(font)) << found->path;
    const SurfacePtr image = font.render("보람솔", INK);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->w, 0);
    EXPECT_GT(image->h, 0);
}

TEST(FontSystem, NeverOffersAFaceWithoutKorean) {
    for (const char* name : {"zzzqqqnotafont", "dejavusans", "malgungothic", "applegothic", ""}) {
        const auto found = find_system_font(name);
        if (!found) continue;
        const FontHandle font =
            FontHandle::open_file(found->path, 20, found->face_index, FontOrigin::system_font);
        ASSERT_TRUE(font) << name << ": " << found->path;
        EXPECT_TRUE(covers_korean(font)) << name << ": " << found->path;
    }
}

TEST(FontSystem, ThisMachineFallsBackToNanumGothic) {
    if (!fs::exists(NANUM_GOTHIC)) GTEST_SKIP() << "NanumGothic is not installed";
    const auto found = find_system_font("notosanscjkkr");
    ASSERT_TRUE(found);
    if (found->path.find("NotoSansCJK") != std::string::npos) GTEST_SKIP() << "Noto CJK is installed";
    EXPECT_NE(found->path.find("Nanum"), std::string::npos) << found->path;
}

TEST(FontDefault, LoadsAtAnySize) {
    const int baseline = TTF_WasInit();
    for (int size : {1, 28, 67, 400}) {
        const FontHandle font = load_default_font(size);
        ASSERT_TRUE(font) << size;
        EXPECT_EQ(font.origin(), FontOrigin::default_font);
        EXPECT_EQ(font.source(), "built-in BoramsolFallbackSans");
        EXPECT_EQ(font.pixel_size(), size);
        EXPECT_GT(font.line_size(), 0) << size;
        const SurfacePtr image = font.render("Boramsol 20", INK);
        ASSERT_NE(image, nullptr) << size;
        EXPECT_EQ(image->w, font.measure("Boramsol 20").width) << size;
    }
    EXPECT_EQ(TTF_WasInit(), baseline);
}

TEST(FontDefault, OnlyItsOwnFailureReachesTheCaller) {
    try {
        (void)load_default_font(0);
        FAIL() << "a zero size cannot load";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("size 0"), std::string::npos) << error.what();
    }
    TempFolder temp;
    EXPECT_THROW((void)load_ui_font(-3, FontSources{temp.path(), "linux", nullptr}), std::runtime_error);
}

TEST(FontDefault, DefaultSourcesDescribeThisProgram) {
    const FontSources sources = default_font_sources();
    EXPECT_EQ(sources.resource_folder, resource_folder());
    EXPECT_EQ(sources.platform_identifier, native_platform_identifier());
    ASSERT_TRUE(sources.find_system_font);
    const FontHandle font = load_ui_font(28);
    ASSERT_TRUE(font);
    EXPECT_NE(font.render("보람솔", INK), nullptr);
}

}  // namespace
}  // namespace boramsol
