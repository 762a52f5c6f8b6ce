// Gunfights: a ped that fights on its own account (a bandit shooting at the
// player) fights back when a ped sent against it closes in. The attacker
// runs to it and bites; both lose health by the second until one dies, or
// the hurt one gives up, stops fighting and flees.
#include "sim/combat.h"

#include <algorithm>
#include <cmath>

#include "sim/movement.h"
#include "sim/natives.h"

namespace sim {
namespace {

// A ped sent against a fighter runs at this many units per second and
// bites from this close.
constexpr float kChaseUnitsPerSecond = 7.0f;
constexpr float kBiteReach = 1.2f;
constexpr int32_t kBitePerSecond = 40;
constexpr int32_t kFightBackPerSecond = 6;
constexpr float kFleeUnitsPerSecond = 5.0f;

// Whole health points lost in the frame that ends at nowMs, so a rate of a
// few points a second adds up over short frames.
int32_t lossIn(int32_t perSecond, uint64_t nowMs, uint32_t frameMs) {
  const uint64_t before = nowMs >= frameMs ? nowMs - frameMs : 0;
  return static_cast<int32_t>(perSecond * nowMs / 1000 - perSecond * before / 1000);
}

void hurt(Entity& ped, int32_t loss) {
  ped.health = std::max(ped.health - loss, 0);
  if (ped.health == 0) {
    ped.dead = true;
    ped.inCombat = false;
    ped.combatTarget = 0;
  }
}

void flee(Entity& ped, const Position& from) {
  ped.inCombat = false;
  ped.combatTarget = 0;
  ped.fleeing = true;
  const float dx = ped.position.x - from.x;
  const float dy = ped.position.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  ped.velocity = length > 0.0f ? Position{dx / length * kFleeUnitsPerSecond,
                                          dy / length * kFleeUnitsPerSecond, 0.0f}
                               : Position{0.0f, kFleeUnitsPerSecond, 0.0f};
}

void closeInAndBite(World& world, Entity& attacker, Entity& target, uint32_t frameMs) {
  const float dx = target.position.x - attacker.position.x;
  const float dy = target.position.y - attacker.position.y;
  const float gap = std::sqrt(dx * dx + dy * dy);
  // Within the arrival tolerance: a chase that ends at the reach lands a
  // hair beyond it in floats.
  if (gap > kBiteReach + kArrivalTolerance) {
    const float step =
        std::min(kChaseUnitsPerSecond * static_cast<float>(frameMs) / 1000.0f, gap - kBiteReach);
    attacker.heading = headingTowards(attacker.position, target.position, attacker.heading);
    attacker.position.x += dx / gap * step;
    attacker.position.y += dy / gap * step;
    return;
  }
  hurt(target, lossIn(kBitePerSecond, world.gameTimeMs, frameMs));
  if (target.dead) {
    return;
  }
  hurt(attacker, lossIn(kFightBackPerSecond, world.gameTimeMs, frameMs));
  if (target.fleeBelowHealth > 0 && target.health < target.fleeBelowHealth) {
    flee(target, attacker.position);
  }
}

}  // namespace

void resolveFights(World& world, uint32_t frameMs) {
  for (auto& [handle, activity] : world.activity.peds) {
    if (!activity.order || activity.order->kind != "combat") {
      continue;
    }
    Entity* attacker = livingEntity(world, handle);
    Entity* target = livingEntity(world, activity.order->target);
    // Only a fighter fights back; a ped that fled is let go.
    if (attacker == nullptr || attacker->stuck || target == nullptr || !target->inCombat) {
      continue;
    }
    closeInAndBite(world, *attacker, *target, frameMs);
  }
}

bool inCombatAgainst(World& world, int32_t ped, int32_t target) {
  const Entity* fighter = livingEntity(world, ped);
  if (fighter == nullptr) {
    return false;
  }
  if (fighter->inCombat && livingEntity(world, fighter->combatTarget) != nullptr &&
      (target == 0 || fighter->combatTarget == target)) {
    return true;
  }
  const PedActivity* activity = world.activity.activityOf(ped);
  if (activity != nullptr && activity->order && activity->order->kind == "combat" &&
      livingEntity(world, activity->order->target) != nullptr &&
      (target == 0 || activity->order->target == target)) {
    return true;
  }
  if (target != 0) {
    return false;
  }
  // Being shot at draws a ped into the fight.
  for (const Entity& other : world.entities.all()) {
    if (other.exists && !other.dead && other.inCombat && other.combatTarget == ped) {
      return true;
    }
  }
  return false;
}

}  // namespace sim
