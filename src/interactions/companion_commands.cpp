#include "interactions/companion_commands.h"

#include "behavior/speech.h"
#include "companion/companion_manager.h"
#include "host/player_ped.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/settings.h"
#include "world/game_names.h"
#include "world/keyboard.h"
#include "world/world_queries.h"

namespace bm {
namespace {

constexpr NativeHash kRelationshipGroupNative = 0x7DBDD04862D95F04;
constexpr NativeHash kAttackTargetCheckANative = 0x75DF9E73F2F005FD;
constexpr NativeHash kAttackTargetCheckBNative = 0x01FEE67DB37F59B2;
constexpr NativeHash kRemoveFromGroupNative = 0xED74007FFB146BC2;
constexpr NativeHash kPlayerOwnershipNative = 0x66B57B72E0836A76;
constexpr NativeHash kDefaultRelationshipGroupNative = 0x42FDD0F017B1E38E;
constexpr NativeHash kSetRelationshipGroupNative = 0xC80A74AC829DDD92;
constexpr NativeHash kNoLongerNeededNative = 0x4971D2F8162B9674;

constexpr int32_t kNameMaxLength = 20;

bool isControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

}  // namespace

bool isAttackTarget(const CompanionManager& manager, int32_t target) {
  if (target == 0 || target == manager.companionPed) {
    return false;
  }
  if (invoke<bool>(kEntityDeadNative, target)) {
    return false;
  }
  if (distanceBetween(target, manager.companionPed) >
      static_cast<float>(metaData->getInt(metakey::kUnleashRange))) {
    return false;
  }
  if (invoke<bool>(kInInteriorNative, playerPed) && !settingBool("AllowEnteringInteriors")) {
    return false;
  }
  if (invoke<uint32_t>(kRelationshipGroupNative, target) == hashOfName("REL_GANG_DUTCHS")) {
    return false;
  }
  if (!invoke<bool>(kAttackTargetCheckANative, target) ||
      !invoke<bool>(kAttackTargetCheckBNative, target)) {
    return false;
  }
  if (isDog(target)) {
    return false;
  }
  if (invoke<bool>(kModelExcludedNative, invoke<uint32_t>(kEntityModelNative, target))) {
    return false;
  }
  return invoke<bool>(kIsAnimalNative, target) || !settingBool("AttackPromptAnimalsOnly");
}

void updateAttackPrompt(CompanionManager& manager) {
  if (!settingBool("AllowAttackPrompt") || !manager.inWhistleRange) {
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

void commandAttack(CompanionManager& manager, int32_t target) {
  manager.currentTask.reset();
  manager.behavior->attack(target);
  const bool male = invoke<bool>(kIsMaleNative, manager.companionPed);
  playSpeechLine(playerPed, male ? "HORSE_RUN_AWAY_MALE" : "HORSE_RUN_AWAY_FEMALE", 0);
}

void updateRetrievePrompt(CompanionManager& manager) {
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
  invoke(kStartInteractionNative, playerPed, manager.companionPed,
         hashOfName("Interaction_Dog_Patting"), 0, 0);
  invoke(kRemoveFromGroupNative, manager.companionPed);
  invoke(kPlayerOwnershipNative, manager.companionPed, playerIndex(), 1);
  const uint32_t group = invoke<uint32_t>(kDefaultRelationshipGroupNative, manager.companionPed);
  invoke(kSetRelationshipGroupNative, manager.companionPed, group);
  // The game clears the handle variable it is given; clearCompanion still
  // needs the handle to take the mark and the invincibility off the dog.
  int32_t released = manager.companionPed;
  invoke(kNoLongerNeededNative, &released);
  clearCompanion(manager);
}

std::string cleanCompanionName(std::string_view typed) {
  std::string name;
  name.reserve(typed.size());
  for (const char c : typed) {
    if (!isControl(static_cast<unsigned char>(c)) && c != '=') {
      name += c;
    }
  }
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) {
    return std::string();
  }
  return name.substr(first, name.find_last_not_of(' ') + 1 - first);
}

void renameCompanion(CompanionManager& manager) {
  const std::optional<std::string> typed =
      readTextInput("Enter Name", "Enter your dog's new name", "Dog", kNameMaxLength);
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
  manager.behavior->praise(playerPed);
  if (manager.companionBlip != 0) {  // none with ShowBlip off
    setBlipName(manager.companionBlip, name.c_str());
  }
  companionData->save(false);
  awardBondPoints(manager, BondReason::Praise);
}

}  // namespace bm
