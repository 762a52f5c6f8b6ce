// What other scripts' threads and the script fiber share: a small fixed
// queue of requests that any thread may add to and the fiber takes from at
// the start of a tick, and the companion's snapshot that the fiber writes at
// the end of a tick and any thread may read. Everything shared is a
// lock-free std::atomic: no lock, no allocation, no wait without end, no
// native; the exported functions of brindlemoor_api.h are built on it.
#pragma once

#include <cstdint>
#include <string_view>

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
// there is none (or the one next in line is still being written). Finding
// none is a few loads: the look at the start of every tick.
bool takeRequest(Request& request);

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
