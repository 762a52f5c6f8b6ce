# Replays every recording in DIR with the Linux build's brindlemoor_replay
# and fails unless each is identical. The replay comes from build/linux, as
# make test-linux leaves it; it is brought up to date first (and the linux
# preset configured when it never was).
#   cmake -DSOURCE=<checkout> -DDIR=<recordings> -P replay_recordings.cmake
set(build ${SOURCE}/build/linux)
if(NOT EXISTS ${build}/CMakeCache.txt)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset linux WORKING_DIRECTORY ${SOURCE}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot configure the linux preset (${result})")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target brindlemoor_replay
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cannot build brindlemoor_replay (${result})")
endif()
file(GLOB_RECURSE recordings ${DIR}/*.replay)
list(SORT recordings)
if(NOT recordings)
  message(FATAL_ERROR "no recordings in ${DIR}")
endif()
foreach(file ${recordings})
  execute_process(COMMAND ${build}/brindlemoor_replay ${file} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  message("${file}:\n${output}${errors}")
  if(NOT result EQUAL 0 OR NOT output MATCHES "replayed [0-9]+ ticks of [^:]+: identical")
    message(FATAL_ERROR "${file} does not replay identical")
  endif()
endforeach()
