# What other scripts rely on (the per-entity value names, the script
# event's name, its hash and its slot count) is written once, in
# include/brindlemoor_api.h; everything else takes it from there. Fails on a
# source, build or data file that writes one of them again. The values are
# read from the header, so this script holds none of them itself.
#   cmake -DSOURCE=<repository> -P check_contract_names.cmake
if(NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DSOURCE=... -P check_contract_names.cmake")
endif()
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
include("${CMAKE_CURRENT_LIST_DIR}/text_lines.cmake")
set(header "${SOURCE}/include/brindlemoor_api.h")
file(READ "${header}" header_text)

function(header_value macro out)
  if(NOT header_text MATCHES "#define ${macro} ([^\n]+)")
    message(FATAL_ERROR "check_contract_names: ${header} defines no ${macro}")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" value)
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(names "")
foreach(macro BRINDLEMOOR_COMPANION_VALUE BRINDLEMOOR_HEALTH_CORE_VALUE
              BRINDLEMOOR_TRACKING_EVENT_NAME)
  header_value(${macro} value)
  list(APPEND names "${value}")
endforeach()
# The hash as hex (either case, with or without 0x) and as a decimal.
header_value(BRINDLEMOOR_TRACKING_EVENT_HASH hash)
string(REGEX REPLACE "[uU]$" "" hash "${hash}")
math(EXPR hash_decimal "${hash}")
string(REGEX REPLACE "^0[xX]" "" hash_hex "${hash}")
string(TOLOWER "${hash_hex}" hash_hex_lower)
string(TOUPPER "${hash_hex}" hash_hex_upper)
list(APPEND names "${hash_hex_lower}" "${hash_hex_upper}" "${hash_decimal}")
# The slot count, where a line speaks of slots or of the event's natives.
header_value(BRINDLEMOOR_EVENT_SLOTS slots)
set(slot_line "(^|[^0-9.xX])${slots}([^0-9.]|$)")
set(slot_words "[Ss]lot|SLOT|TRIGGER_SCRIPT_EVENT|GET_EVENT_DATA|scriptEvent")

file(GLOB_RECURSE files LIST_DIRECTORIES false
     "${SOURCE}/src/*" "${SOURCE}/sim/*" "${SOURCE}/examples/*" "${SOURCE}/tests/*"
     "${SOURCE}/bench/*" "${SOURCE}/fuzz/*" "${SOURCE}/demo/*" "${SOURCE}/cmake/*"
     "${SOURCE}/scripts/*" "${SOURCE}/data/*" "${SOURCE}/include/*" "${SOURCE}/.ci/*")
list(APPEND files "${SOURCE}/CMakeLists.txt" "${SOURCE}/CMakePresets.json" "${SOURCE}/Makefile")
set(found "")
set(checked 0)
foreach(file IN LISTS files)
  file(RELATIVE_PATH relative "${SOURCE}" "${file}")
  # The header itself; the fuzzers' inputs, which are bytes, not text.
  if(relative STREQUAL "include/brindlemoor_api.h" OR relative MATCHES "^fuzz/corpus/")
    continue()
  endif()
  bm_text_lines("${file}" lines)
  math(EXPR checked "${checked} + 1")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    foreach(name IN LISTS names)
      string(FIND "${line}" "${name}" at)
      if(NOT at EQUAL -1)
        list(APPEND found "${relative}:${number}: ${name}")
      endif()
    endforeach()
    if(line MATCHES "${slot_line}" AND line MATCHES "${slot_words}")
      list(APPEND found "${relative}:${number}: ${slots} slots")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "check_contract_names: written again outside brindlemoor_api.h "
                      "(take it from the header):\n  ${text}")
endif()
message(STATUS "check_contract_names: ${checked} files take the contract from the header")
