# Unpacks the release archive into a fresh game folder and checks its
# layout: exactly the files a player installs (and the sdk/ folder for other
# scripts' authors), text files with CR LF line
# ends, no file the player edits or the plug-in writes (Dog.dat, the settings
# and tuning files ship only as defaults), the player's edits kept when the
# archive is unpacked over an install, and the player's README and change log
# naming the version being packaged.
#   cmake -DZIP=<archive> -DGAME=<folder> -DVERSION=<version> -P check_package.cmake
foreach(variable ZIP GAME VERSION)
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

# A translation for every language the game offers but English, the base.
set(translations
    Brindlemoor/Lang/de.dat Brindlemoor/Lang/es.dat Brindlemoor/Lang/es-mx.dat
    Brindlemoor/Lang/fr.dat Brindlemoor/Lang/it.dat Brindlemoor/Lang/ja.dat Brindlemoor/Lang/ko.dat
    Brindlemoor/Lang/pl.dat Brindlemoor/Lang/pt.dat Brindlemoor/Lang/ru.dat
    Brindlemoor/Lang/zh-hans.dat Brindlemoor/Lang/zh-hant.dat)
set(defaults Brindlemoor/defaults/Brindlemoor.ini Brindlemoor/defaults/DogMeta.dat)
# For other scripts' authors: the interface header, the examples, the guide.
set(sdk sdk/include/brindlemoor_api.h sdk/examples/tracking_sender.cpp
        sdk/examples/companion_info.cpp sdk/modding.md)
set(expected
    Brindlemoor-CHANGELOG.txt Brindlemoor-README.txt Brindlemoor.asi Brindlemoor/Lang.dat
    ${defaults} ${translations} ${sdk})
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

foreach(name Brindlemoor-CHANGELOG.txt Brindlemoor-README.txt Brindlemoor/Lang.dat ${defaults}
             ${translations} ${sdk})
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

foreach(name Dog.dat Brindlemoor.ini DogMeta.dat TutorialFlags.dat)
  if(EXISTS "${GAME}/Brindlemoor/${name}")
    message(SEND_ERROR "check_package: the archive ships Brindlemoor/${name}, which an update "
                       "would put over the player's own")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# "Extract and replace all" over an install whose files the player edited
# (an older version's settings and tuning without the keys added since, a
# companion, the hints seen, a translation of their own) keeps every one
# byte for byte.
set(update "${GAME}-update")
set(edited_names Brindlemoor.ini DogMeta.dat Dog.dat TutorialFlags.dat Lang/nl.dat)
set(edited_Brindlemoor.ini "; mine\r\nShowBlip=0\r\nJoinGunfights=1\r\n")
set(edited_DogMeta.dat "unleash_range=80\r\ncalmTimeout=10\r\n")
set(edited_Dog.dat "model=-1919247812\nname=Rex\nmax_health=300\n")
set(edited_TutorialFlags.dat "bond_1=1\n")
set(edited_Lang/nl.dat "companion.defaultBlipName=Hond\n")
file(REMOVE_RECURSE "${update}" "${update}-edits")
foreach(name IN LISTS edited_names)
  file(WRITE "${update}/Brindlemoor/${name}" "${edited_${name}}")
  file(WRITE "${update}-edits/${name}" "${edited_${name}}")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${ZIP}" WORKING_DIRECTORY "${update}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(SEND_ERROR "check_package: cannot unpack ${ZIP} over an install")
  math(EXPR failures "${failures} + 1")
endif()
foreach(name IN LISTS edited_names)
  file(READ "${update}/Brindlemoor/${name}" after HEX)
  file(READ "${update}-edits/${name}" before HEX)
  if(NOT after STREQUAL before)
    message(SEND_ERROR "check_package: unpacking over an install changed the player's "
                       "Brindlemoor/${name}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
foreach(name IN LISTS defaults)
  if(NOT EXISTS "${update}/${name}")
    message(SEND_ERROR "check_package: unpacking over an install left no ${name}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

file(SIZE "${GAME}/Brindlemoor.asi" asi_size)
if(asi_size EQUAL 0)
  message(SEND_ERROR "check_package: Brindlemoor.asi is empty")
  math(EXPR failures "${failures} + 1")
endif()

# The README's title and the change log's newest entry are written by hand.
string(REPLACE "." "\\." version_regex "${VERSION}")
if(EXISTS "${GAME}/Brindlemoor-README.txt")
  file(STRINGS "${GAME}/Brindlemoor-README.txt" readme_lines LIMIT_COUNT 1)
  if(NOT readme_lines MATCHES "^Brindlemoor ${version_regex} ")
    message(SEND_ERROR "check_package: Brindlemoor-README.txt's title does not name ${VERSION}: ${readme_lines}")
    math(EXPR failures "${failures} + 1")
  endif()
endif()
if(EXISTS "${GAME}/Brindlemoor-CHANGELOG.txt")
  file(STRINGS "${GAME}/Brindlemoor-CHANGELOG.txt" change_versions REGEX "^[0-9]+\\.[0-9]+\\.[0-9]+\r?$")
  set(newest "none")
  if(change_versions)
    list(GET change_versions 0 newest)
    string(STRIP "${newest}" newest)
  endif()
  if(NOT newest STREQUAL VERSION)
    message(SEND_ERROR "check_package: Brindlemoor-CHANGELOG.txt's newest entry is ${newest}, not ${VERSION}")
    math(EXPR failures "${failures} + 1")
  endif()
endif()

if(failures EQUAL 0)
  message(STATUS "check_package: ${ZIP} unpacked into ${GAME}: layout as installed, CR LF text")
endif()
