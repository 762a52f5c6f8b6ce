// The cost of a steady tick in each scenario, and of start-up.
//
//   bm_tick_cost             wall time, heap allocations, native calls and
//                            files written per tick; start-up CPU time
//   bm_tick_cost --callgrind under valgrind --tool=callgrind
//                            --collect-atstart=no: for each scenario three
//                            dumps, "<name>/plugin" (the plug-in's own
//                            instructions over the measured ticks, the host
//                            left out) and "<name>/replay" (the same
//                            ticks' calls replayed through the null host);
//                            scripts/tick-cost.sh reads them
//
// The toggles at the edges of each host call still count a few of the
// host's instructions in "/plugin": the script takes them out by function.
//
// Options: --scenario NAME (one only), --ticks N.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include "counting_new.h"
#include "replay.h"
#include "scenarios.h"
#include "sim/measurement.h"

namespace {

namespace fs = std::filesystem;
using bm::bench::Scenario;

// Every file of the game folder with its content, to see what a run wrote.
std::map<std::string, std::string> folderContents(const fs::path& root) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << file.rdbuf();
      contents[fs::relative(entry.path(), root).string()] = content.str();
    }
  }
  return contents;
}

// The files written or removed, as "name,name"; "-" when none.
std::string filesChanged(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
  std::string changed;
  auto note = [&changed](const std::string& path) {
    if (!changed.empty()) {
      changed += ',';
    }
    changed += fs::path(path).filename().string();
  };
  for (const auto& [path, content] : after) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != content) {
      note(path);
    }
  }
  for (const auto& [path, content] : before) {
    if (after.count(path) == 0) {
      note(path);
    }
  }
  return changed.empty() ? "-" : changed;
}

sim::GameOptions quietGame() {
  sim::GameOptions options;
  options.trace = false;
  return options;
}

std::uintmax_t logSize(sim::PluginSession& session) {
  std::error_code ignored;
  const std::uintmax_t size = fs::file_size(session.folder().root() / "Brindlemoor.log", ignored);
  return size == static_cast<std::uintmax_t>(-1) ? 0 : size;
}

// Sets the scenario up; says so when it cannot be.
bool setUpOrReport(const Scenario& scenario, sim::PluginSession& session) {
  const std::string failure = bm::bench::setUp(scenario, session);
  if (!failure.empty()) {
    std::printf("scenario %s FAILED: %s\n", scenario.name, failure.c_str());
    return false;
  }
  return true;
}

bool measureNative(const Scenario& scenario, int ticks) {
  sim::PluginSession session(quietGame());
  if (!setUpOrReport(scenario, session)) {
    return false;
  }
  sim::Game& game = session.game();
  const auto filesBefore = folderContents(session.folder().root());

  // Time, native calls and writes over the whole run.
  const int resumesBefore = game.scriptResumes();
  uint64_t natives = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    const bm::bench::CallCounter counter(game);
    bm::bench::runTicks(scenario, session, ticks);
    natives = counter.count();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double measured = game.scriptResumes() - resumesBefore;
  const std::string changed = filesChanged(filesBefore, folderContents(session.folder().root()));

  // Allocations tick by tick, told apart by whether the tick logged (a
  // save, a hint: an event) or was a steady one.
  uint64_t steadyTicks = 0;
  uint64_t steadyAllocations = 0;
  uint64_t eventTicks = 0;
  uint64_t eventAllocations = 0;
  for (int i = 0; i < ticks; ++i) {
    const uint64_t allocationsBefore = bm::bench::pluginAllocations();
    const std::uintmax_t logBefore = logSize(session);
    bm::bench::runTicks(scenario, session, 1);
    const uint64_t allocations = bm::bench::pluginAllocations() - allocationsBefore;
    if (logSize(session) != logBefore) {
      ++eventTicks;
      eventAllocations += allocations;
    } else {
      ++steadyTicks;
      steadyAllocations += allocations;
    }
  }
  if (measured == 0 || !game.fault().empty()) {
    std::printf("scenario %s FAILED: %s\n", scenario.name,
                game.fault().empty() ? "no tick ran" : game.fault().c_str());
    return false;
  }
  std::printf(
      "scenario %s ticks %.0f wall_ns_per_tick %.0f allocs_per_steady_tick %.3f natives_per_tick "
      "%.1f files_written %s event_ticks %llu allocs_per_event_tick %.1f\n",
      scenario.name, measured, std::chrono::duration<double, std::nano>(elapsed).count() / measured,
      steadyTicks == 0 ? 0.0 : static_cast<double>(steadyAllocations) / steadyTicks,
      static_cast<double>(natives) / measured, changed.c_str(),
      static_cast<unsigned long long>(eventTicks),
      eventTicks == 0 ? 0.0 : static_cast<double>(eventAllocations) / eventTicks);
  return true;
}

double processCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Attach, the 500 ms wait, start-up and the first tick, with the companion
// of the first scenario to restore; the median of a few runs.
void measureStartUp(const Scenario& scenario) {
  std::vector<double> runs;
  for (int i = 0; i < 21; ++i) {
    sim::PluginSession session(quietGame());
    scenario.prepare(session);
    const double before = processCpuMs();
    session.start();
    runs.push_back(processCpuMs() - before);
  }
  std::sort(runs.begin(), runs.end());
  std::printf("startup scenario %s cpu_ms %.3f\n", scenario.name, runs[runs.size() / 2]);
}

bool measureCallgrind(const Scenario& scenario, int ticks) {
  sim::PluginSession session(quietGame());
  if (!setUpOrReport(scenario, session)) {
    return false;
  }
  sim::Game& game = session.game();
  // Kept alive: callgrind reads the name after the request's basic block.
  const std::string name = scenario.name;
  const std::string pluginDump = name + "/plugin";
  const std::string replayDump = name + "/replay";

  // The plug-in's own work over the measured ticks, with their calls kept.
  auto recorder = std::make_unique<bm::bench::CallRecorder>(game, 1u << 18);
  const int resumesBefore = game.scriptResumes();
  const unsigned long long hostCallsBefore = sim::measurement::hostCalls();
  CALLGRIND_ZERO_STATS;
  sim::measurement::countScriptInstructions(true);
  bm::bench::runTicks(scenario, session, ticks);
  sim::measurement::countScriptInstructions(false);
  CALLGRIND_DUMP_STATS_AT(pluginDump.c_str());
  const unsigned long long hostCalls = sim::measurement::hostCalls() - hostCallsBefore;
  const int measured = game.scriptResumes() - resumesBefore;
  bm::bench::Recording calls = std::move(recorder->recording());
  const bool overflowed = recorder->overflowed();
  recorder.reset();
  if (overflowed || measured == 0 || !game.fault().empty()) {
    std::printf("scenario %s FAILED: %s\n", scenario.name,
                overflowed ? "too many calls to record" : "no clean tick");
    return false;
  }

  // The floor: the same calls through the null host.
  CALLGRIND_ZERO_STATS;
  sim::measurement::collectAll(true);
  const uint64_t seen = bm::bench::replay(calls);
  sim::measurement::collectAll(false);
  CALLGRIND_DUMP_STATS_AT(replayDump.c_str());

  std::printf("cost %s ticks %d natives %zu host_calls %llu check %llu\n", scenario.name, measured,
              calls.calls.size(), hostCalls, static_cast<unsigned long long>(seen % 10));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool callgrind = false;
  const char* only = nullptr;
  int ticks = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--callgrind") == 0) {
      callgrind = true;
    } else if (std::strcmp(argv[i], "--scenario") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
      ticks = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bm_tick_cost [--callgrind] [--scenario NAME] [--ticks N]\n");
      return 2;
    }
  }
  if (ticks <= 0) {
    ticks = callgrind ? 300 : 20000;
  }
  bool ok = true;
  bool any = false;
  for (const Scenario& scenario : bm::bench::scenarios()) {
    if (only != nullptr && std::strcmp(only, scenario.name) != 0) {
      continue;
    }
    any = true;
    ok = (callgrind ? measureCallgrind(scenario, ticks) : measureNative(scenario, ticks)) && ok;
  }
  if (!callgrind && only == nullptr) {
    measureStartUp(bm::bench::scenarios().back());
  }
  return ok && any ? 0 : 1;
}
