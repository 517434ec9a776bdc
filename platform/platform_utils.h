// SPDX-License-Identifier: Apache-2.0
#pragma once
// Which platform the game runs on, the two start-up adjustments, and the Korean
// interface font with its fallbacks (the resource folder and the paths as UTF-8 come
// from the rooms below).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "content/program_folders.h"
#include "platform/font.h"

namespace boramsol {

// What the start-up steps need of the operating system. The real one talks to the
// process; tests use a fake so that every platform's rules run on any machine.
class PlatformHost {
public:
    virtual ~PlatformHost() = default;
    // Lower-case platform word: "linux", "win32", "darwin", "emscripten", ...
    virtual std::string identifier() const = 0;
    // nullopt when the variable is not defined at all (defined-but-empty is "").
    virtual std::optional<std::string> get_env(const std::string& name) const = 0;
    virtual void set_env(const std::string& name, const std::string& value) = 0;
    // Declares the process DPI-aware (Windows); every failure is ignored.
    virtual void set_process_dpi_aware() = 0;
};

// The host of this process; its identifier is fixed when the program is built.
PlatformHost& system_platform();
// The identifier of the platform this program was built for.
std::string_view native_platform_identifier();

bool is_web_platform(std::string_view identifier);  // exactly "emscripten"
bool is_windows(std::string_view identifier);       // begins with "win"
bool is_macos(std::string_view identifier);         // begins with "darwin"
bool is_linux(std::string_view identifier);         // begins with "linux"
bool is_windows();
bool is_macos();
bool is_linux();

// True exactly in the browser build; fixed for the whole run.
extern const bool IS_WEB_PLATFORM;

// "Windows", "macOS", "Linux", or the identifier itself.
std::string get_platform(std::string_view identifier);
std::string get_platform();

// DPI awareness on Windows; SDL_AUDIODRIVER=pulseaudio on Linux when undefined.
void setup_sdl_environment(PlatformHost& host);
void setup_sdl_environment();

// "malgungothic", "applegothic" or "notosanscjkkr".
std::string get_font_name(std::string_view identifier);
std::string get_font_name();

// The first font candidate that exists (file or folder) under `base`.
std::optional<std::filesystem::path> get_font_path(const std::filesystem::path& base);
std::optional<std::filesystem::path> get_font_path();

// An installed font file and the face inside it (TrueType collections hold several).
struct SystemFontFile {
    std::string path;
    long face_index = 0;
};
// Finds an installed font by its lower-case run-together name ("notosanscjkkr"),
// preferring a face that covers Korean; nullopt when none is found.
std::optional<SystemFontFile> find_system_font(std::string_view name);
// The bold face of the same family, when it has one installed; nullopt otherwise.
std::optional<SystemFontFile> find_bold_system_font(std::string_view name);

// Everything load_ui_font looks at, so that tests can give it other folders,
// another platform or a machine without Korean fonts.
struct FontSources {
    std::filesystem::path resource_folder;
    std::string platform_identifier;
    std::function<std::optional<SystemFontFile>(std::string_view name)> find_system_font;
    // The bold face of the installed font (none: no bold face is looked for).
    std::function<std::optional<SystemFontFile>(std::string_view name)> find_bold_system_font = {};
};
FontSources default_font_sources();

// Candidate file, else the installed system font, else the built-in font.
FontHandle load_ui_font(int size, const FontSources& sources);
FontHandle load_ui_font(int size);
// The bold face of the font load_ui_font finds, for titles and buttons: the bold
// file beside a candidate file (malgunbd.ttf beside malgun.ttf), the installed
// font's bold face; the face load_ui_font finds itself when there is no bold one
// (the built-in font has one weight).
FontHandle load_ui_bold_font(int size, const FontSources& sources);
FontHandle load_ui_bold_font(int size);
// The built-in font alone; loads at any size on every machine.
FontHandle load_default_font(int size);

}  // namespace boramsol
