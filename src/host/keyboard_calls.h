// The host calls the keyboard handler on its own thread, not on the script
// fiber. What it registers is queueKeyboardCall, which only puts the call
// into a small lock-free queue; after each wait the fiber takes the calls
// out and hands them to the plug-in's handler, so the handler's effects
// land at a fixed point of the script (and a recording keeps that point).
#pragma once

#include <atomic>
#include <cstdint>

#include "host/host_api.h"

namespace bm::host {

namespace keyboard_detail {
// Inline, so that the DLL's code reads them directly (recorder.h says why).
inline std::atomic<uint32_t> written{0};
inline std::atomic<uint32_t> taken{0};
inline bool queued() {
  return written.load(std::memory_order_acquire) != taken.load(std::memory_order_relaxed);
}
}  // namespace keyboard_detail

// The function registered with the host: any thread, never waits. A call
// that finds the queue full is dropped.
void queueKeyboardCall(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                       int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow);

// The plug-in's handler, called on the fiber (null drops the calls); calls
// still queued for the one before are dropped.
void setKeyboardConsumer(KeyboardHandlerFn handler);

// On the fiber, after each wait: hands each queued call to the plug-in's
// handler in order (recorded while recording).
void deliverQueuedKeyboardCalls();
inline void deliverKeyboardCalls() {
  if (keyboard_detail::queued()) [[unlikely]] {
    deliverQueuedKeyboardCalls();
  }
}

}  // namespace bm::host
