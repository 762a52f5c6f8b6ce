# Linux: the plug-in linked with the simulated host, for tests, benchmarks
# and the demo.
add_library(brindlemoor_sim_binding STATIC src/host/host_binding_sim.cpp)
target_include_directories(brindlemoor_sim_binding PUBLIC src)
target_link_libraries(brindlemoor_sim_binding PUBLIC bm_sim PRIVATE bm_warnings)
target_link_libraries(brindlemoor_core PUBLIC brindlemoor_sim_binding)
# The binding's wait forgets the answers the plug-in's native helper keeps:
# an optimised build needs the core once more after the binding.
target_link_libraries(brindlemoor_sim_binding INTERFACE brindlemoor_core)

# Runs the plug-in inside the sim in a temporary game folder.
add_library(bm_harness STATIC sim/linux/game_folder.cpp sim/linux/plugin_session.cpp
                              sim/linux/saved_companion.cpp)
target_link_libraries(bm_harness PUBLIC brindlemoor_core bm_sim PRIVATE bm_warnings)

# Session scripts: the runner that plays them and the demo's pictures.
find_package(nlohmann_json 3 REQUIRED)
add_library(bm_demo STATIC sim/demo/facts.cpp sim/demo/output_folder.cpp sim/demo/pictures.cpp
                           sim/demo/recorder.cpp sim/demo/runner.cpp sim/demo/script.cpp)
target_link_libraries(bm_demo PUBLIC bm_harness nlohmann_json::nlohmann_json PRIVATE bm_warnings)
if(BM_UNITY)
  set_target_properties(bm_harness bm_demo PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
endif()
set(BM_DEMO_SCRIPT ${CMAKE_CURRENT_SOURCE_DIR}/demo/first_hour.json)

add_executable(brindlemoor_demo sim/linux/demo_main.cpp)
target_link_libraries(brindlemoor_demo PRIVATE bm_demo bm_warnings)
target_compile_definitions(brindlemoor_demo PRIVATE BM_DATA_DIR="${BM_DATA_DIR}"
                           BM_DEMO_SCRIPT="${BM_DEMO_SCRIPT}"
                           BM_DEMO_OUT="${CMAKE_CURRENT_SOURCE_DIR}/build/demo")

# Session recordings: the reader of the format, and the replay that plays a
# recording against the plug-in with its pictures.
add_library(bm_replay_reader STATIC sim/replay/replay_reader.cpp sim/replay/replay_writer.cpp)
target_include_directories(bm_replay_reader PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                                                   ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(bm_replay_reader PRIVATE bm_warnings)
add_library(bm_replay STATIC sim/replay/replay_host.cpp sim/replay/replay_pictures.cpp)
target_link_libraries(bm_replay PUBLIC bm_replay_reader bm_demo PRIVATE bm_warnings)

# The tests replay the demo's recorded hour, tens of thousands of ticks:
# a Debug build (the tests', under the sanitizers or not) optimises the
# reader and the replay a little.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_options(bm_replay_reader PRIVATE -O1)
  target_compile_options(bm_replay PRIVATE -O1)
endif()

add_executable(brindlemoor_replay sim/linux/replay_main.cpp)
target_link_libraries(brindlemoor_replay PRIVATE bm_replay bm_warnings)

# Starts the sim from an unpacked release archive (the archive tests).
add_executable(brindlemoor_start_check sim/linux/start_check_main.cpp)
target_link_libraries(brindlemoor_start_check PRIVATE bm_harness bm_warnings)

option(BM_BUILD_TESTS "Build the tests" ON)
if(BM_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  # The picture tests read the demo's SVG with expat.
  find_package(EXPAT REQUIRED)
  include(GoogleTest)
  # The Wine checks (tests/wine) and the soak are programs of their own.
  add_executable(bm_tests
    tests/main.cpp
    tests/api/api_test.cpp
    tests/behavior/async_tasks_test.cpp
    tests/behavior/companion_behavior_test.cpp
    tests/behavior/speech_test.cpp
    tests/companion/bond_progress_test.cpp
    tests/companion/bonding_test.cpp
    tests/companion/core_hud_test.cpp
    tests/companion/danger_awareness_test.cpp
    tests/companion/game_clock_test.cpp
    tests/companion/gunfight_test.cpp
    tests/companion/health_core_test.cpp
    tests/companion/hostile_values_test.cpp
    tests/companion/manager_test.cpp
    tests/companion/options_test.cpp
    tests/companion/presence_test.cpp
    tests/companion/prompt_controls_test.cpp
    tests/companion/tutorials_test.cpp
    tests/demo/language_session_test.cpp
    tests/demo/output_folder_test.cpp
    tests/demo/pictures_test.cpp
    tests/demo/session_script_test.cpp
    tests/host/native_test.cpp
    tests/host/recording_test.cpp
    tests/host/remembered_answers_test.cpp
    tests/interactions/companion_commands_test.cpp
    tests/interactions/feeding_test.cpp
    tests/interactions/prompt_handling_test.cpp
    tests/script/spine_test.cpp
    tests/sim/companion_sim_test.cpp
    tests/sim/game_test.cpp
    tests/sim/measurement_test.cpp
    tests/sim/movement_test.cpp
    tests/sim/native_catalogue_test.cpp
    tests/sim/record_text_test.cpp
    tests/sim/strict_game_test.cpp
    tests/storage/data_file_test.cpp
    tests/storage/documented_lists_test.cpp
    tests/storage/editable_files_test.cpp
    tests/storage/edited_files_test.cpp
    tests/storage/fault_matrix_test.cpp
    tests/storage/interrupted_save_test.cpp
    tests/storage/language_test.cpp
    tests/storage/log_test.cpp
    tests/storage/lookup_allocation_test.cpp
    tests/storage/name_check_test.cpp
    tests/storage/parsed_value_test.cpp
    tests/storage/player_files_test.cpp
    tests/storage/prompt_keys_test.cpp
    tests/storage/settings_test.cpp
    tests/storage/shipped_data_test.cpp
    tests/storage/start_up_test.cpp
    tests/storage/translation_record_test.cpp
    tests/storage/tuning_test.cpp
    tests/storage/utf8_test.cpp
    tests/world/game_names_test.cpp
    tests/world/inventory_test.cpp
    tests/world/prompt_test.cpp
    tests/world/spawn_ped_test.cpp
    tests/world/stopwatch_test.cpp
    tests/world/vector_math_test.cpp
    tests/world/world_queries_test.cpp)
  # One unit per folder of tests (tests/<folder>/*.cpp).
  if(BM_UNITY)
    set_target_properties(bm_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    get_target_property(bm_test_sources bm_tests SOURCES)
    foreach(source IN LISTS bm_test_sources)
      get_filename_component(folder ${source} DIRECTORY)
      set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${folder})
    endforeach()
  endif()
  # Reading texts out of the plug-in's records has broken only under the
  # optimiser; this test runs optimised in every build type to keep it so.
  set_source_files_properties(tests/sim/record_text_test.cpp PROPERTIES COMPILE_OPTIONS -O2)
  target_link_libraries(bm_tests PRIVATE bm_demo bm_replay GTest::gtest GTest::gmock EXPAT::EXPAT
                                         bm_warnings)
  target_compile_definitions(bm_tests PRIVATE BM_DATA_DIR="${BM_DATA_DIR}"
                                              BM_DEMO_SCRIPT="${BM_DEMO_SCRIPT}"
                                              BM_LANGUAGE_SESSION_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/demo/language_session.json"
                                              BM_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # One ctest test per GoogleTest test, or the whole binary split into
  # BM_TEST_SHARDS processes: under the sanitizers a process's start-up costs
  # more than most tests do, so that build runs every test in a few of them
  # (ctest then names the shard, its output the failing tests). Sharing a
  # process also shows a test that leaves something behind for the next.
  set(BM_TEST_SHARDS 0 CACHE STRING "processes that run bm_tests' tests between them (0: one per test)")
  if(BM_TEST_SHARDS GREATER 0)
    math(EXPR last_shard "${BM_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last_shard})
      add_test(NAME bm_tests_shard_${shard} COMMAND bm_tests --gtest_brief=1)
      set_tests_properties(bm_tests_shard_${shard} PROPERTIES
        TIMEOUT 900
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${BM_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(bm_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()

  # A seeded random world played for a bounded count here; make soak runs
  # it for a million ticks under the sanitizers.
  add_executable(bm_soak tests/soak/soak_main.cpp tests/soak/soak.cpp)
  target_link_libraries(bm_soak PRIVATE bm_harness bm_warnings)
  target_compile_definitions(bm_soak PRIVATE BM_DATA_DIR="${BM_DATA_DIR}")
  add_test(NAME soak_bounded COMMAND bm_soak --ticks 20000)
  set_tests_properties(soak_bounded PROPERTIES TIMEOUT 600)

  # The release archive, laid out by the same script as `make package`. The
  # Linux build has no Brindlemoor.asi, so a stand-in file takes its place:
  # these tests check the layout and start the sim from the unpacked data
  # folder; the Windows build runs the real DLL from its own archive.
  set(BM_PACKAGE_TEST ${CMAKE_CURRENT_BINARY_DIR}/package-test)
  file(WRITE ${BM_PACKAGE_TEST}/Brindlemoor.asi "stand-in: the Linux build has no Brindlemoor.asi\n")
  bm_add_package_tests(${BM_PACKAGE_TEST}/Brindlemoor.asi)
  add_test(NAME package_sim_start COMMAND brindlemoor_start_check ${BM_PACKAGE_TEST}/game)
  set_tests_properties(package_sim_start PROPERTIES FIXTURES_REQUIRED bm_unpacked)

  # Every table of the repository's Markdown pages renders (a header row, a
  # delimiter row, body rows of as many cells, no blank line inside); the
  # checker's own cases run first.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(BM_TABLE_CHECK ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-markdown-tables.py)
  add_test(NAME markdown_tables_self_test COMMAND Python3::Interpreter ${BM_TABLE_CHECK} --self-test)
  add_test(NAME markdown_tables COMMAND Python3::Interpreter ${BM_TABLE_CHECK} ${CMAKE_CURRENT_SOURCE_DIR})

  # A second reader of session recordings, written from the format's page
  # alone, reads what the plug-in records in a short demo session: the page
  # must stay complete and true. Its own cases run first.
  set(BM_READ_REPLAY ${CMAKE_CURRENT_SOURCE_DIR}/scripts/read-replay.py)
  add_test(NAME read_replay_self_test COMMAND Python3::Interpreter ${BM_READ_REPLAY} --self-test)
  add_test(NAME read_replay_recorded_session
           COMMAND ${CMAKE_COMMAND} -DPYTHON=${Python3_EXECUTABLE} -DREADER=${BM_READ_REPLAY}
                   -DDEMO=$<TARGET_FILE:brindlemoor_demo> -DREPLAY=$<TARGET_FILE:brindlemoor_replay>
                   -DDATA=${BM_DATA_DIR} -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/tests/demo/recorded_session.json
                   -DOUT=${CMAKE_CURRENT_BINARY_DIR}/read-replay-check
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/read_replay_check.cmake)
endif()

option(BM_BUILD_BENCH "Build the benchmarks" OFF)
if(BM_BUILD_BENCH OR BM_BUILD_TESTS)
  # The cost table of make bench: per-tick figures in each steady scenario
  # and event, and under callgrind the plug-in's own instructions
  # (scripts/tick-cost.sh). The tests run its budget check: native calls
  # per steady tick and steady allocations are counts, the same in every
  # build type.
  add_executable(bm_tick_cost bench/tick_cost_main.cpp bench/scenarios.cpp bench/event_ticks.cpp
                            bench/counting_allocations.cpp)
  target_link_libraries(bm_tick_cost PRIVATE bm_harness bm_warnings)
  target_compile_definitions(bm_tick_cost PRIVATE BM_DATA_DIR="${BM_DATA_DIR}")
  if(BM_BUILD_TESTS)
    add_test(NAME tick_cost_budget COMMAND bm_tick_cost --check)
    set_tests_properties(tick_cost_budget PROPERTIES TIMEOUT 600)
  endif()
endif()
if(BM_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(bm_bench bench/tick_bench.cpp bench/counting_allocations.cpp)
  target_link_libraries(bm_bench PRIVATE bm_harness benchmark::benchmark bm_warnings)
  target_compile_definitions(bm_bench PRIVATE BM_DATA_DIR="${BM_DATA_DIR}")
endif()

# libFuzzer targets over every reader of outside data (clang only; the
# linux-sanitize preset builds them beside its tests). The code they reach is
# instrumented for coverage and optimised a little, for the inputs per
# second; the tests of that build need neither.
option(BM_BUILD_FUZZ "Build the fuzz targets" OFF)
if(BM_BUILD_FUZZ)
  foreach(library brindlemoor_core bm_sim brindlemoor_sim_binding bm_harness bm_replay_reader)
    target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link -O1)
  endforeach()
  foreach(source fuzz/data_file_fuzz.cpp fuzz/event_data_fuzz.cpp fuzz/keyboard_text_fuzz.cpp
                 fuzz/settings_fuzz.cpp fuzz/session_values_fuzz.cpp)
    get_filename_component(target ${source} NAME_WE)
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE bm_harness bm_warnings)
    target_compile_definitions(${target} PRIVATE BM_DATA_DIR="${BM_DATA_DIR}")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -O1)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
  # The recording reader alone: no plug-in behind it.
  add_executable(replay_reader_fuzz fuzz/replay_reader_fuzz.cpp)
  target_link_libraries(replay_reader_fuzz PRIVATE bm_replay_reader bm_warnings)
  target_compile_options(replay_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined -O1)
  target_link_options(replay_reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
