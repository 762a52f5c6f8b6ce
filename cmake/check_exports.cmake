# Checks the export table of the shipped plug-in: exactly the functions that
# include/brindlemoor_api.h declares, under their plain C names, so that
# another script finds each with GetProcAddress and nothing else leaks out.
#   cmake -DOBJDUMP=<objdump> -DBINARY=<Brindlemoor.asi> -DHEADER=<brindlemoor_api.h>
#         -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP OR NOT BINARY OR NOT HEADER)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=... -DBINARY=... -DHEADER=... -P check_exports.cmake")
endif()

file(READ "${HEADER}" header)
string(REGEX MATCHALL "BRINDLEMOOR_EXPORT [a-z0-9_]+ (Brindlemoor[A-Za-z]+)\\(" declared "${header}")
set(expected "")
foreach(declaration IN LISTS declared)
  string(REGEX REPLACE ".* (Brindlemoor[A-Za-z]+)\\($" "\\1" name "${declaration}")
  list(APPEND expected "${name}")
endforeach()
if(NOT expected)
  message(FATAL_ERROR "check_exports: ${HEADER} declares no exported function")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/text_lines.cmake")
bm_objdump_lines(${OBJDUMP} ${BINARY} lines)
set(exported "")
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  elseif(in_names)
    set(in_names FALSE)
  endif()
endforeach()

list(SORT expected)
list(SORT exported)
message(STATUS "exported: ${exported}")
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "export check of ${BINARY} failed: exports [${exported}], "
                      "the header declares [${expected}]")
endif()
