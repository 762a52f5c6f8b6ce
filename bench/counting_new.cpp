/*
 * Replaces the global operator new and delete so that each new is counted before malloc serves it.
 * The sim's state at that moment decides which of the totals grow. They are never reset, so a
 * reader subtracts two readings.
 */
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "sim/game.h"
#include "sim/measurement.h"

namespace {

// Atomic, so news on several threads lose no count; relaxed order is enough because no other data
// is published through the totals.
std::atomic<uint64_t> allAllocations{0};
std::atomic<uint64_t> outsideNatives{0};
std::atomic<uint64_t> byPlugin{0};

void* countedAllocation(std::size_t size) {
  allAllocations.fetch_add(1, std::memory_order_relaxed);
  if (!sim::insideNativeHandler()) {
    outsideNatives.fetch_add(1, std::memory_order_relaxed);
  }
  if (sim::measurement::pluginRunning()) {
    byPlugin.fetch_add(1, std::memory_order_relaxed);
  }
  // malloc(0) may return null, which would look like exhausted memory here, so a zero size asks
  // for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}

}  // namespace

namespace bm::bench {

uint64_t allocationCount() {
  return allAllocations.load();
}
uint64_t allocationsOutsideNatives() {
  return outsideNatives.load();
}
uint64_t pluginAllocations() {
  return byPlugin.load();
}

}  // namespace bm::bench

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
