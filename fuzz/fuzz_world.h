// A fresh game with the companion at the player's side, for the fuzz
// targets that feed the running plug-in: a saved husky in Dog.dat whose ped
// stands 2 units from the player, marked, so start-up adopts it; a deer
// and a cougar nearby. Made anew for every input, so that each input runs
// alone and reproduces by itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "sim/behavior_state.h"
#include "sim/linux/plugin_session.h"

namespace bm::fuzz {

inline constexpr uint32_t kHusky = 0x8D9A9A3C;
inline constexpr uint32_t kHuskyType = 0xBD2169A5;
inline constexpr uint32_t kDeer = 0x423417A7;
inline constexpr uint32_t kDeerType = 0x5B3C1F3A;
inline constexpr uint32_t kCougar = 0x056154F7;
inline constexpr uint32_t kCougarType = 0x1B2D3C4E;

struct FuzzWorld {
  std::unique_ptr<sim::PluginSession> session;
  int32_t dog = 0;
  int32_t deer = 0;
  int32_t cougar = 0;
};

inline FuzzWorld startWithCompanion() {
  FuzzWorld w;
  sim::GameOptions options;
  options.trace = false;
  w.session = std::make_unique<sim::PluginSession>(options);
  sim::PluginSession& session = *w.session;
  session.folder().installDataFolder(BM_DATA_DIR);
  session.folder().writeFile(
      "Brindlemoor/Dog.dat",
      "bonding_level=1\nfetch_range_max=70\nfetch_range_min=20\nhealth_core=100\n"
      "max_health=300\nmodel=" +
          std::to_string(static_cast<int32_t>(kHusky)) +
          "\nname=Rex\npreset_index=1\nwhistling_range=100\nwill_attack_predators=1\n");
  sim::World& world = session.world();
  world.hud.recordDraws = false;
  world.models.define(kHusky, sim::ModelInfo{kHuskyType, true, false, 300});
  world.models.define(kDeer, sim::ModelInfo{kDeerType, true, false, 100});
  world.models.define(kCougar, sim::ModelInfo{kCougarType, true, true, 200});
  world.entities.player().inventory = sim::kPlayerInventory;
  w.dog = world.entities.addPed(sim::Ped().model(kHusky).animal(kHuskyType).at(2.0f, 0.0f));
  world.entities.get(w.dog).values["KT_CMP_companion"] = 1;
  world.prompts.entityGroups[w.dog] = 901;
  w.deer = world.entities.addPed(sim::Ped().model(kDeer).animal(kDeerType).at(30.0f, 20.0f).dead());
  world.companion.killers[w.deer] = world.player.ped;
  w.cougar = world.entities.addPed(
      sim::Ped().model(kCougar).animal(kCougarType).dangerous().at(-25.0f, 10.0f));
  session.start();
  if (session.game().scriptEnded()) {
    std::fprintf(stderr, "start-up failed\n");
    std::abort();
  }
  return w;
}

// The tick guard reports an exception in the log: a finding.
inline void abortOnGuardReport(sim::PluginSession& session) {
  const std::string log = session.folder().readFile("Brindlemoor.log");
  if (log.find("Something wrong happened") != std::string::npos) {
    std::fprintf(stderr, "the tick guard caught an exception:\n%s\n", log.c_str());
    std::abort();
  }
}

}  // namespace bm::fuzz
