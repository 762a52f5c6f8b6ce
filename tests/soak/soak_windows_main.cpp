// The soak of the shipped Brindlemoor.asi (see tests/soak/soak.h), run under
// Wine: the stand-in ScriptHookRDR2.dll beside this program holds the game
// and the soak, and loads the plug-in beside it into every session.
//
//   bm_soak.exe --data FOLDER [--ticks N] [--seed S] [--asi PATH]
// A failure prints the seed and the tick; the same seed replays the run.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

int main(int argc, char** argv) {
  long ticks = 100000;
  uint64_t seed = std::random_device{}();
  std::string data;
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path folder = std::filesystem::path(self).parent_path();
  std::string asi = (folder / "Brindlemoor.asi").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--ticks") == 0) {
      ticks = std::atol(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (std::strcmp(argv[i], "--data") == 0) {
      data = argv[i + 1];
    } else if (std::strcmp(argv[i], "--asi") == 0) {
      asi = argv[i + 1];
    } else {
      data.clear();
      break;
    }
  }
  if (data.empty()) {
    std::fprintf(stderr, "usage: bm_soak --data FOLDER [--ticks N] [--seed S] [--asi PATH]\n");
    return 2;
  }
  const HMODULE host = LoadLibraryW((folder / "ScriptHookRDR2.dll").wstring().c_str());
  using Soak = int32_t (*)(int64_t, uint64_t, const char*, const char*);
  const FARPROC found = host == nullptr ? nullptr : GetProcAddress(host, "standinSoak");
  const auto soak = reinterpret_cast<Soak>(reinterpret_cast<void*>(found));
  if (soak == nullptr) {
    std::fprintf(stderr, "soak: the stand-in host beside this program has no soak\n");
    return 2;
  }
  return soak(ticks, seed, asi.c_str(), data.c_str());
}
