/*
 * Picks the entities the dog may be sent after and carries out the attack, retrieve, dismiss and
 * rename commands. Both prompt updaters first show or hide their prompt, then act on it in the
 * same pass if it is completed. They split on the manager's inWhistleRange: the attack prompt is
 * worked on only inside the range, the retrieve prompt is shown only outside it. Dismissal ends in
 * clearCompanion, so a caller must not touch the companion's prompts afterwards.
 */
#include "interactions/companion_commands.h"

#include "behavior/speech.h"
#include "companion/companion_manager.h"
#include "companion/presence.h"
#include "companion/whistle.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "storage/utf8.h"
#include "world/game_names.h"
#include "world/keyboard.h"
#include "world/player_ped.h"
#include "world/world_queries.h"

namespace bm {
namespace {

KeptNumber<int> unleashRange{metakey::kUnleashRange};

constexpr uint32_t kDutchsGang = nameHash("REL_GANG_DUTCHS");

// In bytes, so accented or non-Latin names hold fewer letters: six three-byte characters fill 18
// bytes, and a seventh would be cut after two of its three.
constexpr int32_t kNameMaxLength = 20;

// Takes an unsigned char because the bytes of a multi-byte UTF-8 character are 0x80 and up; as a
// signed char they would be negative and count as below 0x20.
bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

}  // namespace

// The first test keeps handle 0 and the dog itself away from the natives below. commandAttack does
// not repeat these tests, so whoever calls it has to run them first.
bool isAttackTarget(const CompanionManager& manager, int32_t target) {
  if (target == 0 || target == manager.companionPed) {
    return false;
  }
  if (isDead(target)) {
    return false;
  }
  // Only a greater distance is refused: a target exactly at the range still passes.
  if (distanceBetween(target, manager.companionPed) >
      static_cast<float>(unleashRange.of(*metaData))) {
    return false;
  }
  // This looks at where the player stands, not the target: from inside an interior no target
  // passes unless the setting allows interiors.
  if (ask<bool, native::GET_INTERIOR_FROM_ENTITY>(playerPed) &&
      !settingOn(SettingSwitch::AllowEnteringInteriors)) {
    return false;
  }
  if (invoke<uint32_t>(native::GET_PED_RELATIONSHIP_GROUP_HASH, target) == kDutchsGang) {
    return false;
  }
  if (!invoke<bool>(native::_GET_ENTITY_CAN_BE_DAMAGED, target) ||
      !invoke<bool>(native::IS_PED_ON_FOOT, target)) {
    return false;
  }
  if (isDog(target)) {
    return false;
  }
  if (invoke<bool>(native::_IS_THIS_MODEL_A_HORSE,
                   invoke<uint32_t>(native::GET_ENTITY_MODEL, target))) {
    return false;
  }
  // An animal that got this far passes whatever the setting says; a human passes only with
  // AttackPromptAnimalsOnly off.
  return invoke<bool>(native::GET_IS_ANIMAL, target) ||
         !settingOn(SettingSwitch::AttackPromptAnimalsOnly);
}

void updateAttackPrompt(CompanionManager& manager) {
  if (!settingOn(SettingSwitch::AllowAttackPrompt) || !manager.inWhistleRange) {
    return;
  }
  const int32_t target = playerTargetEntity();
  if (!isAttackTarget(manager, target)) {
    if (Prompt* attack = manager.prompts.get(PromptId::Attack)) {
      attack->hide();
    }
    return;
  }
  // A prompt for another target is let go in the game too, or every change
  // of aim would leave one more registered prompt behind.
  Prompt* attack = manager.prompts.get(PromptId::Attack);
  // Aiming at entity 7 makes the prompt, staying on 7 reuses it, and moving to 9 makes it anew for
  // 9.
  if (attack == nullptr || attack->groupEntity() != target) {
    attack = &manager.prompts.make(PromptId::Attack, target,
                                   companionData->getText(dogkey::kName).c_str());
  } else {
    attack->setGroup(target);
    attack->show();
  }
  if (attack->isCompleted()) {
    commandAttack(manager, target);
  }
}

// Dropping the current task first keeps the tick from driving it on against the attack. A tracking
// task dropped here never reaches its finish, so it earns no Track bond points.
void commandAttack(CompanionManager& manager, int32_t target) {
  manager.currentTask.reset();
  manager.behavior->attack(target);
  // The dog's sex picks the line, although the player's ped speaks it.
  const bool male = ask<bool, native::IS_PED_MALE>(manager.companionPed);
  playSpeechLine(playerPed, male ? "HORSE_RUN_AWAY_MALE" : "HORSE_RUN_AWAY_FEMALE", 0);
}

void updateRetrievePrompt(CompanionManager& manager) {
  // Dereferenced without a null test, so the prompt set must be built; the tick checks that before
  // it runs the companion's steps.
  Prompt& retrieve = *manager.prompts.get(PromptId::Retrieve);
  if (manager.inWhistleRange) {
    retrieve.hide();
    return;
  }
  const int32_t linked = playerLinkedEntity();
  if (linked == 0) {
    retrieve.hide();
    return;
  }
  retrieve.setGroup(linked);
  retrieve.show();
  if (retrieve.isCompleted()) {
    retrieveCompanion(manager);
  }
}

void dismissCompanion(CompanionManager& manager) {
  writeLog("companion dismissed");
  manager.behavior->whine();
  invoke(native::TASK_ANIMAL_INTERACTION, playerPed, manager.companionPed, kDogPatting, 0, 0);
  invoke(native::REMOVE_PED_FROM_GROUP, manager.companionPed);
  invoke(native::SET_PED_CAN_BE_TARGETTED_BY_PLAYER, manager.companionPed, playerIndex(), 1);
  // Puts the dog back into the ped's default relationship group in place of the one it had as
  // companion.
  const uint32_t group =
      invoke<uint32_t>(native::GET_PED_RELATIONSHIP_GROUP_DEFAULT_HASH, manager.companionPed);
  invoke(native::SET_PED_RELATIONSHIP_GROUP_HASH, manager.companionPed, group);
  // The game clears the handle variable it is given; clearCompanion still
  // needs the handle to take the mark and the invincibility off the dog.
  int32_t released = manager.companionPed;
  invoke(native::SET_ENTITY_AS_NO_LONGER_NEEDED, gameReadsAndWrites(&released));
  clearCompanion(manager);
}

std::string cleanCompanionName(std::string_view typed) {
  // The keyboard cuts at its limit in bytes, maybe inside a character.
  typed = utf8Cut(typed, typed.size());
  std::string name;
  name.reserve(typed.size());
  for (const char c : typed) {
    if (!isControl(static_cast<unsigned char>(c)) && c != '=') {
      name += c;
    }
  }
  // Trimming comes after the filter, so blanks that stood behind a dropped character go too: "=
  // Rex " becomes " Rex " and then "Rex". A name of blanks alone finds no first character and
  // comes back empty.
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) {
    return std::string();
  }
  return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

void renameCompanion(CompanionManager& manager) {
  // The keyboard opens with the dog's current name, for the player to edit.
  std::string current = companionData->getText(dogkey::kName);
  if (current.empty()) {
    current = langData->getText(langkey::kDefaultBlipName);
  }
  const std::optional<std::string> typed =
      readTextInput(langData->getText(langkey::kRenameKeyboardTitle).c_str(),
                    langData->getText(langkey::kRenameKeyboardDescription).c_str(), current.c_str(),
                    kNameMaxLength);
  // With no text, or with one that cleans to nothing, the old name stays and no bond points are
  // given.
  if (!typed) {
    return;
  }
  const std::string name = cleanCompanionName(*typed);
  if (name.empty()) {
    return;
  }
  writeLog("companion renamed to: " + name);
  companionData->setText(dogkey::kName, name);
  manager.behavior->setName(name.c_str());
  // Calls the behaviour directly rather than commandPraise, so the calm stopwatch is not
  // restarted; the Praise points are awarded at the end.
  manager.behavior->praise(playerPed);
  if (manager.companionBlip != 0) {  // none with ShowBlip off
    setBlipName(manager.companionBlip, name.c_str());
  }
  companionData->save(false);
  awardBondPoints(manager, BondReason::Praise);
}

}  // namespace bm
