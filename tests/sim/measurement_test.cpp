// What the benchmarks count as the plug-in's own work: the script running
// outside the host functions, and nothing else, whatever became of an
// earlier game's script.
#include "sim/measurement.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/host_api.h"
#include "host/native.h"
#include "sim/game.h"
#include "tests/support/plugin_test.h"

namespace sim {
namespace {

constexpr Hash kProbeNative = 0x7E57000000000001;
void* const kProbingModule = reinterpret_cast<void*>(0x2000);

struct Seen {
  std::vector<bool> inScript;   // pluginRunning() in the script's own code
  std::vector<bool> inHandler;  // pluginRunning() inside a native's handler
};
Seen seen;

void probingScript() {
  for (;;) {
    seen.inScript.push_back(measurement::pluginRunning());
    bm::invoke(kProbeNative);
    bm::host::scriptWait(0);
  }
}

void addProbe(Game& game) {
  game.natives().addUncatalogued(kProbeNative, "PROBE", 0, [](const NativeArgs&, NativeResult&) {
    seen.inHandler.push_back(measurement::pluginRunning());
  });
}

TEST(Measurement, OnlyTheScriptOutsideTheHostIsThePlugins) {
  seen = {};
  {
    Game game;
    bm::testing::failOnSimFault(game);
    addProbe(game);
    game.registerScript(kProbingModule, &probingScript);
    EXPECT_FALSE(measurement::pluginRunning()) << "the driver is not the plug-in";
    game.runFrames(3);
    EXPECT_FALSE(measurement::pluginRunning());
    // The game ends with its script suspended inside its wait.
  }
  {
    Game game;
    bm::testing::failOnSimFault(game);
    addProbe(game);
    game.registerScript(kProbingModule, &probingScript);
    game.runFrames(3);
  }
  EXPECT_EQ(seen.inScript, std::vector<bool>(6, true))
      << "a script dropped in its wait leaves nothing behind for the next";
  EXPECT_EQ(seen.inHandler, std::vector<bool>(6, false));
}

}  // namespace
}  // namespace sim
