#include "api/api_requests.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "api/api_channel.h"
#include "companion/bond_progress.h"
#include "companion/companion_manager.h"
#include "companion/game_events.h"
#include "companion/whistle.h"
#include "host/script_requests.h"
#include "interactions/prompt_handling.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "storage/utf8.h"
#include "world/player_ped.h"

namespace bm {
namespace {

using api::RequestKind;

enum class Refusal {
  None,
  NoCompanion,
  Down,
  AlreadyStays,
  NotStaying,
  PlayerBusy,
  Alert,
  InWhistleRange,
  TargetUnfit,
};

constexpr const char* kRequestNames[api::kRequestKinds] = {"follow", "stay", "call back",
                                                           "track target"};

const char* reasonText(Refusal refusal) {
  switch (refusal) {
    case Refusal::NoCompanion:
      return "no companion";
    case Refusal::Down:
      return "the dog is down";
    case Refusal::AlreadyStays:
      return "the dog already stays";
    case Refusal::NotStaying:
      return "the dog does not stay";
    case Refusal::PlayerBusy:
      return "the player is busy";
    case Refusal::Alert:
      return "the dog is alert";
    case Refusal::InWhistleRange:
      return "the dog is within whistling range";
    case Refusal::TargetUnfit:
      return "trackable target is either dead or too far";
    case Refusal::None:
      break;
  }
  return "";
}

// The refusal last logged for each kind of request, until one is carried
// out: a script that asks again every frame fills no log.
std::array<Refusal, api::kRequestKinds> lastRefusal{};

void report(RequestKind kind, Refusal refusal) {
  const auto index = static_cast<std::size_t>(kind);
  if (refusal == Refusal::None) {
    lastRefusal[index] = Refusal::None;
    writeLog(std::string("another script's request carried out: ") + kRequestNames[index]);
    return;
  }
  if (lastRefusal[index] == refusal) {
    return;
  }
  lastRefusal[index] = refusal;
  writeLog(std::string("another script's request refused: ") + kRequestNames[index] + ", " +
           reasonText(refusal));
}

bool hasCompanion(const CompanionManager& manager) {
  return manager.companionPed != 0 && manager.behavior != nullptr && manager.prompts.isBuilt();
}

bool hasLivingCompanion(const CompanionManager& manager) {
  return hasCompanion(manager) && ask<bool, native::DOES_ENTITY_EXIST>(manager.companionPed) &&
         !ask<bool, native::IS_ENTITY_DEAD>(manager.companionPed);
}

bool isDown(const CompanionManager& manager) {
  return ask<bool, native::IS_PED_IN_WRITHE>(manager.companionPed);
}

bool playerBusy() {
  return ask<bool, native::IS_ANY_SPEECH_PLAYING>(playerPed);
}

// The checks of the prompt that gives the order, in the prompts' order:
// the dog down offers only Revive; Stay shows on a dog that does not sit
// and works while neither the player is busy nor the dog alert; Follow
// shows on a sitting dog; Call back shows while the dog is out of
// whistling range.
Refusal refusalOfOrder(CompanionManager& manager, RequestKind kind) {
  if (isDown(manager)) {
    return Refusal::Down;
  }
  switch (kind) {
    case RequestKind::Stay:
      if (manager.behavior->isSitting()) {
        return Refusal::AlreadyStays;
      }
      if (playerBusy()) {
        return Refusal::PlayerBusy;
      }
      return manager.behavior->isAlerted() ? Refusal::Alert : Refusal::None;
    case RequestKind::Follow:
      if (!manager.behavior->isSitting()) {
        return Refusal::NotStaying;
      }
      return playerBusy() ? Refusal::PlayerBusy : Refusal::None;
    case RequestKind::CallBack:
      // Measured in the last tick, as the prompt reads it.
      return manager.inWhistleRange ? Refusal::InWhistleRange : Refusal::None;
    case RequestKind::Track:
      break;
  }
  return Refusal::None;
}

void carryOut(CompanionManager& manager, const api::Request& request) {
  if (!hasLivingCompanion(manager)) {
    report(request.kind, Refusal::NoCompanion);
    return;
  }
  if (request.kind == RequestKind::Track) {
    // As the event: the target already named is nothing new.
    if (request.entity == manager.trackableTarget) {
      return;
    }
    if (!isTrackableTargetFit(request.entity)) {
      report(request.kind, Refusal::TargetUnfit);
      return;
    }
    report(request.kind, Refusal::None);
    takeTrackableTarget(manager, request.entity);
    return;
  }
  const Refusal refusal = refusalOfOrder(manager, request.kind);
  report(request.kind, refusal);
  if (refusal != Refusal::None) {
    return;
  }
  switch (request.kind) {
    case RequestKind::Stay:
      commandStay(manager);
      break;
    case RequestKind::Follow:
      commandFollow(manager);
      break;
    case RequestKind::CallBack:
      retrieveCompanion(manager);
      break;
    case RequestKind::Track:
      break;
  }
}

// Dog.dat's whole number under `key` within [least, most]; `otherwise`
// when it has none. Checked at start-up already; read here without the
// getter's exceptions, as the snapshot may not fail.
int32_t savedNumber(std::string_view key, int32_t least, int32_t most, int32_t otherwise) noexcept {
  const auto& entries = companionData->entries();
  const auto found = entries.find(key);
  if (found == entries.end()) {
    return otherwise;
  }
  const std::string& text = found->second;
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  return error == std::errc() ? std::clamp(value, least, most) : otherwise;
}

// What the last publish wrote, and the Dog.dat it read: the record is read
// again only when the file changed or the companion came or went.
struct Published {
  api::Snapshot snapshot;
  uint64_t recordGeneration = 0;
  bool hadCompanion = false;
};
Published published;

void readRecord(api::Snapshot& snapshot) noexcept {
  snapshot.bondLevel =
      savedNumber(dogkey::kBondingLevel, kFirstBondLevel, kTopBondLevel, kFirstBondLevel);
  snapshot.bondPoints = savedNumber(dogkey::kBondingPoints, 0, kMostBondPoints, 0);
  snapshot.healthCore = savedNumber(dogkey::kHealthCore, 0, 100, 0);
  const auto& entries = companionData->entries();
  const auto name = entries.find(std::string_view(dogkey::kName));
  const std::string_view text = name == entries.end() ? std::string_view() : name->second;
  const std::size_t length = utf8CutLength(text, BRINDLEMOOR_NAME_SIZE - 1);
  std::memset(snapshot.name, 0, sizeof snapshot.name);
  std::memcpy(snapshot.name, text.data(), length);
}

// A companion the snapshot can tell of. The prompts the activity is read
// from stand for the whole set here: a look at every prompt would cost each
// tick more than all the rest.
bool publishable(const CompanionManager& manager) {
  return manager.companionPed != 0 && manager.behavior != nullptr &&
         manager.prompts.get(PromptId::Revive) != nullptr &&
         manager.prompts.get(PromptId::Follow) != nullptr;
}

// What the dog does as its prompts show it this tick: only Revive while it
// is down, Follow while it stays. Read from the prompts, so that the end of
// every tick asks the game nothing.
int32_t activityOf(const CompanionManager& manager) {
  if (manager.prompts.get(PromptId::Revive)->shown()) {
    return BRINDLEMOOR_ACTIVITY_DOWN;
  }
  if (manager.behavior->trackTarget() != 0) {
    return BRINDLEMOOR_ACTIVITY_TRACKING;
  }
  return manager.prompts.get(PromptId::Follow)->shown() ? BRINDLEMOOR_ACTIVITY_STAYING
                                                        : BRINDLEMOOR_ACTIVITY_FOLLOWING;
}

// Everything again: the companion came or went, or Dog.dat changed.
[[gnu::noinline]] void publishWhole(const CompanionManager& manager, bool companion) noexcept {
  api::Snapshot& snapshot = published.snapshot;
  published.recordGeneration = companionData->generation();
  published.hadCompanion = companion;
  snapshot = api::Snapshot{};
  if (companion) {
    readRecord(snapshot);
    snapshot.ped = manager.companionPed;
    snapshot.activity = activityOf(manager);
    snapshot.inWhistleRange = manager.inWhistleRange ? 1 : 0;
  }
  api::publish(snapshot, true);
}

}  // namespace

void openApi(CompanionManager& manager) {
  api::Request stale;
  for (int32_t i = 0; i < BRINDLEMOOR_QUEUE_CAPACITY && api::takeRequest(stale); ++i) {
  }
  lastRefusal.fill(Refusal::None);
  publishWhole(manager, publishable(manager));
  api::setRunning(true);
}

void closeApi() {
  api::setRunning(false);
}

void carryOutQueuedRequests(CompanionManager& manager) {
  // At most a queue's worth: requests that keep coming wait for the next tick.
  api::Request request;
  for (int32_t i = 0; i < BRINDLEMOOR_QUEUE_CAPACITY && api::takeRequest(request); ++i) {
    // Another thread's input: a recording keeps it, a replay hands it in.
    host::requestTaken(static_cast<uint32_t>(request.kind), request.entity);
    carryOut(manager, request);
  }
}

void publishApiSnapshot(CompanionManager& manager) noexcept {
  const bool companion = publishable(manager);
  if (companion != published.hadCompanion ||
      (companion && companionData->generation() != published.recordGeneration)) {
    publishWhole(manager, companion);
    return;
  }
  if (!companion) {
    return;
  }
  // Readers on other threads see the shared lines change only when the
  // companion did.
  api::Snapshot& snapshot = published.snapshot;
  const int32_t activity = activityOf(manager);
  const int32_t inWhistleRange = manager.inWhistleRange ? 1 : 0;
  if (snapshot.activity == activity && snapshot.inWhistleRange == inWhistleRange &&
      snapshot.ped == manager.companionPed) {
    return;
  }
  snapshot.ped = manager.companionPed;
  snapshot.activity = activity;
  snapshot.inWhistleRange = inWhistleRange;
  api::publish(snapshot, false);
}

}  // namespace bm
