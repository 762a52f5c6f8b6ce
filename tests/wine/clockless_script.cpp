// A script module that imports nothing, so no clock either: the runner must
// refuse to play it, since its time could not follow the game's frames.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
