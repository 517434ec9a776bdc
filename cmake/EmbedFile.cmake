# SPDX-License-Identifier: Apache-2.0
# embed_file(INPUT OUTPUT SYMBOL): writes a C++ source that defines
#   extern const unsigned char SYMBOL[];  extern const std::size_t SYMBOL_size;
# holding the bytes of INPUT. Runs at configure time and again whenever INPUT changes.
function(embed_file input output symbol)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR byte_count "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the initialiser into lines of 16 bytes so compilers and diffs stay happy.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
  file(WRITE "${output}.tmp"
    "// Generated from ${input}; do not edit.\n"
    "#include <cstddef>\n"
    "extern const unsigned char ${symbol}[];\n"
    "extern const std::size_t ${symbol}_size;\n"
    "const unsigned char ${symbol}[] = {\n${bytes}\n};\n"
    "const std::size_t ${symbol}_size = ${byte_count};\n")
  file(COPY_FILE "${output}.tmp" "${output}" ONLY_IF_DIFFERENT)
  file(REMOVE "${output}.tmp")
endfunction()
