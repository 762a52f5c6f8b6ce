/*
 * Lets a caller drive and inspect one simulated game through plain C functions. They share a
 * single game, which standinCreateGame makes and standinDestroyGame ends; queries made without one
 * answer zero or an empty string, and actions do nothing. Some actions only schedule input for the
 * next frame, so standinRunFrames has to follow before they show. Strings handed out mostly point
 * into the game's own data, so copy them before running frames or replacing the game.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "sim/game.h"
#include "sim/joaat.h"
#include "sim/standin/import_redirect.h"
#include "sim/standin/standin_api.h"

namespace {

std::unique_ptr<sim::Game> game;
// Returned in place of null, so callers can always read the result as a C string. They cannot tell
// a missing entry from an empty text by it.
const char* const kEmpty = "";

// Rejects negative indexes before the cast to unsigned. With a size of 3, indexes 0 to 2 pass and
// 3 fails; with a size of 0 nothing passes.
bool inRange(int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

extern "C" {

void standinCreateGame() {
  // The old game is destroyed before the new one is constructed; assigning alone would have both
  // alive for a moment.
  game.reset();
  game = std::make_unique<sim::Game>();
  // A fault is recorded and the faulting script is never resumed; the runner
  // reports it instead of the whole process aborting inside the plug-in.
  game->setFaultHandler([](const std::string& message) {
    std::fprintf(stderr, "sim fault: %s\n", message.c_str());
    // Flushed at once, so the message is out even if the process ends soon after.
    std::fflush(stderr);
  });
}

void standinDestroyGame() {
  game.reset();
}

void standinRunFrames(int32_t count) {
  if (game != nullptr) {
    game->runFrames(count);
  }
}

uint32_t standinFrameMs() {
  return game == nullptr ? 0 : game->frameMs();
}

int64_t standinMonotonicMs() {
  return game == nullptr ? 0 : game->monotonicMs();
}
int64_t standinCalendarNow() {
  return game == nullptr ? 0 : static_cast<int64_t>(game->calendarNow());
}

// Returns null when the clocks were redirected, otherwise the name of the import that was not
// found. No game has to exist for this call, but one must by the time the module reads a clock.
const char* standinPointClocksAtGame(void* module) {
  return sim::pointClocksAtGame(static_cast<HMODULE>(module));
}

int32_t standinScriptRegistered() {
  return game != nullptr && game->scriptRegistered();
}
int32_t standinKeyboardHandlerRegistered() {
  return game != nullptr && game->keyboardHandlerRegistered();
}
int32_t standinScriptEnded() {
  return game != nullptr && game->scriptEnded();
}

// Calls the plug-in's handler twice before returning, with no frame run in between. The result 1
// means that a handler was there to call, not that it acted on the key.
int32_t standinPressKey(uint32_t key) {
  if (game == nullptr || !game->keyboardHandlerRegistered()) {
    return 0;
  }
  // Key down, then key up, as one repeat each.
  game->keyboardHandler()(key, 1, 0, 0, 0, 0, 0);
  // The last two flags change from 0, 0 to 1, 1: the key was down before and is now up.
  game->keyboardHandler()(key, 1, 0, 0, 0, 1, 1);
  return 1;
}

int32_t standinNotificationCount() {
  return game == nullptr ? 0 : static_cast<int32_t>(game->world().ui.notifications.size());
}
const char* standinNotification(int32_t index) {
  if (game == nullptr || !inRange(index, game->world().ui.notifications.size())) {
    return kEmpty;
  }
  return game->world().ui.notifications[static_cast<std::size_t>(index)].text.c_str();
}

int32_t standinHelpTextCount() {
  return game == nullptr ? 0 : static_cast<int32_t>(game->world().ui.helpTexts.size());
}
const char* standinHelpText(int32_t index) {
  if (game == nullptr || !inRange(index, game->world().ui.helpTexts.size())) {
    return kEmpty;
  }
  return game->world().ui.helpTexts[static_cast<std::size_t>(index)].text.c_str();
}

int32_t standinEntityValueNameCount() {
  return game == nullptr ? 0 : static_cast<int32_t>(game->world().entityValues.names.size());
}
// The type is written only for a valid index and a non-null pointer; otherwise the caller's
// variable keeps its value.
const char* standinEntityValueName(int32_t index, int32_t* type) {
  if (game == nullptr || !inRange(index, game->world().entityValues.names.size())) {
    return kEmpty;
  }
  const sim::EntityValueName& entry =
      game->world().entityValues.names[static_cast<std::size_t>(index)];
  if (type != nullptr) {
    *type = entry.type;
  }
  return entry.name.c_str();
}

// Defines the model as an animal and gives the ped the same animal type, so the two agree. Returns
// the new ped's handle, or 0 without a game.
int32_t standinAddDog(uint32_t model, uint32_t animalType, float x, float y) {
  if (game == nullptr) {
    return 0;
  }
  sim::ModelInfo info;
  info.animal = true;
  info.animalType = animalType;
  game->world().models.define(model, info);
  return game->world().entities.addPed(sim::Ped().model(model).animal(animalType).at(x, y));
}

// Posts the event a pat would cause, naming the player's ped, the dog and the interaction. It is
// dated one frame ahead, so it belongs to the next frame run, not to the current one.
void standinPatDog(int32_t dog) {
  if (game == nullptr) {
    return;
  }
  sim::World& world = game->world();
  world.events.post(sim::kGameEventQueue, world.frame + 1,
                    sim::gameEvent(sim::joaat("EVENT_PED_ANIMAL_INTERACTION"),
                                   {world.player.ped, dog,
                                    static_cast<int32_t>(sim::joaat("Interaction_Dog_Patting"))}));
}

// Schedules both a press and a hold from the next frame on, so either kind of prompt can complete.
// Returns 1 once that is scheduled and 0 when no prompt has the label.
int32_t standinCompletePrompt(const char* label) {
  if (game == nullptr || label == nullptr) {
    return 0;
  }
  sim::World& world = game->world();
  // The newest prompt with the label: older ones may have been replaced.
  for (auto it = world.prompts.prompts.rbegin(); it != world.prompts.prompts.rend(); ++it) {
    if (it->label == label) {
      world.prompts.pressOver(it->handle, world.frame + 1, 1);
      // The hold time is converted from milliseconds to frames with the game's own frame length,
      // so it follows that setting.
      world.prompts.holdOver(it->handle, world.frame + 1,
                             sim::framesToHold(it->holdTimeMs, game->frameMs()));
      return 1;
    }
  }
  return 0;
}

void standinRemoveEntity(int32_t entity) {
  // Looking the handle up first makes removing an unknown or already removed entity a no-op.
  if (game != nullptr && game->world().entities.find(entity) != nullptr) {
    game->world().entities.remove(entity);
  }
}

void standinSetPlayerTarget(int32_t entity) {
  if (game != nullptr) {
    game->world().player.targetEntity = entity;
  }
}

// Adds a dead animal beside the origin and marks it as carried by the player. The model is defined
// as an animal first, as in standinAddDog.
int32_t standinCarryCarcass(uint32_t model, uint32_t animalType) {
  if (game == nullptr) {
    return 0;
  }
  sim::World& world = game->world();
  sim::ModelInfo info;
  info.animal = true;
  info.animalType = animalType;
  world.models.define(model, info);
  const int32_t carcass =
      world.entities.addPed(sim::Ped().model(model).animal(animalType).dead().at(0.5f, 0.0f));
  world.entities.player().carrying = carcass;
  return carcass;
}

int32_t standinScriptEventsSent() {
  if (game == nullptr) {
    return 0;
  }
  std::size_t sent = 0;
  // The queue keeps its events grouped by frame, so the groups are added up: two in one frame and
  // one in another give 3.
  for (const auto& [frame, events] : game->world().events.frames[sim::kScriptEventQueue]) {
    sent += events.size();
  }
  return static_cast<int32_t>(sent);
}

int32_t standinOtherScriptCount() {
  return game == nullptr ? 0 : static_cast<int32_t>(game->otherScripts());
}

// Returns 0 for an unknown entity and for a value that was never set, so neither can be told apart
// from a stored 0.
int32_t standinEntityValue(int32_t entity, const char* name) {
  if (game == nullptr || name == nullptr) {
    return 0;
  }
  const sim::Entity* record = game->world().entities.find(entity);
  if (record == nullptr) {
    return 0;
  }
  auto it = record->values.find(name);
  return it == record->values.end() ? 0 : it->second;
}

int32_t standinSpawnedPedCount() {
  return game == nullptr ? 0 : static_cast<int32_t>(game->world().entities.spawnedPeds().size());
}

// The list is fetched anew on each call, so an index may mean another ped once peds have come or
// gone.
int32_t standinSpawnedPed(int32_t index) {
  if (game == nullptr) {
    return 0;
  }
  // One list serves both the range check and the read, so the index is checked against the very
  // list it is used on.
  const auto peds = game->world().entities.spawnedPeds();
  return inRange(index, peds.size()) ? peds[static_cast<std::size_t>(index)] : 0;
}

// An unknown entity gives 0, the same as one whose health is 0.
int32_t standinEntityHealth(int32_t entity) {
  const sim::Entity* record = game == nullptr ? nullptr : game->world().entities.find(entity);
  return record == nullptr ? 0 : record->health;
}

void standinSetEntityHealth(int32_t entity, int32_t health) {
  sim::Entity* record = game == nullptr ? nullptr : game->world().entities.find(entity);
  if (record != nullptr) {
    record->health = health;
  }
}

// Asks with the current game time, so the answer can change as frames run.
uint32_t standinScenarioOf(int32_t ped) {
  return game == nullptr ? 0 : game->world().activity.scenarioInUse(ped, game->gameTimeMs());
}

// The newest prompt with the label decides alone: if it is hidden the answer is 0, even when an
// older one is visible.
int32_t standinPromptVisible(const char* label) {
  if (game == nullptr || label == nullptr) {
    return 0;
  }
  const auto& prompts = game->world().prompts.prompts;
  for (auto it = prompts.rbegin(); it != prompts.rend(); ++it) {
    if (it->label == label) {
      return it->visible ? 1 : 0;
    }
  }
  return 0;
}

// Stores the answer in the world, replacing any set before. A null text counts as an empty one,
// and any nonzero confirm as a yes.
void standinAnswerKeyboard(const char* text, int32_t confirm) {
  if (game == nullptr) {
    return;
  }
  sim::KeyboardAnswer answer;
  answer.confirm = confirm != 0;
  answer.text = text == nullptr ? "" : text;
  game->world().keyboard.answer = answer;
}

const char* standinPromptName(int32_t ped) {
  if (game == nullptr) {
    return kEmpty;
  }
  const sim::Entity* entity = game->world().entities.find(ped);
  return entity == nullptr ? kEmpty : entity->promptName.c_str();
}

const char* standinFault() {
  return game == nullptr ? kEmpty : game->fault().c_str();
}

void standinSetGameLanguage(int32_t id) {
  if (game != nullptr) {
    game->world().ui.language = id;
  }
}

// This is the length of the game's trace; compare two readings to see how many entries a stretch
// of frames added.
int64_t standinNativeCalls() {
  return game == nullptr ? 0 : static_cast<int64_t>(game->trace().size());
}

int32_t standinScriptResumes() {
  return game == nullptr ? 0 : game->scriptResumes();
}

int32_t standinScriptRegistrations() {
  return game == nullptr ? 0 : game->scriptRegistrations();
}

}  // extern "C"
