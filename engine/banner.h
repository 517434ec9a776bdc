// SPDX-License-Identifier: Apache-2.0
#pragma once
// The five-line start-up banner printed by both entries.

#include <ostream>
#include <string_view>

namespace boramsol {

void print_banner(std::ostream& out, std::string_view platform_name);
// Prints to standard output with this machine's platform name.
void print_banner();

}  // namespace boramsol
