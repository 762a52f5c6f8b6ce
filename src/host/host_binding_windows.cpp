// Binds the host functions to ScriptHookRDR2.dll. The import library built
// from ScriptHookRDR2.def maps each host* name below to the C++-decorated
// export of the real host.
#include <windows.h>

#include <ctime>

#include "host/calendar_clock.h"
#include "host/host_api.h"
#include "host/monotonic_clock.h"
#include "host/native.h"

extern "C" {
void hostScriptRegister(void* module, void (*scriptMain)());
void hostScriptUnregister(void* module);
void hostKeyboardHandlerRegister(bm::host::KeyboardHandlerFn handler);
void hostKeyboardHandlerUnregister(bm::host::KeyboardHandlerFn handler);
void hostNativeInit(uint64_t hash);
void hostNativePush64(uint64_t value);
uint64_t* hostNativeCall();
void hostScriptWait(uint32_t ms);
}

namespace bm::host {

void scriptRegister(void* module, ScriptMainFn scriptMain) {
  hostScriptRegister(module, scriptMain);
}
void scriptUnregister(void* module) {
  hostScriptUnregister(module);
}
void keyboardHandlerRegister(KeyboardHandlerFn handler) {
  hostKeyboardHandlerRegister(handler);
}
void keyboardHandlerUnregister(KeyboardHandlerFn handler) {
  hostKeyboardHandlerUnregister(handler);
}
void nativeInit(uint64_t hash) {
  hostNativeInit(hash);
}
void nativePush64(uint64_t value) {
  hostNativePush64(value);
}
uint64_t* nativeCall() {
  return hostNativeCall();
}
void scriptWait(uint32_t ms) {
  hostScriptWait(ms);
  // The world went on while the script waited.
  forgetAnswers();
}

}  // namespace bm::host

std::time_t bm::calendarNow() {
  return std::time(nullptr);
}

int64_t bm::monotonicMs() {
  return static_cast<int64_t>(GetTickCount64());
}
