// Points a loaded module's imports at functions of the stand-in host, by
// rewriting the module's import address table after LoadLibrary. The
// shipped plug-in reads its clocks from Windows and the C library; under
// the stand-in they must follow the game clock as the sim binding's do, so
// that no run waits in real time or depends on how fast the machine is.
#pragma once

#include <windows.h>

namespace sim {

// Points the module's import of `function` from `library` (DLL names
// compared without case) at `replacement`; false when the module imports
// no such function.
bool redirectImport(HMODULE module, const char* library, const char* function, void* replacement);

// The clock imports a script reads, each with the game clock that answers
// it: its tick count (the monotonic clock of its waits and pauses) and the
// C library's calendar clock behind std::time (the log's time stamps). The
// import check of Brindlemoor.asi (cmake/check_imports.cmake) allows these
// and no other clock, so the two lists must stay in step.
struct ClockImport {
  const char* library;
  const char* function;
};
inline constexpr ClockImport kClockImports[] = {{"KERNEL32.dll", "GetTickCount64"},
                                                {"msvcrt.dll", "_time64"}};

// Points every clock import of the module at the current game's clocks,
// which give what simMonotonicMs and simCalendarNow give a Linux build:
// the same start values, one frame's time per frame. Null when all were
// found; otherwise the first clock import the module lacks
// ("KERNEL32.dll!GetTickCount64"), none being redirected.
const char* pointClocksAtGame(HMODULE module);

}  // namespace sim
