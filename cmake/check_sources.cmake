# Every C++ source file of the tree is named in a target's source list:
# with explicit lists, a file nobody added would silently never be built
# (a test file never run).
#   cmake -DSOURCE=<repository> -P check_sources.cmake
if(NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DSOURCE=... -P check_sources.cmake")
endif()
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
file(READ "${SOURCE}/CMakeLists.txt" lists)
file(GLOB list_files "${SOURCE}/cmake/*.cmake")
foreach(list_file IN LISTS list_files)
  file(READ "${list_file}" text)
  string(APPEND lists "\n${text}")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE}"
     "${SOURCE}/src/*.cpp" "${SOURCE}/sim/*.cpp" "${SOURCE}/tests/*.cpp"
     "${SOURCE}/bench/*.cpp" "${SOURCE}/fuzz/*.cpp" "${SOURCE}/examples/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "check_sources: no source files under ${SOURCE}")
endif()
set(missing "")
foreach(source IN LISTS sources)
  string(FIND "${lists}" "${source}" at)
  if(at EQUAL -1)
    list(APPEND missing "${source}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "source files in no target's list (add them in CMakeLists.txt or cmake/):\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "check_sources: all ${count} source files are in a target's list")
