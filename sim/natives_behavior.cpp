// The orders and questions behind the companion's behaviour: fights, go-to,
// follow and turn orders, the carried entity set down, clearing tasks and
// looks; health, sex, the down, combat and interior states; group
// membership; the animal and feeding exclusion flags; the patting
// interaction and its feed check; inventories and the feed notification.
#include <algorithm>
#include <cstring>

#include "sim/movement.h"
#include "sim/natives.h"

namespace sim {
namespace {

// How long the player takes to set a carried entity down.
constexpr int32_t kSetDownMs = 1200;
// The go-to-entity order never brings its ped closer than this.
constexpr float kGoToEntityMinimumRange = 0.5f;

std::vector<uint64_t> argsOf(const NativeArgs& args) {
  std::vector<uint64_t> all;
  for (std::size_t i = 0; i < args.count(); ++i) {
    all.push_back(args.raw(i));
  }
  return all;
}

Entity* living(World& world, int32_t handle) {
  Entity* entity = world.entities.find(handle);
  return entity != nullptr && entity->exists ? entity : nullptr;
}

bool alive(World& world, int32_t handle) {
  const Entity* entity = living(world, handle);
  return entity != nullptr && !entity->dead;
}

// Ped 0 builds the open sequence; an order to a ped that is gone goes
// nowhere, as in the game.
void order(World& world, int32_t ped, PedTask task) {
  if (ped != 0 && orderedPed(world, ped) == nullptr) {
    return;
  }
  world.activity.give(ped, std::move(task), world.gameTimeMs);
}

Position pointAt(const NativeArgs& args, std::size_t first) {
  return Position{args.f32(first), args.f32(first + 1), args.f32(first + 2)};
}

bool inCombat(World& world, int32_t ped) {
  const Entity* entity = orderedPed(world, ped);
  if (entity == nullptr || entity->dead) {
    return false;
  }
  if (entity->inCombat) {
    return true;
  }
  const PedActivity* activity = world.activity.activityOf(ped);
  return activity != nullptr && activity->order && activity->order->kind == "combat" &&
         alive(world, activity->order->target);
}

std::string textOr(const char* text) {
  return text == nullptr ? std::string() : text;
}

void registerOrders(NativeTable& natives, World& world) {
  natives.add(0xF166E48407BAC484, "TASK_COMBAT_PED", 4,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "combat";
                task.target = args.i32(1);
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(0x15D3A79D4E44B913, "TASK_GO_STRAIGHT_TO_COORD", 9,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "goTo";
                Movement move;
                move.point = pointAt(args, 1);
                move.unitsPerSecond = args.f32(4) * kUnitsPerSecondPerRate;
                task.move = move;
                task.point = move.point;
                task.durationMs = args.i32(5) < 0 ? -1 : args.i32(5);
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  // The offsets, the movement rate and the stopping range are floats; the
  // time limit is an integer (-1: none).
  natives.add(0x304AE42E357B8C7E, "TASK_FOLLOW_TO_OFFSET_OF_ENTITY", 14,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "follow";
                task.target = args.i32(1);
                Movement move;
                move.toEntity = true;
                move.entity = task.target;
                move.offset = pointAt(args, 2);
                move.unitsPerSecond = args.f32(5) * kUnitsPerSecondPerRate;
                move.stopRange = args.f32(7);
                move.endsOnArrival = false;
                task.move = move;
                task.durationMs = args.i32(6) < 0 ? -1 : args.i32(6);
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  // Read as (ped, entity, time limit, stopping range, -, -, rate, -).
  natives.add(0x338E7EF52B6095A9, "TASK_GO_TO_ENTITY", 8,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "goToEntity";
                task.target = args.i32(1);
                Movement move;
                move.toEntity = true;
                move.entity = task.target;
                move.unitsPerSecond = args.f32(6) * kUnitsPerSecondPerRate;
                move.stopRange = std::max(args.f32(3), kGoToEntityMinimumRange);
                task.move = move;
                task.durationMs = args.i32(2) < 0 ? -1 : args.i32(2);
                task.stepMs = task.durationMs;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(0x5AD23D40115353AC, "TASK_TURN_PED_TO_FACE_ENTITY", 6,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "turnToEntity";
                task.target = args.i32(1);
                task.durationMs = args.i32(2);
                task.stepMs = task.durationMs;
                task.effect = StepEffect::Face;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(0x1DDA930A0AC38571, "TASK_TURN_PED_TO_FACE_COORD", 5,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "turnToPoint";
                task.point = pointAt(args, 1);
                task.durationMs = args.i32(4);
                task.stepMs = task.durationMs;
                task.effect = StepEffect::Face;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  // The carried entity is left at the point when the step ends.
  natives.add(0xC7F0B43DCDC57E3D, "TASK_PLACE_CARRIED_ENTITY_AT_COORD", 7,
              [&world](const NativeArgs& args, NativeResult&) {
                PedTask task;
                task.kind = "setDown";
                task.target = args.i32(1);
                task.point = pointAt(args, 2);
                task.durationMs = kSetDownMs;
                task.stepMs = kSetDownMs;
                task.effect = StepEffect::SetDown;
                task.args = argsOf(args);
                order(world, args.i32(0), std::move(task));
              });

  natives.add(0xAAA34F8A7CB32098, "CLEAR_PED_TASKS_IMMEDIATELY", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (orderedPed(world, args.i32(0)) != nullptr) {
                  world.activity.clearTasks(args.i32(0));
                }
              });
  natives.add(0x0F804F1DB19B9689, "TASK_CLEAR_LOOK_AT", 1,
              [&world](const NativeArgs& args, NativeResult&) {
                if (orderedPed(world, args.i32(0)) != nullptr) {
                  world.activity.clearLook(args.i32(0));
                }
              });
}

void registerPedState(NativeTable& natives, World& world) {
  natives.add(0x82368787EA73C0F7, "GET_ENTITY_HEALTH", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = living(world, args.i32(0));
                result.setInt(entity != nullptr ? entity->health : 0);
              });
  natives.add(0x15D757606D170C3C, "GET_ENTITY_MAX_HEALTH", 2,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = living(world, args.i32(0));
                result.setInt(entity != nullptr ? entity->maxHealth : 0);
              });
  natives.add(0xAC2767ED8BDFAB15, "SET_ENTITY_HEALTH", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                Entity* entity = living(world, args.i32(0));
                if (entity == nullptr) {
                  return;
                }
                entity->health = std::clamp(args.i32(1), 0, entity->maxHealth);
                if (entity->health == 0) {
                  entity->dead = true;
                }
              });
  natives.add(0x6D9F5FAA7488BA46, "IS_PED_MALE", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                result.setBool(entity != nullptr && entity->male);
              });
  natives.add(0xDEB6D52126E7D640, "IS_PED_DOWN", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                result.setBool(entity != nullptr && entity->down);
              });
  natives.add(0x4E209B2C1EAD5159, "IS_PED_IN_COMBAT", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(inCombat(world, args.i32(0)));
              });
  natives.add(0xB417689857646F61, "IS_PED_IN_INTERIOR", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                result.setBool(entity != nullptr && entity->inInterior);
              });
  natives.add(0xF162E133B4E7A675, "GET_PED_GROUP_INDEX", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                result.setInt(entity != nullptr ? entity->group : 0);
              });
  natives.add(0x9BB01E3834671191, "IS_PED_GROUP_MEMBER", 3,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                const int32_t group = args.i32(1);
                result.setBool(entity != nullptr && group != 0 && entity->group == group);
              });
  natives.add(0xCBDA22C87977244F, "SET_PED_CONFIG_FLOAT", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* entity = orderedPed(world, args.i32(0))) {
                  entity->floatSettings[args.i32(1)] = args.f32(2);
                }
              });
  natives.add(0x4A48B6E03BABB4AC, "SET_PED_PROMPT_NAME", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* entity = orderedPed(world, args.i32(0))) {
                  entity->promptName = textOr(args.text(1));
                }
              });
}

void registerCarcassQueries(NativeTable& natives, World& world) {
  natives.add(0x9A100F1CF4546629, "IS_ENTITY_AN_ANIMAL", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = living(world, args.i32(0));
                result.setBool(entity != nullptr && entity->animal);
              });
  natives.add(0x772A1969F649E902, "IS_MODEL_EXCLUDED_AS_FOOD", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                result.setBool(world.models.info(args.u32(0)).feedExcluded);
              });
  natives.add(0x5170DDA6D63ACAAA, "IS_ENTITY_EXCLUDED_AS_FOOD", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = living(world, args.i32(0));
                result.setBool(entity != nullptr && entity->feedExcluded);
              });
  natives.add(0xCE6B874286D640BB, "SET_CARCASS_AFTER_MEAL", 2,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* entity = living(world, args.i32(0))) {
                  entity->afterMealMark = args.i32(1);
                }
              });
}

void registerFeeding(NativeTable& natives, World& world) {
  natives.add(0xCD181A959CFDD7F4, "START_ANIMAL_INTERACTION", 5,
              [&world](const NativeArgs& args, NativeResult&) {
                Interaction interaction;
                interaction.ped = args.i32(0);
                interaction.target = args.i32(1);
                interaction.interaction = args.u32(2);
                interaction.arg3 = args.i32(3);
                interaction.arg4 = args.i32(4);
                interaction.startMs = world.gameTimeMs;
                const Entity* target = living(world, interaction.target);
                interaction.accepted = !world.interactions.refuseAll &&
                                       orderedPed(world, interaction.ped) != nullptr &&
                                       target != nullptr && !target->dead && target->animal;
                world.interactions.started.push_back(interaction);
              });

  // A boolean in the low half; the high half is not part of the answer.
  natives.add(0x7FC84E85D98F063D, "IS_ANIMAL_INTERACTION_DONE", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                if (orderedPed(world, args.i32(0)) == nullptr) {
                  result.set64(0);
                  return;
                }
                const Interaction* latest = world.interactions.latestOf(args.i32(0));
                const uint64_t low = latest != nullptr && latest->accepted ? 1 : 0;
                result.set64(static_cast<uint64_t>(world.interactions.resultHighHalf) << 32 | low);
              });

  natives.add(0x13D234A2A3F66E63, "GET_PED_INVENTORY", 1,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                result.setInt(entity != nullptr ? entity->inventory : 0);
              });

  // The game reads the inventory, the item and the quantity as 64-bit
  // signed values: a 32-bit item hash with its top bit set must come
  // sign-extended to name the item.
  natives.add(0xB4158C8C9A3B5DCE, "INVENTORY_REMOVE_ITEM", 4,
              [&world](const NativeArgs& args, NativeResult&) {
                InventoryRemoval removal;
                removal.inventory = static_cast<int32_t>(static_cast<int64_t>(args.raw(0)));
                removal.item = static_cast<int64_t>(args.raw(1));
                removal.quantity = static_cast<int64_t>(args.raw(2));
                removal.reason = args.u32(3);
                removal.frame = world.frame;
                auto held = world.inventories.items.find(removal.inventory);
                if (static_cast<int64_t>(args.raw(0)) == removal.inventory &&
                    held != world.inventories.items.end() && removal.quantity > 0) {
                  auto item = held->second.find(removal.item);
                  if (item != held->second.end() && item->second >= removal.quantity) {
                    item->second -= removal.quantity;
                    removal.removed = true;
                  }
                }
                world.inventories.removals.push_back(removal);
              });

  natives.add(0xB249EBCB30DD88E0, "SHOW_ITEM_FEED_NOTIFICATION", 3,
              [&world](const NativeArgs& args, NativeResult&) {
                uint64_t first[4];
                uint64_t second[7];
                std::memcpy(first, args.pointer<const void>(0), sizeof first);
                std::memcpy(second, args.pointer<const void>(1), sizeof second);
                const auto text = [](uint64_t slot) { return textOr(textInSlot(slot)); };
                FeedNotification shown;
                shown.duration = static_cast<int32_t>(static_cast<uint32_t>(first[0]));
                shown.soundSet = text(first[1]);
                shown.negativeSoundSet = text(first[2]);
                shown.itemText = world.ui.texts.find(second[1]).value_or("<invalid text value>");
                shown.textureDictionary = text(second[2]);
                shown.icon = static_cast<uint32_t>(second[3]);
                shown.record2Slot4 = static_cast<int32_t>(static_cast<uint32_t>(second[4]));
                shown.colour = static_cast<uint32_t>(second[5]);
                shown.flag = args.i32(2);
                shown.frame = world.frame;
                world.inventories.notifications.push_back(std::move(shown));
              });
}

}  // namespace

void registerBehaviorNatives(NativeTable& natives, World& world) {
  registerOrders(natives, world);
  registerPedState(natives, world);
  registerCarcassQueries(natives, world);
  registerFeeding(natives, world);
}

}  // namespace sim
