// SPDX-License-Identifier: Apache-2.0
// Platform rules, start-up adjustments and resource folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_utils.h"
#include "tests/support/platform_test_support.h"

namespace boramsol {
namespace {

namespace fs = std::filesystem;

// Records what start-up asks of the operating system.
class FakeHost : public PlatformHost {
public:
    explicit FakeHost(std::string id) : id_(std::move(id)) {}
    std::string identifier() const override { return id_; }
    std::optional<std::string> get_env(const std::string& name) const override {
        auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    }
    void set_env(const std::string& name, const std::string& value) override {
        env[name] = value;
        ++set_calls;
    }
    void set_process_dpi_aware() override { ++dpi_calls; }

    std::map<std::string, std::string> env;
    int set_calls = 0;
    int dpi_calls = 0;

private:
    std::string id_;
};

using testing_support::TempFolder;

struct IdentifierCase {
    std::string id;
    std::string platform;
    bool windows, macos, linux_, web;
    std::string font_name;
    bool dpi_called;
    bool audio_set;
};

void PrintTo(const IdentifierCase& c, std::ostream* out) { *out << '"' << c.id << '"'; }

class PlatformIdentifier : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(PlatformIdentifier, DecidesNameTestsFontAndStartUp) {
    const IdentifierCase& c = GetParam();
    EXPECT_EQ(get_platform(c.id), c.platform);
    EXPECT_EQ(is_windows(c.id), c.windows);
    EXPECT_EQ(is_macos(c.id), c.macos);
    EXPECT_EQ(is_linux(c.id), c.linux_);
    EXPECT_EQ(is_web_platform(c.id), c.web);
    EXPECT_EQ(get_font_name(c.id), c.font_name);

    FakeHost host(c.id);
    setup_sdl_environment(host);
    EXPECT_EQ(host.dpi_calls, c.dpi_called ? 1 : 0);
    if (c.audio_set) {
        EXPECT_EQ(host.env, (std::map<std::string, std::string>{{"SDL_AUDIODRIVER", "pulseaudio"}}));
    } else {
        EXPECT_TRUE(host.env.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    PlatformIds, PlatformIdentifier,
    ::testing::Values(
        IdentifierCase{"linux", "Linux", false, false, true, false, "notosanscjkkr", false, true},
        IdentifierCase{"linux2", "Linux", false, false, true, false, "notosanscjkkr", false, true},
        IdentifierCase{"win32", "Windows", true, false, false, false, "malgungothic", true, false},
        IdentifierCase{"windows", "Windows", true, false, false, false, "malgungothic", true, false},
        IdentifierCase{"darwin", "macOS", false, true, false, false, "applegothic", false, false},
        IdentifierCase{"darwin21", "macOS", false, true, false, false, "applegothic", false, false},
        IdentifierCase{"emscripten", "emscripten", false, false, false, true, "notosanscjkkr", false,
                       false},
        IdentifierCase{"cygwin", "cygwin", false, false, false, false, "notosanscjkkr", false, false},
        IdentifierCase{"freebsd13", "freebsd13", false, false, false, false, "notosanscjkkr", false,
                       false},
        IdentifierCase{"", "", false, false, false, false, "notosanscjkkr", false, false}),
    [](const auto& info) { return info.param.id.empty() ? std::string("empty") : info.param.id; });

TEST(PlatformSetup, LeavesADefinedAudioDriverAlone) {
    for (const std::string value : {"alsa", ""}) {
        FakeHost host("linux");
        host.env["SDL_AUDIODRIVER"] = value;
        setup_sdl_environment(host);
        EXPECT_EQ(host.env["SDL_AUDIODRIVER"], value);
        EXPECT_EQ(host.set_calls, 0) << "value '" << value << "'";
    }
}

TEST(PlatformSetup, NativeBuildIsConsistent) {
    const std::string_view native = native_platform_identifier();
    EXPECT_EQ(IS_WEB_PLATFORM, is_web_platform(native));
    EXPECT_EQ(system_platform().identifier(), native);
    EXPECT_EQ(get_platform(), get_platform(native));
    EXPECT_EQ(get_font_name(), get_font_name(native));
#ifdef __linux__
    EXPECT_EQ(native, "linux");
    EXPECT_TRUE(is_linux());
    EXPECT_FALSE(is_windows() || is_macos());
#endif
}

TEST(PlatformSetup, RealHostReadsAndWritesTheEnvironment) {
    PlatformHost& host = system_platform();
    EXPECT_EQ(host.get_env("BORAMSOL_NEVER_DEFINED_VARIABLE"), std::nullopt);
    const std::string name = "BORAMSOL_TEST_VARIABLE";
    host.set_env(name, "");
    EXPECT_EQ(host.get_env(name), std::optional<std::string>(""));
    host.set_env(name, "값");
    EXPECT_EQ(host.get_env(name), std::optional<std::string>("값"));
    host.set_process_dpi_aware();  // does nothing off Windows, never fails
}

TEST(PlatformResources, JoinsRelativePathsUnchanged) {
    const fs::path base = fs::path("/opt") / "game";
    EXPECT_EQ(get_resource_path(base, "assets/icons/x.png"), base / "assets/icons/x.png");
    EXPECT_EQ(get_resource_path(base, "a/../b.png"), base / "a/../b.png");
    EXPECT_TRUE(get_resource_path(base, "글꼴/보람.ttf") == base / fs::path(u8"글꼴/보람.ttf"));
    EXPECT_EQ(get_resource_path("assets/icons/x.png"), resource_folder() / "assets/icons/x.png");
}

TEST(PlatformResources, BuildTreeHoldsTheAssets) {
    EXPECT_TRUE(resource_folder().is_absolute());
    EXPECT_TRUE(fs::is_directory(resource_folder() / "assets" / "fonts"));
    EXPECT_EQ(&resource_folder(), &resource_folder());
}

TEST(PlatformResources, ResolvesBuildTreeInstallAndBareFolder) {
    TempFolder temp;
    const fs::path prefix = temp.path();
    const fs::path bin = prefix / "bin";
    fs::create_directories(bin);
    EXPECT_EQ(resolve_resource_folder(bin), bin) << "nothing anywhere";

    fs::create_directories(prefix / "share" / "boramsol" / "assets");
    EXPECT_EQ(resolve_resource_folder(bin), fs::weakly_canonical(prefix / "share" / "boramsol"));

    fs::create_directories(bin / "assets");
    EXPECT_EQ(resolve_resource_folder(bin), bin) << "assets beside the program win";

    // A file named assets is not a folder of assets.
    fs::remove_all(bin / "assets");
    std::ofstream(bin / "assets") << "x";
    EXPECT_EQ(resolve_resource_folder(bin), fs::weakly_canonical(prefix / "share" / "boramsol"));
}

TEST(PlatformResources, FontPathTakesTheFirstExistingCandidate) {
    struct Layout {
        const char* name;
        std::vector<std::string> files;
        std::vector<std::string> folders;
        std::optional<std::string> expected;
    };
    const Layout layouts[] = {
        {"empty", {}, {}, std::nullopt},
        {"all three", {"assets/fonts/malgun.ttf", "malgun.ttf", "NotoSansKR-VF.ttf"}, {},
         "assets/fonts/malgun.ttf"},
        {"top two", {"malgun.ttf", "NotoSansKR-VF.ttf"}, {}, "malgun.ttf"},
        {"third only", {"NotoSansKR-VF.ttf"}, {}, "NotoSansKR-VF.ttf"},
        {"noto under assets", {"assets/fonts/NotoSansKR-VF.ttf"}, {}, std::nullopt},
        {"folder counts", {"NotoSansKR-VF.ttf"}, {"malgun.ttf"}, "malgun.ttf"},
    };
    for (const Layout& layout : layouts) {
        TempFolder temp;
        for (const auto& file : layout.files) temp.write(file);
        for (const auto& folder : layout.folders) fs::create_directories(temp.path() / folder);
        const auto found = get_font_path(temp.path());
        if (layout.expected) {
            ASSERT_TRUE(found) << layout.name;
            EXPECT_EQ(*found, temp.path() / *layout.expected) << layout.name;
        } else {
            EXPECT_EQ(found, std::nullopt) << layout.name;
        }
    }
}

TEST(PlatformResources, UserDataFolderIsMadeUnderXdgDataHome) {
#ifdef __linux__
    TempFolder temp;
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", temp.path().c_str(), 1);
    const auto folder = user_data_folder();
    if (saved) {
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    ASSERT_TRUE(folder);
    EXPECT_TRUE(fs::is_directory(*folder));
    EXPECT_TRUE(fs::equivalent(*folder, temp.path() / "boramsol"));
#else
    GTEST_SKIP() << "the data folder's place is checked on Linux";
#endif
}

// Installed (the setup's or the package's marker in the resource folder), the log goes to
// the player's own data folder, which an uninstall or an upgrade never touches; unpacked
// from the zip or built in place it stays beside the program. A marker that is a folder
// does not count; with no data folder the program's folder is all there is.
TEST(PlatformResources, InstalledProgramKeepsItsLogInTheUserDataFolder) {
    TempFolder temp;
    const fs::path program = temp.path() / "program";
    const fs::path data = temp.path() / "data";
    fs::create_directories(program);
    const fs::path marker = program / std::string(INSTALLED_MARKER_NAME);

    EXPECT_FALSE(is_installed_program(program));
    LogFolders folders = choose_log_folders(program, data);
    EXPECT_EQ(folders.primary, program / "session_logs");
    EXPECT_EQ(folders.fallback, data / "session_logs");

    fs::create_directories(marker);
    EXPECT_FALSE(is_installed_program(program));
    EXPECT_EQ(choose_log_folders(program, data).primary, program / "session_logs");
    fs::remove(marker);

    std::ofstream(marker) << "";
    EXPECT_TRUE(is_installed_program(program));
    folders = choose_log_folders(program, data);
    EXPECT_EQ(folders.primary, data / "session_logs");
    EXPECT_EQ(folders.fallback, program / "session_logs");

    folders = choose_log_folders(program, std::nullopt);
    EXPECT_EQ(folders.primary, program / "session_logs");
    EXPECT_FALSE(folders.fallback);
}

}  // namespace
}  // namespace boramsol
