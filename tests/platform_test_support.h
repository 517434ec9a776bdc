#pragma once
// Helpers shared by the platform and font tests.

#include <filesystem>

#include "tests/temp_folder.h"

namespace boramsol::testing_support {

// A sound Korean TrueType file that Debian's fonts-nanum installs.
inline const std::filesystem::path NANUM_GOTHIC = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

}  // namespace boramsol::testing_support
