# SPDX-License-Identifier: Apache-2.0
# Every text the page asks for exists: each TEXTS.key in its modules is a key of the
# texts module that the build makes, and each {{key}} of its HTML is filled in.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder>
#         [-DPAGE_JS=<folder of modules>] [-DHTML_IN=<page template>]
#         -P tests/content/PageTextKeys.cmake
#
# PAGE_JS and HTML_IN are web/page/js and web/page/index.html.in unless given.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED PAGE_JS)
  set(PAGE_JS "${SOURCE_DIR}/web/page/js")
endif()
if(NOT DEFINED HTML_IN)
  set(HTML_IN "${SOURCE_DIR}/web/page/index.html.in")
endif()
set(failures "")

function(run_generator out_result out_error)
  execute_process(
    COMMAND "${CMAKE_COMMAND}"
            "-DTEXTS=${SOURCE_DIR}/content/texts.json;${SOURCE_DIR}/content/page_texts.json"
            "-DPALETTE=${SOURCE_DIR}/content/palette.json"
            "-DNUMBERS=${SOURCE_DIR}/content/game_numbers.json"
            "-DOUT=${WORK}/out" "-DPAGE_OUT=${WORK}/page" ${ARGN}
            -P "${SOURCE_DIR}/cmake/GenerateFacts.cmake"
    RESULT_VARIABLE result
    OUTPUT_QUIET
    ERROR_VARIABLE error)
  string(REGEX REPLACE "[\n ]+" " " error "${error}")
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
run_generator(result error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The texts could not be made: ${error}")
endif()

# The keys of the texts module: one "  key: text," line each.
file(READ "${WORK}/page/texts.js" texts_module)
string(REGEX MATCHALL "\n  [a-z][a-z0-9_]*:" lines "${texts_module}")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  ([a-z0-9_]+):$" "\\1" key "${line}")
  set(known_${key} TRUE)
endforeach()
list(LENGTH lines known_count)
if(known_count EQUAL 0)
  message(FATAL_ERROR "${WORK}/page/texts.js holds no texts")
endif()

file(GLOB modules "${PAGE_JS}/*.js")
if(NOT modules)
  message(FATAL_ERROR "${PAGE_JS} holds no modules")
endif()
foreach(module IN LISTS modules)
  get_filename_component(name "${module}" NAME)
  file(READ "${module}" code)
  string(REGEX MATCHALL "TEXTS\\.[A-Za-z_$][A-Za-z0-9_$]*" uses "${code}")
  list(REMOVE_DUPLICATES uses)
  foreach(use IN LISTS uses)
    string(SUBSTRING "${use}" 6 -1 key)
    if(NOT known_${key})
      string(APPEND failures "\n  ${name}: ${use} is no text of the texts module")
    endif()
  endforeach()
  # A key that is worked out, or TEXTS handed on under another name, cannot be checked.
  if(code MATCHES "TEXTS[ \n]*\\[|=[ \n]*TEXTS[ \n]*[;,)\n]|TEXTS as ")
    string(APPEND failures "\n  ${name}: reads TEXTS otherwise than as TEXTS.key")
  endif()
endforeach()

# The page's HTML: the generator stops on a {{key}} that names no text.
run_generator(result error "-DHTML_IN=${HTML_IN}" "-DHTML_OUT=${WORK}/out/index.html")
if(NOT result EQUAL 0)
  string(APPEND failures "\n  ${error}")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "Texts that the page asks for and that do not exist:${failures}")
endif()
message(STATUS "Every text the page's modules and HTML ask for exists")
