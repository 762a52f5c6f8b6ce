# Front door over the CMake presets.
#   make demo     run the plug-in in the simulated game
#   make test     build both targets and run every test (Wine end-to-end included)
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

# The demo has its own build folder: the tests' folder keeps its settings.
demo:
	@bash scripts/install-deps.sh demo
	@cmake --preset linux-demo >/dev/null
	@cmake --build --preset linux-demo --target brindlemoor_demo -j $(JOBS)
	@./build/linux-demo/brindlemoor_demo

test: test-linux test-sanitize test-windows fuzz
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

# Each fuzz target runs FUZZ_SECONDS in build/fuzz; its full output goes to
# build/fuzz/<target>.log and only its final stats are shown (the whole log
# when it fails). Crash inputs land in build/fuzz/artifacts/<target>/.
FUZZ_TARGETS = data_file_fuzz settings_fuzz event_data_fuzz keyboard_text_fuzz session_values_fuzz \
               replay_reader_fuzz
FUZZ_SECONDS ?= 30

fuzz:
	@bash scripts/install-deps.sh test || echo "fuzz: some packages are missing, going on with what is installed"
	@if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "fuzz: SKIPPED, clang++ is not installed (apt-get install clang libclang-rt-14-dev)"; \
	  exit 0; \
	fi; \
	set -e; \
	cmake --preset fuzz; \
	cmake --build --preset fuzz -j $(JOBS); \
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$target build/fuzz/artifacts/$$target; \
	  echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
	  if (cd build/fuzz && ./$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	      -artifact_prefix=artifacts/$$target/ corpus/$$target ../../fuzz/corpus/$$target \
	      >$$target.log 2>&1); then \
	    grep '^stat::' build/fuzz/$$target.log | sed 's/^/  /'; \
	    echo "fuzz: $$target passed (log: build/fuzz/$$target.log)"; \
	  else \
	    tail -n 60 build/fuzz/$$target.log; \
	    echo "fuzz: $$target FAILED (log: build/fuzz/$$target.log)"; exit 1; \
	  fi; \
	done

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
