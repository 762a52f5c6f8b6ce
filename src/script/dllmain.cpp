// Library entry of the shipped Brindlemoor.asi.
#include <windows.h>

#include "script/entry.h"

namespace __gnu_cxx {
// The C++ runtime's release of its emergency exception pool (libsupc++);
// no header declares it.
void __freeres();
}  // namespace __gnu_cxx

BOOL APIENTRY DllMain(HMODULE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      bm::onProcessAttach(module);
      break;
    case DLL_PROCESS_DETACH:
      bm::onProcessDetach(module);
      // The C++ runtime linked into this library allocates a pool for
      // exceptions thrown when the heap is exhausted (about 73 KB) as it
      // loads, and never frees it: each unload of the library while the
      // process goes on would leave it in the host's heap. At process exit
      // (reserved not null) the heap goes with the process.
      if (reserved == nullptr) {
        __gnu_cxx::__freeres();
      }
      break;
    default:
      break;
  }
  return TRUE;
}
