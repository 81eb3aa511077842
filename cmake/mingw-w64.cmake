# Cross-building for 64-bit Windows with Debian's mingw-w64 (posix threads,
# which Qt needs). PH_WINDOWS_PREFIX names the folder the Windows libraries
# were installed into (scripts/windows/deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_AR ${triplet}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triplet}-ranlib CACHE FILEPATH "")

if(NOT PH_WINDOWS_PREFIX AND DEFINED ENV{PH_WINDOWS_PREFIX})
  set(PH_WINDOWS_PREFIX $ENV{PH_WINDOWS_PREFIX})
endif()
# try_compile projects see only what is passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PH_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${PH_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${PH_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and other built programs run under Wine.
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
