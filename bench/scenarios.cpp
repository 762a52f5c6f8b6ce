#include "scenarios.h"

#include <array>

namespace bm::bench {
namespace {

void shippedFolder(sim::PluginSession& session) {
  session.folder().installDataFolder(BM_DATA_DIR);
}

std::string runOn(sim::PluginSession& session) {
  session.game().runFrames(30);
  return "";
}

const std::array kScenarios = {
    Scenario{"no_companion", "no companion, nothing around the player", &shippedFolder, &runOn},
};

}  // namespace

std::span<const Scenario> scenarios() {
  return kScenarios;
}

std::string setUp(const Scenario& scenario, sim::PluginSession& session) {
  scenario.prepare(session);
  session.start();
  if (session.game().scriptEnded()) {
    return "start-up failed";
  }
  std::string failure = scenario.settle(session);
  if (failure.empty() && !session.game().fault().empty()) {
    failure = "sim fault: " + session.game().fault();
  }
  return failure;
}

}  // namespace bm::bench
