// Fixtures for tests that run code against the simulated game.
#pragma once

#include <gtest/gtest.h>

#include "sim/linux/plugin_session.h"

namespace bm::testing {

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
