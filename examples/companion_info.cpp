// A script of its own, beside Brindlemoor, that tells the player about the
// companion dog: whenever the dog comes or goes, reaches a new bond level or
// starts to follow, stay, track or lie down, a notification says so
// ("Rex: bond level 2 (75 points), health core 80, staying").
//
// Built from brindlemoor_api.h and the host's functions as
// src/host/host_api.h declares them (nativeInit, nativePush64, nativeCall,
// scriptWait, scriptRegister); with the host's own SDK, call its functions
// of the same names instead.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#define BRINDLEMOOR_API_LOADER
#include "brindlemoor_api.h"
#include "host/host_api.h"

namespace {

constexpr uint64_t kVarString = 0xFA925AC00EB830B9;       // VAR_STRING
constexpr uint64_t kSetObjective = 0xFA233F8FE190514C;    // _UILOG_SET_CACHED_OBJECTIVE
constexpr uint64_t kPrintObjective = 0xE9990552DEC71600;  // _UILOG_PRINT_CACHED_OBJECTIVE
constexpr uint64_t kClearObjective = 0xDFF0D417277B41F8;  // _UILOG_CLEAR_CACHED_OBJECTIVE
constexpr int32_t kLiteralStringFlags = 10;
// The dog is looked at twice a second or so: nothing here needs more.
constexpr uint32_t kLookEveryFrames = 15;

uint64_t call(uint64_t hash, const uint64_t* args, int count) {
  bm::host::nativeInit(hash);
  for (int i = 0; i < count; ++i) {
    bm::host::nativePush64(args[i]);
  }
  return *bm::host::nativeCall();
}

void showNotification(const char* text) {
  const uint64_t textArgs[] = {static_cast<uint64_t>(kLiteralStringFlags),
                               reinterpret_cast<uintptr_t>("LITERAL_STRING"),
                               reinterpret_cast<uintptr_t>(text)};
  const uint64_t gameText[] = {call(kVarString, textArgs, 3)};
  call(kSetObjective, gameText, 1);
  call(kPrintObjective, nullptr, 0);
  call(kClearObjective, nullptr, 0);
}

const char* activityText(int32_t activity) {
  switch (activity) {
    case BRINDLEMOOR_ACTIVITY_FOLLOWING:
      return "following";
    case BRINDLEMOOR_ACTIVITY_STAYING:
      return "staying";
    case BRINDLEMOOR_ACTIVITY_DOWN:
      return "down";
    case BRINDLEMOOR_ACTIVITY_TRACKING:
      return "tracking";
    default:
      return "away";
  }
}

// What was last told, to tell only changes.
struct Told {
  int32_t ped = 0;
  int32_t bondLevel = 0;
  int32_t activity = BRINDLEMOOR_ACTIVITY_NONE;
  char name[BRINDLEMOOR_NAME_SIZE] = {};
};

void tellChanges(Told& told) {
  BrindlemoorApi api;
  if (!brindlemoorLoadApi(&api)) {
    return;  // no Brindlemoor, or one without these functions
  }
  BrindlemoorCompanionInfo info;
  const int32_t result = api.getCompanionInfo(&info, sizeof info);
  if (result == BRINDLEMOOR_REFUSED_BUSY || result == BRINDLEMOOR_REFUSED_BAD_ARGUMENT) {
    return;  // look again next time
  }
  if (info.ped == told.ped && info.bondLevel == told.bondLevel && info.activity == told.activity &&
      std::strcmp(info.name, told.name) == 0) {
    return;
  }
  char text[BRINDLEMOOR_NAME_SIZE + 96];
  if (info.ped == 0) {
    std::snprintf(text, sizeof text, "%s is no longer your companion",
                  told.name[0] != '\0' ? told.name : "The dog");
  } else {
    std::snprintf(text, sizeof text, "%s: bond level %d (%d points), health core %d, %s", info.name,
                  static_cast<int>(info.bondLevel), static_cast<int>(info.bondPoints),
                  static_cast<int>(info.healthCore), activityText(info.activity));
  }
  // Nothing to say before there ever was a companion.
  if (info.ped != 0 || told.ped != 0) {
    showNotification(text);
  }
  told.ped = info.ped;
  told.bondLevel = info.bondLevel;
  told.activity = info.activity;
  std::memcpy(told.name, info.name, sizeof told.name);
}

void scriptMain() {
  Told told;
  for (uint32_t frame = 0;; ++frame) {
    if (frame % kLookEveryFrames == 0) {
      tellChanges(told);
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
