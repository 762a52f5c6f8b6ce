// Time and heap allocations per tick of the plug-in running in the sim.
// Allocations are counted by replacing the global operator new in this
// binary; the sim itself allocates nothing on a quiet tick with the trace off.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "sim/linux/plugin_session.h"

namespace {
std::atomic<uint64_t> allocationCount{0};
}  // namespace

namespace {
void* countedAllocation(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return countedAllocation(size);
}
void* operator new[](std::size_t size) {
  return countedAllocation(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

void BM_QuietTick(benchmark::State& state) {
  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  session.folder().installDataFolder(BM_DATA_DIR);
  session.start();
  if (session.game().scriptEnded()) {
    state.SkipWithError("start-up failed");
    return;
  }
  const uint64_t allocationsBefore = allocationCount.load();
  const int resumesBefore = session.game().scriptResumes();
  for (auto _ : state) {
    session.game().runFrames(1);
  }
  const double ticks = session.game().scriptResumes() - resumesBefore;
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocationCount.load() - allocationsBefore) / ticks);
  state.counters["ticks"] = benchmark::Counter(ticks);
}
BENCHMARK(BM_QuietTick);

}  // namespace

BENCHMARK_MAIN();
