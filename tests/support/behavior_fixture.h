// A small world for the companion's behaviour: the player at the origin, a
// dog beside it, the plug-in's code run on the script fiber, and readers for
// what the game was told.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "sim/game.h"
#include "sim/joaat.h"
#include "tests/support/plugin_test.h"
#include "tests/support/script_runner.h"
#include "world/player_ped.h"

namespace bm::testing {

inline uint64_t floatBits(float value) {
  return std::bit_cast<uint32_t>(value);
}

class BehaviorTest : public ::testing::Test {
 protected:
  BehaviorTest() {
    failOnSimFault(game);
    playerPed = sim::kPlayerPedHandle;
    dog = world.entities.addPed(sim::Ped().model(kHuskyModel).animal(kHuskyType).at(0.0f, 2.0f));
  }
  ~BehaviorTest() override { playerPed = 0; }

  int32_t addDeer(float x, float y) {
    return world.entities.addPed(sim::Ped().model(kDeerModel).animal(kDeerType).at(x, y));
  }
  sim::Entity& entity(int32_t handle) { return world.entities.get(handle); }
  sim::PedActivity& activity(int32_t ped) { return world.activity.peds[ped]; }
  // The kinds of the steps of the sequence the ped performs.
  std::vector<std::string> stepKinds(int32_t ped) {
    std::vector<std::string> kinds;
    for (const sim::PedTask& step : activity(ped).sequenceSteps) {
      kinds.push_back(step.kind);
    }
    return kinds;
  }
  std::vector<sim::TracedCall> callsOf(sim::Hash hash) const {
    std::vector<sim::TracedCall> calls;
    for (const sim::TracedCall& call : game.trace()) {
      if (call.hash == hash) {
        calls.push_back(call);
      }
    }
    return calls;
  }
  uint32_t scenarioOf(int32_t ped) { return world.activity.scenarioInUse(ped, game.gameTimeMs()); }
  int32_t progressOf(int32_t ped) {
    return world.activity.sequenceProgress(ped, game.gameTimeMs());
  }
  float distance(int32_t a, int32_t b) {
    const sim::Position& p = entity(a).position;
    const sim::Position& q = entity(b).position;
    const float dx = p.x - q.x;
    const float dy = p.y - q.y;
    const float dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  }

  sim::Game game;
  sim::World& world = game.world();
  ScriptRunner script{game};
  int32_t dog = 0;
};

}  // namespace bm::testing
