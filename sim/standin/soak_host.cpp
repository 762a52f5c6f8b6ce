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

#include "sim/game.h"
#include "sim/standin/import_redirect.h"
#include "sim/standin/standin_api.h"
#include "tests/soak/soak.h"

namespace {

ULONGLONG WINAPI gameTickCount64() {
  const sim::Game* game = sim::Game::current();
  return game == nullptr ? 0 : static_cast<ULONGLONG>(game->monotonicMs());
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
    if (!sim::redirectImport(module_, "KERNEL32.dll", "GetTickCount64",
                             reinterpret_cast<void*>(&gameTickCount64))) {
      std::fprintf(stderr, "soak: the plug-in imports no GetTickCount64\n");
      std::abort();
    }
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
