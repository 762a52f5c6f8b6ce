# The plug-in's folders depend one way: each includes only itself and the
# folders before it in this order, so the host seam depends on nothing of
# the plug-in and the script's top may use everything.
#   host storage world behavior companion interactions api script
# Every project header is named by its path from src/ (the plug-in's own
# folders: "host/native.h") or from the repository's root (everything else:
# "sim/game.h", "tests/support/plugin_test.h"); a bare name is only for the
# interface header and the generated ones (brindlemoor_*.h). src/ includes
# nothing from outside its folders, and the sim nothing of the tests.
#   cmake -DSOURCE=<repository> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DSOURCE=... -P check_includes.cmake")
endif()
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
set(order host storage world behavior companion interactions api script)
list(JOIN order " " order_text)
set(outside_roots sim tests bench fuzz examples)

file(GLOB src_folders LIST_DIRECTORIES true RELATIVE "${SOURCE}/src" "${SOURCE}/src/*")
set(found "")
foreach(folder IN LISTS src_folders)
  if(IS_DIRECTORY "${SOURCE}/src/${folder}" AND NOT folder IN_LIST order)
    list(APPEND found "src/${folder}/: a folder with no place in the order (${order_text})")
  endif()
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE}"
     "${SOURCE}/src/*.h" "${SOURCE}/src/*.cpp" "${SOURCE}/sim/*.h" "${SOURCE}/sim/*.cpp"
     "${SOURCE}/tests/*.h" "${SOURCE}/tests/*.cpp" "${SOURCE}/tests/*.c"
     "${SOURCE}/bench/*.h" "${SOURCE}/bench/*.cpp" "${SOURCE}/fuzz/*.h" "${SOURCE}/fuzz/*.cpp"
     "${SOURCE}/examples/*.cpp" "${SOURCE}/include/*.h")
set(checked 0)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" root "${file}")
  set(folder "")
  set(rank -1)
  if(root STREQUAL "src")
    string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder "${file}")
    list(FIND order "${folder}" rank)
  endif()
  file(READ "${SOURCE}/${file}" content)
  # One list element a line: the characters CMake's lists give a meaning
  # are replaced first (no include names them).
  string(REGEX REPLACE "[;\\\\[]" "_" content "${content}")
  string(REPLACE "]" "_" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  math(EXPR checked "${checked} + 1")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    set(where "${file}:${number}: \"${path}\"")
    if(NOT path MATCHES "/")
      if(NOT path MATCHES "^brindlemoor_[a-z_]+\\.h$")
        list(APPEND found "${where}: a bare name; name the header by its path from src/ or from the repository's root")
      endif()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" first "${path}")
    if(first IN_LIST order)
      if(NOT EXISTS "${SOURCE}/src/${path}")
        list(APPEND found "${where}: no such file under src/")
      elseif(root STREQUAL "src")
        list(FIND order "${first}" included_rank)
        if(included_rank GREATER rank)
          list(APPEND found "${where}: ${folder} includes ${first}, which comes after it (${order_text})")
        endif()
      endif()
    elseif(first IN_LIST outside_roots)
      if(NOT EXISTS "${SOURCE}/${path}")
        list(APPEND found "${where}: no such file from the repository's root")
      elseif(root STREQUAL "src")
        list(APPEND found "${where}: ${folder} includes ${first}; the plug-in includes only its own folders")
      elseif(root STREQUAL "sim" AND NOT first STREQUAL "sim")
        list(APPEND found "${where}: sim includes ${first}")
      endif()
    elseif(first STREQUAL "src")
      list(APPEND found "${where}: the plug-in's headers are named from src/, without it")
    else()
      list(APPEND found "${where}: not a path from src/ or from the repository's root")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "check_includes:\n  ${text}")
endif()
message(STATUS "check_includes: ${checked} files, every include in order")
