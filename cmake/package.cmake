# Lays out the release archive the way the game folder looks and zips it.
#   cmake -DASI=<Brindlemoor.asi> -DSOURCE=<repository> -DSTAGE=<folder> -DZIP=<archive> -P package.cmake
# Text files get CR LF line ends, as players' editors on Windows expect; the
# plug-in reads both kinds.
foreach(variable ASI SOURCE STAGE ZIP)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "package: ${variable} is not set")
  endif()
endforeach()
get_filename_component(ASI "${ASI}" ABSOLUTE)
get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
get_filename_component(STAGE "${STAGE}" ABSOLUTE)
get_filename_component(ZIP "${ZIP}" ABSOLUTE)
if(NOT EXISTS "${ASI}")
  message(FATAL_ERROR "package: no plug-in at ${ASI}")
endif()

function(copy_with_crlf from to)
  file(READ "${from}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${to}" "${text}")
endfunction()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/Brindlemoor")
file(COPY_FILE "${ASI}" "${STAGE}/Brindlemoor.asi")
# The shipped data folder without a file the player edits or the plug-in
# writes, so that extracting an update over the game folder keeps them: no
# Dog.dat (the plug-in creates an empty one when there is none), and the
# settings and tuning files only as their defaults in Brindlemoor/defaults/,
# from which the plug-in creates the player's own copies when they are
# missing. The repository's data folder holds them where the plug-in reads
# them, as a game folder does after the first start.
copy_with_crlf("${SOURCE}/data/Brindlemoor/Lang.dat" "${STAGE}/Brindlemoor/Lang.dat")
file(MAKE_DIRECTORY "${STAGE}/Brindlemoor/defaults")
foreach(name Brindlemoor.ini DogMeta.dat)
  copy_with_crlf("${SOURCE}/data/Brindlemoor/${name}" "${STAGE}/Brindlemoor/defaults/${name}")
endforeach()
# The translations, one file a language.
file(MAKE_DIRECTORY "${STAGE}/Brindlemoor/Lang")
file(GLOB translations "${SOURCE}/data/Brindlemoor/Lang/*.dat")
foreach(translation IN LISTS translations)
  get_filename_component(name "${translation}" NAME)
  copy_with_crlf("${translation}" "${STAGE}/Brindlemoor/Lang/${name}")
endforeach()
# For other scripts' authors, beside the game files (players can ignore
# it): the interface header, the examples' sources and the modders' guide.
file(MAKE_DIRECTORY "${STAGE}/sdk/include" "${STAGE}/sdk/examples")
copy_with_crlf("${SOURCE}/include/brindlemoor_api.h" "${STAGE}/sdk/include/brindlemoor_api.h")
foreach(example tracking_sender.cpp companion_info.cpp)
  copy_with_crlf("${SOURCE}/examples/${example}" "${STAGE}/sdk/examples/${example}")
endforeach()
copy_with_crlf("${SOURCE}/docs/modding.md" "${STAGE}/sdk/modding.md")
copy_with_crlf("${SOURCE}/docs/Brindlemoor-README.txt" "${STAGE}/Brindlemoor-README.txt")
copy_with_crlf("${SOURCE}/docs/Brindlemoor-CHANGELOG.txt" "${STAGE}/Brindlemoor-CHANGELOG.txt")

get_filename_component(zip_folder "${ZIP}" DIRECTORY)
file(MAKE_DIRECTORY "${zip_folder}")
file(REMOVE "${ZIP}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip --mtime=2026-12-18
          Brindlemoor.asi Brindlemoor Brindlemoor-README.txt Brindlemoor-CHANGELOG.txt sdk
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "package: zipping failed (${result})")
endif()
message(STATUS "package: ${ZIP}")
