# Linux: the plug-in linked with the simulated host, for tests, benchmarks
# and the demo.
add_library(brindlemoor_sim_binding STATIC src/host/host_binding_sim.cpp)
target_include_directories(brindlemoor_sim_binding PUBLIC src)
target_link_libraries(brindlemoor_sim_binding PUBLIC bm_sim PRIVATE bm_warnings)
target_link_libraries(brindlemoor_core PUBLIC brindlemoor_sim_binding)

# Runs the plug-in inside the sim in a temporary game folder.
file(GLOB BM_HARNESS_SOURCES CONFIGURE_DEPENDS sim/linux/*.cpp)
list(FILTER BM_HARNESS_SOURCES EXCLUDE REGEX "_main\\.cpp$")
add_library(bm_harness STATIC ${BM_HARNESS_SOURCES})
target_link_libraries(bm_harness PUBLIC brindlemoor_core bm_sim PRIVATE bm_warnings)

add_executable(brindlemoor_demo sim/linux/demo_main.cpp)
target_link_libraries(brindlemoor_demo PRIVATE bm_harness bm_warnings)
target_compile_definitions(brindlemoor_demo PRIVATE BM_DATA_DIR="${BM_DATA_DIR}")

option(BM_BUILD_TESTS "Build the tests" ON)
if(BM_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB_RECURSE BM_TEST_SOURCES CONFIGURE_DEPENDS tests/*.cpp)
  # Programs of their own, run under Wine by the Windows build.
  list(FILTER BM_TEST_SOURCES EXCLUDE REGEX "tests/wine/")
  add_executable(bm_tests ${BM_TEST_SOURCES})
  target_include_directories(bm_tests PRIVATE tests)
  target_link_libraries(bm_tests PRIVATE bm_harness GTest::gtest GTest::gmock bm_warnings)
  target_compile_definitions(bm_tests PRIVATE BM_DATA_DIR="${BM_DATA_DIR}"
                                              BM_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(bm_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()

option(BM_BUILD_BENCH "Build the benchmarks" OFF)
if(BM_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB BM_BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
  add_executable(bm_bench ${BM_BENCH_SOURCES})
  target_link_libraries(bm_bench PRIVATE bm_harness benchmark::benchmark bm_warnings)
  target_compile_definitions(bm_bench PRIVATE BM_DATA_DIR="${BM_DATA_DIR}")
endif()

# libFuzzer targets over the file loaders (clang only; see the fuzz preset,
# which instruments everything else with -fsanitize=fuzzer-no-link).
option(BM_BUILD_FUZZ "Build the fuzz targets" OFF)
if(BM_BUILD_FUZZ)
  file(GLOB BM_FUZZ_SOURCES CONFIGURE_DEPENDS fuzz/*_fuzz.cpp)
  foreach(source ${BM_FUZZ_SOURCES})
    get_filename_component(target ${source} NAME_WE)
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE bm_harness bm_warnings)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
endif()
