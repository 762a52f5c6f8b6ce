#include "bench/counting_allocations.h"

#include <cstddef>

#include "sim/game.h"
#include "sim/measurement.h"

#if defined(__SANITIZE_ADDRESS__)
#define BM_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BM_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef BM_COUNT_ALLOCATIONS
#define BM_COUNT_ALLOCATIONS 1
#endif

namespace {

// Plain counters: the script runs on a fiber of the one thread, and an
// allocation counted here must not allocate or lock.
uint64_t allAllocations = 0;
uint64_t outsideNatives = 0;
uint64_t byPlugin = 0;

[[maybe_unused]] void count() {
  ++allAllocations;
  if (!sim::insideNativeHandler()) {
    ++outsideNatives;
  }
  if (sim::measurement::pluginRunning()) {
    ++byPlugin;
  }
}

}  // namespace

namespace bm::bench {

bool countingAllocations() {
  return BM_COUNT_ALLOCATIONS != 0;
}
uint64_t allocationCount() {
  return allAllocations;
}
uint64_t allocationsOutsideNatives() {
  return outsideNatives;
}
uint64_t pluginAllocations() {
  return byPlugin;
}

}  // namespace bm::bench

#if BM_COUNT_ALLOCATIONS
// glibc's own entry points, which its malloc, calloc and realloc forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t elements, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) noexcept {
  count();
  return __libc_malloc(size);
}
void* calloc(std::size_t elements, std::size_t size) noexcept {
  count();
  return __libc_calloc(elements, size);
}
void* realloc(void* pointer, std::size_t size) noexcept {
  count();
  return __libc_realloc(pointer, size);
}
}
#endif
