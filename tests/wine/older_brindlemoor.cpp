// A Brindlemoor.asi older than the interface: it exports every function of
// brindlemoor_api.h but answers an interface version below the header's.
// A script built with the header must find it too old and call none of the
// others: each ends the process, so the test that loads it fails.
#define BRINDLEMOOR_API_EXPORTS
#include <windows.h>

#include <cstdlib>

#include "brindlemoor_api.h"

extern "C" {

int32_t BrindlemoorApiVersion(void) {
  return BRINDLEMOOR_API_VERSION - 1;
}
int32_t BrindlemoorGetCompanion(void) {
  std::abort();
}
int32_t BrindlemoorGetCompanionInfo(BrindlemoorCompanionInfo*, uint32_t) {
  std::abort();
}
int32_t BrindlemoorSetTrackableTarget(int32_t) {
  std::abort();
}
int32_t BrindlemoorOrder(int32_t) {
  std::abort();
}
}

BOOL APIENTRY DllMain(HMODULE, DWORD, LPVOID) {
  return TRUE;
}
