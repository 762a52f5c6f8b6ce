# Front door over the CMake presets. Three builds of the same code:
#   build/linux           gcc: the demo and the tests
#   build/linux-sanitize  clang: the tests under ASan and UBSan, and the fuzz targets
#   build/windows         MinGW: Brindlemoor.asi, the stand-in host and the Wine tests
# (make bench builds build/bench, optimised).
#   make demo     run the plug-in in the simulated game
#   make test     build the three and run every test (Wine end-to-end included)
#                 and every fuzz target for FUZZ_SECONDS
#   make package  build Brindlemoor.asi and the release archive build/Brindlemoor-<version>.zip
#   make bench    run the tick benchmarks and print the cost table
#   make soak     a million ticks of a seeded random world under ASan and UBSan,
#                 then as many with the shipped DLL under Wine
#                 (SOAK_TICKS, SOAK_SEED to change; the seed is printed)
#   make fuzz-long  every fuzz target for 10 minutes
.PHONY: demo test test-linux test-sanitize test-windows fuzz fuzz-long soak package bench format clean

JOBS ?= $(shell nproc)
# The version as project(VERSION) in CMakeLists.txt gives it.
VERSION := $(shell sed -n 's/^project.Brindlemoor VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The demo shares the tests' folder. A first configure leaves the tests out
# (the demo needs no GoogleTest); make test-linux turns them on, and a later
# make demo keeps whatever the folder has.
demo:
	@bash scripts/install-deps.sh demo
	@if [ -f build/linux/CMakeCache.txt ]; then cmake --preset linux; \
	  else cmake --preset linux -DBM_BUILD_TESTS=OFF; fi >/dev/null
	@cmake --build --preset linux --target brindlemoor_demo -j $(JOBS)
	@./build/linux/brindlemoor_demo

# After the two Linux builds the fuzz targets run side by side; the Windows
# build and the Wine tests start beside them on the cores they leave free,
# at the lowest priority, or after them (scripts/fuzz.sh). The fuzzers'
# report follows the Wine tests.
test: test-linux test-sanitize
	@$(MAKE) --no-print-directory fuzz FUZZ_BESIDE='$(MAKE) --no-print-directory test-windows'
	@echo "make test: passed (linux, linux-sanitize, windows with Wine, fuzz)"

test-linux:
	@bash scripts/install-deps.sh test
	cmake --preset linux -DBM_BUILD_TESTS=ON
	cmake --build --preset linux -j $(JOBS)
	ctest --preset linux

test-sanitize:
	@bash scripts/install-deps.sh test
	cmake --preset linux-sanitize
	cmake --build --preset linux-sanitize -j $(JOBS)
	ctest --preset linux-sanitize

test-windows:
	@bash scripts/install-deps.sh test
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	ctest --preset windows

# The fuzz targets are built in build/linux-sanitize and run side by side,
# FUZZ_JOBS at once (all of them unless told; FUZZ_JOBS=2 on 2 cores gives
# each a core of its own), each for FUZZ_SECONDS (scripts/fuzz.sh): each
# one's full output goes to build/fuzz/<target>.log and only its final
# stats are shown (the end of its log when it fails). Crash inputs land in
# build/fuzz/artifacts/<target>/.
FUZZ_TARGETS = data_file_fuzz settings_fuzz event_data_fuzz keyboard_text_fuzz session_values_fuzz \
               replay_reader_fuzz
FUZZ_SECONDS ?= 30
FUZZ_JOBS ?= $(words $(FUZZ_TARGETS))
# A command to run beside the fuzz targets once they leave a core free (make
# test's Windows stage); none by default.
FUZZ_BESIDE ?=

fuzz:
	@bash scripts/install-deps.sh test || echo "fuzz: some packages are missing, going on with what is installed"
	@if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "fuzz: SKIPPED, clang++ is not installed (apt-get install clang libclang-rt-14-dev)"; \
	  $(or $(FUZZ_BESIDE),true); exit $$?; \
	fi; \
	set -e; \
	cmake --preset linux-sanitize >/dev/null; \
	cmake --build --preset linux-sanitize --target $(FUZZ_TARGETS) -j $(JOBS); \
	bash scripts/fuzz.sh build/linux-sanitize $(FUZZ_SECONDS) $(FUZZ_JOBS) $(JOBS) $(FUZZ_TARGETS) \
	  $(if $(FUZZ_BESIDE),-- $(FUZZ_BESIDE))

SOAK_TICKS ?= 1000000
SOAK_SEED ?=

soak:
	@bash scripts/install-deps.sh test
	cmake --preset linux-sanitize
	cmake --build --preset linux-sanitize --target bm_soak -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ./build/linux-sanitize/bm_soak --ticks $(SOAK_TICKS) $(if $(SOAK_SEED),--seed $(SOAK_SEED))
	cmake --preset windows
	cmake --build --preset windows --target bm_soak -j $(JOBS)
	WINEPREFIX=$(CURDIR)/build/windows/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
	  "$$(sed -n 's/^BM_WINE:FILEPATH=//p' build/windows/CMakeCache.txt)" build/windows/bm_soak.exe \
	  --ticks $(SOAK_TICKS) $(if $(SOAK_SEED),--seed $(SOAK_SEED)) --data Z:$(CURDIR)/data/Brindlemoor

fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=600

# The release archive, laid out like the game folder (text files with CR LF),
# unpacked again into build/package-check and checked.
package:
	@bash scripts/install-deps.sh package
	cmake --preset windows
	cmake --build --preset windows --target Brindlemoor -j $(JOBS)
	cmake -DASI=build/windows/Brindlemoor.asi -DSOURCE=. -DSTAGE=build/package \
	  -DZIP=build/Brindlemoor-$(VERSION).zip -P cmake/package.cmake
	cmake -DZIP=build/Brindlemoor-$(VERSION).zip -DGAME=build/package-check -DVERSION=$(VERSION) \
	  -P cmake/check_package.cmake
	@echo "package: build/Brindlemoor-$(VERSION).zip (unzip it into the game's folder)"

# Google Benchmark's timings, then the cost table (scripts/tick-cost.sh):
# per-tick figures of each steady scenario, instructions under callgrind
# against the replay of the same calls, start-up CPU, the size of the DLL,
# start-up with 100,000 unknown settings (in the sim and under Wine).
bench:
	@bash scripts/install-deps.sh bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@if command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1; then \
	  cmake --preset windows >/dev/null && cmake --build --preset windows --target Brindlemoor brindlemoor_runner -j $(JOBS); \
	fi
	./build/bench/bm_bench
	bash scripts/tick-cost.sh build/bench/bm_tick_cost build/windows/Brindlemoor.asi build/windows/brindlemoor_runner.exe

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
