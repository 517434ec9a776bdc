// SPDX-License-Identifier: Apache-2.0
// The program's folder and the player's data folder are found without SDL (the report
// program has none), yet must be exactly the folders SDL names to the game: the game
// and the report read the same practice log.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/utf8.h"
#include "content/program_folders.h"
#include "tests/support/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using boramsol::testing_support::TempFolder;
namespace fs = std::filesystem;

std::optional<std::string> sdl_answer(char* text) {
    if (text == nullptr) return std::nullopt;
    std::string result(text);
    SDL_free(text);
    return result;
}

std::optional<std::string> ours(const std::optional<fs::path>& folder) {
    if (!folder) return std::nullopt;
    return boramsol::path_to_utf8(*folder);
}

TEST(ProgramFolders, TheProgramsFolderIsSdlsBasePath) {
    EXPECT_EQ(ours(boramsol::program_folder()), sdl_answer(SDL_GetBasePath()));
}

TEST(ProgramFolders, TheDataFolderIsSdlsPrefPathHere) {
    EXPECT_EQ(ours(boramsol::user_data_folder()), sdl_answer(SDL_GetPrefPath("", "boramsol")));
}

#ifdef __linux__
// Sets or clears an environment variable for one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Every way Linux names the data home: both answers agree, and a folder that had to be
// made (its parents too) is the player's alone.
TEST(ProgramFolders, TheDataFolderIsSdlsPrefPathForEveryDataHome) {
    struct Case {
        const char* name;
        std::optional<std::string> xdg;   // under the temporary folder
        std::optional<std::string> home;  // likewise
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", "data", "home"},
        {"XDG_DATA_HOME with a slash at its end", "data/", "home"},
        {"XDG_DATA_HOME not made yet", "not/made/yet", "home"},
        {"HOME alone", std::nullopt, "home"},
        {"HOME with a slash at its end", std::nullopt, "home/"},
        {"neither", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        TempFolder ours_temp;
        TempFolder sdl_temp;
        const auto under = [](const TempFolder& temp, const std::optional<std::string>& relative) {
            return relative ? std::optional<std::string>(temp.path().string() + "/" + *relative)
                            : std::nullopt;
        };
        std::optional<std::string> found;
        std::optional<std::string> expected;
        {
            ScopedVariable xdg("XDG_DATA_HOME", under(ours_temp, c.xdg));
            ScopedVariable home("HOME", under(ours_temp, c.home));
            found = ours(boramsol::user_data_folder());
        }
        {
            ScopedVariable xdg("XDG_DATA_HOME", under(sdl_temp, c.xdg));
            ScopedVariable home("HOME", under(sdl_temp, c.home));
            expected = sdl_answer(SDL_GetPrefPath("", "boramsol"));
        }
        // The same answer but for the temporary folder that each was given.
        if (expected) {
            const std::string sdl_root = sdl_temp.path().string();
            ASSERT_EQ(expected->rfind(sdl_root, 0), 0u) << c.name;
            expected = ours_temp.path().string() + expected->substr(sdl_root.size());
        }
        EXPECT_EQ(found, expected) << c.name;
        if (found) {
            struct stat made {};
            ASSERT_EQ(::stat(found->c_str(), &made), 0) << c.name;
            EXPECT_EQ(made.st_mode & 0777, 0700u) << c.name;
        }
    }
}
#endif

}  // namespace
