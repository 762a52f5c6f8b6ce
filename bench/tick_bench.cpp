// Time and heap allocations per tick of the plug-in running in the sim.
// Allocations are counted at malloc, calloc and realloc in this binary; the
// sim itself allocates nothing on a quiet tick with the trace off.
#include <benchmark/benchmark.h>

#include <string>

#include "behavior/async_tasks.h"
#include "behavior/companion_behavior.h"
#include "bench/counting_allocations.h"
#include "companion/companion_manager.h"
#include "host/host_api.h"
#include "script/entry.h"
#include "sim/game.h"
#include "sim/joaat.h"
#include "sim/linux/plugin_session.h"
#include "sim/linux/saved_companion.h"
#include "world/player_ped.h"

using bm::bench::allocationCount;

namespace {

void BM_QuietTick(benchmark::State& state) {
  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  session.folder().installDataFolder(BM_DATA_DIR);
  session.start();
  if (session.game().scriptEnded()) {
    state.SkipWithError("start-up failed");
    return;
  }
  const uint64_t allocationsBefore = allocationCount();
  const int resumesBefore = session.game().scriptResumes();
  for (auto _ : state) {
    session.game().runFrames(1);
  }
  const double ticks = session.game().scriptResumes() - resumesBefore;
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocationCount() - allocationsBefore) / ticks);
  state.counters["ticks"] = benchmark::Counter(ticks);
}
BENCHMARK(BM_QuietTick);

// The companion tracks a deer that keeps 30 units ahead of it, with the
// player 10 behind: the task never ends, a new leg is planned whenever the
// last one is walked, and every tick drives the task as the manager does and
// asks the behaviour's per-tick queries.
std::unique_ptr<bm::AsyncCompanionTask> trackingTask;
int32_t trackingDog = 0;
int32_t trackingDeer = 0;
int trackingStarts = 0;

int trackingBusyTicks = 0;

void trackingScript() {
  bm::CompanionBehavior behavior(trackingDog);
  for (;;) {
    if (trackingTask == nullptr) {
      trackingTask = behavior.startTracking(trackingDeer);
      ++trackingStarts;
    }
    bm::driveCompanionTask(trackingTask);
    // The queries the other steps of a tick ask.
    const bool busy = behavior.isSitting() || behavior.isAlerted() || behavior.isInCombat() ||
                      behavior.isBegging() || behavior.isBusyWithTask() ||
                      bm::healthFraction(behavior) < 0.3f;
    trackingBusyTicks += busy ? 1 : 0;
    bm::host::scriptWait(0);
  }
}

void BM_TrackingTick(benchmark::State& state) {
  sim::GameOptions options;
  options.trace = false;
  sim::Game game(options);
  sim::World& world = game.world();
  bm::playerPed = sim::kPlayerPedHandle;
  trackingDog = world.entities.addPed(sim::Ped().animal(sim::kHuskyType).at(0.0f, 0.0f));
  trackingDeer = world.entities.addPed(sim::Ped().animal(sim::kDeerType).at(0.0f, 30.0f));
  trackingStarts = 0;
  game.registerScript(reinterpret_cast<void*>(0xBE7C), &trackingScript);
  game.runFrames(2);

  uint64_t steadyTicks = 0;
  uint64_t steadyAllocations = 0;
  uint64_t legTicks = 0;
  uint64_t legAllocations = 0;
  uint64_t pluginAllocations = 0;
  for (auto _ : state) {
    sim::Entity& dog = world.entities.get(trackingDog);
    world.entities.get(trackingDeer).position =
        sim::Position{dog.position.x, dog.position.y + 30.0f, 0.0f};
    world.entities.player().position = sim::Position{dog.position.x, dog.position.y - 10.0f, 0.0f};
    const int legsBefore = world.activity.sequencesOpened;
    const uint64_t allocationsBefore = allocationCount();
    const uint64_t pluginBefore = bm::bench::allocationsOutsideNatives();
    game.runFrames(1);
    pluginAllocations += bm::bench::allocationsOutsideNatives() - pluginBefore;
    const uint64_t allocations = allocationCount() - allocationsBefore;
    if (world.activity.sequencesOpened == legsBefore) {
      ++steadyTicks;
      steadyAllocations += allocations;
    } else {
      ++legTicks;
      legAllocations += allocations;
    }
  }
  game.unregisterScript(reinterpret_cast<void*>(0xBE7C));
  trackingTask.reset();
  const double ticks = static_cast<double>(steadyTicks + legTicks);
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(steadyAllocations + legAllocations) / ticks);
  state.counters["allocs_per_steady_tick"] = benchmark::Counter(
      steadyTicks == 0 ? 0.0 : static_cast<double>(steadyAllocations) / steadyTicks);
  state.counters["allocs_per_leg_tick"] =
      benchmark::Counter(legTicks == 0 ? 0.0 : static_cast<double>(legAllocations) / legTicks);
  state.counters["plugin_allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(pluginAllocations) / ticks);
  state.counters["legs"] = benchmark::Counter(static_cast<double>(legTicks));
  state.counters["task_starts"] = benchmark::Counter(trackingStarts);
}
BENCHMARK(BM_TrackingTick);

// Rex restored from Dog.dat and spawned by start-up, the HUD recording
// nothing; its ped, or 0 with the benchmark skipped when none came.
int32_t startRestoredHusky(benchmark::State& state, sim::PluginSession& session,
                           bool stockedSatchel) {
  sim::installSavedHusky(session.folder(), BM_DATA_DIR);
  sim::World& world = session.world();
  // The model's own maximum: the spawned ped starts at it.
  sim::ModelInfo husky;
  husky.animal = true;
  husky.animalType = sim::kHuskyType;
  world.models.define(sim::kHuskyModel, husky);
  if (stockedSatchel) {
    world.entities.player().inventory = sim::kPlayerInventory;
  }
  world.hud.recordDraws = false;
  session.start();
  session.game().runFrames(30);
  const auto spawned = world.entities.spawnedPeds();
  if (session.game().scriptEnded() || spawned.size() != 1) {
    state.SkipWithError("no companion");
    return 0;
  }
  return spawned[0];
}

// The allocations and ticks from the start of the measured loop.
struct TickWindow {
  uint64_t allocations = 0;
  uint64_t outsideNatives = 0;
  int resumes = 0;
};

TickWindow openWindow(sim::PluginSession& session) {
  return TickWindow{allocationCount(), bm::bench::allocationsOutsideNatives(),
                    session.game().scriptResumes()};
}

// Sets allocs_per_tick, plugin_allocs_per_tick and ticks; the ticks run.
double closeWindow(benchmark::State& state, sim::PluginSession& session, const TickWindow& window) {
  const double ticks = session.game().scriptResumes() - window.resumes;
  // Both read before the counters map allocates its entries.
  const uint64_t allocations = allocationCount() - window.allocations;
  const uint64_t outsideNatives = bm::bench::allocationsOutsideNatives() - window.outsideNatives;
  state.counters["allocs_per_tick"] = benchmark::Counter(static_cast<double>(allocations) / ticks);
  state.counters["plugin_allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(outsideNatives) / ticks);
  state.counters["ticks"] = benchmark::Counter(ticks);
  return ticks;
}

// A restored husky following the player 4 units behind, the player looking
// at it so the HUD meter is drawn every tick, no events.
void BM_FollowingCompanionTick(benchmark::State& state) {
  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  const int32_t dog = startRestoredHusky(state, session, false);
  if (dog == 0) {
    return;
  }
  sim::World& world = session.world();
  world.entities.get(dog).position = sim::Position{0.0f, -4.0f, 0.0f};
  world.player.targetEntity = dog;
  // A whistle puts it on the follow order.
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_PED_WHISTLE"), {world.player.ped, 0}));
  session.game().runFrames(10);
  world.events.frames[sim::kGameEventQueue].clear();

  const TickWindow window = openWindow(session);
  const int drawsBefore = world.hud.drawCount;
  const bm::CompanionManager& manager = *bm::companionManager;
  uint64_t lastDrain = manager.drainFromMs;
  int drains = 0;
  for (auto _ : state) {
    session.game().runFrames(1);
    drains += manager.drainFromMs != lastDrain ? 1 : 0;
    lastDrain = manager.drainFromMs;
  }
  const double ticks = closeWindow(state, session, window);
  // Dog.dat is written at each drain step of the health core, and only there.
  state.counters["drain_steps"] = benchmark::Counter(static_cast<double>(drains));
  state.counters["sprites_per_tick"] =
      benchmark::Counter(static_cast<double>(world.hud.drawCount - drawsBefore) / ticks);
}
BENCHMARK(BM_FollowingCompanionTick);

// A restored husky standing idle 2 units from the player, the satchel
// empty: every tick searches the sixteen provisions for food and sets the
// near prompts; every 3 s the danger scan lists the peds around the player.
void BM_NearIdleCompanionTick(benchmark::State& state) {
  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  const int32_t dog = startRestoredHusky(state, session, true);
  if (dog == 0) {
    return;
  }
  sim::World& world = session.world();
  world.entities.get(dog).position = sim::Position{2.0f, 0.0f, 0.0f};
  session.game().runFrames(10);

  const TickWindow window = openWindow(session);
  const int queriesBefore = world.inventories.countQueries;
  const bm::CompanionManager& manager = *bm::companionManager;
  uint64_t lastDrain = manager.drainFromMs;
  uint64_t lastScan = manager.dangerScanFromMs;
  int drains = 0;
  int scans = 0;
  for (auto _ : state) {
    session.game().runFrames(1);
    drains += manager.drainFromMs != lastDrain ? 1 : 0;
    scans += manager.dangerScanFromMs != lastScan ? 1 : 0;
    lastDrain = manager.drainFromMs;
    lastScan = manager.dangerScanFromMs;
  }
  const double ticks = closeWindow(state, session, window);
  state.counters["drain_steps"] = benchmark::Counter(static_cast<double>(drains));
  state.counters["danger_scans"] = benchmark::Counter(static_cast<double>(scans));
  state.counters["item_queries_per_tick"] = benchmark::Counter(
      static_cast<double>(world.inventories.countQueries - queriesBefore) / ticks);
}
BENCHMARK(BM_NearIdleCompanionTick);

}  // namespace

BENCHMARK_MAIN();
