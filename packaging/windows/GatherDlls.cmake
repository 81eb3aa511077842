# Copies the programs and every DLL they need into DIST: the DLLs the programs
# import, found in the dependency prefix or the cross compiler's runtime
# folders (followed transitively), Qt's Windows platform plugin and style,
# and the README. Run with cmake -P (see CMakeLists.txt).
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
file(GLOB binaries "${DIST}/*.exe" "${DIST}/platforms/*.dll" "${DIST}/styles/*.dll")
# The programs are PE files read on Linux: the cross binutils' objdump lists
# what each imports.
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "x86_64-w64-mingw32-objdump")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${binaries}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  DIRECTORIES ${search_dirs}
  PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
  POST_EXCLUDE_REGEXES ".*[/\\\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss][/\\\\].*")
foreach(dll IN LISTS resolved)
  file(COPY "${dll}" DESTINATION "${DIST}")
endforeach()
# What is left unresolved must be the system's own (kernel32, user32, ...);
# one of ours left behind would make the program fail to start.
set(missing "")
foreach(dll IN LISTS unresolved)
  if(dll MATCHES "^(lib|Qt6|zlib)")
    list(APPEND missing "${dll}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Not found for the Windows programs: ${missing}")
endif()
list(LENGTH resolved count)
message(STATUS "Gathered the programs and ${count} DLLs in ${DIST}")
