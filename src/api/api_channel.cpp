// The exports are marked for the DLL's export table here, where they are
// defined; every other includer sees plain declarations.
#define BRINDLEMOOR_API_EXPORTS
#include "api/api_channel.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace bm::api {

namespace queue_detail {
Cell cells[kCapacity];
uint32_t nextToRead = 0;
}  // namespace queue_detail

namespace {

using namespace queue_detail;

static_assert(std::atomic<uint32_t>::is_always_lock_free &&
              std::atomic<uint64_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Calls give up after this many tries instead of spinning on: a writer of
// the snapshot that the system took off the processor, or other threads
// that keep taking the queue's places first.
constexpr int kTries = 256;

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

std::atomic<bool> running{false};
std::atomic<uint32_t> nextToWrite{0};

// Positions and stamps wrap: their order is that of the signed difference.
constexpr int32_t ahead(uint32_t a, uint32_t b) {
  return static_cast<int32_t>(a - b);
}

// A sequence lock: odd while the fiber writes, even and one step further
// once it is done; a reader whose copy began and ended on the same even
// number read no write in between. Every field is an atomic of its own, so
// a reader that overlaps a write reads mixed values, never a torn one, and
// throws them away.
constexpr std::size_t kNameWords = BRINDLEMOOR_NAME_SIZE / sizeof(uint64_t);
static_assert(BRINDLEMOOR_NAME_SIZE % sizeof(uint64_t) == 0);

struct SharedSnapshot {
  std::atomic<uint32_t> sequence;
  std::atomic<int32_t> ped;
  std::atomic<int32_t> bondLevel;
  std::atomic<int32_t> bondPoints;
  std::atomic<int32_t> healthCore;
  std::atomic<int32_t> activity;
  std::atomic<int32_t> inWhistleRange;
  std::atomic<uint64_t> name[kNameWords];
};

SharedSnapshot shared;

constexpr uint32_t kInfoFieldEnds[] = {
    offsetof(BrindlemoorCompanionInfo, ped) + sizeof(int32_t),
    offsetof(BrindlemoorCompanionInfo, bondLevel) + sizeof(int32_t),
    offsetof(BrindlemoorCompanionInfo, bondPoints) + sizeof(int32_t),
    offsetof(BrindlemoorCompanionInfo, healthCore) + sizeof(int32_t),
    offsetof(BrindlemoorCompanionInfo, activity) + sizeof(int32_t),
    offsetof(BrindlemoorCompanionInfo, inWhistleRange) + sizeof(int32_t),
    offsetof(BrindlemoorCompanionInfo, name) + BRINDLEMOOR_NAME_SIZE};
static_assert(kInfoFieldEnds[0] == BRINDLEMOOR_COMPANION_INFO_MIN_SIZE);
static_assert(kInfoFieldEnds[std::size(kInfoFieldEnds) - 1] == sizeof(BrindlemoorCompanionInfo));

}  // namespace

void setRunning(bool on) {
  running.store(on, std::memory_order_release);
}

bool isRunning() {
  return running.load(std::memory_order_acquire);
}

int32_t submit(const Request& request) {
  if (!isRunning()) {
    return BRINDLEMOOR_REFUSED_NOT_RUNNING;
  }
  if (companionPed() == 0) {
    return BRINDLEMOOR_REFUSED_NO_COMPANION;
  }
  uint32_t position = nextToWrite.load(std::memory_order_relaxed);
  for (int attempt = 0; attempt < kTries; ++attempt) {
    Cell& cell = cells[position & kCellMask];
    const int32_t turn = ahead(cell.stamp.load(std::memory_order_acquire), lapOf(position));
    if (turn == 0) {
      if (nextToWrite.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
        cell.kind.store(static_cast<uint32_t>(request.kind), std::memory_order_relaxed);
        cell.entity.store(request.entity, std::memory_order_relaxed);
        cell.stamp.store(lapOf(position) + 1, std::memory_order_release);
        return BRINDLEMOOR_ACCEPTED;
      }
      // Another writer took the place; position now holds the next one.
    } else if (turn < 0) {
      // The cell still holds the request of the lap before: full.
      return BRINDLEMOOR_REFUSED_QUEUE_FULL;
    } else {
      position = nextToWrite.load(std::memory_order_relaxed);
    }
    relax();
  }
  return BRINDLEMOOR_REFUSED_BUSY;
}

bool takeRequest(Request& request) {
  const uint32_t position = nextToRead;
  Cell& cell = cells[position & kCellMask];
  if (cell.stamp.load(std::memory_order_acquire) != lapOf(position) + 1) {
    return false;
  }
  request.kind = static_cast<RequestKind>(cell.kind.load(std::memory_order_relaxed));
  request.entity = cell.entity.load(std::memory_order_relaxed);
  cell.stamp.store(lapOf(position) + kCapacity, std::memory_order_release);
  nextToRead = position + 1;
  return true;
}

void publish(const Snapshot& snapshot, bool nameChanged) {
  const uint32_t sequence = shared.sequence.load(std::memory_order_relaxed);
  shared.sequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  shared.ped.store(snapshot.ped, std::memory_order_relaxed);
  shared.bondLevel.store(snapshot.bondLevel, std::memory_order_relaxed);
  shared.bondPoints.store(snapshot.bondPoints, std::memory_order_relaxed);
  shared.healthCore.store(snapshot.healthCore, std::memory_order_relaxed);
  shared.activity.store(snapshot.activity, std::memory_order_relaxed);
  shared.inWhistleRange.store(snapshot.inWhistleRange, std::memory_order_relaxed);
  if (nameChanged) {
    for (std::size_t i = 0; i < kNameWords; ++i) {
      uint64_t word;
      std::memcpy(&word, snapshot.name + i * sizeof word, sizeof word);
      shared.name[i].store(word, std::memory_order_relaxed);
    }
  }
  shared.sequence.store(sequence + 2, std::memory_order_release);
}

bool read(Snapshot& snapshot) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const uint32_t before = shared.sequence.load(std::memory_order_acquire);
    if ((before & 1u) == 0) {
      snapshot.ped = shared.ped.load(std::memory_order_relaxed);
      snapshot.bondLevel = shared.bondLevel.load(std::memory_order_relaxed);
      snapshot.bondPoints = shared.bondPoints.load(std::memory_order_relaxed);
      snapshot.healthCore = shared.healthCore.load(std::memory_order_relaxed);
      snapshot.activity = shared.activity.load(std::memory_order_relaxed);
      snapshot.inWhistleRange = shared.inWhistleRange.load(std::memory_order_relaxed);
      for (std::size_t i = 0; i < kNameWords; ++i) {
        const uint64_t word = shared.name[i].load(std::memory_order_relaxed);
        std::memcpy(snapshot.name + i * sizeof word, &word, sizeof word);
      }
      std::atomic_thread_fence(std::memory_order_acquire);
      if (shared.sequence.load(std::memory_order_relaxed) == before) {
        snapshot.name[BRINDLEMOOR_NAME_SIZE - 1] = '\0';
        return true;
      }
    }
    relax();
  }
  return false;
}

int32_t companionPed() {
  return isRunning() ? shared.ped.load(std::memory_order_relaxed) : 0;
}

uint32_t filledInfoSize(uint32_t size) {
  uint32_t filled = 0;
  for (const uint32_t end : kInfoFieldEnds) {
    if (end <= size) {
      filled = end;
    }
  }
  return filled;
}

}  // namespace bm::api

extern "C" {

int32_t BrindlemoorApiVersion(void) {
  return BRINDLEMOOR_API_VERSION;
}

int32_t BrindlemoorGetCompanion(void) {
  return bm::api::companionPed();
}

int32_t BrindlemoorGetCompanionInfo(BrindlemoorCompanionInfo* info, uint32_t size) {
  const uint32_t filled = bm::api::filledInfoSize(size);
  if (info == nullptr || filled == 0) {
    return BRINDLEMOOR_REFUSED_BAD_ARGUMENT;
  }
  BrindlemoorCompanionInfo full{};
  int32_t result = BRINDLEMOOR_REFUSED_NOT_RUNNING;
  bm::api::Snapshot snapshot;
  if (bm::api::isRunning()) {
    if (!bm::api::read(snapshot)) {
      result = BRINDLEMOOR_REFUSED_BUSY;
    } else if (snapshot.ped == 0) {
      result = BRINDLEMOOR_REFUSED_NO_COMPANION;
    } else {
      full.ped = snapshot.ped;
      full.bondLevel = snapshot.bondLevel;
      full.bondPoints = snapshot.bondPoints;
      full.healthCore = snapshot.healthCore;
      full.activity = snapshot.activity;
      full.inWhistleRange = snapshot.inWhistleRange;
      std::memcpy(full.name, snapshot.name, sizeof full.name);
      result = BRINDLEMOOR_ACCEPTED;
    }
  }
  full.size = filled;
  // Byte by byte: the caller's struct may be shorter than ours, or unaligned.
  std::memcpy(info, &full, filled);
  return result;
}

int32_t BrindlemoorSetTrackableTarget(int32_t entity) {
  if (entity == 0) {
    return BRINDLEMOOR_REFUSED_BAD_ARGUMENT;
  }
  return bm::api::submit({bm::api::RequestKind::Track, entity});
}

int32_t BrindlemoorOrder(int32_t order) {
  bm::api::RequestKind kind;
  switch (order) {
    case BRINDLEMOOR_ORDER_FOLLOW:
      kind = bm::api::RequestKind::Follow;
      break;
    case BRINDLEMOOR_ORDER_STAY:
      kind = bm::api::RequestKind::Stay;
      break;
    case BRINDLEMOOR_ORDER_CALL_BACK:
      kind = bm::api::RequestKind::CallBack;
      break;
    default:
      return BRINDLEMOOR_REFUSED_BAD_ARGUMENT;
  }
  return bm::api::submit({kind, 0});
}

}  // extern "C"
