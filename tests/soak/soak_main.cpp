// The soak of the plug-in linked into the sim (see tests/soak/soak.h).
//
//   bm_soak [--ticks N] [--seed S]
// A failure prints the seed and the tick; the same seed replays the run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "brindlemoor_api.h"
#include "script/entry.h"
#include "sim/linux/plugin_session.h"
#include "storage/data_file.h"
#include "storage/data_folder.h"
#include "tests/soak/soak.h"

namespace {

class LinkedPlugin final : public bm::soak::Plugin {
 public:
  void attach() override { bm::onProcessAttach(sim::pluginModuleHandle()); }
  void detach() override { bm::onProcessDetach(sim::pluginModuleHandle()); }
  // With the plug-in's own loader, as start-up reads the record: whole, and
  // with a model it can use.
  bool recordLoads(const std::string& path) override {
    bm::DictDataFile record(path);
    std::string why;
    return record.load(bm::BadLine::FailLoad) && bm::usableCompanionRecord(record, why);
  }
  BrindlemoorApi api() override {
    return {BrindlemoorApiVersion, BrindlemoorGetCompanion, BrindlemoorGetCompanionInfo,
            BrindlemoorSetTrackableTarget, BrindlemoorOrder};
  }
};

}  // namespace

int main(int argc, char** argv) {
  long ticks = 20000;
  uint64_t seed = std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--ticks") == 0) {
      ticks = std::atol(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else {
      std::fprintf(stderr, "usage: bm_soak [--ticks N] [--seed S]\n");
      return 2;
    }
  }
  // For root, file modes bind nothing, and the soak makes files read-only.
  if (geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
      std::fprintf(stderr, "soak: cannot give up root\n");
      return 2;
    }
    std::printf("soak: running as user %u, so that read-only files are read-only\n", kNobody);
  }
  LinkedPlugin plugin;
  return bm::soak::run(seed, ticks, BM_DATA_DIR, plugin);
}
