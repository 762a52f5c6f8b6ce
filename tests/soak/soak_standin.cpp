// The soak of the shipped plug-in (tests/soak/soak.h), inside the stand-in
// host: each session loads Brindlemoor.asi into a fresh game, as the game's
// next start would, and unloads it at the session's end. The plug-in's tick
// count is pointed at the game clock, so its waits and pauses follow the
// game as in every other test, not the time the run takes.
//
// The plug-in's own heap blocks are counted apart from the host's, at its
// imports of the C library's allocation functions, which are pointed at
// counting ones as the loader maps it, before its runtime and its statics
// start: what an unload leaves of them behind is known.
#include <windows.h>
// After windows.h.
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>

#define BRINDLEMOOR_API_LOADER
#include "brindlemoor_api.h"
#include "sim/game.h"
#include "sim/standin/import_redirect.h"
#include "sim/standin/standin_api.h"
#include "tests/soak/soak.h"

namespace {

ULONGLONG WINAPI gameTickCount64() {
  const sim::Game* game = sim::Game::current();
  return game == nullptr ? 0 : static_cast<ULONGLONG>(game->monotonicMs());
}

// The blocks the plug-in made through its redirected imports and has not
// freed, with their sizes; null while no plug-in is loaded.
std::unordered_map<void*, std::size_t>* pluginBlocks = nullptr;

void madeByPlugin(void* block) {
  if (block != nullptr && pluginBlocks != nullptr) {
    (*pluginBlocks)[block] = _msize(block);
  }
}
void freedByPlugin(void* block) {
  if (block != nullptr && pluginBlocks != nullptr) {
    pluginBlocks->erase(block);
  }
}

void* __cdecl pluginMalloc(std::size_t bytes) {
  void* block = std::malloc(bytes);
  madeByPlugin(block);
  return block;
}
void* __cdecl pluginCalloc(std::size_t count, std::size_t bytes) {
  void* block = std::calloc(count, bytes);
  madeByPlugin(block);
  return block;
}
void* __cdecl pluginRealloc(void* block, std::size_t bytes) {
  freedByPlugin(block);
  void* moved = std::realloc(block, bytes);
  if (moved != nullptr) {
    madeByPlugin(moved);
  } else if (bytes != 0) {
    madeByPlugin(block);  // a failed growth leaves the block as it was
  }
  return moved;
}
void __cdecl pluginFree(void* block) {
  freedByPlugin(block);
  std::free(block);
}

// Points the module's imports of the C library's allocation functions at
// the counting ones; false when it imports no malloc or no free.
bool countAllocations(HMODULE module) {
  const bool made =
      sim::redirectImport(module, "msvcrt.dll", "malloc", reinterpret_cast<void*>(&pluginMalloc));
  const bool freed =
      sim::redirectImport(module, "msvcrt.dll", "free", reinterpret_cast<void*>(&pluginFree));
  sim::redirectImport(module, "msvcrt.dll", "calloc", reinterpret_cast<void*>(&pluginCalloc));
  sim::redirectImport(module, "msvcrt.dll", "realloc", reinterpret_cast<void*>(&pluginRealloc));
  return made && freed;
}

// The loader's notice of a library mapped, sent after its imports are bound
// and before its entry point runs (LdrRegisterDllNotification).
struct LibraryName {
  USHORT length;  // in bytes
  USHORT room;
  const wchar_t* text;
};
struct LoadedLibrary {
  ULONG flags;
  const LibraryName* fullName;
  const LibraryName* baseName;
  void* base;
  ULONG size;
};
constexpr ULONG kLibraryLoaded = 1;
using LibraryNotice = void(CALLBACK*)(ULONG reason, const LoadedLibrary* library, void* context);
using RegisterLibraryNotice = LONG(NTAPI*)(ULONG flags, LibraryNotice notice, void* context,
                                           void** cookie);
using UnregisterLibraryNotice = LONG(NTAPI*)(void* cookie);

// The plug-in's file name while it is being loaded, and whether its
// allocations are counted from its load on.
const wchar_t* loadingPlugin = nullptr;
bool pluginCounted = false;

void CALLBACK onLibraryNotice(ULONG reason, const LoadedLibrary* library, void*) {
  if (reason != kLibraryLoaded || loadingPlugin == nullptr || library->baseName == nullptr) {
    return;
  }
  const std::wstring name(library->baseName->text, library->baseName->length / sizeof(wchar_t));
  if (_wcsicmp(name.c_str(), loadingPlugin) == 0) {
    pluginCounted = countAllocations(static_cast<HMODULE>(library->base));
  }
}

template <class Function>
Function ntdllFunction(const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}

class ShippedPlugin final : public bm::soak::Plugin {
 public:
  explicit ShippedPlugin(std::filesystem::path asi) : asi_(std::move(asi)) {}

  void attach() override {
    const auto registerNotice = ntdllFunction<RegisterLibraryNotice>("LdrRegisterDllNotification");
    const auto unregisterNotice =
        ntdllFunction<UnregisterLibraryNotice>("LdrUnregisterDllNotification");
    void* cookie = nullptr;
    if (registerNotice == nullptr || unregisterNotice == nullptr ||
        registerNotice(0, &onLibraryNotice, nullptr, &cookie) != 0) {
      std::fprintf(stderr, "soak: the loader sends no notice of a library loaded\n");
      std::abort();
    }
    const std::wstring fileName = asi_.filename().wstring();
    madeByPlugin_.clear();
    pluginBlocks = &madeByPlugin_;
    pluginCounted = false;
    loadingPlugin = fileName.c_str();
    module_ = LoadLibraryW(asi_.wstring().c_str());
    loadingPlugin = nullptr;
    unregisterNotice(cookie);
    if (module_ == nullptr) {
      std::fprintf(stderr, "soak: cannot load %s\n", asi_.string().c_str());
      std::abort();
    }
    if (!pluginCounted) {
      std::fprintf(stderr, "soak: the plug-in's allocations are not counted from its load on\n");
      std::abort();
    }
    if (!sim::redirectImport(module_, "KERNEL32.dll", "GetTickCount64",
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
    pluginBlocks = nullptr;
    leftByUnload_ = 0;
    for (const auto& [block, bytes] : madeByPlugin_) {
      leftByUnload_ += static_cast<long long>(bytes);
    }
    madeByPlugin_.clear();
  }

  long long leftByUnload() override { return leftByUnload_; }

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
  std::unordered_map<void*, std::size_t> madeByPlugin_;
  long long leftByUnload_ = 0;
};

}  // namespace

extern "C" int32_t standinSoak(int64_t ticks, uint64_t seed, const char* asiPath,
                               const char* dataFolder) {
  ShippedPlugin plugin(asiPath);
  return bm::soak::run(seed, static_cast<long>(ticks), dataFolder, plugin);
}
