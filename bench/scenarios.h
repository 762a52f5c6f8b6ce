// The steady states whose tick the benchmarks measure. Each sets up a world,
// starts the plug-in in it and runs it until the tick repeats itself.
#pragma once

#include <span>
#include <string>

#include "sim/linux/plugin_session.h"

namespace bm::bench {

struct Scenario {
  const char* name;
  const char* description;
  // The world and the data folder before the plug-in starts.
  void (*prepare)(sim::PluginSession& session);
  // After start-up, runs to the steady state; the reason when it cannot.
  std::string (*settle)(sim::PluginSession& session);
  // Before each measured tick, what keeps the state steady (null: nothing).
  void (*everyTick)(sim::PluginSession& session);
  // What a steady tick may cost at most: native calls, and the plug-in's own
  // instructions under callgrind in the optimised build.
  double nativesBudget;
  double pluginIrBudget;
  // A scenario played with the session recorded: the one it records. Its
  // instructions may be kRecordingIrFactor times that one's
  // (scripts/tick-cost.sh), its steady ticks allocate nothing and the
  // recording grows by at most kRecordingBytesPerSecond.
  const char* recordingOf = nullptr;
};

inline constexpr double kRecordingBytesPerSecond = 2000;
// Keeping each call's arguments and answer and comparing them with the
// previous tick's where it lies takes 25 to 40 instructions a call of
// numbers, about 80 for a sprite's dozen arguments: about as many as the
// plug-in's own work per call.
inline constexpr int kRecordingIrFactor = 2;

std::span<const Scenario> scenarios();

// Prepares, starts and settles; the reason when it failed.
std::string setUp(const Scenario& scenario, sim::PluginSession& session);

// Runs `ticks` frames with the scenario's per-tick upkeep between them.
void runTicks(const Scenario& scenario, sim::PluginSession& session, int ticks);

// The scenario's companion, once set up.
int32_t scenarioCompanion();

}  // namespace bm::bench
