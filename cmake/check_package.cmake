# Unpacks the release archive into a fresh game folder and checks its
# layout: exactly the files a player installs, text files with CR LF line
# ends, an empty Dog.dat.
#   cmake -DZIP=<archive> -DGAME=<folder> -P check_package.cmake
foreach(variable ZIP GAME)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_package: ${variable} is not set")
  endif()
endforeach()
get_filename_component(ZIP "${ZIP}" ABSOLUTE)
get_filename_component(GAME "${GAME}" ABSOLUTE)

file(REMOVE_RECURSE "${GAME}")
file(MAKE_DIRECTORY "${GAME}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ZIP}" WORKING_DIRECTORY "${GAME}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "check_package: cannot unpack ${ZIP}")
endif()

set(expected
    Brindlemoor-CHANGELOG.txt Brindlemoor-README.txt Brindlemoor.asi Brindlemoor/Brindlemoor.ini
    Brindlemoor/Dog.dat Brindlemoor/DogMeta.dat Brindlemoor/Lang.dat)
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${GAME}" "${GAME}/*")
list(SORT found)
list(SORT expected)
set(failures 0)
if(NOT found STREQUAL expected)
  set(extra ${found})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  list(REMOVE_ITEM missing ${found})
  message(SEND_ERROR "check_package: the archive holds other files than a player installs; "
                     "extra: [${extra}], missing: [${missing}]")
  math(EXPR failures "${failures} + 1")
endif()

foreach(name Brindlemoor-CHANGELOG.txt Brindlemoor-README.txt Brindlemoor/Brindlemoor.ini
             Brindlemoor/DogMeta.dat Brindlemoor/Lang.dat)
  if(NOT EXISTS "${GAME}/${name}")
    continue()
  endif()
  # Read as bytes: file(READ) in text form drops carriage returns.
  file(READ "${GAME}/${name}" hex HEX)
  string(REGEX REPLACE "(..)" " \\1" pairs "${hex}")
  string(REPLACE " 0d 0a" "" bare "${pairs}")
  string(FIND "${bare}" " 0a" bare_lf)
  string(FIND "${bare}" " 0d" bare_cr)
  if(hex STREQUAL "" OR NOT bare_lf EQUAL -1 OR NOT bare_cr EQUAL -1 OR NOT hex MATCHES "0d0a$")
    message(SEND_ERROR "check_package: ${name} is empty or has a line that does not end in CR LF")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(EXISTS "${GAME}/Brindlemoor/Dog.dat")
  file(SIZE "${GAME}/Brindlemoor/Dog.dat" dog_size)
  if(NOT dog_size EQUAL 0)
    message(SEND_ERROR "check_package: the shipped Dog.dat is not empty (${dog_size} bytes)")
    math(EXPR failures "${failures} + 1")
  endif()
endif()
file(SIZE "${GAME}/Brindlemoor.asi" asi_size)
if(asi_size EQUAL 0)
  message(SEND_ERROR "check_package: Brindlemoor.asi is empty")
  math(EXPR failures "${failures} + 1")
endif()

if(failures EQUAL 0)
  message(STATUS "check_package: ${ZIP} unpacked into ${GAME}: layout as installed, CR LF text")
endif()
