// The sim's side of the host functions: their C entry points, declared
// with the binding that calls them (host/sim_exports.h), and the override a
// replay puts in the running game's place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/sim_exports.h"
#include "sim/game.h"

namespace sim {

// What answers the host functions in place of the running game while it is
// set: the replay of a recording (sim/replay).
class HostOverride {
 public:
  virtual ~HostOverride() = default;
  virtual void registerScript(void* module, void (*scriptMain)()) = 0;
  virtual void unregisterScript(void* module) = 0;
  virtual void registerKeyboardHandler(KeyboardHandler handler) = 0;
  virtual void unregisterKeyboardHandler(KeyboardHandler handler) = 0;
  virtual void nativeInit(uint64_t hash) = 0;
  virtual void nativePush(uint64_t value) = 0;
  virtual uint64_t* nativeCall() = 0;
  virtual void scriptWait(uint32_t ms) = 0;
  virtual int64_t calendarNow() = 0;
  virtual int64_t monotonicMs() = 0;
  virtual void fileQueryStarting(int query, const char* path) = 0;
  virtual void fileReadEnded(const char* path, int outcome, std::string_view bytes) = 0;
  virtual void fileQuestionAnswered(int query, const char* path, bool yes) = 0;
  virtual int fileChangeStarting(int change, const char* path, const char* from) = 0;
  virtual void fileChangeEnded(int change, const char* path, const char* from, int outcome) = 0;
  virtual void requestTaken(uint32_t kind, int32_t entity) = 0;
};

// Null: the current Game answers.
void setHostOverride(HostOverride* host);
HostOverride* hostOverride();

}  // namespace sim
