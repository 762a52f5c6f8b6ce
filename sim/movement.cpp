/*
 * Advances the simulated world by one frame. Orders, sequence steps and group following all
 * describe their motion as a Movement, which moveAlong turns into a straight step towards the
 * goal. Whether an order still runs follows from the game time since its start, so the clock must
 * already include the frame. An order that ends on arrival gets its duration cut to the time used,
 * and from then on counts as over. Which group members are closing in on their leader is
 * remembered between frames in world.groups.closingIn.
 */
#include "sim/movement.h"

#include "sim/combat.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/natives.h"

namespace sim {
namespace {

double distance(const Position& a, const Position& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double dz = static_cast<double>(b.z) - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The point a movement heads for now, or false when its entity is gone.
bool goalOf(World& world, const Movement& move, Position& goal) {
  if (!move.toEntity) {
    goal = move.point;
    return true;
  }
  // The entity is looked up anew on each call, so a movement towards a moving entity follows it.
  // The offset is added along the world's axes and does not turn with the entity's heading.
  const Entity* target = world.entities.find(move.entity);
  if (target == nullptr || !target->exists) {
    return false;
  }
  goal = Position{target->position.x + move.offset.x, target->position.y + move.offset.y,
                  target->position.z + move.offset.z};
  return true;
}

// Moves the ped for elapsedMs along the movement; true when it has arrived.
bool moveAlong(World& world, Entity& ped, const Movement& move, uint64_t elapsedMs) {
  Position goal;
  if (!goalOf(world, move, goal)) {
    return false;
  }
  const double gap = distance(ped.position, goal);
  // A negative stop range counts as 0.
  const double stop = std::max(static_cast<double>(move.stopRange), 0.0);
  if (gap <= stop + kArrivalTolerance) {
    return true;
  }
  const double reach = static_cast<double>(move.unitsPerSecond) * elapsedMs / 1000.0;
  // Written as a negation so that a NaN speed is refused along with zero and negative ones.
  if (!(reach > 0.0)) {
    return false;
  }
  ped.heading = headingTowards(ped.position, goal, ped.heading);
  // The step never carries the ped past the stop range. With a gap of 10, a stop of 3 and 1.5
  // units per second over 100 ms, reach is 0.15 and t is 0.015. The division holds because gap is
  // above the arrival tolerance here.
  const double step = std::min(reach, gap - stop);
  const double t = step / gap;
  ped.position.x = static_cast<float>(ped.position.x + (goal.x - ped.position.x) * t);
  ped.position.y = static_cast<float>(ped.position.y + (goal.y - ped.position.y) * t);
  ped.position.z = static_cast<float>(ped.position.z + (goal.z - ped.position.z) * t);
  return distance(ped.position, goal) <= stop + kArrivalTolerance;
}

// A direct order still running, or a sequence with a step left.
bool busyWithOrders(World& world, int32_t handle) {
  PedActivity* activity = world.activity.activityOf(handle);
  if (activity == nullptr) {
    return false;
  }
  const uint64_t now = world.gameTimeMs;
  // A negative duration means no time limit, and testing it first keeps it away from the unsigned
  // cast, which would turn it into a huge number.
  if (activity->order &&
      (activity->order->durationMs < 0 ||
       now - activity->orderStartMs < static_cast<uint64_t>(activity->order->durationMs))) {
    return true;
  }
  return activity->sequence != 0 && world.activity.currentStep(handle, now) != nullptr;
}

void applyEffect(World& world, Entity& ped, PedTask& step) {
  if (step.effectApplied) {
    return;
  }
  // Set before the target is looked at, so an effect whose target is gone is used up and not tried
  // again in later frames.
  step.effectApplied = true;
  if (step.effect == StepEffect::Face) {
    Position toward = step.point;
    if (step.target != 0) {
      const Entity* target = world.entities.find(step.target);
      if (target == nullptr || !target->exists) {
        return;
      }
      toward = target->position;
    }
    ped.heading = headingTowards(ped.position, toward, ped.heading);
  } else if (step.effect == StepEffect::SetDown) {
    // Only the entity the ped still carries is set down. The test for 0 keeps a step without a
    // target from matching empty hands.
    if (ped.carrying == 0 || ped.carrying != step.target) {
      return;
    }
    if (Entity* carried = world.entities.find(step.target)) {
      carried->position = step.point;
    }
    ped.carrying = 0;
  }
}

void walkOnTheirOwn(World& world, uint32_t frameMs) {
  const float seconds = static_cast<float>(frameMs) / 1000.0f;
  for (const Entity& record : world.entities.all()) {
    const Position& v = record.velocity;
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) {
      continue;
    }
    Entity* entity = livingEntity(world, record.handle);
    if (entity == nullptr || entity->stuck) {
      continue;
    }
    entity->position.x += v.x * seconds;
    entity->position.y += v.y * seconds;
    entity->position.z += v.z * seconds;
  }
}

void carryOutOrders(World& world, int32_t handle, PedActivity& activity, uint32_t frameMs) {
  Entity* ped = livingEntity(world, handle);
  if (ped == nullptr) {
    return;
  }
  const uint64_t now = world.gameTimeMs;
  if (ped->stuck) {
    // Its orders stand still with it.
    activity.orderStartMs += frameMs;
    // The clock has moved on by this frame, and moving both starts by the same amount keeps the
    // time used unchanged: an order 400 ms old stays 400 ms old.
    activity.sequenceStartMs += frameMs;
    return;
  }

  if (activity.sequence != 0) {
    uint64_t stepStart = 0;
    PedTask* step = world.activity.currentStep(handle, now, &stepStart);
    // Steps passed since the last frame leave their effect.
    for (PedTask& done : activity.sequenceSteps) {
      // When the sequence has no current step left, step is null and the loop runs through all
      // steps, so the last ones leave their effect too. Steps applied in earlier frames are
      // skipped by their effectApplied flag.
      if (&done == step) {
        break;
      }
      applyEffect(world, *ped, done);
    }
    if (step != nullptr && step->move) {
      // A step that began within this frame moves only for its own part of it: 20 ms into the step
      // in a 50 ms frame gives 20 ms of movement.
      const uint64_t elapsed = std::min<uint64_t>(frameMs, now - stepStart);
      if (moveAlong(world, *ped, *step->move, elapsed) && step->move->endsOnArrival) {
        step->stepMs = static_cast<int32_t>(now - stepStart);
      }
    }
  }

  if (activity.order) {
    PedTask& order = *activity.order;
    const bool lasting = order.durationMs < 0 ||
                         now - activity.orderStartMs < static_cast<uint64_t>(order.durationMs);
    if (lasting && order.move) {
      const uint64_t elapsed = std::min<uint64_t>(frameMs, now - activity.orderStartMs);
      if (moveAlong(world, *ped, *order.move, elapsed) && order.move->endsOnArrival) {
        // An order begun at 1000 that arrives at 2500 gets a duration of 1500, so the lasting test
        // fails from the next frame on. An effect of the order is applied then, not now, because
        // lasting was worked out before the move.
        order.durationMs = static_cast<int32_t>(now - activity.orderStartMs);
      }
    }
    if (!lasting && order.effect != StepEffect::None) {
      applyEffect(world, *ped, order);
    }
    // A fight ends with its target.
    if (order.kind == "combat" && livingEntity(world, order.target) == nullptr) {
      // This stays the last use of the order, since the reference above points into the optional
      // being cleared.
      activity.order.reset();
    }
  }
}

// Members of a group that are not busy with an order of their own keep
// near the group's leader.
void keepNearLeaders(World& world, uint32_t frameMs) {
  for (const Entity& record : world.entities.all()) {
    if (record.group == 0 || record.kind != EntityKind::Ped) {
      continue;
    }
    const int32_t leaderHandle = world.groups.leaderOf(record.group);
    const Entity* leader =
        leaderHandle == record.handle ? nullptr : livingEntity(world, leaderHandle);
    Entity* ped = livingEntity(world, record.handle);
    // A member that cannot follow now also loses its closing-in mark, so afterwards it has to be
    // beyond the start distance again before it sets off. The leader itself ends up here, as its
    // own leader is taken as null.
    if (leader == nullptr || ped == nullptr || leader->group != ped->group || ped->stuck ||
        ped->down || ped->inCombat || busyWithOrders(world, ped->handle)) {
      world.groups.closingIn.erase(record.handle);
      continue;
    }
    Entity& member = *ped;
    const double gap = distance(member.position, leader->position);
    const bool closing = world.groups.closingIn.count(member.handle) != 0;
    // Two distances keep a member from starting and stopping at every small move of the leader.
    // One standing 5 away stays put, but one that set off at 6.5 keeps going through 5 until it is
    // about 3 away.
    if (!closing && gap <= kGroupStartDistance) {
      continue;
    }
    if (gap <= kGroupStopDistance + kArrivalTolerance) {
      world.groups.closingIn.erase(member.handle);
      continue;
    }
    if (!closing) {
      world.groups.closingIn.insert(member.handle);
    }
    Movement move;
    move.toEntity = true;
    move.entity = leaderHandle;
    move.stopRange = kGroupStopDistance;
    // Chosen anew each frame, so a member that starts 10 away runs until it is within 8 and walks
    // the rest.
    move.unitsPerSecond = gap > kGroupRunDistance ? kRunUnitsPerSecond : kWalkUnitsPerSecond;
    if (moveAlong(world, member, move, frameMs)) {
      world.groups.closingIn.erase(member.handle);
    }
  }
}

}  // namespace

// Rate 0.5 gives 0.75, rate 1.5 gives 1.5 + 0.5 * 3 = 3, and rate 2.5 gives 4.5 + 0.5 * 3.5 =
// 6.25. NaN fails the first test and gives 0.
float unitsPerSecondAtRate(float rate) {
  if (!(rate > 0.0f)) {
    return 0.0f;
  }
  if (rate <= 1.0f) {
    return rate * kWalkUnitsPerSecond;
  }
  if (rate <= 2.0f) {
    return kWalkUnitsPerSecond + (rate - 1.0f) * (kRunUnitsPerSecond - kWalkUnitsPerSecond);
  }
  if (rate <= 3.0f) {
    return kRunUnitsPerSecond + (rate - 2.0f) * (kSprintUnitsPerSecond - kRunUnitsPerSecond);
  }
  return kSprintUnitsPerSecond;
}

float headingTowards(const Position& from, const Position& to, float current) {
  const double dx = static_cast<double>(to.x) - from.x;
  const double dy = static_cast<double>(to.y) - from.y;
  if (dx == 0.0 && dy == 0.0) {
    return current;
  }
  // The result lies between -180 and 180, so a point straight along +x gives -90, not 270. Height
  // plays no part.
  return static_cast<float>(std::atan2(-dx, dy) * 180.0 / std::numbers::pi);
}

void advanceWorld(World& world, uint32_t frameMs) {
  world.changes.applyDue(world);
  // Velocities go before orders, so an order that heads for a walking entity aims at where it
  // stands after this frame.
  walkOnTheirOwn(world, frameMs);
  for (auto& [handle, activity] : world.activity.peds) {
    carryOutOrders(world, handle, activity, frameMs);
  }
  resolveFights(world, frameMs);
  // Runs after the orders, so members measure the gap to where an ordered leader has got to, and a
  // member whose order ended in this frame can already close in.
  keepNearLeaders(world, frameMs);
}

}  // namespace sim
