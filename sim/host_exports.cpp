// The host functions of the simulated ScriptHookRDR2, as plain C entry
// points: linked directly into Linux builds, and exported under the real
// host's decorated names by the stand-in DLL.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sim/game.h"
#include "sim/host_exports.h"

namespace {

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
  game().registerScript(module, scriptMain);
}
void simScriptUnregister(void* module) {
  game().unregisterScript(module);
}
void simKeyboardHandlerRegister(sim::KeyboardHandler handler) {
  game().registerKeyboardHandler(handler);
}
void simKeyboardHandlerUnregister(sim::KeyboardHandler handler) {
  game().unregisterKeyboardHandler(handler);
}
void simNativeInit(uint64_t hash) {
  game().nativeInit(hash);
}
void simNativePush64(uint64_t value) {
  game().nativePush(value);
}
uint64_t* simNativeCall() {
  return game().nativeCall();
}
void simScriptWait(uint32_t ms) {
  game().scriptWait(ms);
}
int64_t simCalendarNow() {
  return static_cast<int64_t>(game().calendarNow());
}
}
