# SPDX-License-Identifier: Apache-2.0
# Makes the research document's web page: RESEARCH_BASIS.md turned into HTML by
# cmark-gfm (tables included; raw HTML in the Markdown is left out), set into the
# page template. Run as:
#   cmake -DCMARK=... -DINPUT=RESEARCH_BASIS.md -DTEMPLATE=research.html.in
#         -DOUTPUT=research.html -P ResearchPage.cmake
foreach(var CMARK INPUT TEMPLATE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ResearchPage.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(
  COMMAND "${CMARK}" --validate-utf8 -e table -e autolink -e strikethrough --strikethrough-double-tilde --to html "${INPUT}"
  OUTPUT_VARIABLE body
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR body STREQUAL "")
  message(FATAL_ERROR "cmark-gfm could not convert ${INPUT}")
endif()

# The page's title is the document's first heading.
file(STRINGS "${INPUT}" first_heading REGEX "^# " LIMIT_COUNT 1)
string(REGEX REPLACE "^# +" "" title "${first_heading}")
if(title STREQUAL "")
  set(title "보람솔이 참고한 연구")
endif()
string(REPLACE "&" "&amp;" title "${title}")
string(REPLACE "<" "&lt;" title "${title}")

file(READ "${TEMPLATE}" page)
string(REPLACE "@TITLE@" "${title}" page "${page}")
string(REPLACE "@BODY@" "${body}" page "${page}")
file(WRITE "${OUTPUT}.tmp" "${page}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
