// The soak of the shipped plug-in (tests/soak/soak.h), inside the stand-in
// host: each session loads Brindlemoor.asi into a fresh game, as the game's
// next start would, and unloads it at the session's end. The plug-in's tick
// count is pointed at the game clock, so its waits and pauses follow the
// game as in every other test, not the time the run takes.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#define BRINDLEMOOR_API_LOADER
#include "brindlemoor_api.h"
#include "sim/game.h"
#include "sim/standin/standin_api.h"
#include "tests/soak/soak.h"

namespace {

ULONGLONG WINAPI gameTickCount64() {
  const sim::Game* game = sim::Game::current();
  return game == nullptr ? 0 : static_cast<ULONGLONG>(game->monotonicMs());
}

// Points the module's import of `function` from `library` at `replacement`;
// false when the module imports no such function.
bool redirectImport(HMODULE module, const char* library, const char* function, void* replacement) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) {
    return false;
  }
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) {
      continue;
    }
    const DWORD namesAt =
        entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
        continue;
      }
      const auto* byName =
          reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) {
        continue;
      }
      DWORD previous = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &previous);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, previous, &previous);
      return true;
    }
  }
  return false;
}

class ShippedPlugin final : public bm::soak::Plugin {
 public:
  explicit ShippedPlugin(std::filesystem::path asi) : asi_(std::move(asi)) {}

  void attach() override {
    module_ = LoadLibraryW(asi_.wstring().c_str());
    if (module_ == nullptr) {
      std::fprintf(stderr, "soak: cannot load %s\n", asi_.string().c_str());
      std::abort();
    }
    if (!redirectImport(module_, "KERNEL32.dll", "GetTickCount64",
                        reinterpret_cast<void*>(&gameTickCount64))) {
      std::fprintf(stderr, "soak: the plug-in imports no GetTickCount64\n");
      std::abort();
    }
  }

  BrindlemoorApi api() override {
    BrindlemoorApi found;
    if (!brindlemoorLoadApi(&found)) {
      std::fprintf(stderr, "soak: the loaded plug-in's functions are not found\n");
      std::abort();
    }
    return found;
  }

  void detach() override {
    if (module_ != nullptr) {
      FreeLibrary(module_);
      module_ = nullptr;
    }
  }

  // Every line empty or a key and a value around a single "=", as the
  // plug-in writes them.
  bool recordLoads(const std::string& path) override {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::istringstream lines(content.str());
    std::string line;
    while (std::getline(lines, line)) {
      while (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      const std::size_t equals = line.find('=');
      if (!line.empty() &&
          (equals == 0 || equals == std::string::npos || equals + 1 == line.size() ||
           line.find('=', equals + 1) != std::string::npos)) {
        return false;
      }
    }
    return true;
  }

 private:
  std::filesystem::path asi_;
  HMODULE module_ = nullptr;
};

}  // namespace

extern "C" int32_t standinSoak(int64_t ticks, uint64_t seed, const char* asiPath,
                               const char* dataFolder) {
  ShippedPlugin plugin(asiPath);
  return bm::soak::run(seed, static_cast<long>(ticks), dataFolder, plugin);
}
