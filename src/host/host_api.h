// The eight functions of the host scripting library, as the plug-in uses them.
// One binding source per platform provides them: the real host's imports on
// Windows, the simulated host on Linux.
#pragma once

#include <cstdint>

namespace bm::host {

using ScriptMainFn = void (*)();
using KeyboardHandlerFn = void (*)(uint32_t key, uint16_t repeats, uint8_t scanCode,
                                   int32_t isExtended, int32_t isWithAlt, int32_t wasDownBefore,
                                   int32_t isUpNow);

void scriptRegister(void* module, ScriptMainFn scriptMain);
void scriptUnregister(void* module);
void keyboardHandlerRegister(KeyboardHandlerFn handler);
void keyboardHandlerUnregister(KeyboardHandlerFn handler);
void nativeInit(uint64_t hash);
void nativePush64(uint64_t value);
uint64_t* nativeCall();
void scriptWait(uint32_t ms);

}  // namespace bm::host
