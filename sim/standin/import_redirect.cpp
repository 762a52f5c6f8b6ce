/*
 * Makes a loaded module call other functions than those it imported, by overwriting entries of its
 * import address table. pointClocksAtGame uses this to have the module's clock reads answered by
 * the simulation, and redirectImport does it for one function of the caller's choice. Only calls
 * that go through the table are affected; an address the module obtained in another way still
 * leads to the original function.
 */
#include "sim/standin/import_redirect.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

#include "sim/host_exports.h"

namespace sim {
namespace {

// The slot of the module's import address table that the loader filled
// with `function` of `library`; null when the module imports no such
// function by name.
ULONG_PTR* importSlot(HMODULE module, const char* library, const char* function) {
  // A module handle is the address the image is mapped at, and the offsets in its headers count
  // from there. This holds for a loaded module, not for the raw bytes of a file.
  auto* base = reinterpret_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) {
    return nullptr;
  }
  // The descriptor array has no count; an entry with a zero Name ends it.
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    // Library names are compared without regard to case, as Windows treats them, while function
    // names below must match exactly.
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) {
      continue;
    }
    const DWORD namesAt =
        entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    // Names and slots run in parallel, so both pointers advance together, also past entries that
    // are skipped.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has no name to follow, and its value must not be used as an offset.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        continue;
      }
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0) {
        return &slots->u1.Function;
      }
    }
  }
  return nullptr;
}

// The table may sit on a read-only page, so the page is made writable for the store and then given
// its former protection back. The second call reuses the variable because VirtualProtect needs
// somewhere to put the old value.
void overwrite(ULONG_PTR* slot, void* replacement) {
  DWORD previous = 0;
  VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &previous);
  *slot = reinterpret_cast<ULONG_PTR>(replacement);
  VirtualProtect(slot, sizeof *slot, previous, &previous);
}

// GetTickCount64 and _time64 as the game answers them. With no game
// running, the sim's host functions fail loudly: no script may read a
// clock then.
ULONGLONG WINAPI gameTickCount64() {
  return static_cast<ULONGLONG>(simMonotonicMs());
}

__time64_t __cdecl gameTime64(__time64_t* now) {
  const __time64_t seconds = static_cast<__time64_t>(simCalendarNow());
  if (now != nullptr) {
    *now = seconds;
  }
  return seconds;
}

// The order must match kClockImports, since entries are paired by index; the assertion below
// checks only the count.
void* const kGameClocks[] = {reinterpret_cast<void*>(&gameTickCount64),
                             reinterpret_cast<void*>(&gameTime64)};
static_assert(std::size(kGameClocks) == std::size(kClockImports));

}  // namespace

bool redirectImport(HMODULE module, const char* library, const char* function, void* replacement) {
  ULONG_PTR* slot = importSlot(module, library, function);
  if (slot == nullptr) {
    return false;
  }
  overwrite(slot, replacement);
  return true;
}

const char* pointClocksAtGame(HMODULE module) {
  // Static so that the returned pointer outlives the call; the next failure overwrites it.
  static char missing[96];
  ULONG_PTR* slots[std::size(kClockImports)] = {};
  // All slots are found before any is changed, so a missing import leaves the module as it was,
  // not with one clock redirected and the other real.
  for (std::size_t i = 0; i < std::size(kClockImports); ++i) {
    slots[i] = importSlot(module, kClockImports[i].library, kClockImports[i].function);
    if (slots[i] == nullptr) {
      std::snprintf(missing, sizeof missing, "%s!%s", kClockImports[i].library,
                    kClockImports[i].function);
      return missing;
    }
  }
  for (std::size_t i = 0; i < std::size(kClockImports); ++i) {
    overwrite(slots[i], kGameClocks[i]);
  }
  return nullptr;
}

}  // namespace sim
