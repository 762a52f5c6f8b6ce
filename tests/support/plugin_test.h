// Fixtures for tests that run code against the simulated game.
#pragma once

#include <gtest/gtest.h>

#include "sim/known_models.h"
#include "sim/linux/plugin_session.h"

namespace bm::testing {

// The one set of models and animal types the tests place.
using sim::kCougarModel;
using sim::kCougarType;
using sim::kDeerModel;
using sim::kDeerType;
using sim::kHuskyModel;
using sim::kHuskyType;
using sim::kManModel;
using sim::kRattlesnakeModel;
using sim::kRattlesnakeType;

inline void failOnSimFault(sim::Game& game) {
  game.setFaultHandler(
      [](const std::string& message) { ADD_FAILURE() << "sim fault: " << message; });
}

// A game with the plug-in loaded into a temporary game folder.
class PluginTest : public ::testing::Test {
 protected:
  PluginTest() { failOnSimFault(session.game()); }

  sim::PluginSession session;
  sim::World& world = session.world();
};

}  // namespace bm::testing
