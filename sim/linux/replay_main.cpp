// Plays a session recording (a Brindlemoor-<date>-<time>.replay file) again
// with the plug-in's Linux build and says whether the plug-in asked exactly
// what was recorded:
//
//   brindlemoor_replay FILE [--out DIR]
//
// Prints "replayed N ticks of <version>: identical" and exits 0, or the
// first divergence (tick, call number, what was recorded and what was
// asked, and the calls before it) and exits 1; 2 when the file cannot be
// replayed. A file that goes on from an earlier one (the RecordKey, or the
// size limit) needs the earlier ones beside it. --out writes the session's
// timeline, map and HUD pictures into DIR.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "brindlemoor_version.h"
#include "sim/replay/replay_host.h"
#include "sim/replay/replay_pictures.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(stderr, "usage: brindlemoor_replay FILE [--out DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path file;
  fs::path out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = fs::absolute(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
      file = fs::absolute(arg);
    } else {
      return usage();
    }
  }
  if (file.empty()) {
    return usage();
  }
  std::vector<sim::replay::RecordingFile> files;
  std::string problem;
  if (!sim::replay::sessionFiles(file, files, problem)) {
    std::fprintf(stderr, "brindlemoor_replay: %s\n", problem.c_str());
    return 2;
  }
  const sim::replay::Header& first = files.front().header;
  if (first.version != BM_VERSION) {
    std::printf("note: recorded by Brindlemoor %s (%s), replayed with %s\n", first.version.c_str(),
                first.buildId.c_str(), BM_VERSION);
  }
  sim::replay::SessionPictures pictures;
  const sim::replay::ReplayResult result = sim::replay::replaySession(
      files, out.empty() ? sim::replay::EventObserver{} : pictures.observer());
  if (!result.problem.empty()) {
    std::fprintf(stderr, "brindlemoor_replay: %s\n", result.problem.c_str());
    return 2;
  }
  if (!out.empty()) {
    const std::string refusal = pictures.write(out);
    if (!refusal.empty()) {
      std::fprintf(stderr, "brindlemoor_replay: %s\n", refusal.c_str());
      return 2;
    }
  }
  const std::string from =
      files.size() > 1 ? " (" + std::to_string(files.size()) + " files)" : std::string();
  if (!result.divergence) {
    std::printf("replayed %llu ticks of %s: identical%s\n",
                static_cast<unsigned long long>(result.ticks), result.version.c_str(),
                from.c_str());
    if (!result.cut.empty()) {
      std::printf("the recording is cut short: %s\n", result.cut.c_str());
    }
    return 0;
  }
  const sim::replay::Divergence& d = *result.divergence;
  std::printf("replayed %llu ticks of %s: diverged at tick %llu, call %llu%s\n",
              static_cast<unsigned long long>(result.ticks), result.version.c_str(),
              static_cast<unsigned long long>(d.tick), static_cast<unsigned long long>(d.call),
              from.c_str());
  std::printf("  recorded: %s\n  asked:    %s\n", d.recorded.c_str(), d.asked.c_str());
  if (!d.before.empty()) {
    std::printf("the %zu calls before it:\n", d.before.size());
    for (const std::string& line : d.before) {
      std::printf("  %s\n", line.c_str());
    }
  }
  return 1;
}
