// Binds the host functions to the simulated host linked into Linux builds.
#include "host/calendar_clock.h"
#include "host/host_api.h"
#include "host/monotonic_clock.h"
#include "host/native.h"

extern "C" {
// These names have C linkage and so carry no parameter types: a signature that differs from the
// simulated host's still links, and the call then goes wrong at run time.
void simScriptRegister(void* module, void (*scriptMain)());
void simScriptUnregister(void* module);
void simKeyboardHandlerRegister(bm::host::KeyboardHandlerFn handler);
void simKeyboardHandlerUnregister(bm::host::KeyboardHandlerFn handler);
void simNativeInit(uint64_t hash);
void simNativePush64(uint64_t value);
uint64_t* simNativeCall();
void simScriptWait(uint32_t ms);
int64_t simCalendarNow();
int64_t simMonotonicMs();
}

namespace bm::host {

void scriptRegister(void* module, ScriptMainFn scriptMain) {
  simScriptRegister(module, scriptMain);
}
void scriptUnregister(void* module) {
  simScriptUnregister(module);
}
void keyboardHandlerRegister(KeyboardHandlerFn handler) {
  simKeyboardHandlerRegister(handler);
}
void keyboardHandlerUnregister(KeyboardHandlerFn handler) {
  simKeyboardHandlerUnregister(handler);
}
void nativeInit(uint64_t hash) {
  simNativeInit(hash);
}
void nativePush64(uint64_t value) {
  simNativePush64(value);
}
// The slots are passed on without a copy, so they must be read before the next native call.
uint64_t* nativeCall() {
  return simNativeCall();
}
void scriptWait(uint32_t ms) {
  simScriptWait(ms);
  // The world went on while the script waited.
  forgetAnswers();
}

}  // namespace bm::host

std::time_t bm::calendarNow() {
  return static_cast<std::time_t>(simCalendarNow());
}

// Shares its source with the simulated host's game time, so waits measured with it advance only as
// that clock does.
int64_t bm::monotonicMs() {
  return simMonotonicMs();
}
