# Records a short demo session (two games) and reads each recording with
# scripts/read-replay.py, the reader written from docs/replay-format.md
# alone: every file must read whole, every checksum right, and the replay
# must play it identical over as many ticks as the reader counts.
#   cmake -DPYTHON=... -DREADER=... -DDEMO=... -DREPLAY=... -DDATA=<data/Brindlemoor>
#         -DSCRIPT=<session.json> -DOUT=<folder, emptied first> -P read_replay_check.cmake
file(REMOVE_RECURSE ${OUT})
file(COPY ${DATA}/ DESTINATION ${OUT}/data/Brindlemoor)
file(READ ${OUT}/data/Brindlemoor/Brindlemoor.ini ini)
string(REPLACE "\nRecordSession=0" "\nRecordSession=1" recording_ini "${ini}")
if(recording_ini STREQUAL ini)
  message(FATAL_ERROR "the settings file has no RecordSession=0 line to turn on")
endif()
file(WRITE ${OUT}/data/Brindlemoor/Brindlemoor.ini "${recording_ini}")

execute_process(COMMAND ${DEMO} --script ${SCRIPT} --data ${OUT}/data/Brindlemoor --out ${OUT}/demo
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the demo failed (${result}):\n${output}")
endif()

file(GLOB_RECURSE recordings ${OUT}/demo/recordings/*.replay)
list(SORT recordings)
list(LENGTH recordings count)
if(count LESS 2)
  message(FATAL_ERROR "the demo left ${count} recordings, one for each of its two games expected")
endif()
foreach(file ${recordings})
  execute_process(COMMAND ${PYTHON} ${READER} --check --replay ${REPLAY} ${file}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  message("${output}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${file} does not read whole, or not as the replay plays it")
  endif()
endforeach()
