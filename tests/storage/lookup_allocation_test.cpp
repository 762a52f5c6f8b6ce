// The per-tick reads of data values and settings must not touch the heap.
// The test binary's allocation functions count while a read is watched.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "storage/data_folder.h"
#include "storage/settings.h"
#include "tests/storage/storage_fixture.h"

namespace {

// Replaces the global operator new and delete of the test binary with versions built on malloc and
// free, and counts the allocations made while a read is watched. The replaced forms of new all
// lead to allocate, which adds to the counter only while watching is set. Both variables are
// thread-local, so what other threads allocate stays out of the count. allocationsOf resets the
// counter, switches the watch on just around the read and returns the count.
thread_local bool watching = false;
thread_local std::size_t allocations = 0;

void* allocate(std::size_t size) {
  if (watching) {
    ++allocations;
  }
  // malloc may answer null for zero bytes, which would look like a failure here, so a request for
  // 0 asks for 1.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
// allocate reports failure by throwing, which must not leave a noexcept function; the catch turns
// it into the null this form promises.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace bm {
namespace {

class LookupAllocationTest : public testing::StorageTest {};

template <class Read>
std::size_t allocationsOf(Read&& read) {
  allocations = 0;
  watching = true;
  read();
  watching = false;
  return allocations;
}

TEST_F(LookupAllocationTest, NumericReadsByLongKeysDoNotAllocate) {
  folder.installDataFolder(BM_DATA_DIR);
  loadSettings(dataPath(kSettingsFileName), settingDefaults);
  ASSERT_TRUE(loadDataFiles());
  // Volatile, so that the compiler must store each result and cannot drop the reads as unused.
  volatile int sink = 0;
  EXPECT_EQ(allocationsOf([&] {
              sink = sink + metaData->getInt(metakey::kAmbientDangersDetectionRadius);
              sink = sink + static_cast<int>(metaData->getFloat(metakey::kLowHealthThreshold));
              sink = sink + metaData->getInt("a key long enough to leave the small buffer");
              sink = sink + (tutorialFlags->getBool("companion_wait_outside") ? 1 : 0);
              sink = sink + (settingBool("IgnorePlayerCombatWhenSittingDown") ? 1 : 0);
              sink = sink + (settingBool("a setting name long enough to need the heap") ? 1 : 0);
            }),
            0u);
  // The watch itself works: a long text copied out does allocate.
  EXPECT_GT(allocationsOf([&] {
              sink = sink + static_cast<int>(langData->getText(langkey::kCompanionDied).size());
            }),
            0u);
}

}  // namespace
}  // namespace bm
