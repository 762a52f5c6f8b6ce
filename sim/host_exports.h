#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sim/game.h"

extern "C" {
void simScriptRegister(void* module, void (*scriptMain)());
void simScriptUnregister(void* module);
void simKeyboardHandlerRegister(sim::KeyboardHandler handler);
void simKeyboardHandlerUnregister(sim::KeyboardHandler handler);
void simNativeInit(uint64_t hash);
void simNativePush64(uint64_t value);
uint64_t* simNativeCall();
void simScriptWait(uint32_t ms);
int64_t simCalendarNow();
int64_t simMonotonicMs();
// What the plug-in reads from and does to the file system, and the other
// scripts' requests it takes (the game itself has no use for them; a replay
// lays files out, fails the changes that failed and queues the requests).
void simFileQueryStarting(int query, const char* path);
void simFileReadEnded(const char* path, int outcome, const char* bytes, std::size_t size);
void simFileQuestionAnswered(int query, const char* path, int yes);
// The outcome to take without making the change, or -1 to make it.
int simFileChangeStarting(int change, const char* path, const char* from);
void simFileChangeEnded(int change, const char* path, const char* from, int outcome);
void simRequestTaken(uint32_t kind, int32_t entity);
}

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
