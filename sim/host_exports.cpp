// The host functions of the simulated ScriptHookRDR2, as plain C entry
// points: linked directly into Linux builds, and exported under the real
// host's decorated names by the stand-in DLL.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sim/game.h"
#include "sim/host_exports.h"
#include "sim/measurement.h"

namespace {

// Stops the process when there is no game, so the entry points below can use the returned
// reference without a check of their own.
sim::Game& game() {
  sim::Game* current = sim::Game::current();
  if (current == nullptr) {
    std::fprintf(stderr, "sim fault: host function called with no game running\n");
    std::abort();
  }
  return *current;
}

}  // namespace

extern "C" {

void simScriptRegister(void* module, void (*scriptMain)()) {
  // The named local lives until the function returns, so it spans the forwarded call; an unnamed
  // temporary would be destroyed at the end of its own statement.
  const sim::measurement::HostCall host;
  game().registerScript(module, scriptMain);
}
void simScriptUnregister(void* module) {
  const sim::measurement::HostCall host;
  game().unregisterScript(module);
}
void simKeyboardHandlerRegister(sim::KeyboardHandler handler) {
  const sim::measurement::HostCall host;
  game().registerKeyboardHandler(handler);
}
void simKeyboardHandlerUnregister(sim::KeyboardHandler handler) {
  const sim::measurement::HostCall host;
  game().unregisterKeyboardHandler(handler);
}
// A native call takes three steps in order: this sets the hash, simNativePush64 adds one argument
// at a time, and simNativeCall runs it.
void simNativeInit(uint64_t hash) {
  const sim::measurement::HostCall host;
  game().nativeInit(hash);
}
void simNativePush64(uint64_t value) {
  const sim::measurement::HostCall host;
  game().nativePush(value);
}
uint64_t* simNativeCall() {
  const sim::measurement::HostCall host;
  return game().nativeCall();
}
void simScriptWait(uint32_t ms) {
  const sim::measurement::HostCall host;
  game().scriptWait(ms);
}
int64_t simCalendarNow() {
  const sim::measurement::HostCall host;
  // Gives callers a fixed 64-bit value whatever the width of time_t.
  return static_cast<int64_t>(game().calendarNow());
}
int64_t simMonotonicMs() {
  const sim::measurement::HostCall host;
  return game().monotonicMs();
}
}
