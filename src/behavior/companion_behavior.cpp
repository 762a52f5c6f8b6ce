/*
 * Turns commands and reactions into native task calls for one ped, and reads the ped's state back
 * from the game. Short acts go out at once, as direct tasks or as sequences built through ped 0;
 * feedItem and eatCarcass suspend the script while they wait. The start methods only build a task
 * object and hand it to the caller, who has to drive it. The one piece of order state kept here is
 * trackTarget_: startTracking sets it, and orders that take the dog off a scent reset it to 0, so
 * that the same target can be tracked anew.
 */
#include "behavior/companion_behavior.h"

#include <algorithm>
#include <array>

#include "behavior/ped_orders.h"
#include "behavior/speech.h"
#include "host/host_api.h"
#include "storage/utf8.h"
#include "world/game_names.h"
#include "world/inventory.h"
#include "world/player_ped.h"
#include "world/stopwatch.h"
#include "world/vector_math.h"
#include "world/world_queries.h"

namespace bm {
namespace {

constexpr uint32_t kFeedWaitMs = 3000;
constexpr int32_t kMarkLookMs = 12000;
constexpr float kMarkRate = 3.0f;
constexpr int32_t kMarkSniffMs = 1500;
constexpr int32_t kMarkBarkMs = 10000;
constexpr float kFollowRate = 3.0f;
constexpr int32_t kFollowTimeMs = 100000;
constexpr float kFollowStoppingRange = 5.0f;
constexpr int32_t kPraiseLookMs = 2000;
constexpr int32_t kPraiseBarkMs = 2500;

constexpr float kCarcassAhead = 1.5f;
constexpr int32_t kTurnToDogMs = 2000;
// The game's own scripts set carried things down with this value.
constexpr float kSetDownValue = 2.0f;
constexpr uint32_t kAfterHandOverMs = 200;
constexpr uint32_t kMealPollMs = 10;
// Limit for one wait, and eatCarcass has two of them: 0.2 s after the hand-over, up to 5 s for the
// player, up to 5 s for the dog, plus the loading of the eating clip.
constexpr double kMealWaitSeconds = 5.0;
constexpr int32_t kGoToCarcassMs = 5000;
// A double, because the float distance is widened before the comparison in eatCarcass.
constexpr double kAtCarcass = 0.8;
constexpr int32_t kEatingMs = 15000;

// The scenario task whose status isBusyWithTask asks about.
constexpr uint32_t kScenarioTask = nameHash("SCRIPT_TASK_START_SCENARIO_IN_PLACE");
constexpr int32_t kTaskRunning = 1;
constexpr float kTrackLeash = 50.0f;

bool isMale(int32_t ped) {
  return ask<bool, native::IS_PED_MALE>(ped);
}

// Speech lines of the praise command, indexed with randomInRange(0, 4).
constexpr std::array<const char*, 4> maleComplimentLines = {
    "HORSE_COMPLIMENT_LOW_MALE", "HORSE_COMPLIMENT_HIGH_MALE", "HORSE_BIG_COMPLIMENT_LOW_MALE",
    "HORSE_BIG_COMPLIMENT_HIGH_MALE"};
constexpr std::array<const char*, 4> femaleComplimentLines = {
    "HORSE_BIG_COMPLIMENT_HIGH_FEMALE", "HORSE_BIG_COMPLIMENT_LOW_FEMALE",
    "HORSE_COMPLIMENT_HIGH_FEMALE", "HORSE_COMPLIMENT_LOW_FEMALE"};

// A line of the list at the game's random index; an index the game should
// never give falls back to the first line rather than reading past the list.
template <std::size_t N>
const char* lineAt(const std::array<const char*, N>& lines, int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < N ? lines[index] : lines[0];
}

}  // namespace

// The scenario is given as a sequence of one task, which is what lets isBegging recognise it by
// the sequence's progress. A lookEntity of 0, or one that no longer exists, only drops the look;
// the dog still begs. The lambda may capture by reference because performTaskSequence runs it
// before returning.
void CompanionBehavior::beg(int32_t durationMs, int32_t lookEntity) {
  trackTarget_ = 0;
  if (lookEntity != 0 && ask<bool, native::DOES_ENTITY_EXIST>(lookEntity)) {
    lookAtEntity(ped_, lookEntity, durationMs);
  }
  endTasks(ped_);
  performTaskSequence(ped_, [&] { playScenario(0, scenario::kBegging, durationMs); });
}

// The tracking target is forgotten before the target is checked, so even a refused order lets
// startTracking accept the same target again.
void CompanionBehavior::attack(int32_t target) {
  trackTarget_ = 0;
  // Every attack order comes through here: the dog never turns on itself
  // or its player, whoever the fight or the scan named.
  if (target == 0 || target == ped_ || target == playerPed) {
    return;
  }
  invoke(native::TASK_COMBAT_PED, ped_, target, 0, 16);
}

void CompanionBehavior::whine() {
  trackTarget_ = 0;
  vocalize(ped_, "WHINE");
  endTasks(ped_);
}

// Blocks for three seconds and only then asks whether the interaction is running on the player.
// The item is taken after that answer, so an interaction that did not start, or broke off early,
// costs the player nothing.
bool CompanionBehavior::feedItem(uint32_t item, uint32_t icon) {
  invoke(native::TASK_ANIMAL_INTERACTION, playerPed, ped_, kDogPatting, 0, 1);
  host::scriptWait(kFeedWaitMs);
  // A boolean: only the low half of the slot is the game's answer.
  if (!invoke<bool>(native::_IS_ANIMAL_INTERACTION_RUNNING, playerPed)) {
    return false;
  }
  removeInventoryItem(playerPed, item, 1, "satchel_textures", icon, true);
  return true;
}

void CompanionBehavior::markAnimal(int32_t animal, int32_t goToTimeMs) {
  trackTarget_ = 0;
  lookAtEntity(ped_, playerPed, kMarkLookMs);
  // Read once, before the sequence is built: the dog goes to where the animal stood when the order
  // was given, and does not follow it if it moves.
  const Vector3 position = entityPosition(animal);
  performTaskSequence(ped_, [&] {
    goStraightTo(0, position, kMarkRate, goToTimeMs);
    playScenario(0, scenario::kSniffingGround, kMarkSniffMs);
    playScenario(0, scenario::kBarkingUp, kMarkBarkMs);
  });
}

void CompanionBehavior::followPlayer() {
  trackTarget_ = 0;
  invoke(native::SET_ANIMAL_TUNING_FLOAT_PARAM, ped_, kFollowTuningSetting, kFollowTuningValue);
  clearLookAt(ped_);
  // A dog already in the player's group only has its tasks ended and gets no follow task. Any
  // other dog is given one explicitly, with a zero offset from the player and a stopping range of
  // 5.
  const int32_t group = ask<int32_t, native::GET_PED_GROUP_INDEX>(playerPed);
  if (ask<bool, native::IS_PED_GROUP_MEMBER>(ped_, group, 0)) {
    endTasks(ped_);
    return;
  }
  clearTasks(ped_);
  // Offsets, rate and stopping range are floats; the time is an integer.
  invoke(native::TASK_FOLLOW_TO_OFFSET_OF_ENTITY, ped_, playerPed, 0.0f, 0.0f, 0.0f, kFollowRate,
         kFollowTimeMs, kFollowStoppingRange, 0, 0, 0, 0, 0, 0);
}

// The list is chosen by the sex of the dog, not of the speaker. For a dog that is not male the
// first draw is thrown away and a second index is drawn for the other list.
void CompanionBehavior::praise(int32_t speaker) {
  trackTarget_ = 0;
  const char* line = lineAt(maleComplimentLines, randomInRange(0, 4));
  if (!isMale(ped_)) {
    line = lineAt(femaleComplimentLines, randomInRange(0, 4));
  }
  playSpeechLine(speaker, line, 0);
  // A seated dog answers with its voice alone. Returning before endTasks keeps the sitting
  // scenario going, so praise does not undo a stay order.
  if (isUsingScenario(ped_, scenario::kSitting)) {
    vocalize(ped_, "BARK_HAPPY");
    return;
  }
  endTasks(ped_);
  performTaskSequence(ped_, [&] {
    lookAtEntity(0, playerPed, kPraiseLookMs);
    playScenario(0, scenario::kBarkingUp, kPraiseBarkMs);
  });
}

// Runs in two timed stages, the player setting the carcass down and the dog walking to it, and
// blocks the script through both. A false return from either stage leaves the dog unhealed and the
// carcass quality untouched, though the carcass may already lie on the ground.
bool CompanionBehavior::eatCarcass(int32_t player) {
  // The spot is 1.5 units in front of the dog: standing at (10, 20) and facing (0, 1), it gets the
  // carcass at (10, 21.5).
  const Vector3 spot = add(entityPosition(ped_), scale(entityForward(ped_), kCarcassAhead));
  // The handle is taken while the player still carries the carcass; once it is set down, the
  // player can no longer be asked for it.
  const int32_t carcass = carriedEntity(player);
  performTaskSequence(player, [&] {
    turnToEntity(0, ped_, kTurnToDogMs);
    invoke(native::TASK_PLACE_CARRIED_ENTITY_AT_COORD, 0, carcass, spot.x, spot.y, spot.z,
           kSetDownValue, 1);
  });
  lookAtEntity(ped_, carcass, -1);
  // Gives the player time to begin the sequence. The loop below takes a progress of -1 as
  // finished, so polling too early could end the wait before anything was set down.
  host::scriptWait(kAfterHandOverMs);

  Stopwatch wait;
  wait.start();
  while (sequenceProgress(player) > -1 && wait.elapsedSeconds() < kMealWaitSeconds) {
    host::scriptWait(kMealPollMs);
  }
  // The clock decides, not the sequence: reaching the limit counts as giving up even if the player
  // finished at that very moment.
  if (wait.elapsedSeconds() >= kMealWaitSeconds) {
    return false;
  }

  endTasks(ped_);
  playSpeechLine(
      player, isMale(ped_) ? "HORSE_BIG_COMPLIMENT_HIGH_MALE" : "HORSE_BIG_COMPLIMENT_HIGH_FEMALE",
      0);
  vocalize(ped_, "BARK_HAPPY");
  invoke(native::TASK_GOTO_ENTITY_OFFSET_XY, ped_, carcass, kGoToCarcassMs, 0.0f, 0.0f, 0.0f, 1.0f,
         0);

  wait.start();
  // The dog has arrived at 0.8 units or less. As above, running into the time limit means failure,
  // whatever the distance then is.
  while (wait.elapsedSeconds() < kMealWaitSeconds &&
         static_cast<double>(distanceBetween(ped_, carcass)) > kAtCarcass) {
    host::scriptWait(kMealPollMs);
  }
  if (wait.elapsedSeconds() >= kMealWaitSeconds) {
    return false;
  }

  playAnimation(ped_, "idle_a", "amb_creature_mammal@world_dog_eating_ground@idle_a", kEatingMs,
                2.0f, -2.0f, 1);
  invoke(native::_SET_PED_QUALITY, carcass, 0);
  healToFull(ped_);
  return true;
}

// Given directly and not as a sequence, since isBegging takes a running sequence for begging. The
// duration of -1 keeps the dog seated until another order.
void CompanionBehavior::stay() {
  trackTarget_ = 0;
  playScenario(ped_, scenario::kSitting, -1);
}

void CompanionBehavior::setName(const char* name) {
  // The cut text is a temporary that lives until the end of this statement, so its pointer is good
  // for the call and must not be kept.
  invoke(native::_SET_PED_PROMPT_NAME, ped_, CutText<kNameMaxBytes>(name).c_str());
}

// The answer is worked out once and reused while the remembered value holds, so it can lag behind
// an order given just before. Both warning scenarios are among the tests, which keeps a dog that
// is already warning from being told to warn again.
bool CompanionBehavior::isAlerted() {
  if (!alerted_.holds()) {
    alerted_.remember(ask<bool, native::IS_PED_IN_WRITHE>(ped_) || isInCombat() ||
                      isUsingScenario(ped_, scenario::kBarkGrowl) ||
                      isUsingScenario(ped_, scenario::kBarkingGround));
  }
  return alerted_.value;
}

bool CompanionBehavior::isBegging() {
  // Any sequence in progress counts, so this is also true while the dog performs those of
  // markAnimal and praise.
  if (sequenceProgress(ped_) > -1) {
    return true;
  }
  return isUsingScenario(ped_, scenario::kBegging);
}

bool CompanionBehavior::isInCombat() {
  // The bm:: is needed: inside the class the plain name finds this member, which takes no
  // argument, and hides the free function.
  return bm::isInCombat(ped_);
}

bool CompanionBehavior::isBusyWithTask() {
  return scriptTaskStatus(ped_, kScenarioTask) == kTaskRunning;
}

bool CompanionBehavior::isSitting() {
  return isUsingScenario(ped_, scenario::kSitting);
}

// None for the target already tracked keeps a repeated command from starting the same tracking
// over. While nothing is tracked trackTarget_ is 0, so a target of 0 gives none as well.
std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startTracking(int32_t target) {
  if (target == ped_ || target == trackTarget_) {
    return nullptr;
  }
  trackTarget_ = target;
  return std::make_unique<TrackEntityAsyncTask>(ped_, target, kTrackLeash);
}

std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startWaitingOutside() {
  trackTarget_ = 0;
  return std::make_unique<WaitOutsideInteriorAsyncTask>(ped_, playerPed);
}

std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startGrowlWarning(int32_t danger,
                                                                         int32_t durationMs) {
  trackTarget_ = 0;
  // The two warnings differ only in this scenario. isAlerted tests for both, so a new warning
  // scenario would have to be added there too.
  return std::make_unique<WarnAsyncTask>(ped_, danger, durationMs, scenario::kBarkGrowl);
}

std::unique_ptr<AsyncCompanionTask> CompanionBehavior::startBarkWarning(int32_t danger,
                                                                        int32_t durationMs) {
  trackTarget_ = 0;
  return std::make_unique<WarnAsyncTask>(ped_, danger, durationMs, scenario::kBarkingGround);
}

float healthFraction(const CompanionBehavior& behavior) {
  return healthFraction(behavior.ped());
}

// The tests rule out, in turn, what is no animal, horses, dogs, predators and decomposed bodies;
// the first that applies decides.
bool isEdibleCarcass(int32_t candidate) {
  if (!invoke<bool>(native::GET_IS_ANIMAL, candidate)) {
    return false;
  }
  const uint32_t model = invoke<uint32_t>(native::GET_ENTITY_MODEL, candidate);
  if (invoke<bool>(native::_IS_THIS_MODEL_A_HORSE, model)) {
    return false;
  }
  if (isDog(candidate)) {
    return false;
  }
  if (invoke<bool>(native::_GET_IS_PREDATOR, candidate)) {
    return false;
  }
  return !invoke<bool>(native::_IS_PED_DECOMPOSED, candidate);
}

}  // namespace bm
