# SPDX-License-Identifier: Apache-2.0
# Makes the game's texts, palette and shared numbers, written once in content/*.json,
# into the files the programs and the page are built from:
#
#   cmake "-DTEXTS=content/texts.json;content/page_texts.json" -DPALETTE=content/palette.json
#         -DNUMBERS=content/game_numbers.json -DOUT=<build>/generated
#         [-DHTML_IN=page.html.in -DHTML_OUT=page.html]
#         [-DMANIFEST_IN=app.webmanifest.in -DMANIFEST_OUT=app.webmanifest]
#         [-DPAGE_OUT=web/page] [-DNAMESPACE=boramsol]
#         -P cmake/GenerateFacts.cmake
#
# It writes
#   - OUT/content/text_tables.h, palette_table.h and game_numbers.h (numbers, and the
#     words the page and the game say to each other), which content/language.h and
#     content/constants.h include;
#   - the page's texts.js, palette.css and game_constants.js into PAGE_OUT (OUT/page
#     unless given; the page's modules import them as web/page/texts.js and the like,
#     which the site's bundler and the browser tests find in the build tree instead:
#     cmake/bundle_site.mjs);
#   - with HTML_IN, the page's HTML filled in: each {{key}} becomes the page text (or
#     html text, named text or word) of that key, escaped for HTML, and each
#     {{color.NAME}} the game's colour NAME as #rrggbb; MANIFEST_IN is filled the same way, its
#     texts escaped for a JSON string.
# A file whose bytes would not change is left alone, so that nothing is rebuilt for
# nothing. Each file is read once, strictly (cmake/StrictJson.cmake), against the
# description below of what it may hold: a slip of JSON, an unknown key or a value of
# the wrong type stops the build with FILE:LINE: named, as any other fault in the data.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS TEXTS PALETTE NUMBERS OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "GenerateFacts.cmake needs -D${required}=...")
  endif()
endforeach()

if(NOT DEFINED NAMESPACE)
  set(NAMESPACE boramsol)
endif()
if(NOT DEFINED PAGE_OUT)
  set(PAGE_OUT "${OUT}/page")
endif()
set(generated_note "Made by the build (cmake/GenerateFacts.cmake) from")
include("${CMAKE_CURRENT_LIST_DIR}/StrictJson.cmake")

# What each file may hold: "PATH TYPE KEY..." (cmake/StrictJson.cmake), "!KEY" a key
# that must be there. Anything else stops the build as an unknown key.
set(TEXTS_SCHEMA
  ". OBJECT _doc named tables page html"
  "._doc STRING"
  ".named ARRAY"
  ".named[] OBJECT !_doc !texts"
  ".named[]._doc STRING"
  ".named[].texts ARRAY"
  ".named[].texts[] OBJECT !name page text doc lines"
  ".named[].texts[].name STRING"
  ".named[].texts[].page STRING"
  ".named[].texts[].text STRING"
  ".named[].texts[].doc STRING"
  ".named[].texts[].lines ARRAY"
  ".named[].texts[].lines[] STRING"
  ".tables ARRAY"
  ".tables[] OBJECT !name doc !entries page_keys"
  ".tables[].name STRING"
  ".tables[].doc STRING"
  ".tables[].entries ARRAY"
  ".tables[].entries[] ARRAY"
  ".tables[].entries[][] STRING|OBJECT !same_as"
  ".tables[].entries[][].same_as STRING"
  ".tables[].page_keys ARRAY"
  ".tables[].page_keys[] STRING"
  ".page OBJECT"
  ".page.* STRING"
  ".html OBJECT"
  ".html.* STRING")
set(PALETTE_SCHEMA
  ". OBJECT _doc !game more page"
  "._doc STRING"
  ".game OBJECT !_doc !colors"
  ".game._doc STRING"
  ".more OBJECT _doc !colors"
  ".more._doc STRING"
  ".page ARRAY"
  ".page[] OBJECT _doc media !colors"
  ".page[]._doc STRING"
  ".page[].media STRING"
  ".page[].colors ARRAY"
  ".page[].colors[] OBJECT !css !value doc"
  ".page[].colors[].css STRING"
  ".page[].colors[].value STRING"
  ".page[].colors[].doc STRING")
foreach(group IN ITEMS game more)
  list(APPEND PALETTE_SCHEMA
    ".${group}.colors ARRAY"
    ".${group}.colors[] OBJECT !name !rgb css doc"
    ".${group}.colors[].name STRING"
    ".${group}.colors[].rgb ARRAY"
    ".${group}.colors[].rgb[] NUMBER"
    ".${group}.colors[].css STRING"
    ".${group}.colors[].doc STRING")
endforeach()
set(NUMBERS_SCHEMA
  ". OBJECT _doc !numbers words lists page_derived"
  ".lists ARRAY"
  ".lists[] OBJECT !name page !values doc"
  ".lists[].name STRING"
  ".lists[].page STRING"
  ".lists[].values ARRAY"
  ".lists[].values[] STRING"
  ".lists[].doc STRING"
  "._doc STRING"
  ".numbers ARRAY"
  ".numbers[] OBJECT !name page !value doc"
  ".numbers[].name STRING"
  ".numbers[].page STRING"
  ".numbers[].value NUMBER"
  ".numbers[].doc STRING"
  ".words ARRAY"
  ".words[] OBJECT !name page !value doc"
  ".words[].name STRING"
  ".words[].page STRING"
  ".words[].value STRING"
  ".words[].doc STRING"
  ".page_derived ARRAY"
  ".page_derived[] OBJECT !page !expression doc"
  ".page_derived[].page STRING"
  ".page_derived[].expression STRING"
  ".page_derived[].doc STRING")

# ---- Escaping. The texts reach each file as they are, UTF-8 kept byte for byte.

# A C++ string literal.
function(cpp_literal out text)
  string(REPLACE "\\" "\\\\" t "${text}")
  string(REPLACE "\"" "\\\"" t "${t}")
  string(REPLACE "\n" "\\n" t "${t}")
  string(REPLACE "\r" "\\r" t "${t}")
  string(REPLACE "\t" "\\t" t "${t}")
  set(${out} "\"${t}\"" PARENT_SCOPE)
endfunction()

# A JavaScript string literal (also valid JSON): the C++ one, with U+2028 and U+2029
# escaped too for the tools that still read them as line ends.
function(js_literal out text)
  cpp_literal(t "${text}")
  string(ASCII 226 128 168 line_separator)
  string(ASCII 226 128 169 paragraph_separator)
  string(REPLACE "${line_separator}" "\\u2028" t "${t}")
  string(REPLACE "${paragraph_separator}" "\\u2029" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

# Text for an HTML element or a quoted attribute.
function(html_text out text)
  string(REPLACE "&" "&amp;" t "${text}")
  string(REPLACE "<" "&lt;" t "${t}")
  string(REPLACE ">" "&gt;" t "${t}")
  string(REPLACE "\"" "&quot;" t "${t}")
  string(REPLACE "'" "&#39;" t "${t}")
  set(${out} "${t}" PARENT_SCOPE)
endfunction()

# `text` as "// " comment lines of at most about 90 columns, after `indent`.
function(comment_lines out text indent)
  # Semicolons would split the list of words: kept aside while the text is a list.
  string(ASCII 1 aside)
  string(REPLACE ";" "${aside}" t "${text}")
  string(REGEX MATCHALL "[^ \n]+" words "${t}")
  set(result "")
  set(line "")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER 86)
      string(APPEND result "${indent}// ${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  if(NOT line STREQUAL "")
    string(APPEND result "${indent}// ${line}\n")
  endif()
  string(REPLACE "${aside}" ";" result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# ---- Reading the data.

# The JSON files are read once each (cmake/StrictJson.cmake) into variables under a
# prefix; the helpers below look a value up by its path of keys and indexes.

function(json_path out)
  list(JOIN ARGN "." p)
  if(NOT p STREQUAL "")
    set(p ".${p}")
  endif()
  set(${out} "${p}" PARENT_SCOPE)
endfunction()

# "FILE:LINE: label" for the value at the path after `json_var`, for messages.
function(json_where out json_var label)
  json_path(p ${ARGN})
  set(${out} "${${json_var}/file}:${${json_var}/${p}/l}: ${label}" PARENT_SCOPE)
endfunction()

# The value at the path after the data in `json_var`; a missing one stops the build,
# naming `where`.
function(json_get out json_var where)
  json_path(p ${ARGN})
  if(NOT DEFINED "${json_var}/${p}/t")
    json_label(label "${p}")
    message(FATAL_ERROR "${where}: ${label} is missing")
  endif()
  set(type "${${json_var}/${p}/t}")
  if(type STREQUAL "OBJECT" OR type STREQUAL "ARRAY")
    json_label(label "${p}")
    message(FATAL_ERROR "${where}: ${label} is an ${type}, not a single value")
  endif()
  set(${out} "${${json_var}/${p}}" PARENT_SCOPE)
endfunction()

# The same, or "" where the path leads nowhere.
function(json_optional out json_var)
  json_path(p ${ARGN})
  set(${out} "${${json_var}/${p}}" PARENT_SCOPE)
endfunction()

function(json_length out json_var where)
  json_path(p ${ARGN})
  if(NOT DEFINED "${json_var}/${p}/n")
    json_label(label "${p}")
    message(FATAL_ERROR "${where}: ${label} is no list")
  endif()
  set(${out} "${${json_var}/${p}/n}" PARENT_SCOPE)
endfunction()

# OBJECT, ARRAY, STRING, NUMBER, BOOLEAN, NULL, or NONE where the path leads nowhere.
function(json_type out json_var)
  json_path(p ${ARGN})
  set(value "${${json_var}/${p}/t}")
  if(value STREQUAL "")
    set(value "NONE")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Writes `content` to `path` unless the file already holds exactly that.
function(write_if_changed path content)
  get_filename_component(folder "${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  # Several build trees may make the same file at once (the page's modules): each
  # writes a file of its own and puts it in place.
  string(RANDOM LENGTH 12 token)
  file(WRITE "${path}.${token}.new" "${content}")
  file(COPY_FILE "${path}.${token}.new" "${path}" ONLY_IF_DIFFERENT)
  file(REMOVE "${path}.${token}.new")
endfunction()

function(check_name name kind where)
  if(NOT name MATCHES "^[A-Z][A-Z0-9_]*$")
    message(FATAL_ERROR "${where}: the ${kind} name \"${name}\" is not in CAPITALS_AND_UNDERSCORES")
  endif()
endfunction()

function(check_page_key key where)
  if(NOT key MATCHES "^[a-z][a-z0-9_]*$")
    message(FATAL_ERROR "${where}: the page key \"${key}\" is not in lower_snake_case")
  endif()
endfunction()

# ---- Texts.

set(texts_names "")
foreach(texts_path IN LISTS TEXTS)
  get_filename_component(texts_file "${texts_path}" NAME)
  list(APPEND texts_names "content/${texts_file}")
endforeach()
list(JOIN texts_names " and " texts_names)
set(cpp "// ${generated_note} ${texts_names}: edit those, not this one.\n")
string(APPEND cpp "#pragma once\n\n#include <array>\n#include <string_view>\n#include <utility>\n\n")
string(APPEND cpp "namespace ${NAMESPACE} {\n")
# The page's texts: key -> JavaScript literal (or array of them), and the plain
# texts for the HTML.
set(page_keys "")
set(named_names "")

foreach(texts_path IN LISTS TEXTS)
  json_read(texts_json "${texts_path}")
  json_check(texts_json ${TEXTS_SCHEMA})
  get_filename_component(texts_file "${texts_path}" NAME)

  # Each file may hold named groups, tables and page texts, or any of them.
  json_type(named_type texts_json named)
  set(group_count 0)
  if(named_type STREQUAL "ARRAY")
    json_length(group_count texts_json "${texts_file}" named)
  endif()
  if(group_count GREATER 0)
    math(EXPR last_group "${group_count} - 1")
    foreach(g RANGE ${last_group})
      json_where(where texts_json "named[${g}]" named ${g})
      json_get(group_doc texts_json "${where}" named ${g} _doc)
      comment_lines(doc_comment "${group_doc}" "")
      string(APPEND cpp "\n// ---- ")
      string(SUBSTRING "${doc_comment}" 3 -1 doc_comment)
      string(APPEND cpp "${doc_comment}")
      json_length(text_count texts_json "${where}" named ${g} texts)
      math(EXPR last_text "${text_count} - 1")
      foreach(t RANGE ${last_text})
        json_where(where texts_json "named[${g}].texts[${t}]" named ${g} texts ${t})
        json_get(name texts_json "${where}" named ${g} texts ${t} name)
        check_name("${name}" "text" "${where}")
        if(named_seen_${name})
          message(FATAL_ERROR "${where}: ${name} is named twice")
        endif()
        set(named_seen_${name} TRUE)
        json_optional(doc texts_json named ${g} texts ${t} doc)
        if(NOT doc STREQUAL "")
          comment_lines(doc_comment "${doc}" "")
          string(APPEND cpp "${doc_comment}")
        endif()
        json_optional(page_key texts_json named ${g} texts ${t} page)
        json_type(lines_type texts_json named ${g} texts ${t} lines)
        if(lines_type STREQUAL "ARRAY")
          # Lines, each ended by a line break in C++; a list of lines on the page.
          string(APPEND cpp "inline constexpr std::string_view ${name} =\n")
          json_length(line_count texts_json "${where}" named ${g} texts ${t} lines)
          set(js "[\n")
          set(plain "")
          if(line_count GREATER 0)
            math(EXPR last_line "${line_count} - 1")
            foreach(l RANGE ${last_line})
              json_get(line texts_json "${where}" named ${g} texts ${t} lines ${l})
              if(line MATCHES "\n")
                message(FATAL_ERROR "${where}: line ${l} holds a line break of its own")
              endif()
              cpp_literal(literal "${line}\n")
              string(APPEND cpp "    ${literal}")
              if(l LESS last_line)
                string(APPEND cpp "\n")
              endif()
              js_literal(literal "${line}")
              string(APPEND js "    ${literal},\n")
            endforeach()
          else()
            string(APPEND cpp "    \"\"")
          endif()
          string(APPEND cpp ";\n")
          string(APPEND js "  ]")
          set(text_${name} "")
        else()
          json_get(text texts_json "${where}" named ${g} texts ${t} text)
          json_type(text_type texts_json named ${g} texts ${t} text)
          if(NOT text_type STREQUAL "STRING")
            message(FATAL_ERROR "${where}: its text is not a string")
          endif()
          cpp_literal(literal "${text}")
          string(APPEND cpp "inline constexpr std::string_view ${name} = ${literal};\n")
          js_literal(js "${text}")
          set(text_${name} "${text}")
          set(is_text_${name} TRUE)
          set(page_text_${name} "${text}")
        endif()
        if(NOT page_key STREQUAL "")
          check_page_key("${page_key}" "${where}")
          if(DEFINED page_js_${page_key})
            message(FATAL_ERROR "${where}: the page key ${page_key} is given twice")
          endif()
          list(APPEND page_keys "${page_key}")
          set(page_js_${page_key} "${js}")
          if(is_text_${name})
            set(page_text_${page_key} "${text_${name}}")
          endif()
        endif()
      endforeach()
    endforeach()
  endif()

  json_type(tables_type texts_json tables)
  set(table_count 0)
  if(tables_type STREQUAL "ARRAY")
    json_length(table_count texts_json "${texts_file}" tables)
  endif()
  if(table_count GREATER 0)
    math(EXPR last_table "${table_count} - 1")
    foreach(tb RANGE ${last_table})
      json_where(where texts_json "tables[${tb}]" tables ${tb})
      json_get(table_name texts_json "${where}" tables ${tb} name)
      check_name("${table_name}" "table" "${where}")
      json_optional(doc texts_json tables ${tb} doc)
      json_length(entry_count texts_json "${where}" tables ${tb} entries)
      string(APPEND cpp "\n")
      if(NOT doc STREQUAL "")
        comment_lines(doc_comment "${doc}" "")
        string(APPEND cpp "${doc_comment}")
      endif()
      string(APPEND cpp "inline constexpr std::array<std::pair<std::string_view, std::string_view>, ${entry_count}> ${table_name}{{\n")
      if(entry_count GREATER 0)
        math(EXPR last_entry "${entry_count} - 1")
        foreach(e RANGE ${last_entry})
          json_where(where texts_json "tables[${tb}].entries[${e}]" tables ${tb} entries ${e})
          json_get(key texts_json "${where}" tables ${tb} entries ${e} 0)
          if(DEFINED "table_${tb}_has_${key}")
            message(FATAL_ERROR "${where}: the key ${key} is in ${table_name} twice")
          endif()
          set("table_${tb}_has_${key}" TRUE)
          json_type(value_type texts_json tables ${tb} entries ${e} 1)
          cpp_literal(key_literal "${key}")
          if(value_type STREQUAL "OBJECT")
            json_get(same_as texts_json "${where}" tables ${tb} entries ${e} 1 same_as)
            if(NOT is_text_${same_as})
              message(FATAL_ERROR "${where}: same_as names ${same_as}, which is no named text of one line")
            endif()
            set(value_cpp "${same_as}")
            set(value "${text_${same_as}}")
          elseif(value_type STREQUAL "STRING")
            json_get(value texts_json "${where}" tables ${tb} entries ${e} 1)
            cpp_literal(value_cpp "${value}")
          else()
            message(FATAL_ERROR "${where}: an entry is [key, text] or [key, {\"same_as\": NAME}]")
          endif()
          string(APPEND cpp "    {${key_literal}, ${value_cpp}},\n")
          set(table_value_${key} "${value}")
        endforeach()
      endif()
      string(APPEND cpp "}};\n")
      json_type(keys_type texts_json tables ${tb} page_keys)
      if(keys_type STREQUAL "ARRAY")
        json_length(key_count texts_json "${where}" tables ${tb} page_keys)
        if(key_count GREATER 0)
          math(EXPR last_key "${key_count} - 1")
          foreach(k RANGE ${last_key})
            json_get(page_key texts_json "${where}" tables ${tb} page_keys ${k})
            if(NOT DEFINED "table_${tb}_has_${page_key}")
              message(FATAL_ERROR "${where}: page_keys names ${page_key}, which ${table_name} does not hold")
            endif()
            check_page_key("${page_key}" "${where}")
            if(DEFINED page_js_${page_key})
              message(FATAL_ERROR "${where}: the page key ${page_key} is given twice")
            endif()
            list(APPEND page_keys "${page_key}")
            js_literal(js "${table_value_${page_key}}")
            set(page_js_${page_key} "${js}")
            set(page_text_${page_key} "${table_value_${page_key}}")
          endforeach()
        endif()
      endif()
    endforeach()
  endif()

  # Texts that only the page shows, by key: `page` in its scripts (the texts module)
  # and its HTML, `html` in its HTML alone.
  foreach(section IN ITEMS page html)
    json_type(section_type texts_json ${section})
    if(NOT section_type STREQUAL "OBJECT")
      continue()
    endif()
    # In the order of their keys, as the page's texts module has always listed them.
    set(section_keys "${texts_json/.${section}/k}")
    list(SORT section_keys)
    foreach(page_key IN LISTS section_keys)
      if(page_key STREQUAL "_doc")
        continue()
      endif()
      json_where(where texts_json "${section}.${page_key}" ${section} ${page_key})
      check_page_key("${page_key}" "${where}")
      if(DEFINED page_text_${page_key} OR DEFINED page_js_${page_key})
        message(FATAL_ERROR "${where}: the page key ${page_key} is given twice")
      endif()
      json_type(value_type texts_json ${section} "${page_key}")
      if(NOT value_type STREQUAL "STRING")
        message(FATAL_ERROR "${where}: a page text is a string")
      endif()
      json_get(value texts_json "${where}" ${section} "${page_key}")
      set(page_text_${page_key} "${value}")
      if(section STREQUAL "page")
        list(APPEND page_keys "${page_key}")
        js_literal(js "${value}")
        set(page_js_${page_key} "${js}")
      endif()
    endforeach()
  endforeach()
endforeach()
string(APPEND cpp "\n}  // namespace ${NAMESPACE}\n")
write_if_changed("${OUT}/content/text_tables.h" "${cpp}")

set(js "// ${generated_note} ${texts_names}: edit those, not this one.\n")
string(APPEND js "export const TEXTS = {\n")
foreach(key IN LISTS page_keys)
  string(APPEND js "  ${key}: ${page_js_${key}},\n")
endforeach()
string(APPEND js "};\n")
write_if_changed("${PAGE_OUT}/texts.js" "${js}")

# ---- Palette.

json_read(palette_json "${PALETTE}")
json_check(palette_json ${PALETTE_SCHEMA})
get_filename_component(palette_file "${PALETTE}" NAME)

function(two_hex out value)
  math(EXPR digits "${value}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${digits}" 2 -1 digits)
  string(TOLOWER "${digits}" digits)
  string(LENGTH "${digits}" length)
  if(length LESS 2)
    set(digits "0${digits}")
  endif()
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

# The colour at the path after `where` in palette.json: its channels as C++ ("r, g, b")
# and as #rrggbb.
function(color_channels channels_out hex_out where)
  json_length(channel_count palette_json "${where}" ${ARGN} rgb)
  if(NOT channel_count EQUAL 3)
    message(FATAL_ERROR "${where}: rgb is [red, green, blue]")
  endif()
  set(channels "")
  set(hex "#")
  foreach(i RANGE 2)
    json_get(v palette_json "${where}" ${ARGN} rgb ${i})
    if(NOT v MATCHES "^[0-9]+$" OR v GREATER 255)
      message(FATAL_ERROR "${where}: ${v} is no channel from 0 to 255")
    endif()
    list(APPEND channels "${v}")
    two_hex(digits "${v}")
    string(APPEND hex "${digits}")
  endforeach()
  list(JOIN channels ", " channels)
  set(${channels_out} "${channels}" PARENT_SCOPE)
  set(${hex_out} "${hex}" PARENT_SCOPE)
endfunction()

json_get(palette_doc palette_json "${palette_file}" game _doc)
json_length(color_count palette_json "${palette_file}" game colors)
set(members "")
set(values "")
set(table "")
set(css_game "")
math(EXPR last_color "${color_count} - 1")
foreach(c RANGE ${last_color})
  json_where(where palette_json "game.colors[${c}]" game colors ${c})
  json_get(name palette_json "${where}" game colors ${c} name)
  check_name("${name}" "colour" "${where}")
  color_channels(channels hex "${where}" game colors ${c})
  set(page_text_color.${name} "${hex}")
  string(APPEND members "    Color ${name};\n")
  string(APPEND values "    {${channels}},  // ${name}\n")
  string(APPEND table "    {\"${name}\", COLORS.${name}},\n")
  json_optional(css palette_json game colors ${c} css)
  if(NOT css STREQUAL "")
    if(NOT css MATCHES "^--[a-z][a-z0-9-]*$")
      message(FATAL_ERROR "${where}: \"${css}\" is no custom property name")
    endif()
    string(APPEND css_game "  ${css}: ${hex};\n")
  endif()
endforeach()

# Colours beside the palette: {"_doc", "colors": [{"name", "rgb", "css" (optional),
# "doc"}]}, each a constant of its own (the caregivers' report's, say), and a custom
# property of the page where it has one.
set(more_colors "")
set(more_table "")
set(more_count 0)
json_type(more_type palette_json more)
if(more_type STREQUAL "OBJECT")
  json_length(more_count palette_json "${palette_file}" more colors)
  math(EXPR last_more "${more_count} - 1")
  foreach(c RANGE ${last_more})
    json_where(where palette_json "more.colors[${c}]" more colors ${c})
    json_get(name palette_json "${where}" more colors ${c} name)
    check_name("${name}" "colour" "${where}")
    color_channels(channels hex "${where}" more colors ${c})
    set(page_text_color.${name} "${hex}")
    json_optional(doc palette_json more colors ${c} doc)
    if(NOT doc STREQUAL "")
      comment_lines(more_doc "${doc}" "")
      string(APPEND more_colors "${more_doc}")
    endif()
    string(APPEND more_colors "inline constexpr Color ${name}{${channels}};\n")
    string(APPEND more_table "    {\"${name}\", ${name}},\n")
    json_optional(css palette_json more colors ${c} css)
    if(NOT css STREQUAL "")
      if(NOT css MATCHES "^--[a-z][a-z0-9-]*$")
        message(FATAL_ERROR "${where}: \"${css}\" is no custom property name")
      endif()
      string(APPEND css_game "  ${css}: ${hex};\n")
    endif()
  endforeach()
endif()

comment_lines(doc_comment "${palette_doc}" "")
string(SUBSTRING "${doc_comment}" 3 -1 doc_comment)
set(cpp "// ${generated_note} content/${palette_file}: edit that file, not this one.\n")
string(APPEND cpp "#pragma once\n\n#include <array>\n#include <string_view>\n#include <utility>\n\n")
string(APPEND cpp "#include \"common/color.h\"\n\nnamespace ${NAMESPACE} {\n\n")
if(NOT NAMESPACE STREQUAL "boramsol")
  string(APPEND cpp "using ::boramsol::Color;\n\n")
endif()
string(APPEND cpp "// ---- Palette: ${doc_comment}struct Palette {\n${members}};\n\n")
string(APPEND cpp "inline constexpr Palette COLORS{\n${values}};\n\n")
string(APPEND cpp "inline constexpr std::array<std::pair<std::string_view, Color>, ${color_count}> COLOR_TABLE{{\n${table}}};\n")
if(NOT more_colors STREQUAL "")
  string(APPEND cpp "\n${more_colors}")
  string(APPEND cpp "\n// The colours above by name.\n")
  string(APPEND cpp "inline constexpr std::array<std::pair<std::string_view, Color>, ${more_count}> MORE_COLOR_TABLE{{\n${more_table}}};\n")
endif()
string(APPEND cpp "\n}  // namespace ${NAMESPACE}\n")
write_if_changed("${OUT}/content/palette_table.h" "${cpp}")

# The page's sheet: the game's colours, then the page's own groups, each
# {"_doc", "media" (optional: the @media condition), "colors": [{"css", "value",
# "doc" (optional)}]}. A value is a colour (#rrggbb, rgb(...), rgba(...)) or, for a
# property that is no colour (the type's family, say), any text without ; { } < >.
set(css "/* ${generated_note} content/${palette_file}: edit that file, not this one. */\n")
string(APPEND css ":root {\n${css_game}")
json_type(page_groups_type palette_json page)
set(media_sheets "")
if(page_groups_type STREQUAL "ARRAY")
  json_length(page_group_count palette_json "${palette_file}" page)
  math(EXPR last_page_group "${page_group_count} - 1")
  foreach(g RANGE ${last_page_group})
    json_where(where palette_json "page[${g}]" page ${g})
    json_optional(media palette_json page ${g} media)
    set(indent "  ")
    if(NOT media STREQUAL "")
      set(indent "    ")
    endif()
    json_optional(group_doc palette_json page ${g} _doc)
    set(entries "")
    if(NOT group_doc STREQUAL "")
      string(APPEND entries "${indent}/* ${group_doc} */\n")
    endif()
    json_length(entry_count palette_json "${where}" page ${g} colors)
    math(EXPR last_entry "${entry_count} - 1")
    foreach(e RANGE ${last_entry})
      json_get(property palette_json "${where}" page ${g} colors ${e} css)
      json_get(value palette_json "${where}" page ${g} colors ${e} value)
      json_optional(doc palette_json page ${g} colors ${e} doc)
      if(NOT property MATCHES "^--[a-z][a-z0-9-]*$")
        message(FATAL_ERROR "${where}: \"${property}\" is no custom property name")
      endif()
      if(value MATCHES "[;{}<>\n]" OR value STREQUAL "")
        message(FATAL_ERROR "${where}: \"${value}\" is no value for a custom property")
      endif()
      if(value MATCHES "^#" AND NOT value MATCHES "^#[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
        message(FATAL_ERROR "${where}: \"${value}\" is no colour of the form #rrggbb")
      endif()
      if(NOT doc STREQUAL "")
        string(APPEND entries "${indent}/* ${doc} */\n")
      endif()
      string(APPEND entries "${indent}${property}: ${value};\n")
    endforeach()
    if(media STREQUAL "")
      string(APPEND css "${entries}")
    else()
      string(APPEND media_sheets "\n@media ${media} {\n  :root {\n${entries}  }\n}\n")
    endif()
  endforeach()
endif()
string(APPEND css "}\n${media_sheets}")
write_if_changed("${PAGE_OUT}/palette.css" "${css}")

# ---- Numbers.

json_read(numbers_json "${NUMBERS}")
json_check(numbers_json ${NUMBERS_SCHEMA})
get_filename_component(numbers_file "${NUMBERS}" NAME)
set(cpp "// ${generated_note} content/${numbers_file}: edit that file, not this one.\n")
string(APPEND cpp "#pragma once\n\n#include <array>\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
set(js "// ${generated_note} content/${numbers_file}: edit that file, not this one.\n")
set(library_facts "")
json_length(number_count numbers_json "${numbers_file}" numbers)
math(EXPR last_number "${number_count} - 1")
foreach(n RANGE ${last_number})
  json_where(where numbers_json "numbers[${n}]" numbers ${n})
  json_get(name numbers_json "${where}" numbers ${n} name)
  check_name("${name}" "number" "${where}")
  json_get(value numbers_json "${where}" numbers ${n} value)
  if(NOT value MATCHES "^-?[0-9]+$")
    message(FATAL_ERROR "${where}: ${value} is no whole number")
  endif()
  json_optional(doc numbers_json numbers ${n} doc)
  string(APPEND cpp "\n")
  if(NOT doc STREQUAL "")
    comment_lines(doc_comment "${doc}" "")
    string(APPEND cpp "${doc_comment}")
  endif()
  string(APPEND cpp "inline constexpr int ${name} = ${value};\n")
  string(APPEND library_facts "    ${name}: ${value},\n")
  json_optional(page_name numbers_json numbers ${n} page)
  if(NOT page_name STREQUAL "")
    check_name("${page_name}" "page number" "${where}")
    if(NOT doc STREQUAL "")
      comment_lines(doc_comment "${doc}" "")
      string(APPEND js "${doc_comment}")
    endif()
    string(APPEND js "export const ${page_name} = ${value};\n")
  endif()
endforeach()
# Words the page and the game say to each other: {"name", "page", "value", "doc"}.
json_type(words_type numbers_json words)
if(words_type STREQUAL "ARRAY")
  json_length(word_count numbers_json "${numbers_file}" words)
  math(EXPR last_word "${word_count} - 1")
  foreach(n RANGE ${last_word})
    json_where(where numbers_json "words[${n}]" words ${n})
    json_get(name numbers_json "${where}" words ${n} name)
    check_name("${name}" "word" "${where}")
    json_get(value numbers_json "${where}" words ${n} value)
    json_optional(doc numbers_json words ${n} doc)
    string(APPEND cpp "\n")
    if(NOT doc STREQUAL "")
      comment_lines(doc_comment "${doc}" "")
      string(APPEND cpp "${doc_comment}")
    endif()
    cpp_literal(literal "${value}")
    string(APPEND cpp "inline constexpr std::string_view ${name} = ${literal};\n")
    js_literal(library_literal "${value}")
    string(APPEND library_facts "    ${name}: ${library_literal},\n")
    set(page_text_${name} "${value}")
    json_optional(page_name numbers_json words ${n} page)
    if(NOT page_name STREQUAL "")
      check_name("${page_name}" "page word" "${where}")
      if(NOT doc STREQUAL "")
        string(APPEND js "${doc_comment}")
      endif()
      js_literal(literal "${value}")
      string(APPEND js "export const ${page_name} = ${literal};\n")
    endif()
  endforeach()
endif()

# Lists of words: {"name", "page" (optional), "values", "doc"}, an array of texts in
# C++ and a frozen array on the page.
json_type(lists_type numbers_json lists)
if(lists_type STREQUAL "ARRAY")
  json_length(list_count numbers_json "${numbers_file}" lists)
  if(list_count GREATER 0)
    math(EXPR last_list "${list_count} - 1")
    foreach(n RANGE ${last_list})
      json_where(where numbers_json "lists[${n}]" lists ${n})
      json_get(name numbers_json "${where}" lists ${n} name)
      check_name("${name}" "list" "${where}")
      json_length(value_count numbers_json "${where}" lists ${n} values)
      set(cpp_values "")
      set(js_values "")
      if(value_count GREATER 0)
        math(EXPR last_value "${value_count} - 1")
        foreach(v RANGE ${last_value})
          json_get(value numbers_json "${where}" lists ${n} values ${v})
          # Joined as text, not as a CMake list: a value may hold a semicolon.
          cpp_literal(literal "${value}")
          string(APPEND cpp_values "    ${literal},\n")
          js_literal(literal "${value}")
          if(v GREATER 0)
            string(APPEND js_values ", ")
          endif()
          string(APPEND js_values "${literal}")
        endforeach()
      endif()
      json_optional(doc numbers_json lists ${n} doc)
      set(doc_comment "")
      if(NOT doc STREQUAL "")
        comment_lines(doc_comment "${doc}" "")
      endif()
      string(APPEND cpp "\n${doc_comment}inline constexpr std::array<std::string_view, ${value_count}> ${name}{{\n${cpp_values}}};\n")
      string(APPEND library_facts "    ${name}: [${js_values}],\n")
      json_optional(page_name numbers_json lists ${n} page)
      if(NOT page_name STREQUAL "")
        check_name("${page_name}" "page list" "${where}")
        string(APPEND js "${doc_comment}export const ${page_name} = Object.freeze([${js_values}]);\n")
      endif()
    endforeach()
  endif()
endif()

# Numbers the page works out from the ones above: {"page", "expression"}, the
# expression made of the page's names of numbers, whole numbers and + - * ( ).
json_type(derived_type numbers_json page_derived)
if(derived_type STREQUAL "ARRAY")
  json_length(derived_count numbers_json "${numbers_file}" page_derived)
  math(EXPR last_derived "${derived_count} - 1")
  foreach(n RANGE ${last_derived})
    json_where(where numbers_json "page_derived[${n}]" page_derived ${n})
    json_get(page_name numbers_json "${where}" page_derived ${n} page)
    check_name("${page_name}" "page number" "${where}")
    json_get(expression numbers_json "${where}" page_derived ${n} expression)
    if(NOT expression MATCHES "^[A-Z0-9_ +*()-]+$")
      message(FATAL_ERROR "${where}: \"${expression}\" is no sum of the page's numbers")
    endif()
    json_optional(doc numbers_json page_derived ${n} doc)
    if(NOT doc STREQUAL "")
      comment_lines(doc_comment "${doc}" "")
      string(APPEND js "${doc_comment}")
    endif()
    string(APPEND js "export const ${page_name} = ${expression};\n")
  endforeach()
endif()
string(APPEND cpp "\n}  // namespace ${NAMESPACE}\n")
write_if_changed("${OUT}/content/game_numbers.h" "${cpp}")
write_if_changed("${PAGE_OUT}/game_constants.js" "${js}")
# The same numbers, words and lists for the game's own JavaScript (an Emscripten
# --js-library, not a module: platform/web_storage.js reads them as `boramsolFacts`,
# named in the __deps of each function that does).
write_if_changed("${OUT}/platform/game_facts.js"
  "// ${generated_note} content/${numbers_file}: edit that file, not this one.\nmergeInto(LibraryManager.library, {\n  $boramsolFacts: {\n${library_facts}  },\n});\n")

# ---- The page's HTML and its web app manifest, once every text and colour is known.

# Fills `template` into `output`: each {{key}} becomes the page text (html text,
# named text, or colour as {{color.NAME}}) of that key, escaped for `kind`: html,
# or json (inside a JSON string's quotes).
function(fill_template template output kind)
  file(READ "${template}" content)
  string(REGEX MATCHALL "{{[^}]*}}" placeholders "${content}")
  list(REMOVE_DUPLICATES placeholders)
  foreach(placeholder IN LISTS placeholders)
    string(REGEX REPLACE "^{{ *([^ }]*) *}}$" "\\1" key "${placeholder}")
    if(NOT DEFINED page_text_${key})
      message(FATAL_ERROR "${template}: ${placeholder} names no page text, html text, named text, word or colour")
    endif()
    if(kind STREQUAL "json")
      js_literal(escaped "${page_text_${key}}")
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" escaped "${escaped}")
    else()
      html_text(escaped "${page_text_${key}}")
    endif()
    string(REPLACE "${placeholder}" "${escaped}" content "${content}")
  endforeach()
  write_if_changed("${output}" "${content}")
endfunction()

foreach(kind IN ITEMS HTML MANIFEST)
  if(DEFINED ${kind}_IN)
    if(NOT DEFINED ${kind}_OUT)
      message(FATAL_ERROR "GenerateFacts.cmake: ${kind}_IN needs ${kind}_OUT")
    endif()
    if(kind STREQUAL "HTML")
      fill_template("${${kind}_IN}" "${${kind}_OUT}" html)
    else()
      fill_template("${${kind}_IN}" "${${kind}_OUT}" json)
    endif()
  endif()
endforeach()
