// SPDX-License-Identifier: Apache-2.0
#pragma once
// CSV as the session log writes it: fields separated by commas, a field quoted only
// when it holds a comma, a double quote, CR or LF (inner quotes doubled), and every
// line ending in CR LF. Text passes through as UTF-8 bytes, untouched.

#include <string>
#include <string_view>
#include <vector>

namespace boramsol {

std::string csv_field(std::string_view value);
// The fields joined by commas, ending in "\r\n".
std::string csv_line(const std::vector<std::string>& fields);

}  // namespace boramsol
