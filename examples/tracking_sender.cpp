// A script of its own, beside Brindlemoor, that names the entity the player
// aims at as the dog's tracking target. Brindlemoor listens for a script
// event of type "EVENT_NETWORK_SCRIPT_EVENT" whose data holds the hash of
// "BRINDLEMOOR_SET_TRACKABLE_TARGET" in bytes 0 to 3 and the entity in
// bytes 4 to 7; it reads 50 data slots of 8 bytes, so the event carries 50.
// It takes a living target within 150 units of the player; the Track prompt
// then appears on the dog while the target is more than 20 units away.
//
// Written against the host's functions as src/host/host_api.h declares
// them (nativeInit, nativePush64, nativeCall, scriptWait, scriptRegister).
#include <windows.h>

#include <cstdint>

#include "host/host_api.h"

namespace {

constexpr uint64_t kHashOfNameNative = 0xFD340785ADF8CFB7;    // GET_HASH_KEY
constexpr uint64_t kPlayerIndexNative = 0x217E9DC48139933D;   // PLAYER_ID
constexpr uint64_t kPlayerTargetNative = 0xAE663DDD99C8A670;  // GET_PLAYER_TARGET_ENTITY
constexpr uint64_t kTriggerScriptEvent = 0x5AE99C571D5BBE5D;  // TRIGGER_SCRIPT_EVENT
constexpr int32_t kScriptEventQueue = 1;                      // the network script queue
constexpr int32_t kEventSlots = 50;                           // as many as Brindlemoor reads

uint64_t call(uint64_t hash, const uint64_t* args, int count) {
  bm::host::nativeInit(hash);
  for (int i = 0; i < count; ++i) {
    bm::host::nativePush64(args[i]);
  }
  return *bm::host::nativeCall();
}

uint32_t hashOfName(const char* name) {
  const uint64_t args[] = {reinterpret_cast<uintptr_t>(name)};
  return static_cast<uint32_t>(call(kHashOfNameNative, args, 1));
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

void nameTrackingTarget(int32_t entity) {
  uint64_t data[kEventSlots] = {};
  // Slot 0 holds two packed 32-bit fields: the name's hash, then the entity.
  data[0] = static_cast<uint64_t>(hashOfName("BRINDLEMOOR_SET_TRACKABLE_TARGET")) |
            (static_cast<uint64_t>(static_cast<uint32_t>(entity)) << 32);
  int32_t everyone = -1;  // the players to tell, as a bit set
  const uint64_t args[] = {static_cast<uint64_t>(kScriptEventQueue),
                           reinterpret_cast<uintptr_t>(data), static_cast<uint64_t>(kEventSlots), 0,
                           reinterpret_cast<uintptr_t>(&everyone)};
  call(kTriggerScriptEvent, args, 5);
}

void scriptMain() {
  int32_t named = 0;
  for (;;) {
    const int32_t target = aimedAtEntity();
    if (target != 0 && target != named) {
      nameTrackingTarget(target);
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
