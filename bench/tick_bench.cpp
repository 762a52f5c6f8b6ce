// Time and heap allocations per tick of the plug-in running in the sim.
// Allocations are counted by replacing the global operator new in this
// binary; the sim itself allocates nothing on a quiet tick with the trace off.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "behavior/async_tasks.h"
#include "behavior/companion_behavior.h"
#include "host/host_api.h"
#include "host/player_ped.h"
#include "sim/game.h"
#include "sim/joaat.h"
#include "sim/linux/plugin_session.h"

namespace {
std::atomic<uint64_t> allocationCount{0};
// Those made by the plug-in, outside the sim's native handlers.
std::atomic<uint64_t> pluginAllocationCount{0};
}  // namespace

namespace {
void* countedAllocation(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
  if (!sim::insideNativeHandler()) {
    pluginAllocationCount.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
  return countedAllocation(size);
}
void* operator new[](std::size_t size) {
  return countedAllocation(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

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
  const uint64_t allocationsBefore = allocationCount.load();
  const int resumesBefore = session.game().scriptResumes();
  for (auto _ : state) {
    session.game().runFrames(1);
  }
  const double ticks = session.game().scriptResumes() - resumesBefore;
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocationCount.load() - allocationsBefore) / ticks);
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
  trackingDog = world.entities.addPed(sim::Ped().animal(0xBD2169A5).at(0.0f, 0.0f));
  trackingDeer = world.entities.addPed(sim::Ped().animal(0x5B3C1F3A).at(0.0f, 30.0f));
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
    const uint64_t allocationsBefore = allocationCount.load();
    const uint64_t pluginBefore = pluginAllocationCount.load();
    game.runFrames(1);
    pluginAllocations += pluginAllocationCount.load() - pluginBefore;
    const uint64_t allocations = allocationCount.load() - allocationsBefore;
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

// A restored husky following the player 4 units behind, the player looking
// at it so the HUD meter is drawn every tick, no events.
void BM_FollowingCompanionTick(benchmark::State& state) {
  constexpr uint32_t kHusky = 0x8D9A9A3C;
  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  session.folder().installDataFolder(BM_DATA_DIR);
  session.folder().writeFile(
      "Brindlemoor/Dog.dat",
      "bonding_level=1\nfetch_range_max=70\nfetch_range_min=20\nhealth_core=100\n"
      "max_health=300\nmodel=" +
          std::to_string(static_cast<int32_t>(kHusky)) +
          "\nname=Rex\npreset_index=1\nwhistling_range=100\nwill_attack_predators=1\n");
  sim::World& world = session.world();
  sim::ModelInfo husky;
  husky.animal = true;
  husky.animalType = 0xBD2169A5;
  world.models.define(kHusky, husky);
  world.hud.recordDraws = false;
  session.start();
  session.game().runFrames(30);
  const auto spawned = world.entities.spawnedPeds();
  if (session.game().scriptEnded() || spawned.size() != 1) {
    state.SkipWithError("no companion");
    return;
  }
  const int32_t dog = spawned[0];
  world.entities.get(dog).position = sim::Position{0.0f, -4.0f, 0.0f};
  world.player.targetEntity = dog;
  // A whistle puts it on the follow order.
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_PED_WHISTLE"), {world.player.ped, 0}));
  session.game().runFrames(10);
  world.events.frames[sim::kGameEventQueue].clear();

  const uint64_t allocationsBefore = allocationCount.load();
  const uint64_t pluginBefore = pluginAllocationCount.load();
  const int resumesBefore = session.game().scriptResumes();
  const int drawsBefore = world.hud.drawCount;
  const int drainsBefore = world.companion.drainTimer.resets;
  for (auto _ : state) {
    session.game().runFrames(1);
  }
  const double ticks = session.game().scriptResumes() - resumesBefore;
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocationCount.load() - allocationsBefore) / ticks);
  state.counters["plugin_allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(pluginAllocationCount.load() - pluginBefore) / ticks);
  // Dog.dat is written at each drain step of the health core, and only there.
  state.counters["drain_steps"] =
      benchmark::Counter(static_cast<double>(world.companion.drainTimer.resets - drainsBefore));
  state.counters["sprites_per_tick"] =
      benchmark::Counter(static_cast<double>(world.hud.drawCount - drawsBefore) / ticks);
  state.counters["ticks"] = benchmark::Counter(ticks);
}
BENCHMARK(BM_FollowingCompanionTick);

// A restored husky standing idle 2 units from the player, the satchel
// empty: every tick searches the sixteen provisions for food and sets the
// near prompts; every 3 s the danger scan lists the peds around the player.
void BM_NearIdleCompanionTick(benchmark::State& state) {
  constexpr uint32_t kHusky = 0x8D9A9A3C;
  sim::GameOptions options;
  options.trace = false;
  sim::PluginSession session(options);
  session.folder().installDataFolder(BM_DATA_DIR);
  session.folder().writeFile(
      "Brindlemoor/Dog.dat",
      "bonding_level=1\nfetch_range_max=70\nfetch_range_min=20\nhealth_core=100\n"
      "max_health=300\nmodel=" +
          std::to_string(static_cast<int32_t>(kHusky)) +
          "\nname=Rex\npreset_index=1\nwhistling_range=100\nwill_attack_predators=1\n");
  sim::World& world = session.world();
  sim::ModelInfo husky;
  husky.animal = true;
  husky.animalType = 0xBD2169A5;
  world.models.define(kHusky, husky);
  world.entities.player().inventory = sim::kPlayerInventory;
  world.hud.recordDraws = false;
  session.start();
  session.game().runFrames(30);
  const auto spawned = world.entities.spawnedPeds();
  if (session.game().scriptEnded() || spawned.size() != 1) {
    state.SkipWithError("no companion");
    return;
  }
  world.entities.get(spawned[0]).position = sim::Position{2.0f, 0.0f, 0.0f};
  session.game().runFrames(10);

  const uint64_t allocationsBefore = allocationCount.load();
  const uint64_t pluginBefore = pluginAllocationCount.load();
  const int resumesBefore = session.game().scriptResumes();
  const int queriesBefore = world.commands.countQueries;
  const int drainsBefore = world.companion.drainTimer.resets;
  const int scansBefore = world.companion.scanTimer.resets;
  for (auto _ : state) {
    session.game().runFrames(1);
  }
  const double ticks = session.game().scriptResumes() - resumesBefore;
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocationCount.load() - allocationsBefore) / ticks);
  state.counters["plugin_allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(pluginAllocationCount.load() - pluginBefore) / ticks);
  state.counters["drain_steps"] =
      benchmark::Counter(static_cast<double>(world.companion.drainTimer.resets - drainsBefore));
  state.counters["danger_scans"] =
      benchmark::Counter(static_cast<double>(world.companion.scanTimer.resets - scansBefore));
  state.counters["item_queries_per_tick"] =
      benchmark::Counter(static_cast<double>(world.commands.countQueries - queriesBefore) / ticks);
  state.counters["ticks"] = benchmark::Counter(ticks);
}
BENCHMARK(BM_NearIdleCompanionTick);

}  // namespace

BENCHMARK_MAIN();
