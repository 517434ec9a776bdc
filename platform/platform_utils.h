#pragma once
// Which platform the game runs on, the two start-up adjustments, the resource
// folder, and the Korean interface font with its fallbacks.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// A path from its UTF-8 text and back, the same on every platform (on Windows the
// wide-character name, never the narrow code page's).
std::filesystem::path utf8_path(std::string_view text);
std::string path_to_utf8(const std::filesystem::path& path);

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

// The folder that assets are read from and session_logs is made in; fixed at first use.
const std::filesystem::path& resource_folder();
// The resource folder of a program that lies in `program_folder`: that folder when it
// holds assets/ (the build tree), else ../share/boramsol beside it when that holds
// assets/ (an install), else the program folder itself.
std::filesystem::path resolve_resource_folder(const std::filesystem::path& program_folder);
// The resource folder joined with a relative path; neither normalised nor checked.
std::filesystem::path get_resource_path(std::string_view relative_path);
std::filesystem::path get_resource_path(const std::filesystem::path& base,
                                        std::string_view relative_path);

// The per-user data folder (created if missing), or nullopt when there is none.
std::optional<std::filesystem::path> user_data_folder();

// The file that the Windows setup and the Linux package put into the resource folder.
// An installed program's folder belongs to the installer (an uninstall or an upgrade
// replaces it), so its practice log goes to the player's own data folder instead. The
// zip and the build tree have no such file and keep the log beside the program.
inline constexpr std::string_view INSTALLED_MARKER_NAME = "boramsol-installed";
bool is_installed_program(const std::filesystem::path& resource_folder);
// Where the practice log folder lies first: the user data folder's "session_logs" for an
// installed program that has a user data folder, else the resource folder's. The other
// one, when it differs, is where a row goes that cannot be written there.
struct LogFolders {
    std::filesystem::path primary;
    std::optional<std::filesystem::path> fallback;
};
LogFolders choose_log_folders(const std::filesystem::path& resource_folder,
                              const std::optional<std::filesystem::path>& user_data);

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

// Everything load_ui_font looks at, so that tests can give it other folders,
// another platform or a machine without Korean fonts.
struct FontSources {
    std::filesystem::path resource_folder;
    std::string platform_identifier;
    std::function<std::optional<SystemFontFile>(std::string_view name)> find_system_font;
};
FontSources default_font_sources();

// Candidate file, else the installed system font, else the built-in font.
FontHandle load_ui_font(int size, const FontSources& sources);
FontHandle load_ui_font(int size);
// The built-in font alone; loads at any size on every machine.
FontHandle load_default_font(int size);

}  // namespace boramsol
