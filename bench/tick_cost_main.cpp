// The cost of a steady tick in each scenario, of the ticks that handle an
// event, and of start-up.
//
//   bm_tick_cost             per scenario: wall time, heap allocations,
//                            native calls and files written per tick, and
//                            the budgets; per kind of event: allocations in
//                            its tick and after; start-up CPU time. Exits 1
//                            when a scenario's calls per tick pass their
//                            budget or a steady tick allocates.
//   bm_tick_cost --check     only the budget check, on fewer ticks (a test)
//   bm_tick_cost --calls     each native's calls per tick and how many of
//                            them repeat a call of the same tick with the
//                            same arguments: where a tick's calls go
//   bm_tick_cost --callgrind under valgrind --tool=callgrind
//                            --collect-atstart=no: one dump per scenario,
//                            "<name>/plugin", of the plug-in's own
//                            instructions over the measured ticks (collection
//                            is off inside every host function);
//                            scripts/tick-cost.sh reads them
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

#include "bench/counting_allocations.h"
#include "bench/event_ticks.h"
#include "bench/scenarios.h"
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

// The bytes of the session recordings in the game folder.
std::uintmax_t recordingBytes(sim::PluginSession& session) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(session.folder().root())) {
    if (entry.is_regular_file() && entry.path().extension() == ".replay") {
      bytes += entry.file_size();
    }
  }
  return bytes;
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

bool reportFault(const Scenario& scenario, sim::Game& game, double measured) {
  if (measured == 0 || !game.fault().empty()) {
    std::printf("scenario %s FAILED: %s\n", scenario.name,
                game.fault().empty() ? "no tick ran" : game.fault().c_str());
    return true;
  }
  return false;
}

// Counts the game's calls without keeping them.
class CallCounter {
 public:
  explicit CallCounter(sim::Game& game) : game_(game) {
    game_.observeCalls([](void* context, sim::Hash, const uint64_t*, std::size_t,
                          const uint64_t*) { ++*static_cast<uint64_t*>(context); },
                       &count_);
  }
  ~CallCounter() { game_.observeCalls(nullptr, nullptr); }
  CallCounter(const CallCounter&) = delete;
  CallCounter& operator=(const CallCounter&) = delete;
  uint64_t count() const { return count_; }

 private:
  sim::Game& game_;
  uint64_t count_ = 0;
};

// Natives per tick against the budget, allocations in steady ticks; with
// `report`, the figures of the table too.
bool measureNative(const Scenario& scenario, int ticks, bool report) {
  sim::PluginSession session(quietGame());
  if (!setUpOrReport(scenario, session)) {
    return false;
  }
  sim::Game& game = session.game();
  const auto filesBefore = folderContents(session.folder().root());

  // Time, native calls and writes over the whole run.
  const int resumesBefore = game.scriptResumes();
  const std::uintmax_t recordedBefore = recordingBytes(session);
  uint64_t natives = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    const CallCounter counter(game);
    bm::bench::runTicks(scenario, session, ticks);
    natives = counter.count();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const double measured = game.scriptResumes() - resumesBefore;
  const std::string changed = filesChanged(filesBefore, folderContents(session.folder().root()));
  const double recordedPerSecond = static_cast<double>(recordingBytes(session) - recordedBefore) /
                                   (measured * static_cast<double>(game.frameMs()) / 1000.0);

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
  if (reportFault(scenario, game, measured)) {
    return false;
  }
  const double perTick = static_cast<double>(natives) / measured;
  const double steadyPerTick =
      steadyTicks == 0 ? 0.0 : static_cast<double>(steadyAllocations) / steadyTicks;
  if (report) {
    std::printf(
        "scenario %s ticks %.0f wall_ns_per_tick %.0f allocs_per_steady_tick %.3f "
        "natives_per_tick %.1f natives_budget %.0f plugin_ir_budget %.0f files_written %s "
        "event_ticks %llu allocs_per_event_tick %.1f\n",
        scenario.name, measured,
        std::chrono::duration<double, std::nano>(elapsed).count() / measured, steadyPerTick,
        perTick, scenario.nativesBudget, scenario.pluginIrBudget, changed.c_str(),
        static_cast<unsigned long long>(eventTicks),
        eventTicks == 0 ? 0.0 : static_cast<double>(eventAllocations) / eventTicks);
    if (scenario.recordingOf != nullptr) {
      std::printf("recording %s of %s bytes_per_second %.0f budget %.0f\n", scenario.name,
                  scenario.recordingOf, recordedPerSecond, bm::bench::kRecordingBytesPerSecond);
    }
  }
  bool ok = true;
  if (scenario.recordingOf != nullptr && recordedPerSecond > bm::bench::kRecordingBytesPerSecond) {
    std::printf("scenario %s FAILED: the recording grows by %.0f bytes a second, over %.0f\n",
                scenario.name, recordedPerSecond, bm::bench::kRecordingBytesPerSecond);
    ok = false;
  }
  if (scenario.recordingOf != nullptr && recordedPerSecond <= 0) {
    std::printf("scenario %s FAILED: nothing was recorded\n", scenario.name);
    ok = false;
  }
  if (perTick > scenario.nativesBudget) {
    std::printf("scenario %s FAILED: %.2f natives per tick, over the budget of %.0f\n",
                scenario.name, perTick, scenario.nativesBudget);
    ok = false;
  }
  if (steadyAllocations != 0) {
    std::printf("scenario %s FAILED: %llu heap allocations in %llu steady ticks\n", scenario.name,
                static_cast<unsigned long long>(steadyAllocations),
                static_cast<unsigned long long>(steadyTicks));
    ok = false;
  }
  return ok;
}

bool measureEvents() {
  bool ok = true;
  for (const bm::bench::EventKind& kind : bm::bench::eventKinds()) {
    const bm::bench::EventAllocations counted = bm::bench::measureEvent(kind);
    if (!counted.handled) {
      std::printf("event %s FAILED: the plug-in's tick did nothing about it\n", kind.name);
      ok = false;
      continue;
    }
    std::printf("event %s allocs_in_tick %llu allocs_after %llu ticks_after %d\n", kind.name,
                static_cast<unsigned long long>(counted.inTick),
                static_cast<unsigned long long>(counted.after), bm::bench::kTicksAfterEvent);
  }
  return ok;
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

// Start-up with a settings file of 100,000 unknown names (a tool gone
// wrong): its CPU time and the lines it leaves in the log.
void measureStartUpWithUnknownSettings(const Scenario& scenario) {
  constexpr int kUnknownNames = 100000;
  std::vector<double> runs;
  std::size_t logLines = 0;
  for (int i = 0; i < 5; ++i) {
    sim::PluginSession session(quietGame());
    scenario.prepare(session);
    std::string ini = session.folder().readFile("Brindlemoor/Brindlemoor.ini");
    for (int name = 0; name < kUnknownNames; ++name) {
      ini += "UnknownSetting" + std::to_string(name) + "=1\n";
    }
    session.folder().writeFile("Brindlemoor/Brindlemoor.ini", ini);
    const double before = processCpuMs();
    session.start();
    runs.push_back(processCpuMs() - before);
    logLines = session.logMessages().size();
  }
  std::sort(runs.begin(), runs.end());
  std::printf("startup_unknown_settings names %d cpu_ms %.3f log_lines %zu\n", kUnknownNames,
              runs[runs.size() / 2], logLines);
}

// Each native's calls per tick, and how many repeated a call of the same
// tick with the same arguments.
struct CallBreakdown {
  struct Seen {
    uint64_t calls = 0;
    uint64_t repeats = 0;
  };
  sim::Game* game = nullptr;
  std::map<uint64_t, Seen> byHash;
  std::vector<std::vector<uint64_t>> thisTick;
  uint64_t frame = 0;

  static void observe(void* context, sim::Hash hash, const uint64_t* args, std::size_t argCount,
                      const uint64_t*) {
    auto* self = static_cast<CallBreakdown*>(context);
    if (self->game->frame() != self->frame) {
      self->frame = self->game->frame();
      self->thisTick.clear();
    }
    std::vector<uint64_t> key(args, args + argCount);
    key.push_back(hash);
    Seen& seen = self->byHash[hash];
    ++seen.calls;
    if (std::find(self->thisTick.begin(), self->thisTick.end(), key) != self->thisTick.end()) {
      ++seen.repeats;
    } else {
      self->thisTick.push_back(std::move(key));
    }
  }
};

bool measureCalls(const Scenario& scenario, int ticks) {
  sim::PluginSession session(quietGame());
  if (!setUpOrReport(scenario, session)) {
    return false;
  }
  sim::Game& game = session.game();
  CallBreakdown breakdown;
  breakdown.game = &game;
  const int resumesBefore = game.scriptResumes();
  game.observeCalls(&CallBreakdown::observe, &breakdown);
  bm::bench::runTicks(scenario, session, ticks);
  game.observeCalls(nullptr, nullptr);
  const double measured = game.scriptResumes() - resumesBefore;
  if (reportFault(scenario, game, measured)) {
    return false;
  }
  for (const auto& [hash, seen] : breakdown.byHash) {
    const sim::NativeEntry* entry = game.natives().find(hash);
    std::printf("calls %-15s 0x%016llX %-45s %6.2f %6.2f\n", scenario.name,
                static_cast<unsigned long long>(hash), entry == nullptr ? "?" : entry->name.c_str(),
                static_cast<double>(seen.calls) / measured,
                static_cast<double>(seen.repeats) / measured);
  }
  return true;
}

bool measureCallgrind(const Scenario& scenario, int ticks) {
  sim::PluginSession session(quietGame());
  if (!setUpOrReport(scenario, session)) {
    return false;
  }
  sim::Game& game = session.game();
  // Kept alive: callgrind reads the name after the request's basic block.
  const std::string dump = std::string(scenario.name) + "/plugin";
  const int resumesBefore = game.scriptResumes();
  CALLGRIND_ZERO_STATS;
  sim::measurement::countScriptInstructions(true);
  bm::bench::runTicks(scenario, session, ticks);
  sim::measurement::countScriptInstructions(false);
  CALLGRIND_DUMP_STATS_AT(dump.c_str());
  const int measured = game.scriptResumes() - resumesBefore;
  if (reportFault(scenario, game, measured)) {
    return false;
  }
  std::printf("cost %s ticks %d plugin_ir_budget %.0f recording_of %s factor %d\n", scenario.name,
              measured, scenario.pluginIrBudget,
              scenario.recordingOf != nullptr ? scenario.recordingOf : "-",
              bm::bench::kRecordingIrFactor);
  return true;
}

enum class Mode { Table, Check, Calls, Callgrind };

}  // namespace

int main(int argc, char** argv) {
  Mode mode = Mode::Table;
  const char* only = nullptr;
  int ticks = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--callgrind") == 0) {
      mode = Mode::Callgrind;
    } else if (std::strcmp(argv[i], "--check") == 0) {
      mode = Mode::Check;
    } else if (std::strcmp(argv[i], "--calls") == 0) {
      mode = Mode::Calls;
    } else if (std::strcmp(argv[i], "--scenario") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
      ticks = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr,
                   "usage: bm_tick_cost [--check | --calls | --callgrind] [--scenario NAME] "
                   "[--ticks N]\n");
      return 2;
    }
  }
  if (ticks <= 0) {
    ticks = mode == Mode::Table ? 20000 : mode == Mode::Check ? 4000 : 300;
  }
  if (!bm::bench::countingAllocations() && mode != Mode::Calls) {
    std::printf("allocations: not counted in a build with the sanitizers' allocator\n");
  }
  bool ok = true;
  bool any = false;
  for (const Scenario& scenario : bm::bench::scenarios()) {
    if (only != nullptr && std::strcmp(only, scenario.name) != 0) {
      continue;
    }
    any = true;
    switch (mode) {
      case Mode::Table:
      case Mode::Check:
        ok = measureNative(scenario, ticks, mode == Mode::Table) && ok;
        break;
      case Mode::Calls:
        ok = measureCalls(scenario, ticks) && ok;
        break;
      case Mode::Callgrind:
        ok = measureCallgrind(scenario, ticks) && ok;
        break;
    }
  }
  if (mode == Mode::Table && only == nullptr) {
    ok = measureEvents() && ok;
    // The last scenario that records nothing: a recorded start-up keeps what
    // it records until it knows whether to write it.
    for (auto it = bm::bench::scenarios().rbegin(); it != bm::bench::scenarios().rend(); ++it) {
      if (it->recordingOf == nullptr) {
        measureStartUp(*it);
        measureStartUpWithUnknownSettings(*it);
        break;
      }
    }
  }
  if (mode == Mode::Check) {
    std::printf("tick cost %s\n", ok && any ? "within budget" : "FAILED");
  }
  return ok && any ? 0 : 1;
}
