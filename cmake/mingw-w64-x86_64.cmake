# SPDX-License-Identifier: Apache-2.0
# Cross-compiling the Windows program (64-bit) on Debian with mingw-w64.
# The posix flavour of the compilers brings std::thread and std::mutex.
# Libraries built for Windows are looked up in BORAMSOL_WINDOWS_PREFIX (set by
# scripts/windows.sh) and in the compilers' own folder, never on the build machine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${triple}-gcc-posix ${triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${triple}-g++-posix ${triple}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${triple}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(DEFINED ENV{BORAMSOL_WINDOWS_PREFIX})
  set(BORAMSOL_WINDOWS_PREFIX "$ENV{BORAMSOL_WINDOWS_PREFIX}" CACHE PATH "Windows libraries")
endif()
if(BORAMSOL_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${BORAMSOL_WINDOWS_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${BORAMSOL_WINDOWS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
