/*
 * Carries keyboard calls from the host's thread to the script fiber through a ring of 64 slots,
 * without a lock. queueKeyboardCall alone advances written; delivery and setKeyboardConsumer both
 * advance taken, so those two must not run at the same time.
 */
#include "host/keyboard_calls.h"

#include <atomic>

#include "host/recorder.h"

namespace bm::host {
namespace {

struct KeyboardCall {
  uint32_t key;
  uint16_t repeats;
  uint8_t scanCode;
  int32_t isExtended;
  int32_t isWithAlt;
  int32_t wasDownBefore;
  int32_t isUpNow;
};

// One producer (the host's thread), one consumer (the fiber).
constexpr uint32_t kQueued = 64;
KeyboardCall queue[kQueued];
std::atomic<KeyboardHandlerFn> consumer{nullptr};

}  // namespace

using keyboard_detail::taken;
using keyboard_detail::written;

void queueKeyboardCall(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                       int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow) {
  const uint32_t at = written.load(std::memory_order_relaxed);
  // The counters are never reset, and their unsigned difference is the fill even past the wrap: 70
  // written and 6 taken leave 64, so the ring is full and the new call is dropped.
  if (at - taken.load(std::memory_order_acquire) >= kQueued) {
    return;
  }
  queue[at % kQueued] =
      KeyboardCall{key, repeats, scanCode, isExtended, isWithAlt, wasDownBefore, isUpNow};
  // Published after the slot is filled: the release lets the reader that acquires written see the
  // whole call.
  written.store(at + 1, std::memory_order_release);
}

void setKeyboardConsumer(KeyboardHandlerFn handler) {
  // Calls left from a handler registered before are not this one's.
  taken.store(written.load(std::memory_order_acquire), std::memory_order_release);
  consumer.store(handler, std::memory_order_relaxed);
}

void deliverQueuedKeyboardCalls() {
  uint32_t at = taken.load(std::memory_order_relaxed);
  const uint32_t end = written.load(std::memory_order_acquire);
  if (at == end) {
    return;
  }
  const KeyboardHandlerFn handler = consumer.load(std::memory_order_relaxed);
  for (; at != end; ++at) {
    const KeyboardCall call = queue[at % kQueued];
    // Freed only after the copy, since the producer may refill the slot at once.
    taken.store(at + 1, std::memory_order_release);
    if (handler == nullptr) {
      // With no handler the calls are taken out but not recorded.
      continue;
    }
    if (recording::on()) {
      recording::keyboardCall(call.key, call.repeats, call.scanCode, call.isExtended,
                              call.isWithAlt, call.wasDownBefore, call.isUpNow);
    }
    handler(call.key, call.repeats, call.scanCode, call.isExtended, call.isWithAlt,
            call.wasDownBefore, call.isUpNow);
  }
}

}  // namespace bm::host
