// Finding an installed Korean font by its run-together name.

#include "platform/platform_utils.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>

#if defined(BORAMSOL_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#elif defined(_WIN32)
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace boramsol {

namespace {

[[maybe_unused]] bool file_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(utf8_path(path), error);
}

#if defined(BORAMSOL_HAVE_FONTCONFIG)

// The family that each name of the fallback chain stands for.
std::string family_for(std::string_view name) {
    if (name == "notosanscjkkr") return "Noto Sans CJK KR";
    if (name == "malgungothic") return "Malgun Gothic";
    if (name == "applegothic") return "AppleGothic";
    return std::string(name);
}

// Hangul the game cannot do without: the first and last syllables of the block and
// the title 보람솔.
bool covers_korean(FcCharSet* charset) {
    constexpr FcChar32 SYLLABLES[] = {0xAC00, 0xD7A3, 0xBCF4, 0xB78C, 0xC194};
    for (FcChar32 syllable : SYLLABLES) {
        if (!FcCharSetHasChar(charset, syllable)) return false;
    }
    return true;
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const noexcept { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

std::optional<SystemFontFile> find_with_fontconfig(std::string_view name) {
    static const bool ready = FcInit() == FcTrue;
    if (!ready) return std::nullopt;

    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    const std::string family = family_for(name);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    FcCharSet* charset = nullptr;  // owned by the match
    if (FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &charset) != FcResultMatch ||
        charset == nullptr || !covers_korean(charset)) {
        return std::nullopt;
    }
    FcChar8* file = nullptr;  // owned by the match
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return SystemFontFile{reinterpret_cast<const char*>(file), index < 0 ? 0L : index};
}

#elif defined(_WIN32)

// The system's fonts folder (C:\Windows\Fonts), asked for in UTF-16 so that a
// Windows folder with any letters in its name is found.
std::optional<std::filesystem::path> windows_fonts_folder() {
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &known)) && known != nullptr) {
        std::filesystem::path folder(known);
        CoTaskMemFree(known);
        if (!folder.empty()) return folder;
    } else if (known != nullptr) {
        CoTaskMemFree(known);
    }
    wchar_t windows[MAX_PATH + 1] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return std::nullopt;
    return std::filesystem::path(windows) / L"Fonts";
}

#endif

}  // namespace

std::optional<SystemFontFile> find_system_font(std::string_view name) {
#if defined(BORAMSOL_HAVE_FONTCONFIG)
    return find_with_fontconfig(name);
#elif defined(_WIN32)
    // Malgun Gothic ships with every Windows since Vista.
    if (name != "malgungothic") return std::nullopt;
    const std::optional<std::filesystem::path> folder = windows_fonts_folder();
    if (!folder) return std::nullopt;
    const std::string path = path_to_utf8(*folder / L"malgun.ttf");
    if (!file_exists(path)) return std::nullopt;
    return SystemFontFile{path, 0};
#elif defined(__APPLE__)
    if (name != "applegothic") return std::nullopt;
    for (const char* path : {"/System/Library/Fonts/Supplemental/AppleGothic.ttf",
                             "/Library/Fonts/AppleGothic.ttf"}) {
        if (file_exists(path)) return SystemFontFile{path, 0};
    }
    return std::nullopt;
#else
    (void)name;
    return std::nullopt;
#endif
}

}  // namespace boramsol
