// What other scripts' threads and the script fiber share: a small fixed
// queue of requests that any thread may add to and the fiber takes from at
// the start of a tick, and the companion's snapshot that the fiber writes at
// the end of a tick and any thread may read. Everything shared is a
// lock-free std::atomic: no lock, no allocation, no wait without end, no
// native; the exported functions of brindlemoor_api.h are built on it.
#pragma once

#include <atomic>
#include <cstdint>

#include "brindlemoor_api.h"

namespace bm::api {

enum class RequestKind : uint32_t { Follow, Stay, CallBack, Track };
inline constexpr std::size_t kRequestKinds = 4;

struct Request {
  RequestKind kind = RequestKind::Follow;
  int32_t entity = 0;  // Track's target
};

// The companion as other scripts see it; ped 0 for none.
struct Snapshot {
  int32_t ped = 0;
  int32_t bondLevel = 0;
  int32_t bondPoints = 0;
  int32_t healthCore = 0;
  int32_t activity = BRINDLEMOOR_ACTIVITY_NONE;
  int32_t inWhistleRange = 0;
  char name[BRINDLEMOOR_NAME_SIZE] = {};
};

// Whether requests are taken: from the end of a good start-up until the
// library is detached (or attached again).
void setRunning(bool running);
bool isRunning();

// Any thread: queues the request, or says why not (a BRINDLEMOOR_* result).
int32_t submit(const Request& request);

// The script fiber alone: the oldest request not yet taken; false when
// there is none (or the one next in line is still being written).
bool takeRequest(Request& request);

// The queue: a bounded one for many writers and one reader (D. Vyukov's).
// Positions count up without end, position p uses cell p % capacity, and
// each cell's stamp says whose turn it is: the writer of p may fill the cell
// when its stamp is lapOf(p), the reader takes it when the stamp is
// lapOf(p) + 1, and taking it sets lapOf(p) + capacity, the next lap's turn.
// All stamps start at 0, the first lap's, so zero-initialised storage is an
// empty queue. Here so that the look of every tick is a few loads inline.
namespace queue_detail {
struct Cell {
  std::atomic<uint32_t> stamp;
  std::atomic<uint32_t> kind;
  std::atomic<int32_t> entity;
};
inline constexpr uint32_t kCapacity = BRINDLEMOOR_QUEUE_CAPACITY;
static_assert((kCapacity & (kCapacity - 1)) == 0, "positions wrap at a power of two");
inline constexpr uint32_t kCellMask = kCapacity - 1;
constexpr uint32_t lapOf(uint32_t position) {
  return position & ~kCellMask;
}
extern Cell cells[kCapacity];
extern uint32_t nextToRead;  // the reader's own
}  // namespace queue_detail

// The script fiber alone: whether takeRequest would take one.
inline bool requestWaiting() {
  using namespace queue_detail;
  const uint32_t position = nextToRead;
  return cells[position & kCellMask].stamp.load(std::memory_order_acquire) == lapOf(position) + 1;
}

// The script fiber alone. The name is written only with `nameChanged`, the
// other fields every time.
void publish(const Snapshot& snapshot, bool nameChanged);
// Any thread: a snapshot the fiber wrote whole; false when every try met a
// write in progress.
bool read(Snapshot& snapshot);
// Any thread: the snapshot's ped, 0 when not running.
int32_t companionPed();

// The struct's filled size for a caller's `size`: the end of the last field
// that lies wholly within it (0 below the least size).
uint32_t filledInfoSize(uint32_t size);

}  // namespace bm::api
