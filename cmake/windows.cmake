# Windows build: Brindlemoor.asi, the stand-in host and its runner.

# Every binary carries its own C and C++ runtimes, so none needs a MinGW DLL
# beside it: the game folder holds only the host's DLL and Windows' own.
set(BM_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# The import library for the real host. Its .def maps the host* names that
# host_binding_windows.cpp calls onto the host's MSVC-decorated exports,
# names MinGW's assembler could not spell itself.
set(BM_HOST_DEF ${CMAKE_CURRENT_SOURCE_DIR}/src/host/ScriptHookRDR2.def)
set(BM_HOST_IMPORT_LIB ${CMAKE_CURRENT_BINARY_DIR}/libScriptHookRDR2.a)
add_custom_command(
  OUTPUT ${BM_HOST_IMPORT_LIB}
  COMMAND ${BM_DLLTOOL} -d ${BM_HOST_DEF} -l ${BM_HOST_IMPORT_LIB}
  DEPENDS ${BM_HOST_DEF}
  COMMENT "Import library for ScriptHookRDR2.dll"
  VERBATIM)
add_custom_target(bm_host_import_lib DEPENDS ${BM_HOST_IMPORT_LIB})

# The shipped plug-in.
add_library(Brindlemoor SHARED src/script/dllmain.cpp src/host/host_binding_windows.cpp)
set_target_properties(Brindlemoor PROPERTIES PREFIX "" SUFFIX ".asi")
add_dependencies(Brindlemoor bm_host_import_lib)
target_link_libraries(Brindlemoor PRIVATE brindlemoor_core ${BM_HOST_IMPORT_LIB} bm_warnings)
# The only exports are the functions of brindlemoor_api.h, marked where they
# are defined; without this ld would export every symbol.
target_link_options(Brindlemoor PRIVATE ${BM_STATIC_RUNTIME} -Wl,--exclude-all-symbols
                    $<$<CONFIG:Release>:-s>)

# The modders' examples: the tracking-target sender and the companion's
# info shown as a notification, each built from the interface header and
# the host's functions alone. Shipped as sources (sdk/ in the archive);
# Wine tests run them beside the plug-in. The binding they share with the
# plug-in hands keyboard calls over and records when asked to: those come
# along.
foreach(example tracking_sender companion_info)
  add_library(${example} SHARED examples/${example}.cpp src/host/host_binding_windows.cpp
                                src/host/native.cpp src/host/keyboard_calls.cpp
                                src/host/recorder.cpp src/host/recording_file.cpp)
  set_target_properties(${example} PROPERTIES PREFIX "" SUFFIX ".asi")
  target_include_directories(${example} PRIVATE src ${BM_API_INCLUDE_DIR} ${BM_GENERATED_DIR})
  add_dependencies(${example} bm_host_import_lib)
  target_link_libraries(${example} PRIVATE ${BM_HOST_IMPORT_LIB} bm_warnings)
  target_link_options(${example} PRIVATE ${BM_STATIC_RUNTIME} -Wl,--exclude-all-symbols)
endforeach()

# For the examples' fall-back: an older Brindlemoor.asi, whose interface
# version is below theirs, in a folder of its own; and the real plug-in
# under another file name, so that the older one is what a script finds
# by the name.
add_library(older_brindlemoor SHARED tests/wine/older_brindlemoor.cpp)
set_target_properties(older_brindlemoor PROPERTIES
  OUTPUT_NAME Brindlemoor PREFIX "" SUFFIX ".asi"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/older
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/older)
target_include_directories(older_brindlemoor PRIVATE ${BM_API_INCLUDE_DIR})
target_link_libraries(older_brindlemoor PRIVATE bm_warnings)
target_link_options(older_brindlemoor PRIVATE ${BM_STATIC_RUNTIME} -Wl,--exclude-all-symbols)
set(BM_RENAMED_ASI ${CMAKE_CURRENT_BINARY_DIR}/renamed/BrindlemoorCurrent.asi)
add_custom_command(TARGET Brindlemoor POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/renamed
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Brindlemoor> ${BM_RENAMED_ASI}
  VERBATIM)

# The stand-in ScriptHookRDR2.dll: the sim behind the host's decorated
# exports, plus the control functions the runner drives it with.
# It also holds the soak of the shipped plug-in, which drives the game from
# inside (tests/soak/soak.h).
add_library(ScriptHookRDR2 SHARED sim/standin/control.cpp sim/standin/import_redirect.cpp
                                  tests/soak/soak_standin.cpp tests/soak/soak.cpp
                                  sim/linux/game_folder.cpp sim/standin/ScriptHookRDR2.def)
set_target_properties(ScriptHookRDR2 PROPERTIES PREFIX "")
target_include_directories(ScriptHookRDR2 PRIVATE src)
target_link_libraries(ScriptHookRDR2 PRIVATE bm_sim bm_warnings psapi)
target_link_options(ScriptHookRDR2 PRIVATE ${BM_STATIC_RUNTIME})

# A test module, not shipped: a script without the clock imports, built
# without any runtime so that it imports nothing.
add_library(clockless_script SHARED tests/wine/clockless_script.cpp)
set_target_properties(clockless_script PROPERTIES PREFIX "" SUFFIX ".asi")
target_link_libraries(clockless_script PRIVATE bm_warnings)
target_link_options(clockless_script PRIVATE -nostdlib -Wl,--entry=DllMain)

add_executable(brindlemoor_runner sim/standin/runner.cpp)
target_include_directories(brindlemoor_runner PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${BM_GENERATED_DIR}
                                                      ${BM_API_INCLUDE_DIR})
target_link_libraries(brindlemoor_runner PRIVATE bm_warnings)
target_link_options(brindlemoor_runner PRIVATE ${BM_STATIC_RUNTIME})
# The runner loads both DLLs itself, from its own folder.
add_dependencies(brindlemoor_runner Brindlemoor ScriptHookRDR2 tracking_sender companion_info
                 older_brindlemoor clockless_script)

# A test program, not shipped: the plug-in's own code linked with the sim,
# so a data value can be read by the real getter under the MinGW runtime.
add_executable(bm_bad_value_check tests/wine/bad_value_check.cpp src/host/host_binding_sim.cpp
                                  sim/linux/plugin_session.cpp sim/linux/game_folder.cpp)
target_include_directories(bm_bad_value_check PRIVATE src ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bm_bad_value_check PRIVATE brindlemoor_core bm_sim bm_warnings)
target_link_options(bm_bad_value_check PRIVATE ${BM_STATIC_RUNTIME})

# The soak of the shipped Brindlemoor.asi under Wine: a small program that
# hands the run to the stand-in host beside it.
add_executable(bm_soak tests/soak/soak_windows_main.cpp)
target_link_libraries(bm_soak PRIVATE bm_warnings)
target_link_options(bm_soak PRIVATE ${BM_STATIC_RUNTIME})
add_dependencies(bm_soak Brindlemoor ScriptHookRDR2)

enable_testing()

add_test(NAME asi_imports
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DBINARY=$<TARGET_FILE:Brindlemoor>
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_imports.cmake)

# Exactly the interface's functions are exported, under their C names.
add_test(NAME asi_exports
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DBINARY=$<TARGET_FILE:Brindlemoor>
                 -DHEADER=${BM_API_INCLUDE_DIR}/brindlemoor_api.h
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_exports.cmake)

# The shipped DLL stays under 1.5 MiB.
add_test(NAME asi_size
         COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:Brindlemoor> -DLIMIT=1572864
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/check_size.cmake)

# Wine runs the real Brindlemoor.asi. A missing Wine fails the test rather
# than skipping it.
find_program(BM_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(BM_WINE NAMES wine64 wine)
if(BM_WINE)
  # A private prefix in the build folder: created on the first run (slow),
  # reused after. Mono and Gecko are never asked for.
  set(BM_WINE_ENVIRONMENT
      "WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  # Console programs need no display; without one Wine never opens a window.
  set(BM_WINE_NO_DISPLAY "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
  # Wine sees the Linux file system as drive Z:.
  add_test(NAME wine_end_to_end
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 30
                   --scenario bond-restore
                   --expect-log "loading settings file: Brindlemoor/Brindlemoor.ini"
                   --expect-log "settings file loaded"
                   --expect-log "data file found: Brindlemoor/Dog.dat"
                   --expect-log "data file found: Brindlemoor/Lang.dat"
                   --expect-log "data file found: Brindlemoor/DogMeta.dat")
  set_tests_properties(wine_end_to_end PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # Without the data folder start-up stops after the first data file and
  # says so once.
  add_test(NAME wine_missing_data_folder
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --ticks 5
                   --expect-log "Unable to load from data file, please make sure it exists."
                   --expect-log "loading data file: Brindlemoor/Dog.dat"
                   --expect-log "unable to load from data file, please make sure it exists."
                   --expect-notification "Failed to load Brindlemoor, please check the logs for more info.")
  set_tests_properties(wine_missing_data_folder PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # Data folders with Windows line ends: settings comments are passed over,
  # a setting given twice, a bad settings line, an unknown name and a bad
  # value are logged (in the order of the file's lines, the values after)
  # and told in one notification over 60 ticks; the missing Dog.dat is
  # created; a Dog.dat with a bad line is kept aside as Dog.dat.damaged,
  # said so once, and the plug-in runs on without a companion.
  set(BM_WINE_DATA ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  add_test(NAME wine_settings_comments_and_bad_line
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner>
                   --data Z:${BM_WINE_DATA}/wine_settings_comments --ticks 60
                   --expect-log "loading settings file: Brindlemoor/Brindlemoor.ini"
                   --expect-log "Brindlemoor.ini: 'ShowCores' is given on line 5 and again on line 6; line 6 is used"
                   --expect-log "cannot parse line: no equals sign here, please make sure it is assembled of the correct format (<setting_name>=<settings_value>)."
                   --expect-log "unknown setting 'ShowCore' ignored; did you mean 'ShowCores'?"
                   --expect-log "settings file loaded"
                   --expect-log "Brindlemoor.ini: 'InvincibleDog' is 'maybe', not a number, the default 0 is used"
                   --expect-log "Dog.dat was missing: an empty one was created"
                   --expect-log "data file 'Brindlemoor/Dog.dat' loaded, lines red: 1"
                   --expect-log "data file 'Brindlemoor/Lang.dat' loaded, lines red: 2"
                   --expect-notification "Brindlemoor: 4 lines in Brindlemoor.ini could not be used, see Brindlemoor.log")
  add_test(NAME wine_malformed_dog_file
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner>
                   --data Z:${BM_WINE_DATA}/wine_malformed_dog --ticks 5
                   --expect-log "data file found: Brindlemoor/Dog.dat"
                   --expect-log "cannot parse line: broken line, please make sure it is assembled of the correct format (<setting_name>=<settings_value>)."
                   --expect-log "data file 'Brindlemoor/Dog.dat' is corruped at line: 2"
                   --expect-log "Dog.dat cannot be used (line 2 cannot be read): kept as Dog.dat.damaged; no companion until a new bond"
                   --expect-notification "Brindlemoor: the saved dog could not be read (kept as Dog.dat.damaged, see Brindlemoor.log); you can bond with a new dog")
  # A Ctrl-Z inside a value ends nothing: every line of the record is read.
  add_test(NAME wine_ctrl_z_in_a_value
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner>
                   --data Z:${BM_WINE_DATA}/wine_ctrl_z --ticks 5
                   --expect-log "data file 'Brindlemoor/Dog.dat' loaded, lines red: 12")
  set_tests_properties(wine_settings_comments_and_bad_line wine_malformed_dog_file
                       wine_ctrl_z_in_a_value PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # A bad Dog.dat or DogMeta.dat number reads as the standard texts under the
  # MinGW runtime too, in the log and in the notification.
  add_test(NAME wine_bad_data_value
           COMMAND ${BM_WINE} $<TARGET_FILE:bm_bad_value_check> Z:${BM_DATA_DIR})
  set_tests_properties(wine_bad_data_value PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # The shipped DLL soaked: a seeded random world for 100,000 ticks (the
  # seed is printed; make soak runs a million).
  add_test(NAME wine_soak
           COMMAND ${BM_WINE} $<TARGET_FILE:bm_soak> --ticks 100000 --data Z:${BM_DATA_DIR})
  set_tests_properties(wine_soak PROPERTIES
    TIMEOUT 900
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # The release archive as `make package` lays it out, unpacked into a fresh
  # game folder; the real DLL starts from there with the archive's data,
  # creating the files the archive leaves out.
  set(BM_PACKAGE_TEST ${CMAKE_CURRENT_BINARY_DIR}/package-test)
  file(STRINGS ${BM_DATA_DIR}/Lang.dat bm_lang_lines)
  file(STRINGS ${BM_DATA_DIR}/DogMeta.dat bm_meta_lines)
  # The loader counts the empty line after the last line end too.
  list(LENGTH bm_lang_lines bm_lang_count)
  list(LENGTH bm_meta_lines bm_meta_count)
  math(EXPR bm_lang_count "${bm_lang_count} + 1")
  math(EXPR bm_meta_count "${bm_meta_count} + 1")
  bm_add_package_tests($<TARGET_FILE:Brindlemoor>)
  add_test(NAME wine_package_start
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --asi Z:${BM_PACKAGE_TEST}/game/Brindlemoor.asi
                   --data Z:${BM_PACKAGE_TEST}/game/Brindlemoor --ticks 30
                   --expect-log "Brindlemoor.ini was missing: it was created from defaults/Brindlemoor.ini"
                   --expect-log "loading settings file: Brindlemoor/Brindlemoor.ini"
                   --expect-log "settings file loaded"
                   --expect-log "Dog.dat was missing: an empty one was created"
                   --expect-log "data file 'Brindlemoor/Dog.dat' loaded, lines red: 1"
                   --expect-log "data file 'Brindlemoor/Lang.dat' loaded, lines red: ${bm_lang_count}"
                   --expect-log "DogMeta.dat was missing: it was created from defaults/DogMeta.dat"
                   --expect-log "data file 'Brindlemoor/DogMeta.dat' loaded, lines red: ${bm_meta_count}")
  set_tests_properties(wine_package_start PROPERTIES
    TIMEOUT 300
    FIXTURES_REQUIRED bm_unpacked
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # The game's language picks the translation; an id the plug-in does not
  # know gives English. The log lines read as on Linux.
  add_test(NAME wine_game_language
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --game-language 2
                   --expect-log "language: de"
                   --expect-log "data file 'Brindlemoor/Lang/de.dat' loaded, lines red: ${bm_lang_count}")
  add_test(NAME wine_unknown_game_language
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --game-language 42
                   --expect-log "unknown game language 42; English is used"
                   --expect-log "language: en")
  set_tests_properties(wine_game_language wine_unknown_game_language PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # The modders' examples run beside the plug-in. The tracking sender names
  # the buck the player aims at through the plug-in's function, and the dog
  # offers Track; beside an older Brindlemoor.asi (the real one loaded under
  # another name) it sends the script event instead, with the same effect.
  # The companion info example tells of the new companion and of its stay.
  # The plug-in's functions are called before its start-up, from another
  # thread while it runs, and after FreeLibrary the sender finds no
  # Brindlemoor.asi and falls back to the event.
  add_test(NAME wine_tracking_sender
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --plugin Z:$<TARGET_FILE:tracking_sender> --scenario track-target)
  add_test(NAME wine_tracking_sender_older_plugin
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --module Z:$<TARGET_FILE:older_brindlemoor> --asi Z:${BM_RENAMED_ASI}
                   --plugin Z:$<TARGET_FILE:tracking_sender> --scenario track-target-event)
  add_test(NAME wine_companion_info
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --plugin Z:$<TARGET_FILE:companion_info> --scenario companion-info)
  add_test(NAME wine_api_lifetime
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --plugin Z:$<TARGET_FILE:tracking_sender> --scenario api-lifetime)
  set_tests_properties(wine_tracking_sender wine_tracking_sender_older_plugin wine_companion_info
                       wine_api_lifetime PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # A carcass meal waits inside its tick for the set-down and the dog's
  # walk: the answers the plug-in remembers must go with each wait.
  add_test(NAME wine_carcass_meal
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --scenario carcass-meal)
  # A thread started after the load registers the script no second time.
  add_test(NAME wine_thread_after_load
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --scenario thread-after-load)
  # The plug-in's clocks follow the game's frames, however fast they are
  # played: log lines carry the game's calendar time of their frame, and
  # regeneration steps on the frames that turn a game second.
  add_test(NAME wine_game_clock
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --scenario game-clock)
  set_tests_properties(wine_carcass_meal wine_thread_after_load wine_game_clock PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # The shipped DLL's native calls per frame with a companion idle beside
  # the player, who looks at it: idle_near's frame of make bench with the
  # prompts shown and the HUD meter drawn (10 calls more, 62.5 in all on
  # Linux), held to 1.1 times that like the benchmark's budgets.
  add_test(NAME wine_steady_natives
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 5
                   --scenario steady-companion --max-natives-per-tick 69)
  set_tests_properties(wine_steady_natives PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")

  # A script whose clocks the stand-in cannot point at the game is not
  # played: the run stops at once and names the missing import.
  add_test(NAME wine_clockless_script_refused
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --asi Z:$<TARGET_FILE:clockless_script>
                   --ticks 2)
  set_tests_properties(wine_clockless_script_refused PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}"
    PASS_REGULAR_EXPRESSION "imports no KERNEL32.dll!GetTickCount64: its clock cannot follow the game")

  # The runner's checks must be able to fail: a notification and a log line
  # that never come are reported as exactly those two failures.
  add_test(NAME wine_runner_reports_mismatch
           COMMAND ${BM_WINE} $<TARGET_FILE:brindlemoor_runner> --data Z:${BM_DATA_DIR} --ticks 2
                   --expect-notification "never shown" --expect-log "never logged")
  set_tests_properties(wine_runner_reports_mismatch PROPERTIES
    TIMEOUT 300
    # Both tests share the prefix; its first start must not race.
    DEPENDS wine_end_to_end
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}"
    PASS_REGULAR_EXPRESSION "FAIL +the log holds, in order, \\[\"never logged\"\\].*FAIL +the notifications are \\[\"never shown\"\\].*FAIL: 2 check")

  # The shipped DLL records its sessions under Wine (RecordSession=1; the
  # bond-restore scenario loads it three times, a recording each; in two the
  # tracking sender calls its functions, once from a thread of its own), and the
  # Linux build replays every one identical: the runner keeps the files, the
  # replay that make test-linux built plays them (built here when missing).
  set(BM_RECORDING_DATA ${CMAKE_CURRENT_BINARY_DIR}/recording-data/Brindlemoor)
  file(REMOVE_RECURSE ${CMAKE_CURRENT_BINARY_DIR}/recording-data)
  file(COPY ${BM_DATA_DIR}/ DESTINATION ${BM_RECORDING_DATA})
  file(READ ${BM_RECORDING_DATA}/Brindlemoor.ini BM_RECORDING_INI)
  string(REPLACE "\nRecordSession=0" "\nRecordSession=1" BM_RECORDING_INI "${BM_RECORDING_INI}")
  file(WRITE ${BM_RECORDING_DATA}/Brindlemoor.ini "${BM_RECORDING_INI}")
  set(BM_WINE_RECORDINGS ${CMAKE_CURRENT_BINARY_DIR}/wine-recordings)
  add_test(NAME wine_records_sessions
           COMMAND ${CMAKE_COMMAND} -DWINE=${BM_WINE} -DRUNNER=$<TARGET_FILE:brindlemoor_runner>
                   -DDATA=Z:${BM_RECORDING_DATA} -DOUT=${BM_WINE_RECORDINGS}
                   -DSENDER=Z:$<TARGET_FILE:tracking_sender>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/wine_recording.cmake)
  set_tests_properties(wine_records_sessions PROPERTIES
    TIMEOUT 300
    DEPENDS wine_end_to_end
    FIXTURES_SETUP bm_wine_recordings
    ENVIRONMENT "${BM_WINE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${BM_WINE_NO_DISPLAY}")
  add_test(NAME wine_recordings_replay_on_linux
           COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR} -DDIR=${BM_WINE_RECORDINGS}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/replay_recordings.cmake)
  set_tests_properties(wine_recordings_replay_on_linux PROPERTIES
    TIMEOUT 900
    FIXTURES_REQUIRED bm_wine_recordings)
else()
  add_test(NAME wine_end_to_end
           COMMAND ${CMAKE_COMMAND} -E echo "wine64 not found: install the wine64 package")
  set_tests_properties(wine_end_to_end PROPERTIES FAIL_REGULAR_EXPRESSION "wine64 not found")
endif()
