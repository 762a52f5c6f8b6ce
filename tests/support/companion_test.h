// The plug-in started in the sim on the shipped data folder, and the small
// story steps companion tests are told in: a dog stands ahead or Rex is
// already at the player's side, the player pats, aims, holds a prompt,
// whistles, ticks pass. Tests change the world, Dog.dat, the settings or the
// tuning values before start() and read back prompts, orders and files.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "brindlemoor_api.h"
#include "companion/companion_manager.h"
#include "script/entry.h"
#include "sim/joaat.h"
#include "sim/linux/saved_companion.h"
#include "sim/natives.h"
#include "tests/support/case_name.h"
#include "tests/support/plugin_test.h"

namespace bm::testing {

using sim::joaat;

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

// The record a bonded husky leaves in Dog.dat, keyed as there.
inline std::map<std::string, std::string> huskyRecord(const std::string& name = "Dog",
                                                      int core = 100) {
  std::map<std::string, std::string> record = sim::savedHuskyFields();
  record["name"] = name;
  record["health_core"] = std::to_string(core);
  return record;
}
inline std::string recordText(const std::map<std::string, std::string>& record) {
  return sim::dogRecordText(record);
}

class CompanionTest : public PluginTest {
 protected:
  CompanionTest() {
    session.folder().installDataFolder(BM_DATA_DIR);
    world.entities.player().inventory = sim::kPlayerInventory;
    sim::defineHusky(world);
  }

  // Rex, saved in Dog.dat with a health core of 80, still stands at (x, y)
  // marked as the companion: start-up adopts him.
  void adoptRex(float x = 2.0f, float y = 0.0f) {
    dogRecord = huskyRecord("Rex", 80);
    dog = sim::addAdoptableHusky(world, x, y);
  }

  // Writes Dog.dat from dogRecord (empty: no companion saved), the changed
  // tuning values and settings over the shipped ones and the tutorial
  // flags, runs start-up (waiting for a saved companion's model to load)
  // and one tick.
  void start() {
    session.folder().writeFile("Brindlemoor/Dog.dat", recordText(dogRecord));
    applyChanges("Brindlemoor/DogMeta.dat", metaChanges);
    applyChanges("Brindlemoor/Brindlemoor.ini", settingChanges);
    session.folder().writeFile("Brindlemoor/TutorialFlags.dat", tutorialFlags_);
    session.start();
    ASSERT_FALSE(session.game().scriptEnded()) << "start-up failed";
    if (dogRecord.count("model") != 0) {
      session.game().runUntil(
          [] {
            return companionManager != nullptr &&
                   (companionManager->companionPed != 0 || companionManager->respawnPending);
          },
          1000);
    }
    tick();
  }

  // Tutorial flags present at start-up.
  void seenTutorials(const std::string& flags) { tutorialFlags_ = flags; }

  void tick(int count = 1) { session.game().runFrames(count); }
  uint64_t nextFrame() const { return world.frame + 1; }

  CompanionManager& manager() { return *companionManager; }
  sim::Entity& entity(int32_t handle) { return world.entities.get(handle); }
  sim::Entity& player() { return world.entities.player(); }
  void placeDog(float x, float y) { entity(dog).position = sim::Position{x, y, 0.0f}; }

  int32_t dogAt(float x, float y, uint32_t model = kHuskyModel) {
    return world.entities.addPed(sim::Ped().model(model).animal(kHuskyType).at(x, y));
  }
  // The player stands at the origin facing +y.
  int32_t dogAhead(float metres) { return dogAt(0.0f, metres); }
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

  void postGameEvent(const char* type, const std::vector<int32_t>& values) {
    world.events.post(sim::kGameEventQueue, nextFrame(), sim::gameEvent(joaat(type), values));
  }
  void pat(int32_t animal, const char* interaction = "Interaction_Dog_Patting") {
    postGameEvent("EVENT_PED_ANIMAL_INTERACTION",
                  {world.player.ped, animal, static_cast<int32_t>(joaat(interaction))});
  }
  void whistleEvent(int32_t whistler = sim::kPlayerPedHandle) {
    postGameEvent("EVENT_PED_WHISTLE", {whistler, 0});
  }
  // Another script names the target for tracking.
  void scriptTarget(int32_t target, const char* name = BRINDLEMOOR_TRACKING_EVENT_NAME) {
    world.events.post(sim::kScriptEventQueue, nextFrame(),
                      sim::scriptEvent(joaat(BRINDLEMOOR_EVENT_TYPE_NAME), joaat(name), target));
  }
  // The ped starts the scenario now, as the game's own scripts would.
  void playScenario(int32_t ped, const char* name) {
    sim::PedTask task;
    task.kind = "scenario";
    task.scriptTask = sim::kScenarioInPlaceTask;
    task.scenario = joaat(name);
    world.activity.give(ped, task, session.game().gameTimeMs());
  }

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
  // that began long enough before (the ticks of the hold but the last one
  // run here).
  void complete(const std::string& text) {
    const sim::SimPrompt* p = prompt(text);
    ASSERT_NE(p, nullptr) << text;
    completeHandle(p->handle);
  }
  void complete(const Prompt& plugInPrompt) { completeHandle(plugInPrompt.handle()); }
  // Pats the dog, then accepts the bond prompt: the dog is the companion.
  void bondWith(int32_t animal) {
    pat(animal);
    tick();
    ASSERT_NE(manager().prompts.get(PromptId::Bond), nullptr);
    complete(*manager().prompts.get(PromptId::Bond));
    tick();
    ASSERT_EQ(manager().companionPed, animal);
  }

  // Runs plug-in code from the test, between two ticks.
  template <class Body>
  void direct(Body&& body) {
    session.game().acceptDirectCalls(true);
    body();
    session.game().acceptDirectCalls(false);
  }

  std::vector<std::string> log() const { return session.logMessages(); }
  bool logged(const std::string& message) const {
    for (const std::string& line : session.logMessages()) {
      if (line == message) {
        return true;
      }
    }
    return false;
  }
  bool anyLogStartingWith(const std::string& prefix) const {
    for (const std::string& line : session.logMessages()) {
      if (line.rfind(prefix, 0) == 0) {
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> helpTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : world.ui.helpTexts) {
      texts.push_back(shown.text);
    }
    return texts;
  }
  std::vector<std::string> spokenLines() const {
    std::vector<std::string> lines;
    for (const sim::SpokenLine& line : world.activity.speech) {
      lines.push_back(line.line);
    }
    return lines;
  }
  // The shipped text of a Lang.dat key.
  std::string lang(const char* key) {
    const std::string content = session.folder().readFile("Brindlemoor/Lang.dat");
    const std::string prefix = std::string(key) + "=";
    const std::size_t start = lineOf(content, prefix);
    if (start == std::string::npos) {
      ADD_FAILURE() << "Lang.dat has no " << key;
      return "";
    }
    const std::size_t end = content.find('\n', start);
    return content.substr(start + prefix.size(), end - start - prefix.size());
  }
  std::string dogDat() { return session.folder().readFile("Brindlemoor/Dog.dat"); }
  std::size_t calls(uint64_t hash) { return session.game().callCount(hash); }
  // The combat order the ped was last given, 0 when none.
  int32_t attackedBy(int32_t ped) {
    const sim::PedActivity& activity = world.activity.peds[ped];
    return activity.order && activity.order->kind == "combat" ? activity.order->target : 0;
  }
  uint32_t scenarioOf(int32_t ped) {
    return world.activity.scenarioInUse(ped, session.game().gameTimeMs());
  }

  // The dog under test: Rex after adoptRex(), else whichever the test sets.
  int32_t dog = 0;
  // Dog.dat's fields at start-up.
  std::map<std::string, std::string> dogRecord;
  // Values replaced in (or added to) the shipped DogMeta.dat and settings.
  std::map<std::string, std::string> metaChanges;
  std::map<std::string, std::string> settingChanges;

 private:
  void completeHandle(int32_t handle) {
    sim::SimPrompt* p = world.prompts.find(handle);
    ASSERT_NE(p, nullptr) << "no prompt " << handle;
    if (p->registration == sim::PromptRegistration::Standard) {
      world.prompts.pressOver(handle, nextFrame(), 1);
      return;
    }
    const uint64_t frames = sim::framesToHold(p->holdTimeMs, session.game().frameMs());
    world.prompts.holdOver(handle, nextFrame(), frames);
    tick(static_cast<int>(frames) - 1);
  }
  // Each key's line replaced where the file has it, else added at its end.
  void applyChanges(const std::string& path, const std::map<std::string, std::string>& changes) {
    if (changes.empty()) {
      return;
    }
    std::string content = session.folder().readFile(path);
    for (const auto& [key, value] : changes) {
      const std::string prefix = key + "=";
      const std::size_t at = lineOf(content, prefix);
      if (at == std::string::npos) {
        content += prefix + value + "\n";
      } else {
        content.replace(at, content.find('\n', at) - at, prefix + value);
      }
    }
    session.folder().writeFile(path, content);
  }

  // Where the line starting with the prefix begins; npos when none does.
  static std::size_t lineOf(const std::string& content, const std::string& prefix) {
    if (content.rfind(prefix, 0) == 0) {
      return 0;
    }
    const std::size_t at = content.find("\n" + prefix);
    return at == std::string::npos ? at : at + 1;
  }

  std::string tutorialFlags_;
};

}  // namespace bm::testing
