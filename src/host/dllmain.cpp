// Library entry of the shipped Brindlemoor.asi.
#include <windows.h>

#include "host/entry.h"

// Thread notifications fall to the default case and do nothing; TRUE lets the library load go on.
BOOL APIENTRY DllMain(HMODULE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      bm::onProcessAttach(module);
      break;
    case DLL_PROCESS_DETACH:
      bm::onProcessDetach(module);
      break;
    default:
      break;
  }
  return TRUE;
}
