// The plug-in running in the sim with a companion already at the player's
// side: a saved Rex in Dog.dat whose ped still stands beside the player,
// marked, so start-up adopts it. Tests change the world, the settings or
// the tuning values before start and read back prompts, orders and files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sim/joaat.h"
#include "sim/linux/saved_companion.h"
#include "support/plugin_test.h"

namespace bm::commands_testing {

using bm::testing::failOnSimFault;
using bm::testing::PluginTest;

inline constexpr uint32_t kRexModel = sim::kHuskyModel;
inline constexpr uint32_t kRexType = sim::kHuskyType;
inline constexpr uint32_t kDeerModel = sim::kDeerModel;
inline constexpr uint32_t kDeerType = sim::kDeerType;
inline constexpr uint32_t kCougarModel = sim::kCougarModel;
inline constexpr uint32_t kCougarType = sim::kCougarType;
inline constexpr uint32_t kRattlesnakeModel = 0x2ED4EE6F;
inline constexpr uint32_t kRattlesnakeType = 0xE115A1C3;  // one of the snake animal types
inline constexpr uint32_t kManModel = 0x6B6C2A1F;
inline constexpr int32_t kDogPromptGroup = sim::kCompanionPromptGroup;

// The prompts by their label in the shipped Lang.dat.
namespace label {
inline constexpr const char* kStay = "Stay";
inline constexpr const char* kFollow = "Follow";
inline constexpr const char* kPraise = "Praise";
inline constexpr const char* kFeed = "Feed";
inline constexpr const char* kDismiss = "Dismiss";
inline constexpr const char* kRename = "Rename";
inline constexpr const char* kTrack = "Track";
inline constexpr const char* kRevive = "Revive";
inline constexpr const char* kRetrieve = "Call back Rex";
inline constexpr const char* kAttack = "Attack with Rex";
}  // namespace label

// Names a parameterised case by the name field of its parameter.
struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return info.param.name;
  }
};

class AdoptedCompanionTest : public PluginTest {
 protected:
  AdoptedCompanionTest() {
    session.folder().installDataFolder(BM_DATA_DIR);
    world.entities.player().inventory = sim::kPlayerInventory;
    sim::defineHusky(world);
    dog = sim::addAdoptableHusky(world, 2.0f, 0.0f);
    dogRecord = sim::savedHuskyFields();
    dogRecord["health_core"] = "80";
  }

  // Writes the files and runs start-up, which adopts the dog, and one tick.
  void start() {
    session.folder().writeFile("Brindlemoor/Dog.dat", sim::dogRecordText(dogRecord));
    if (!metaChanges.empty()) {
      std::string meta = session.folder().readFile("Brindlemoor/DogMeta.dat");
      for (const auto& [key, value] : metaChanges) {
        const std::size_t at = meta.find(key + "=");
        const std::size_t end = meta.find('\n', at);
        meta.replace(at, end - at, key + "=" + value);
      }
      session.folder().writeFile("Brindlemoor/DogMeta.dat", meta);
    }
    if (!settingChanges.empty()) {
      std::string ini = session.folder().readFile("Brindlemoor/Brindlemoor.ini");
      for (const auto& [name, value] : settingChanges) {
        ini += name + "=" + value + "\n";
      }
      session.folder().writeFile("Brindlemoor/Brindlemoor.ini", ini);
    }
    session.start();
    ASSERT_FALSE(session.game().scriptEnded()) << "start-up failed";
    tick();
  }

  void tick(int count = 1) { session.game().runFrames(count); }

  sim::Entity& entity(int32_t handle) { return world.entities.get(handle); }
  void placeDog(float x, float y) { entity(dog).position = sim::Position{x, y, 0.0f}; }

  // The newest prompt with the label: a replaced one is older.
  sim::SimPrompt* prompt(const std::string& text) {
    for (auto it = world.prompts.prompts.rbegin(); it != world.prompts.prompts.rend(); ++it) {
      if (it->label == text) {
        return &*it;
      }
    }
    return nullptr;
  }
  bool shown(const std::string& text) {
    const sim::SimPrompt* p = prompt(text);
    return p != nullptr && p->visible;
  }
  bool usable(const std::string& text) {
    const sim::SimPrompt* p = prompt(text);
    return p != nullptr && p->visible && p->enabled;
  }
  // The player completes the prompt in the next tick: a press, or a hold
  // that began long enough before (the frames of the hold but the last one
  // run here).
  void complete(const std::string& text) {
    sim::SimPrompt* p = prompt(text);
    ASSERT_NE(p, nullptr) << text;
    if (p->registration == sim::PromptRegistration::Standard) {
      world.prompts.pressOver(p->handle, session.game().frame() + 1, 1);
      return;
    }
    const uint64_t frames = sim::framesToHold(p->holdTimeMs, session.game().frameMs());
    world.prompts.holdOver(p->handle, session.game().frame() + 1, frames);
    tick(static_cast<int>(frames) - 1);
  }

  int32_t addAnimal(uint32_t model, uint32_t type, float x, float y) {
    return world.entities.addPed(sim::Ped().model(model).animal(type).at(x, y));
  }
  int32_t addPredator(float x, float y) {
    return world.entities.addPed(
        sim::Ped().model(kCougarModel).animal(kCougarType).dangerous().at(x, y));
  }
  int32_t addSnake(float x, float y) {
    return world.entities.addPed(
        sim::Ped().model(kRattlesnakeModel).animal(kRattlesnakeType).dangerous().at(x, y));
  }
  int32_t addMan(float x, float y) {
    return world.entities.addPed(sim::Ped().model(kManModel).at(x, y));
  }

  std::vector<std::string> spokenLines() const {
    std::vector<std::string> lines;
    for (const sim::SpokenLine& line : world.activity.speech) {
      lines.push_back(line.line);
    }
    return lines;
  }
  bool logged(const std::string& message) const {
    for (const std::string& line : session.logMessages()) {
      if (line == message) {
        return true;
      }
    }
    return false;
  }
  bool anyLogStartingWith(const std::string& prefix) {
    for (const std::string& line : session.logMessages()) {
      if (line.rfind(prefix, 0) == 0) {
        return true;
      }
    }
    return false;
  }
  std::string dogFile() { return session.folder().readFile("Brindlemoor/Dog.dat"); }
  // The combat order the dog was last given, 0 when none.
  int32_t attackedBy(int32_t ped) {
    const sim::PedActivity& activity = world.activity.peds[ped];
    return activity.order && activity.order->kind == "combat" ? activity.order->target : 0;
  }
  // The ped starts the scenario now, as the game's own scripts would.
  void playScenario(int32_t ped, const char* name) {
    sim::PedTask task;
    task.kind = "scenario";
    task.scriptTask = sim::kScenarioInPlaceTask;
    task.scenario = sim::joaat(name);
    world.activity.give(ped, task, session.game().gameTimeMs());
  }
  uint32_t scenarioOf(int32_t ped) {
    return world.activity.scenarioInUse(ped, session.game().gameTimeMs());
  }

  int32_t dog = 0;
  std::map<std::string, std::string> dogRecord;
  std::map<std::string, std::string> metaChanges;
  std::map<std::string, std::string> settingChanges;
};

}  // namespace bm::commands_testing
