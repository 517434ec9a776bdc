// SPDX-License-Identifier: Apache-2.0
// Finding an installed Korean font by its run-together name.

#include "platform/platform_utils.h"
#include "platform/font_chain.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <optional>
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

// The installed face that fontconfig matches to `family` in Korean, at `weight` when
// one is given (fontconfig's own default, the regular weight, otherwise).
PatternPtr match_with_fontconfig(const std::string& family, std::optional<int> weight) {
    static const bool ready = FcInit() == FcTrue;
    if (!ready) return nullptr;

    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return nullptr;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ko"));
    if (weight) FcPatternAddInteger(pattern.get(), FC_WEIGHT, *weight);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return nullptr;
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return nullptr;
    return match;
}

// The file of a matched face that covers Korean.
std::optional<SystemFontFile> korean_file_of(const PatternPtr& match) {
    if (!match) return std::nullopt;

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

// The installed outline faces that have `c`, best first (at most a few), as
// fontconfig sorts them for a pattern asking for that character alone.
std::vector<SystemFontFile> fonts_with_fontconfig_for(char32_t c) {
    static const bool ready = FcInit() == FcTrue;
    std::vector<SystemFontFile> found;
    if (!ready) return found;
    PatternPtr pattern(FcPatternCreate());
    FcCharSet* wanted = FcCharSetCreate();
    if (!pattern || wanted == nullptr) {
        if (wanted != nullptr) FcCharSetDestroy(wanted);
        return found;
    }
    FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted);  // the pattern keeps its own copy
    FcCharSetDestroy(wanted);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return found;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, pattern.get(), FcTrue, nullptr, &result);
    if (sorted == nullptr) return found;
    for (int i = 0; i < sorted->nfont && found.size() < 3; ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || charset == nullptr ||
            !FcCharSetHasChar(charset, static_cast<FcChar32>(c))) {
            continue;
        }
        FcBool flag = FcFalse;
        if (FcPatternGetBool(font, FC_COLOR, 0, &flag) == FcResultMatch && flag) continue;
        if (FcPatternGetBool(font, FC_OUTLINE, 0, &flag) == FcResultMatch && !flag) continue;
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found.push_back(SystemFontFile{reinterpret_cast<const char*>(file), index < 0 ? 0L : index});
    }
    FcFontSetDestroy(sorted);
    return found;
}

std::optional<SystemFontFile> find_with_fontconfig(std::string_view name) {
    return korean_file_of(match_with_fontconfig(family_for(name), std::nullopt));
}

// The bold face of the very family that the regular lookup finds, and only a face
// that is bold indeed: fontconfig hands back the regular face, or another family's
// bold one, when the family has none.
std::optional<SystemFontFile> find_bold_with_fontconfig(std::string_view name) {
    const PatternPtr regular = match_with_fontconfig(family_for(name), std::nullopt);
    if (!regular || !korean_file_of(regular)) return std::nullopt;
    FcChar8* family = nullptr;  // owned by the match
    if (FcPatternGetString(regular.get(), FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) {
        return std::nullopt;
    }
    const std::string found_family = reinterpret_cast<const char*>(family);
    const PatternPtr bold = match_with_fontconfig(found_family, FC_WEIGHT_BOLD);
    if (!bold) return std::nullopt;
    int weight = 0;
    if (FcPatternGetInteger(bold.get(), FC_WEIGHT, 0, &weight) != FcResultMatch || weight < FC_WEIGHT_DEMIBOLD) {
        return std::nullopt;
    }
    bool same_family = false;
    FcChar8* bold_family = nullptr;
    for (int i = 0; FcPatternGetString(bold.get(), FC_FAMILY, i, &bold_family) == FcResultMatch; ++i) {
        if (bold_family != nullptr && found_family == reinterpret_cast<const char*>(bold_family)) same_family = true;
    }
    if (!same_family) return std::nullopt;
    return korean_file_of(bold);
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

#if !defined(__EMSCRIPTEN__)
std::vector<SystemFontFile> find_system_fonts_for(char32_t c) {
#if defined(BORAMSOL_HAVE_FONTCONFIG)
    // Sorting the installed fonts takes a while: each character once per run, whatever
    // the size of the face asking.
    static std::mutex guard;
    static std::map<char32_t, std::vector<SystemFontFile>> looked_up;
    const std::lock_guard<std::mutex> lock(guard);
    if (const auto it = looked_up.find(c); it != looked_up.end()) return it->second;
    return looked_up.emplace(c, fonts_with_fontconfig_for(c)).first->second;
#elif defined(_WIN32)
    // The faces of every Windows that cover most; the chain asks each for the character.
    (void)c;
    std::vector<SystemFontFile> found;
    const std::optional<std::filesystem::path> folder = windows_fonts_folder();
    if (!folder) return found;
    for (const wchar_t* name : {L"malgun.ttf", L"segoeui.ttf", L"seguisym.ttf", L"seguiemj.ttf"}) {
        const std::string path = path_to_utf8(*folder / name);
        if (file_exists(path)) found.push_back(SystemFontFile{path, 0});
    }
    return found;
#else
    (void)c;
    return {};
#endif
}
#endif

std::optional<SystemFontFile> find_bold_system_font(std::string_view name) {
#if defined(BORAMSOL_HAVE_FONTCONFIG)
    return find_bold_with_fontconfig(name);
#elif defined(_WIN32)
    // Malgun Gothic's bold face sits beside it.
    if (name != "malgungothic") return std::nullopt;
    const std::optional<std::filesystem::path> folder = windows_fonts_folder();
    if (!folder) return std::nullopt;
    const std::string path = path_to_utf8(*folder / L"malgunbd.ttf");
    if (!file_exists(path)) return std::nullopt;
    return SystemFontFile{path, 0};
#else
    (void)name;
    return std::nullopt;
#endif
}

}  // namespace boramsol
