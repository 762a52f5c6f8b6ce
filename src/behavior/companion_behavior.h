// The behaviour controller: the orders that make the companion act (beg,
// attack, follow, stay, praise, mark, feed, eat) and the queries of what it
// is doing, for every command and reaction. The ped's other orders stay
// with what they serve: its set-up, release and health (companion/presence,
// companion/health_core, companion/bond_progress), its group and the call
// back (companion/whistle, companion/danger_awareness), the dismissal and the
// revive (interactions/), and the long tasks' steps (behavior/async_tasks),
// built from behavior/ped_orders.h and behavior/speech.h. The dog's state
// lives in the game and is read back.
#pragma once

#include <cstdint>
#include <memory>

#include "behavior/async_tasks.h"
#include "host/native.h"

namespace bm {

class CompanionBehavior {
 public:
  explicit CompanionBehavior(int32_t companion) : ped_(companion) {}

  int32_t ped() const { return ped_; }

  // Orders. Each of these but feedItem, eatCarcass and setName forgets the
  // tracking target first.
  void beg(int32_t durationMs, int32_t lookEntity);
  void clearTrackTarget() { trackTarget_ = 0; }
  // Nothing for no target, the dog itself or the player.
  void attack(int32_t target);
  void whine();
  // Pats the dog, waits 3000 ms and removes one item with the feed
  // notification when the game says the feeding took. True when the item
  // was removed.
  bool feedItem(uint32_t item, uint32_t icon);
  void markAnimal(int32_t animal, int32_t goToTimeMs);
  void followPlayer();
  void praise(int32_t speaker);
  // The player sets the carried carcass down and the dog eats from it; up
  // to about 12 s of waiting. True when the eating animation started (the
  // dog was healed); false when one of the waits gave up.
  bool eatCarcass(int32_t player);
  void stay();
  void setName(const char* name);

  // Queries, asked every tick: a few native calls each, no allocation.
  int32_t trackTarget() const { return trackTarget_; }
  bool isAlerted();
  bool isBegging();
  bool isInCombat();
  bool isBusyWithTask();
  bool isSitting();

  // Starters: the caller owns the task. startTracking gives none for the
  // dog itself or for the target already tracked.
  std::unique_ptr<AsyncCompanionTask> startTracking(int32_t target);
  std::unique_ptr<AsyncCompanionTask> startWaitingOutside();
  std::unique_ptr<AsyncCompanionTask> startGrowlWarning(int32_t danger, int32_t durationMs);
  std::unique_ptr<AsyncCompanionTask> startBarkWarning(int32_t danger, int32_t durationMs);

 private:
  int32_t ped_;
  int32_t trackTarget_ = 0;
  // Asked by most steps of a tick; it holds as long as the answers it is
  // made of.
  RememberedValue<bool> alerted_;
};

// The companion's healthFraction.
float healthFraction(const CompanionBehavior& behavior);
bool isEdibleCarcass(int32_t candidate);

}  // namespace bm
