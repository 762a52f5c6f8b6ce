# Fails when a file is larger than a limit in bytes.
#   cmake -DBINARY=<file> -DLIMIT=<bytes> -P check_size.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT BINARY OR NOT LIMIT)
  message(FATAL_ERROR "usage: cmake -DBINARY=... -DLIMIT=... -P check_size.cmake")
endif()
file(SIZE "${BINARY}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${BINARY} is ${size} bytes, over the limit of ${LIMIT}")
endif()
message(STATUS "${BINARY}: ${size} bytes (limit ${LIMIT})")
