// Time and heap allocations per tick of the plug-in running in the sim.
// Allocations are counted by replacing the global operator new in this
// binary; the sim itself allocates nothing on a quiet tick with the trace off.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <string>

#include "sim/joaat.h"
#include "sim/linux/plugin_session.h"

namespace {
std::atomic<uint64_t> allocationCount{0};
}  // namespace

namespace {
void* countedAllocation(std::size_t size) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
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
  const int resumesBefore = session.game().scriptResumes();
  const int drawsBefore = world.hud.drawCount;
  for (auto _ : state) {
    session.game().runFrames(1);
  }
  const double ticks = session.game().scriptResumes() - resumesBefore;
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocationCount.load() - allocationsBefore) / ticks);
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
  const int resumesBefore = session.game().scriptResumes();
  const int queriesBefore = world.commands.countQueries;
  for (auto _ : state) {
    session.game().runFrames(1);
  }
  const double ticks = session.game().scriptResumes() - resumesBefore;
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocationCount.load() - allocationsBefore) / ticks);
  state.counters["item_queries_per_tick"] =
      benchmark::Counter(static_cast<double>(world.commands.countQueries - queriesBefore) / ticks);
  state.counters["ticks"] = benchmark::Counter(ticks);
}
BENCHMARK(BM_NearIdleCompanionTick);

}  // namespace

BENCHMARK_MAIN();
