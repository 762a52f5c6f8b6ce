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

#include "sim/linux/plugin_session.h"
#include "sim/linux/saved_companion.h"
#include "sim/world.h"

namespace bm::fuzz {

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
  sim::installSavedHusky(session.folder(), BM_DATA_DIR);
  sim::World& world = session.world();
  world.hud.recordDraws = false;
  sim::defineHusky(world);
  sim::defineDeer(world);
  sim::defineCougar(world);
  world.entities.player().inventory = sim::kPlayerInventory;
  w.dog = sim::addAdoptableHusky(world, 2.0f, 0.0f);
  w.deer = world.entities.addPed(
      sim::Ped().model(sim::kDeerModel).animal(sim::kDeerType).at(30.0f, 20.0f).dead());
  world.companion.killers[w.deer] = world.player.ped;
  w.cougar = world.entities.addPed(
      sim::Ped().model(sim::kCougarModel).animal(sim::kCougarType).dangerous().at(-25.0f, 10.0f));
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
