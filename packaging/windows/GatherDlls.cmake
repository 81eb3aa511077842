# Copies the programs and every DLL they need into DIST: the DLLs the programs
# import, found in the dependency prefix or the cross compiler's runtime
# folders (followed transitively), Qt's Windows platform plugin and style,
# and the README. Run with cmake -P (see CMakeLists.txt).
cmake_minimum_required(VERSION 3.20)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
file(REMOVE_RECURSE "${DIST}")
file(MAKE_DIRECTORY "${DIST}/platforms" "${DIST}/styles")
foreach(program IN LISTS PROGRAMS)
  file(COPY "${program}" DESTINATION "${DIST}")
endforeach()
file(COPY "${PREFIX}/plugins/platforms/qwindows.dll" DESTINATION "${DIST}/platforms")
if(EXISTS "${PREFIX}/plugins/styles/qwindowsvistastyle.dll")
  file(COPY "${PREFIX}/plugins/styles/qwindowsvistastyle.dll" DESTINATION "${DIST}/styles")
endif()
file(COPY "${README}" DESTINATION "${DIST}")

file(GLOB _runtime_dirs LIST_DIRECTORIES true "/usr/lib/gcc/x86_64-w64-mingw32/*-posix")
set(search_dirs "${PREFIX}/bin" "${PREFIX}/lib" ${_runtime_dirs} "/usr/x86_64-w64-mingw32/lib")
# The programs are PE files read on Linux: the cross binutils' objdump lists
# what each imports. It gives the names in lower case, and this file system
# tells "qt6core.dll" from "Qt6Core.dll", so each name is looked up here
# without regard to case; the DLLs found are read in turn until nothing new
# is imported.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "x86_64-w64-mingw32-objdump")
set(known_dlls "")
foreach(dir IN LISTS search_dirs)
  file(GLOB dlls "${dir}/*.dll")
  list(APPEND known_dlls ${dlls})
endforeach()
file(GLOB binaries "${DIST}/*.exe" "${DIST}/platforms/*.dll" "${DIST}/styles/*.dll")
set(gathered "")
set(missing "")
while(binaries)
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES ${binaries}
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    DIRECTORIES ${search_dirs}
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
  set(binaries "")
  foreach(name IN LISTS resolved unresolved)
    get_filename_component(name "${name}" NAME)
    string(TOLOWER "${name}" lower)
    if(lower IN_LIST gathered)
      continue()
    endif()
    set(found "")
    foreach(dll IN LISTS known_dlls)
      get_filename_component(candidate "${dll}" NAME)
      string(TOLOWER "${candidate}" candidate)
      if(candidate STREQUAL lower)
        set(found "${dll}")
        break()
      endif()
    endforeach()
    if(found)
      list(APPEND gathered "${lower}")
      file(COPY "${found}" DESTINATION "${DIST}")
      get_filename_component(copied "${found}" NAME)
      list(APPEND binaries "${DIST}/${copied}")
    elseif(lower MATCHES "^(lib|qt6|zlib)")
      # One of ours left behind would make the program fail to start; what
      # is left otherwise is the system's own (kernel32, user32, ...).
      list(APPEND missing "${name}")
    endif()
  endforeach()
endwhile()
if(missing)
  list(REMOVE_DUPLICATES missing)
  message(FATAL_ERROR "Not found for the Windows programs: ${missing}")
endif()
list(LENGTH gathered count)
message(STATUS "Gathered the programs and ${count} DLLs in ${DIST}")
