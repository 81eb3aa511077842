# Compile settings shared by every target of the project: link ph_common.
add_library(ph_common INTERFACE)
target_compile_features(ph_common INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(ph_common INTERFACE
  -Wall -Wextra -pedantic -Wold-style-cast
  $<$<BOOL:${PH_WERROR}>:-Werror>)
target_compile_definitions(ph_common INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS)

if(PH_SANITIZE)
  string(REPLACE "," ";" _ph_san_list "${PH_SANITIZE}")
  set(_ph_san_flags "")
  foreach(_s IN LISTS _ph_san_list)
    list(APPEND _ph_san_flags "-fsanitize=${_s}")
  endforeach()
  if("undefined" IN_LIST _ph_san_list)
    list(APPEND _ph_san_flags "-fno-sanitize-recover=undefined")
  endif()
  target_compile_options(ph_common INTERFACE ${_ph_san_flags} -fno-omit-frame-pointer -g)
  target_link_options(ph_common INTERFACE ${_ph_san_flags})
endif()

