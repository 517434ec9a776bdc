// SPDX-License-Identifier: Apache-2.0
#include "engine/banner.h"

#include <iostream>
#include <string>

#include "content/language.h"
#include "platform/platform_utils.h"

namespace boramsol {

void print_banner(std::ostream& out, std::string_view platform_name) {
    const std::string rule(60, '=');
    out << rule << '\n'
        << GAME_TITLE << '\n'
        << GAME_SUBTITLE << '\n'
        << rule << '\n'
        << PLATFORM_LABEL << platform_name << '\n';
    out.flush();
}

void print_banner() { print_banner(std::cout, get_platform()); }

}  // namespace boramsol
