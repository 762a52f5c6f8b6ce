// A script of its own, beside Brindlemoor, that names the entity the player
// aims at as the dog's tracking target. It calls Brindlemoor's exported
// BrindlemoorSetTrackableTarget when Brindlemoor.asi is loaded and new
// enough; otherwise it sends the script event that older versions listen
// for (which may never arrive in story mode). Brindlemoor takes a living
// target within 150 units of the player; the Track prompt then appears on
// the dog while the target is more than 20 units away.
//
// Built from brindlemoor_api.h and the host's functions as
// src/host/host_api.h declares them (nativeInit, nativePush64, nativeCall,
// scriptWait, scriptRegister); with the host's own SDK, call its functions
// of the same names instead.
#include <windows.h>

#include <cstdint>

#define BRINDLEMOOR_API_LOADER
#include "brindlemoor_api.h"
#include "host/host_api.h"

namespace {

constexpr uint64_t kPlayerIndexNative = 0x217E9DC48139933D;   // PLAYER_ID
constexpr uint64_t kPlayerTargetNative = 0xAE663DDD99C8A670;  // GET_PLAYER_TARGET_ENTITY
constexpr uint64_t kTriggerScriptEvent = 0x5AE99C571D5BBE5D;  // TRIGGER_SCRIPT_EVENT

uint64_t call(uint64_t hash, const uint64_t* args, int count) {
  bm::host::nativeInit(hash);
  for (int i = 0; i < count; ++i) {
    bm::host::nativePush64(args[i]);
  }
  return *bm::host::nativeCall();
}

int32_t aimedAtEntity() {
  const uint64_t player = call(kPlayerIndexNative, nullptr, 0) & 0xFFFFFFFFu;
  uint64_t target = 0;  // a whole 8-byte variable, as the game writes it
  const uint64_t args[] = {player, reinterpret_cast<uintptr_t>(&target)};
  if (static_cast<uint32_t>(call(kPlayerTargetNative, args, 2)) == 0) {
    return 0;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(target));
}

void sendTrackingEvent(int32_t entity) {
  uint64_t data[BRINDLEMOOR_EVENT_SLOTS];
  brindlemoorPackTrackingEvent(data, entity);
  int32_t everyone = -1;  // the players to tell, as a bit set
  const uint64_t args[] = {
      static_cast<uint64_t>(BRINDLEMOOR_EVENT_QUEUE), reinterpret_cast<uintptr_t>(data),
      static_cast<uint64_t>(BRINDLEMOOR_EVENT_SLOTS), 0, reinterpret_cast<uintptr_t>(&everyone)};
  call(kTriggerScriptEvent, args, 5);
}

// False when the target should be named again in the next frame.
bool nameTrackingTarget(int32_t entity) {
  // Looked up each time: Brindlemoor may have been unloaded since.
  BrindlemoorApi api;
  if (!brindlemoorLoadApi(&api)) {
    sendTrackingEvent(entity);
    return true;
  }
  const int32_t result = api.setTrackableTarget(entity);
  return result != BRINDLEMOOR_REFUSED_QUEUE_FULL && result != BRINDLEMOOR_REFUSED_BUSY;
}

void scriptMain() {
  int32_t named = 0;
  for (;;) {
    const int32_t target = aimedAtEntity();
    if (target != 0 && target != named && nameTrackingTarget(target)) {
      named = target;
    }
    bm::host::scriptWait(0);
  }
}

}  // namespace

BOOL APIENTRY DllMain(HMODULE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    bm::host::scriptRegister(module, scriptMain);
  } else if (reason == DLL_PROCESS_DETACH) {
    bm::host::scriptUnregister(module);
  }
  return TRUE;
}
