// A game with the plug-in started on the shipped data folder, and the small
// story steps companion tests are told in: a dog stands ahead, the player
// pats it, holds a prompt, whistles, frames pass.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "companion/companion_manager.h"
#include "host/entry.h"
#include "sim/joaat.h"
#include "sim/natives.h"
#include "support/plugin_test.h"

namespace bm::testing {

using sim::joaat;

inline constexpr uint32_t kHuskyModel = 0x8D9A9A3C;
inline constexpr uint32_t kHuskyType = 0xBD2169A5;
inline constexpr uint32_t kDeerModel = 0x423417A7;
inline constexpr uint32_t kDeerType = 0x1E4F3E2A;

// Names parameterised cases by their `name` field.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

// The record a bonded husky leaves in Dog.dat.
inline std::string savedHuskyRecord(const std::string& name = "Dog", int core = 100) {
  return "bonding_level=1\nfetch_range_max=70\nfetch_range_min=20\nhealth_core=" +
         std::to_string(core) +
         "\nmax_health=300\nmodel=" + std::to_string(static_cast<int32_t>(kHuskyModel)) +
         "\nname=" + name + "\npreset_index=1\nwhistling_range=100\nwill_attack_predators=1\n";
}

class CompanionTest : public PluginTest {
 protected:
  CompanionTest() {
    session.folder().installDataFolder(BM_DATA_DIR);
    sim::ModelInfo husky;
    husky.animal = true;
    husky.animalType = kHuskyType;
    husky.maxHealth = 150;
    world.models.define(kHuskyModel, husky);
  }

  // Starts the plug-in with this Dog.dat (and settings lines, if any).
  void start(const std::string& dogDat = "", const std::string& settings = "") {
    session.folder().writeFile("Brindlemoor/Dog.dat", dogDat);
    if (!settings.empty()) {
      session.folder().writeFile("Brindlemoor/Brindlemoor.ini", settings);
    }
    session.folder().writeFile("Brindlemoor/TutorialFlags.dat", tutorialFlags_);
    session.start();
    if (dogDat.find("model=") != std::string::npos) {
      // Start-up waits for the saved companion's model to load.
      session.game().runUntil(
          [] {
            return companionManager != nullptr &&
                   (companionManager->companionPed != 0 || companionManager->respawnPending);
          },
          1000);
      run();
    }
  }

  // Replaces (or adds) a tuning value of the shipped DogMeta.dat.
  void meta(const std::string& key, const std::string& value) {
    const std::string path = "Brindlemoor/DogMeta.dat";
    std::string content = session.folder().readFile(path);
    const std::string prefix = key + "=";
    std::size_t at = content.rfind(prefix, 0) == 0 ? 0 : content.find("\n" + prefix);
    if (at == std::string::npos) {
      content += prefix + value + "\n";
    } else {
      at += at == 0 && content.rfind(prefix, 0) == 0 ? 0 : 1;
      const std::size_t end = content.find('\n', at);
      content.replace(at, end - at, prefix + value);
    }
    session.folder().writeFile(path, content);
  }

  // Tutorial flags present at start-up.
  void seenTutorials(const std::string& flags) { tutorialFlags_ = flags; }

  CompanionManager& manager() { return *companionManager; }
  sim::Entity& entity(int32_t handle) { return world.entities.get(handle); }
  sim::Entity& player() { return world.entities.player(); }
  uint64_t nextFrame() const { return world.frame + 1; }
  void run(int frames = 1) { session.game().runFrames(frames); }

  int32_t dogAt(float x, float y, uint32_t model = kHuskyModel) {
    return world.entities.addPed(sim::Ped().model(model).animal(kHuskyType).at(x, y));
  }
  // The player stands at the origin facing +y.
  int32_t dogAhead(float metres) { return dogAt(0.0f, metres); }

  void postGameEvent(const char* type, const std::vector<int32_t>& values) {
    world.events.post(sim::kGameEventQueue, nextFrame(), sim::gameEvent(joaat(type), values));
  }
  void pat(int32_t dog, const char* interaction = "Interaction_Dog_Patting") {
    postGameEvent("EVENT_PED_ANIMAL_INTERACTION",
                  {world.player.ped, dog, static_cast<int32_t>(joaat(interaction))});
  }
  void whistleEvent(int32_t whistler = sim::kPlayerPedHandle) {
    postGameEvent("EVENT_PED_WHISTLE", {whistler, 0});
  }
  void scriptTarget(int32_t target, const char* name = "BRINDLEMOOR_SET_TRACKABLE_TARGET") {
    world.events.post(sim::kScriptEventQueue, nextFrame(),
                      sim::scriptEvent(joaat("EVENT_NETWORK_SCRIPT_EVENT"), joaat(name), target));
  }
  // Presses (mode 0) the prompt in the next frame, or holds it (modes 1, 2)
  // from the next frame for as long as the game asks; then run() as many
  // frames as holdFrames says.
  void complete(const Prompt& prompt) {
    if (prompt.mode() == 0) {
      world.prompts.pressOver(prompt.handle(), nextFrame(), 1);
    } else {
      world.prompts.holdOver(prompt.handle(), nextFrame(), holdFrames());
    }
  }
  int holdFrames() {
    return static_cast<int>(sim::framesToHold(kPromptHoldTimeMs, session.game().frameMs()));
  }
  // Pats the dog, then accepts the bond prompt: the dog is the companion.
  void bondWith(int32_t dog) {
    pat(dog);
    run();
    ASSERT_NE(manager().prompts.get(PromptId::Bond), nullptr);
    complete(*manager().prompts.get(PromptId::Bond));
    run();
    ASSERT_EQ(manager().companionPed, dog);
  }

  // Runs plug-in code from the test, between two frames.
  template <class Body>
  void direct(Body&& body) {
    session.game().acceptDirectCalls(true);
    body();
    session.game().acceptDirectCalls(false);
  }

  std::vector<std::string> log() { return session.logMessages(); }
  std::vector<std::string> helpTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : world.ui.helpTexts) {
      texts.push_back(shown.text);
    }
    return texts;
  }
  std::string lang(const char* key) {
    const std::string content = session.folder().readFile("Brindlemoor/Lang.dat");
    const std::string prefix = std::string(key) + "=";
    const auto at = content.find("\n" + prefix);
    const auto start = content.rfind(prefix, 0) == 0 ? 0 : at + 1;
    const auto end = content.find('\n', start);
    return content.substr(start + prefix.size(), end - start - prefix.size());
  }
  std::string dogDat() { return session.folder().readFile("Brindlemoor/Dog.dat"); }
  std::size_t calls(uint64_t hash) { return session.game().callCount(hash); }

 private:
  std::string tutorialFlags_;
};

}  // namespace bm::testing
