// The simulated host's functions as plain C entry points: the Linux binding
// (host_binding_sim.cpp) calls them, the sim (sim/host_exports.cpp) defines
// them, and the stand-in DLL exports the first eight under the real host's
// decorated names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_api.h"

extern "C" {
void simScriptRegister(void* module, bm::host::ScriptMainFn scriptMain);
void simScriptUnregister(void* module);
void simKeyboardHandlerRegister(bm::host::KeyboardHandlerFn handler);
void simKeyboardHandlerUnregister(bm::host::KeyboardHandlerFn handler);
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
