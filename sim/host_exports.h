/*
 * Declares the entry points a script module uses to register, call natives, wait and read the
 * clocks, with C linkage so their names stay unmangled.
 */
#pragma once

#include <cstdint>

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
}
