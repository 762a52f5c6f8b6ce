# Runs the shipped DLL under Wine in the stand-in host with a data folder
# that records the session, in the runner's scenarios that bond, command,
# rename, reload, draw the HUD and wait inside a tick, and those in which
# another script (SENDER, the tracking sender) calls the plug-in's functions,
# from the game's thread and from a thread of its own; keeps the recordings
# in OUT (emptied first).
#   cmake -DWINE=... -DRUNNER=... -DDATA=Z:... -DOUT=... -DSENDER=Z:... -P wine_recording.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(scenario bond-restore steady-companion carcass-meal track-target api-lifetime)
  set(plugin)
  if(scenario STREQUAL "track-target" OR scenario STREQUAL "api-lifetime")
    set(plugin --plugin ${SENDER})
  endif()
  execute_process(
    COMMAND ${WINE} ${RUNNER} --data ${DATA} --ticks 60 --scenario ${scenario} ${plugin}
            --max-natives-per-tick 1000 --keep-recordings Z:${OUT}/${scenario}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the runner failed in ${scenario} (${result})")
  endif()
endforeach()
file(GLOB_RECURSE recordings ${OUT}/*.replay)
list(LENGTH recordings count)
message("kept ${count} recordings in ${OUT}")
if(count EQUAL 0)
  message(FATAL_ERROR "no recording was kept")
endif()
