# SPDX-License-Identifier: Apache-2.0
# A slip in one of content/'s files stops the generator of the game's facts, with the
# file and the line of the slip named, instead of leaving texts out without a word.
#
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder> [-DGENERATOR=<script>]
#         -P tests/content/SpoilFacts.cmake
#
# Each spoil is made in a fresh copy of the four files; the unspoilt copy must go
# through, so that each failure below is the spoil's own. GENERATOR (cmake/
# GenerateFacts.cmake unless given) lets the build show that this check fails on a
# generator that lets every slip through.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED GENERATOR)
  set(GENERATOR "${SOURCE_DIR}/cmake/GenerateFacts.cmake")
endif()

set(files texts.json page_texts.json palette.json game_numbers.json)
set(failures "")

function(run_generator dir out_result out_error)
  execute_process(
    COMMAND "${CMAKE_COMMAND}"
            "-DTEXTS=${dir}/texts.json;${dir}/page_texts.json"
            "-DPALETTE=${dir}/palette.json" "-DNUMBERS=${dir}/game_numbers.json"
            "-DOUT=${dir}/out" -P "${GENERATOR}"
    RESULT_VARIABLE result
    OUTPUT_QUIET
    ERROR_VARIABLE error)
  # CMake wraps a message's lines: read it as one.
  string(REGEX REPLACE "[\n ]+" " " error "${error}")
  set(${out_result} "${result}" PARENT_SCOPE)
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

function(fresh_copy dir)
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  foreach(name IN LISTS files)
    file(COPY_FILE "${SOURCE_DIR}/content/${name}" "${dir}/${name}")
  endforeach()
endfunction()

fresh_copy("${WORK}/unspoilt")
run_generator("${WORK}/unspoilt" result error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The unspoilt files do not go through the generator: ${error}")
endif()

set(count 0)
# In `file`, the first `from` becomes `to`; the generator must stop naming the file,
# the line of `from` plus `line_after` and the words `expect`.
function(spoil file from to line_after expect)
  math(EXPR n "${count} + 1")
  set(count ${n} PARENT_SCOPE)
  set(dir "${WORK}/spoil-${n}")
  fresh_copy("${dir}")
  file(READ "${dir}/${file}" text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    set(failures "${failures}\n  ${file}: \"${from}\" is no longer there to spoil" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks line)
  math(EXPR line "${line} + 1 + ${line_after}")
  string(LENGTH "${from}" from_length)
  math(EXPR rest_at "${at} + ${from_length}")
  string(SUBSTRING "${text}" ${rest_at} -1 after)
  file(WRITE "${dir}/${file}" "${before}${to}${after}")

  run_generator("${dir}" result error)
  set(place "${dir}/${file}:${line}:")
  if(result EQUAL 0)
    set(failures "${failures}\n  ${file}: \"${from}\" -> \"${to}\" went through with exit 0" PARENT_SCOPE)
  else()
    string(FIND "${error}" "${place}" place_at)
    string(FIND "${error}" "${expect}" expect_at)
    if(place_at EQUAL -1 OR expect_at EQUAL -1)
      set(failures "${failures}\n  ${file}: \"${from}\" -> \"${to}\": wanted ${place} and \"${expect}\", got: ${error}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

#     file               from                                     to                                              line  words
# A doubled comma.
spoil(texts.json         [["보람솔"},]]                             [["보람솔"},,]]                                  0 "a value was expected, found ,")
spoil(page_texts.json    [["ROUND CLEAR"},]]                        [["ROUND CLEAR"},,]]                             0 "a value was expected, found ,")
spoil(palette.json       [["--white"},]]                            [["--white"},,]]                                 0 "a value was expected, found ,")
spoil(game_numbers.json  [["Frames a second."},]]                   [["Frames a second."},,]]                        0 "a value was expected, found ,")
# A missing brace: found where the next text begins.
spoil(texts.json         [["보람솔"},]]                             [["보람솔",]]                                    1 "found {")
spoil(page_texts.json    [["ROUND CLEAR"},]]                        [["ROUND CLEAR",]]                               1 "found {")
spoil(palette.json       [["--white"},]]                            [["--white",]]                                   1 "found {")
spoil(game_numbers.json  [["Frames a second."},]]                   [["Frames a second.",]]                          1 "found {")
# A misspelt section name.
spoil(texts.json         [["tables": []]                            [["tabels": []]                                  0 [[unknown key "tabels"]])
spoil(page_texts.json    [["html": {]]                              [["htlm": {]]                                    0 [[unknown key "htlm"]])
spoil(palette.json       [["game": {]]                              [["gmae": {]]                                    0 [[unknown key "gmae"]])
spoil(game_numbers.json  [["words": []]                             [["wrods": []]                                   0 [[unknown key "wrods"]])
# An unknown key.
spoil(texts.json         [[{"name": "GAME_TITLE",]]                 [[{"name": "GAME_TITLE", "colour": "red",]]      0 [=[unknown key "colour" in named[0].texts[0]]=])
spoil(page_texts.json    [[{"name": "LEVEL_COMPLETE_KICKER",]]      [[{"tetx": "x", "name": "LEVEL_COMPLETE_KICKER",]] 0 [[unknown key "tetx"]])
spoil(palette.json       [[{"name": "WHITE",]]                      [[{"name": "WHITE", "rbg": [1, 2, 3],]]          0 [=[unknown key "rbg" in game.colors[0]]=])
spoil(game_numbers.json  [[{"name": "FPS",]]                        [[{"name": "FPS", "vale": 60,]]                  0 [[unknown key "vale"]])
# A value of the wrong type.
spoil(texts.json         [["text": "보람솔"]]                       [["text": 7]]                                    0 "named[0].texts[0].text: a STRING was expected, found a NUMBER")
spoil(page_texts.json    [["text": "ROUND CLEAR"]]                  [=["text": ["ROUND CLEAR"]]=]                      0 "a STRING was expected, found a ARRAY")
spoil(palette.json       "[255, 255, 255]"                          [=[[255, "255", 255]]=]                          0 "game.colors[0].rgb[1]: a NUMBER was expected, found a STRING")
spoil(game_numbers.json  [["value": 60]]                            [["value": "60"]]                                0 "numbers[0].value: a NUMBER was expected, found a STRING")
# The end of a file cut off, and what JSON does not allow.
spoil(texts.json         "\n}\n"                                    "\n"                                             1 "the file ends inside (the whole file)")
spoil(game_numbers.json  [["value": 60]]                            [["value": 060]]                                 0 "a value was expected, found 060")
spoil(page_texts.json    [["ROUND CLEAR"]]                          [['ROUND CLEAR']]                                0 "a value was expected, found '")
spoil(texts.json         [["text": "보람솔"]]                       [["text": "보람\x솔"]]                           0 "an escape that JSON does not know")
spoil(texts.json         [["text": "보람솔"]]                       [["text": "보람\ud800솔"]]                       0 "a lone surrogate")
spoil(texts.json         [["text": "보람솔"]]                       [["text": "보람", "text": "솔"]]                 0 [[the key "text" is given twice]])
spoil(palette.json       [["css": "--white"]]                       [["c\"ss": "--white"]]                          0 "a key is a name of letters, digits and _")
spoil(palette.json       "[255, 255, 255]"                          "[255, 255, 255,]"                               0 "a value was expected, found ]")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "Spoilt facts that the generator did not stop as it should:${failures}")
endif()
message(STATUS "${count} spoilt copies, each stopped with its file and line named")
