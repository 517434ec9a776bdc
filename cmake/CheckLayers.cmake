# SPDX-License-Identifier: Apache-2.0
# Checks that every source of the game's folders includes only from its own folder
# and the folders its library is built on: what the build enforces for the code it
# compiles, here also for the code of the other builds (inside #ifdef __EMSCRIPTEN__
# or _WIN32) and for includes that climb out of a folder ("../").
#   cmake -DSOURCE_DIR=<tree> -DLAYERS=<graph> -P CheckLayers.cmake
# LAYERS: "folder=dep,dep|folder=..." naming, for each folder, every folder whose
# headers its library sees (its own dependencies and theirs, as the build gives them).

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "CheckLayers.cmake needs SOURCE_DIR and LAYERS")
endif()

string(REPLACE "|" ";" entries "${LAYERS}")
set(folders)
foreach(entry IN LISTS entries)
  string(REGEX MATCH "^([a-z_]+)=(.*)$" _ "${entry}")
  set(folder "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" seen "${CMAKE_MATCH_2}")
  list(APPEND folders "${folder}")
  set(sees_${folder} "${folder};${seen}")
endforeach()

set(faults)
foreach(folder IN LISTS folders)
  file(GLOB sources "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "\"([^\"]*)\"" _ "${line}")
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND faults "${name}: ${included} (out of its folder by ../)")
      elseif(included MATCHES "^([a-z_]+)/")
        set(from "${CMAKE_MATCH_1}")
        if(from IN_LIST folders AND NOT from IN_LIST sees_${folder})
          list(APPEND faults "${name}: ${included} (${folder} is not built on ${from})")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layers of the code:\n  ${text}")
endif()
list(LENGTH folders count)
message(STATUS "Every include of the ${count} folders is from its own folder or one below it")
