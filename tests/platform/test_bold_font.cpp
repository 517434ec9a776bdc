// SPDX-License-Identifier: Apache-2.0
// The bold face for titles and buttons: the bold face of whatever the interface
// font's lookup finds, and that face itself when it has no bold one.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "tests/support/platform_test_support.h"

namespace boramsol {
namespace {

namespace fs = std::filesystem;
using testing_support::NANUM_GOTHIC;
using testing_support::TempFolder;

// Runs load_ui_bold_font over a table of machines and checks which face it settles on. Each case
// fills a temporary resource folder with copies of real font files and hands it over in a
// FontSources, together with two lambdas that answer for the installed fonts. The bold lambda also
// records what it was asked, so a case checks the way to the answer as well as the answer.
// load_ui_font then runs on the same sources, to show that the bold files leave the regular face
// alone. The second test asks the real system lookups instead.
const fs::path NANUM_GOTHIC_BOLD = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";

TEST(BoldFont, TheBoldFaceOfTheFaceFound) {
    if (!fs::exists(NANUM_GOTHIC) || !fs::exists(NANUM_GOTHIC_BOLD)) GTEST_SKIP() << "Nanum Gothic is not installed";
    // An empty answer, a path where no file lies and an exception from inside the lookup must all
    // end the same way: the regular face is used as the bold one.
    enum class Bold { nanum_bold, nothing, bogus, throws };
    struct Case {
        const char* name;
        std::vector<std::string> regular_files;  // copies of the regular face
        std::vector<std::string> bold_files;     // copies of the bold face
        bool system_font;                        // the installed regular face is found
        Bold bold;                               // what the bold face's lookup answers
        FontOrigin origin;
        std::string source;  // relative to the resource folder, or an absolute path
        // True just where the installed regular face is used. A candidate file or the built-in
        // font is settled without asking the bold lookup.
        bool bold_asked;
    };
    const std::string built_in = "built-in BoramsolFallbackSans";
    // The first three cases have an installed font as well, so they also show that a file in the
    // resource folder wins over it. In the second, malgun.ttf lies at the top of the folder and
    // malgunbd.ttf under assets/fonts: a bold file counts only beside its regular one, so
    // malgun.ttf itself is expected.
    const std::vector<Case> cases{
        {"malgunbd.ttf beside the candidate malgun.ttf", {"assets/fonts/malgun.ttf"}, {"assets/fonts/malgunbd.ttf"},
         true, Bold::nanum_bold, FontOrigin::candidate_file, "assets/fonts/malgunbd.ttf", false},
        {"a candidate without its bold file stays itself", {"malgun.ttf"}, {"assets/fonts/malgunbd.ttf"}, true,
         Bold::nanum_bold, FontOrigin::candidate_file, "malgun.ttf", false},
        {"the variable candidate stays itself", {"NotoSansKR-VF.ttf"}, {}, true, Bold::nanum_bold,
         FontOrigin::candidate_file, "NotoSansKR-VF.ttf", false},
        {"the installed font's bold face", {}, {}, true, Bold::nanum_bold, FontOrigin::system_font,
         NANUM_GOTHIC_BOLD.string(), true},
        {"no bold face installed", {}, {}, true, Bold::nothing, FontOrigin::system_font, NANUM_GOTHIC.string(),
         true},
        {"a bold face that does not load", {}, {}, true, Bold::bogus, FontOrigin::system_font,
         NANUM_GOTHIC.string(), true},
        {"a bold lookup that throws", {}, {}, true, Bold::throws, FontOrigin::system_font, NANUM_GOTHIC.string(),
         true},
        {"no Korean font at all: the built-in font", {}, {}, false, Bold::nanum_bold, FontOrigin::default_font,
         built_in, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        for (const auto& file : c.regular_files) temp.copy_in(NANUM_GOTHIC, file);
        for (const auto& file : c.bold_files) temp.copy_in(NANUM_GOTHIC_BOLD, file);
        std::vector<std::string> bold_asked;
        const std::string bogus = (temp.path() / "no" / "such.ttf").string();
        FontSources sources{temp.path(), "linux",
                            [&](std::string_view) -> std::optional<SystemFontFile> {
                                if (!c.system_font) return std::nullopt;
                                return SystemFontFile{NANUM_GOTHIC.string(), 0};
                            },
                            [&](std::string_view name) -> std::optional<SystemFontFile> {
                                // Recorded before the answer is chosen, so that a lookup that
                                // throws still counts as asked.
                                bold_asked.emplace_back(name);
                                switch (c.bold) {
                                    case Bold::nanum_bold: return SystemFontFile{NANUM_GOTHIC_BOLD.string(), 0};
                                    case Bold::bogus: return SystemFontFile{bogus, 0};
                                    case Bold::throws: throw std::runtime_error("no fonts today");
                                    case Bold::nothing: break;
                                }
                                return std::nullopt;
                            }};
        const FontHandle bold = load_ui_bold_font(34, sources);
        ASSERT_TRUE(bold);
        EXPECT_EQ(bold.origin(), c.origin);
        EXPECT_EQ(bold.pixel_size(), 34);
        // An absolute path and the built-in font's label are compared as they stand. Any other
        // source is joined to this case's folder, so malgun.ttf becomes temp.path() /
        // "malgun.ttf", with the platform's own separators.
        const std::string expected_source = fs::path(c.source).has_root_directory() || c.source == built_in
                                                ? c.source
                                                : (temp.path() / fs::path(c.source).make_preferred()).string();
        EXPECT_EQ(bold.source(), expected_source);
        // Comparing whole lists fixes the number of calls too: one with this name, or none. The
        // check comes before load_ui_font uses the same sources, so the list holds the calls of
        // load_ui_bold_font alone.
        EXPECT_EQ(bold_asked, c.bold_asked ? std::vector<std::string>{"notosanscjkkr"} : std::vector<std::string>{});
        // The regular face is the one its own lookup finds, bold file or not.
        const FontHandle regular = load_ui_font(34, sources);
        if (c.origin == FontOrigin::system_font) {
            EXPECT_EQ(regular.source(), NANUM_GOTHIC.string());
        }
        // Counts most in the first case, where malgunbd.ttf lies right beside the malgun.ttf that
        // the regular face must come from.
        EXPECT_EQ(regular.source().find("malgunbd"), std::string::npos);
    }
}

TEST(BoldFont, TheInstalledLookupGivesTheSameFamilysBoldFace) {
    const auto regular = find_system_font("notosanscjkkr");
    // The path expected below fits Nanum Gothic only, so a machine whose lookup settles on another
    // family skips the test instead of failing it.
    if (!regular || regular->path != NANUM_GOTHIC.string() || !fs::exists(NANUM_GOTHIC_BOLD)) {
        GTEST_SKIP() << "the installed font is not Nanum Gothic";
    }
    const auto bold = find_bold_system_font("notosanscjkkr");
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->path, NANUM_GOTHIC_BOLD.string()) << "another family's bold face, or no bold one";
}

}  // namespace
}  // namespace boramsol
