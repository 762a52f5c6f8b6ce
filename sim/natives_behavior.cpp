// The orders and questions behind the companion's behaviour: fights, go-to,
// follow and turn orders, the carried entity set down, clearing tasks and
// looks; health, sex, the down, combat and interior states; group
// membership; the animal and feeding exclusion flags.
#include <algorithm>
#include <cstring>

#include "sim/combat.h"
#include "sim/movement.h"
#include "sim/natives.h"

namespace sim {
namespace {

// How long the player takes to set a carried entity down.
constexpr int32_t kSetDownMs = 1200;
// The go-to-entity order never brings its ped closer than this.
constexpr float kGoToEntityMinimumRange = 0.5f;

// NativeArgs only points at the caller's slots, so a task that outlives the call needs its own
// copy. The slots are kept raw, with floats as their bit patterns.
std::vector<uint64_t> argsOf(const NativeArgs& args) {
  std::vector<uint64_t> all;
  for (std::size_t i = 0; i < args.count(); ++i) {
    all.push_back(args.raw(i));
  }
  return all;
}

// Takes an entity of any kind, dead ones included, and answers null for a handle that was never
// issued, where orderedPed would throw.
Entity* living(World& world, int32_t handle) {
  Entity* entity = world.entities.find(handle);
  return entity != nullptr && entity->exists ? entity : nullptr;
}

// Stricter than living: a body that still exists does not count.
bool alive(World& world, int32_t handle) {
  const Entity* entity = living(world, handle);
  return entity != nullptr && !entity->dead;
}

// Ped 0 builds the open sequence; an order to a ped that is gone goes
// nowhere, as in the game.
void order(World& world, int32_t ped, PedTask task) {
  // orderedPed also answers null for 0, so 0 has to be let through first or no order could reach
  // the open sequence. A handle that was never issued throws here, before any task is given.
  if (ped != 0 && orderedPed(world, ped) == nullptr) {
    return;
  }
  world.activity.give(ped, std::move(task), world.gameTimeMs);
}

// Reads three float slots in a row, x first. The slots are not checked against the count here, so
// first + 2 must lie within the native's arguments.
Position pointAt(const NativeArgs& args, std::size_t first) {
  return Position{args.f32(first), args.f32(first + 1), args.f32(first + 2)};
}

// Two things make a ped count as fighting: its own inCombat flag, or a current combat order whose
// target is alive. A dead ped never counts, whatever its flag or order says.
bool inCombat(World& world, int32_t ped) {
  const Entity* entity = orderedPed(world, ped);
  if (entity == nullptr || entity->dead) {
    return false;
  }
  if (entity->inCombat) {
    return true;
  }
  // The order alone is not enough. Once its target is dead or gone the answer turns false, even if
  // the order is still in place. Both the activity and its order may be absent, so they are tested
  // before use.
  const PedActivity* activity = world.activity.activityOf(ped);
  return activity != nullptr && activity->order && activity->order->kind == "combat" &&
         alive(world, activity->order->target);
}

void registerOrders(NativeTable& natives, World& world) {
  natives.add(native::TASK_COMBAT_PED, [&world](const NativeArgs& args, NativeResult&) {
    // Only the kind, the target and the raw arguments are set; the rest keeps the defaults of
    // PedTask. inCombat compares the kind with this same text, so the two must change together.
    PedTask task;
    task.kind = "combat";
    task.target = args.i32(1);
    task.args = argsOf(args);
    order(world, args.i32(0), std::move(task));
  });

  natives.add(native::TASK_FOLLOW_NAV_MESH_TO_COORD,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "goTo";
                Movement move;
                // The point fills slots 1 to 3, so the rate follows in slot 4 and the time limit
                // in slot 5.
                move.point = pointAt(args, 1);
                move.unitsPerSecond = args.f32(4) * kUnitsPerSecondPerRate;
                task.move = move;
                task.point = move.point;
                // Any negative limit is stored as -1, so later code has one value for no limit: -5
                // becomes -1, while 0 and 20000 stay as they are.
                task.durationMs = args.i32(5) < 0 ? -1 : args.i32(5);
                // The task is a single step, so the step gets the whole time limit.
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  // The offsets, the movement rate and the stopping range are floats; the
  // time limit is an integer (-1: none).
  natives.add(native::TASK_FOLLOW_TO_OFFSET_OF_ENTITY,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "follow";
                task.target = args.i32(1);
                Movement move;
                // The destination is an entity, not a fixed point, so the order names the entity
                // and an offset instead of filling task.point.
                move.toEntity = true;
                move.entity = task.target;
                move.offset = pointAt(args, 2);
                move.unitsPerSecond = args.f32(5) * kUnitsPerSecondPerRate;
                move.stopRange = args.f32(7);
                // Reaching the stopping range must not finish a follow order, since the entity may
                // move off again. Only this order changes the field; the go-to orders keep its
                // default.
                move.endsOnArrival = false;
                task.move = move;
                task.durationMs = args.i32(6) < 0 ? -1 : args.i32(6);
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  // Read as (ped, entity, time limit, stopping range, -, -, rate, -).
  natives.add(native::TASK_GOTO_ENTITY_OFFSET_XY, [&world](const NativeArgs& args, NativeResult&) {
    PedTask task;
    task.kind = "goToEntity";
    task.target = args.i32(1);
    Movement move;
    move.toEntity = true;
    move.entity = task.target;
    // The rate sits in slot 6 here, not in slot 4 or 5 as in the two orders above. The slots that
    // go unread still reach the task through its raw arguments.
    move.unitsPerSecond = args.f32(6) * kUnitsPerSecondPerRate;
    // The larger of the two ranges wins: a request for 0.2 becomes 0.5, while 2.0 stays 2.0.
    move.stopRange = std::max(args.f32(3), kGoToEntityMinimumRange);
    task.move = move;
    task.durationMs = args.i32(2) < 0 ? -1 : args.i32(2);
    task.stepMs = task.durationMs;
    task.args = argsOf(args);
    order(world, args.i32(0), std::move(task));
  });

  natives.add(native::TASK_TURN_PED_TO_FACE_ENTITY,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "turnToEntity";
                task.target = args.i32(1);
                // The time is taken as given: unlike in the go-to orders, a negative value is not
                // turned into -1.
                task.durationMs = args.i32(2);
                task.stepMs = task.durationMs;
                // The effect tells what the step does to the world. For this order the direction
                // comes from the target, for the next one from a point.
                task.effect = StepEffect::Face;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(native::TASK_TURN_PED_TO_FACE_COORD, [&world](const NativeArgs& args, NativeResult&) {
    PedTask task;
    task.kind = "turnToPoint";
    task.point = pointAt(args, 1);
    // The point takes slots 1 to 3, which puts the time in slot 4, against slot 2 when turning to
    // an entity.
    task.durationMs = args.i32(4);
    task.stepMs = task.durationMs;
    task.effect = StepEffect::Face;
    task.args = argsOf(args);
    order(world, args.i32(0), std::move(task));
  });

  // The carried entity is left at the point when the step ends.
  natives.add(native::TASK_PLACE_CARRIED_ENTITY_AT_COORD,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "setDown";
                task.target = args.i32(1);
                task.point = pointAt(args, 2);
                // The native has no time argument that is read here, so the length is fixed at
                // 1200 ms. The carried entity stays with its carrier for that long after the
                // order.
                task.durationMs = kSetDownMs;
                task.stepMs = kSetDownMs;
                task.effect = StepEffect::SetDown;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(native::CLEAR_PED_TASKS_IMMEDIATELY, [&world](const NativeArgs& args, NativeResult&) {
    // Zero is ignored here, although it stands for the open sequence when an order is given:
    // orderedPed answers null for it and nothing is cleared.
    if (orderedPed(world, args.i32(0)) != nullptr) {
      world.activity.clearTasks(args.i32(0));
    }
  });
  natives.add(native::TASK_CLEAR_LOOK_AT, [&world](const NativeArgs& args, NativeResult&) {
    // Follows the same rule for handles as clearing the tasks, but drops the look alone and leaves
    // the ped's orders running.
    if (orderedPed(world, args.i32(0)) != nullptr) {
      world.activity.clearLook(args.i32(0));
    }
  });
}

// The health natives look up with living, so they take an entity of any kind and answer 0 for an
// unknown handle. The questions about peds go through orderedPed, so a handle that was never
// issued is a fault there.
void registerPedState(NativeTable& natives, World& world) {
  natives.add(native::GET_ENTITY_HEALTH, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    // A dead entity that still exists answers with its stored health; 0 is also the answer for one
    // that is gone.
    result.setInt(entity != nullptr ? entity->health : 0);
  });
  natives.add(native::GET_ENTITY_MAX_HEALTH,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = living(world, args.i32(0));
                result.setInt(entity != nullptr ? entity->maxHealth : 0);
              });
  natives.add(native::SET_ENTITY_HEALTH, [&world](const NativeArgs& args, NativeResult&) {
    Entity* entity = living(world, args.i32(0));
    if (entity == nullptr) {
      return;
    }
    // With a maximum of 100, a request for 150 stores 100 and one for -5 stores 0, which also
    // marks the entity dead. std::clamp needs its bounds in order, so maxHealth must not be
    // negative.
    entity->health = std::clamp(args.i32(1), 0, entity->maxHealth);
    // This call sets the dead flag but does not clear it: a later positive value changes the
    // health alone.
    if (entity->health == 0) {
      entity->dead = true;
    }
  });
  natives.add(native::IS_PED_MALE, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = orderedPed(world, args.i32(0));
    result.setBool(entity != nullptr && entity->male);
  });
  natives.add(native::IS_PED_IN_WRITHE, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = orderedPed(world, args.i32(0));
    result.setBool(entity != nullptr && entity->down);
  });
  natives.add(native::IS_PED_IN_MELEE_COMBAT,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Answers from the flag or a live combat order alike, so a ped counts from the
                // moment the order is current, before any blow is recorded.
                result.setBool(inCombat(world, args.i32(0)));
              });
  // With a target: whether the ped fights that one; with 0, whether it is
  // in combat at all, which being shot at counts as.
  natives.add(native::IS_PED_IN_COMBAT, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(inCombatAgainst(world, args.i32(0), args.i32(1)));
  });
  natives.add(native::IS_PED_HUMAN, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = orderedPed(world, args.i32(0));
    // Not the plain opposite of GET_IS_ANIMAL: for a ped that is gone both answer false.
    result.setBool(entity != nullptr && !entity->animal);
  });
  natives.add(native::GET_INTERIOR_FROM_ENTITY,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                // Callers get 1 or 0 and not the number of an interior, so the result is good only
                // for a test against zero.
                result.setBool(entity != nullptr && entity->inInterior);
              });
  natives.add(native::SET_ANIMAL_TUNING_FLOAT_PARAM,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* entity = orderedPed(world, args.i32(0))) {
                  // One value is held for each parameter number, and a repeated call replaces it.
                  entity->floatSettings[args.i32(1)] = args.f32(2);
                }
              });
  natives.add(native::_SET_PED_PROMPT_NAME, [&world](const NativeArgs& args, NativeResult&) {
    if (Entity* entity = orderedPed(world, args.i32(0))) {
      // A null text stores an empty name instead of failing.
      entity->promptName = textOr(args.text(1));
    }
  });
}

// These use living, so a handle that was never issued answers false or changes nothing, with no
// fault.
void registerCarcassQueries(NativeTable& natives, World& world) {
  natives.add(native::GET_IS_ANIMAL, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    result.setBool(entity != nullptr && entity->animal);
  });
  natives.add(native::_IS_THIS_MODEL_A_HORSE,
              [&world](const NativeArgs& args, NativeResult& result) {
                // The argument is a model hash and not an entity handle, so the flag comes from
                // the model's record. The entity has a feedExcluded flag of its own, read by the
                // next native, and the two are set apart.
                result.setBool(world.models.info(args.u32(0)).feedExcluded);
              });
  natives.add(native::_IS_PED_DECOMPOSED, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    result.setBool(entity != nullptr && entity->feedExcluded);
  });
  natives.add(native::_SET_PED_QUALITY, [&world](const NativeArgs& args, NativeResult&) {
    if (Entity* entity = living(world, args.i32(0))) {
      // Only the latest mark is kept.
      entity->afterMealMark = args.i32(1);
    }
  });
}

}  // namespace

void registerBehaviorNatives(NativeTable& natives, World& world) {
  registerOrders(natives, world);
  registerPedState(natives, world);
  registerCarcassQueries(natives, world);
}

}  // namespace sim
