/*
 * Keeps the simulated world's entities, models and blips, and answers the game's natives from
 * them. Records are looked up by handle, and removal only clears their exists flag, so a native
 * handler first goes through a lookup such as living, which turns a removed or unknown handle into
 * null and then into a neutral answer. Models come first in a spawn: a request stamps the current
 * frame, loading is judged against that stamp, and only then does ped creation succeed. The native
 * handlers share one World by reference, so a change made through one shows in the next query.
 */
#include "sim/entities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "sim/combat.h"
#include "sim/joaat.h"
#include "sim/natives.h"

namespace sim {

// try_emplace keeps the frame of the first request, so code that asks again every frame while it
// waits does not restart the loading time.
void ModelState::request(uint32_t model, uint64_t frame) {
  requestFrames_.try_emplace(model, frame);
}

// A model counts as loaded once its loadFrames have passed since the first request. Requested at
// frame 10 with loadFrames 3, it is not loaded at frame 12 and is from frame 13 on. Without a
// request the answer is false, however long the caller waits.
bool ModelState::loaded(uint32_t model, uint64_t frame) const {
  auto requestedAt = requestFrames_.find(model);
  if (requestedAt == requestFrames_.end()) {
    return false;
  }
  const ModelInfo& modelInfo = info(model);
  // An unknown model or one marked neverLoads stays unloaded even after a request, so a caller
  // that waits without a limit would wait forever.
  if (!known(model) || modelInfo.neverLoads) {
    return false;
  }
  return frame >= requestedAt->second + static_cast<uint64_t>(modelInfo.loadFrames);
}

// An unlisted model yields the shared unknown_ record rather than a failure; loaded therefore asks
// known separately.
const ModelInfo& ModelState::info(uint32_t model) const {
  auto it = models_.find(model);
  return it == models_.end() ? unknown_ : it->second;
}

// The player exists from the start under the fixed kPlayerPedHandle, which does not come from
// nextHandle_.
EntityState::EntityState() {
  Entity player;
  player.handle = kPlayerPedHandle;
  player.model = joaat("PLAYER_ZERO");
  player.inventory = 1;
  entities_.push_back(player);
}

// Moves the existing player record and creates nothing, so the handle stays the same.
Entity& EntityState::placePlayer(Position at) {
  Entity& entity = player();
  entity.position = at;
  return entity;
}

int32_t EntityState::addPed(const Ped& ped) {
  return create(ped.record());
}

int32_t EntityState::addObject(uint32_t model, Position at) {
  Entity record;
  record.kind = EntityKind::Object;
  record.model = model;
  record.position = at;
  return create(record);
}

// Whatever handle the caller's record carries is overwritten; the returned one is the handle to
// use from then on.
int32_t EntityState::create(Entity record) {
  record.handle = nextHandle_++;
  entities_.push_back(std::move(record));
  return entities_.back().handle;
}

// The record stays in the list with its last state, so find and get still return it and
// GET_PED_NEARBY_PEDS still lists it. An unknown handle aborts through get.
void EntityState::remove(int32_t handle) {
  get(handle).exists = false;
}

// Returns removed entities too; a caller that needs one still in the world must check exists, as
// living does.
Entity* EntityState::find(int32_t handle) {
  for (Entity& entity : entities_) {
    if (entity.handle == handle) {
      return &entity;
    }
  }
  return nullptr;
}

// The non-const find only reads, so sharing its loop through the cast changes nothing, and the
// result is const again for the caller.
const Entity* EntityState::find(int32_t handle) const {
  return const_cast<EntityState*>(this)->find(handle);
}

// For handles that must be known: an unknown one ends the process with a message instead of
// returning null. A removed entity is still returned.
Entity& EntityState::get(int32_t handle) {
  Entity* entity = find(handle);
  if (entity == nullptr) {
    std::fprintf(stderr, "sim: no entity with handle 0x%X\n", static_cast<unsigned>(handle));
    std::abort();
  }
  return *entity;
}

// Goes by the spawned flag, which CREATE_PED sets, and does not look at exists, so spawned peds
// that were removed since are listed too.
std::vector<int32_t> EntityState::spawnedPeds() const {
  std::vector<int32_t> handles;
  for (const Entity& entity : entities_) {
    if (entity.spawned && entity.kind == EntityKind::Ped) {
      handles.push_back(entity.handle);
    }
  }
  return handles;
}

// Finds removed blips as well; the handlers that care check exists themselves.
Blip* BlipState::find(int32_t handle) {
  for (Blip& blip : blips) {
    if (blip.handle == handle) {
      return &blip;
    }
  }
  return nullptr;
}

// Unlike find, this leaves out removed blips. One entity can have several, since adding a blip
// does not look for an earlier one.
std::vector<const Blip*> BlipState::on(int32_t entity) const {
  std::vector<const Blip*> found;
  for (const Blip& blip : blips) {
    if (blip.exists && blip.entity == entity) {
      found.push_back(&blip);
    }
  }
  return found;
}

namespace {

// What a failing native leaves in an out-parameter: not zero, so a caller
// that ignores the result uses it.
constexpr float kJunkOffset = 517.25f;

// The entity behind a handle, while it exists.
Entity* living(World& world, int32_t handle) {
  Entity* entity = world.entities.find(handle);
  return entity != nullptr && entity->exists ? entity : nullptr;
}

// Works in double and narrows only the result. From (0, 0, 0) to (3, 4, 12) it gives 13 with
// height and 5 without.
float distance(const Position& a, const Position& b, bool withHeight) {
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  const double dz = withHeight ? static_cast<double>(a.z) - b.z : 0.0;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void registerEntityQueries(NativeTable& natives, World& world) {
  natives.add(native::GET_ENTITY_COORDS, [&world](const NativeArgs& args, NativeResult& result) {
    // A missing entity reads as the origin, so the caller cannot tell it from one that stands
    // there.
    const Entity* entity = living(world, args.i32(0));
    if (entity == nullptr) {
      result.setVector(0.0f, 0.0f, 0.0f);
      return;
    }
    result.setVector(entity->position.x, entity->position.y, entity->position.z);
  });

  natives.add(native::GET_ENTITY_FORWARD_VECTOR,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = living(world, args.i32(0));
                if (entity == nullptr) {
                  result.setVector(0.0f, 0.0f, 0.0f);
                  return;
                }
                // Heading is in degrees and turns counterclockwise from the positive y axis: 0
                // gives (0, 1) and 90 gives (-1, 0). The vector is always level.
                const double radians = entity->heading * std::numbers::pi / 180.0;
                result.setVector(static_cast<float>(-std::sin(radians)),
                                 static_cast<float>(std::cos(radians)), 0.0f);
              });

  natives.add(native::GET_DISTANCE_BETWEEN_COORDS,
              [](const NativeArgs& args, NativeResult& result) {
                const Position a{args.f32(0), args.f32(1), args.f32(2)};
                const Position b{args.f32(3), args.f32(4), args.f32(5)};
                result.setFloat(distance(a, b, args.flag(6)));
              });

  natives.add(native::DOES_ENTITY_EXIST, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(living(world, args.i32(0)) != nullptr);
  });

  // The game promises nothing for a handle whose entity is gone; a vanished
  // one reads as dead, so code that asks this before asking whether the
  // entity exists is caught.
  natives.add(native::IS_ENTITY_DEAD, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    result.setBool(entity == nullptr || entity->dead);
  });

  natives.add(native::_GET_IS_PREDATOR, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    // Both flags are needed, so a dangerous human is not a predator.
    result.setBool(entity != nullptr && entity->animal && entity->dangerous);
  });

  natives.add(native::_GET_PED_ANIMAL_TYPE, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    result.setUnsigned(entity != nullptr && entity->animal ? entity->animalType : 0);
  });

  natives.add(native::GET_ENTITY_MODEL, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    result.setUnsigned(entity != nullptr ? entity->model : 0);
  });

  natives.add(native::_GET_FIRST_ENTITY_PED_IS_CARRYING,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = living(world, args.i32(0));
                result.setInt(entity != nullptr ? entity->carrying : 0);
              });

  // The game fills the array from slot 1 on with at most the capacity that
  // the caller put in slot 0, and answers how many it wrote. The asking ped
  // is never listed; a ped removed from the world still is, as the game's
  // own list lags behind removals.
  natives.add(native::GET_PED_NEARBY_PEDS, [&world](const NativeArgs& args, NativeResult& result) {
    const int32_t asker = args.i32(0);
    auto* slots = args.pointer<uint64_t>(1);
    // Only the low 32 bits of slot 0 count, read as signed; a negative capacity becomes 0 and
    // nothing is written.
    const int32_t capacity = std::max(0, static_cast<int32_t>(static_cast<uint32_t>(slots[0])));
    int32_t written = 0;
    for (const Entity& entity : world.entities.all()) {
      // Checked before each write, so a capacity of 2 fills slots 1 and 2 at most and the array
      // needs three slots. Peds are taken in list order, with no test of distance.
      if (written == capacity) {
        break;
      }
      if (entity.kind != EntityKind::Ped || entity.handle == asker) {
        continue;
      }
      // Going through uint32_t clears the upper half of the 8-byte slot instead of spreading the
      // handle's sign into it.
      slots[1 + written] = static_cast<uint32_t>(entity.handle);
      ++written;
    }
    result.setInt(written);
  });
}

void registerSpawning(NativeTable& natives, World& world) {
  natives.add(native::REQUEST_MODEL, [&world](const NativeArgs& args, NativeResult&) {
    world.models.request(args.u32(0), world.frame);
  });

  natives.add(native::HAS_MODEL_LOADED, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(world.models.loaded(args.u32(0), world.frame));
  });

  // Like the game, no ped comes of a model that is not loaded.
  natives.add(native::CREATE_PED, [&world](const NativeArgs& args, NativeResult& result) {
    const uint32_t model = args.u32(0);
    // The caller must have requested the model and waited; otherwise it gets handle 0, which
    // stands for no ped.
    if (!world.models.loaded(model, world.frame)) {
      result.setInt(0);
      return;
    }
    // The model's traits are copied into the ped, which starts at full health; later changes to
    // the ped leave the model's record alone.
    const ModelInfo& info = world.models.info(model);
    Entity ped;
    ped.model = model;
    ped.animalType = info.animalType;
    ped.animal = info.animal;
    ped.dangerous = info.dangerous;
    ped.maxHealth = info.maxHealth;
    ped.health = info.maxHealth;
    ped.position = Position{args.f32(1), args.f32(2), args.f32(3)};
    ped.heading = args.f32(4);
    ped.spawned = true;
    result.setInt(world.entities.create(ped));
  });

  natives.add(native::_SET_RANDOM_OUTFIT_VARIATION,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* ped = living(world, args.i32(0))) {
                  ped->randomOutfit = args.flag(1);
                }
              });

  natives.add(
      native::GET_SAFE_COORD_FOR_PED, [&world](const NativeArgs& args, NativeResult& result) {
        const Position point{args.f32(0), args.f32(1), args.f32(2)};
        // Recorded before the outcome is decided, so searches that find no place are kept as well.
        world.placement.queries.push_back(PlacementState::Query{point, args.flag(3), args.i32(5)});
        // The out record is three floats in 8-byte slots.
        auto* out = args.pointer<uint64_t>(4);
        if (world.placement.noPlaceFound) {
          // The game promises nothing about the record when it finds no
          // place: leave a plausible-looking spot that only the result
          // tells apart.
          out[0] = std::bit_cast<uint32_t>(point.x + kJunkOffset);
          // For a point at (100, 200) the failed search leaves (617.25, -317.25, -517.25).
          out[1] = std::bit_cast<uint32_t>(point.y - kJunkOffset);
          out[2] = std::bit_cast<uint32_t>(-kJunkOffset);
          result.setBool(false);
          return;
        }
        // The spot keeps the asked x and y and only takes its height from groundZ.
        const Position spot{point.x, point.y, world.placement.groundZ};
        // bit_cast stores the float's own bits in the low half of the slot; a plain conversion
        // would store a rounded whole number.
        out[0] = std::bit_cast<uint32_t>(spot.x);
        out[1] = std::bit_cast<uint32_t>(spot.y);
        out[2] = std::bit_cast<uint32_t>(spot.z);
        result.setBool(true);
      });
}

void registerBlips(NativeTable& natives, World& world) {
  natives.add(native::BLIP_ADD_FOR_ENTITY, [&world](const NativeArgs& args, NativeResult& result) {
    const int32_t entity = args.i32(1);
    // A blip needs an entity that exists at this moment; otherwise the answer is 0 and no handle
    // is used up.
    if (living(world, entity) == nullptr) {
      result.setInt(0);
      return;
    }
    Blip blip;
    blip.handle = world.blips.nextHandle++;
    blip.kind = args.u32(0);
    blip.entity = entity;
    world.blips.blips.push_back(blip);
    result.setInt(blip.handle);
  });

  natives.add(native::DOES_BLIP_EXIST, [&world](const NativeArgs& args, NativeResult& result) {
    const Blip* blip = world.blips.find(args.i32(0));
    result.setBool(blip != nullptr && blip->exists);
  });

  natives.add(native::REMOVE_BLIP, [&world](const NativeArgs& args, NativeResult&) {
    // This native takes a pointer to the handle, not the handle itself. The caller's variable is
    // left unchanged; only the blip's record is marked as gone.
    const int32_t* handle = args.pointer<const int32_t>(0);
    if (Blip* blip = world.blips.find(*handle)) {
      blip->exists = false;
    }
  });

  natives.add(native::_SET_BLIP_NAME, [&world](const NativeArgs& args, NativeResult&) {
    Blip* blip = world.blips.find(args.i32(0));
    if (blip == nullptr || !blip->exists) {
      return;
    }
    // The name comes as a raw argument that the UI's text store turns into text, whereas
    // _SET_PED_PROMPT_NAME reads its argument directly as text.
    blip->name = world.ui.texts.text(args.raw(1));
  });
}

// Not the plain opposite of the dead flag: a removed entity is not alive either, whatever its flag
// says.
bool alive(World& world, int32_t handle) {
  const Entity* entity = living(world, handle);
  return entity != nullptr && !entity->dead;
}

// A ped fights if its own flag says so or if its current order is combat against a target that is
// still alive. An order alone thus stops counting when the target dies or is removed, and a dead
// ped never fights.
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

void registerPedState(NativeTable& natives, World& world) {
  natives.add(native::GET_ENTITY_HEALTH, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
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
    // With a maxHealth of 100, a request for 250 stores 100 and one for -5 stores 0.
    entity->health = std::clamp(args.i32(1), 0, entity->maxHealth);
    // Reaching zero marks the entity dead. A later higher value changes health only and leaves the
    // dead flag set.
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
                result.setBool(inCombat(world, args.i32(0)));
              });
  // With a target: whether the ped fights that one; with 0, whether it is
  // in combat at all, which being shot at counts as.
  natives.add(native::IS_PED_IN_COMBAT, [&world](const NativeArgs& args, NativeResult& result) {
    // neverInCombat silences only the general question about the player; asked about a particular
    // target, the player still gets the real answer.
    const bool unanswered =
        world.player.neverInCombat && args.i32(0) == world.player.ped && args.i32(1) == 0;
    result.setBool(!unanswered && inCombatAgainst(world, args.i32(0), args.i32(1)));
  });
  natives.add(native::IS_PED_HUMAN, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = orderedPed(world, args.i32(0));
    // A missing ped is not human, and GET_IS_ANIMAL denies it too, so a false here does not prove
    // an animal.
    result.setBool(entity != nullptr && !entity->animal);
  });
  natives.add(native::GET_INTERIOR_FROM_ENTITY,
              [&world](const NativeArgs& args, NativeResult& result) {
                const Entity* entity = orderedPed(world, args.i32(0));
                // The answer is only whether the ped is inside, as 1 or 0; it does not tell one
                // interior from another.
                result.setBool(entity != nullptr && entity->inInterior);
              });
  natives.add(native::SET_ANIMAL_TUNING_FLOAT_PARAM,
              [&world](const NativeArgs& args, NativeResult&) {
                if (Entity* entity = orderedPed(world, args.i32(0))) {
                  // Kept per parameter index, so setting the same index again replaces the earlier
                  // value.
                  entity->floatSettings[args.i32(1)] = args.f32(2);
                }
              });
  natives.add(native::_SET_PED_PROMPT_NAME, [&world](const NativeArgs& args, NativeResult&) {
    if (Entity* entity = orderedPed(world, args.i32(0))) {
      entity->promptName = textOr(args.text(1));
    }
  });
}

void registerCarcassQueries(NativeTable& natives, World& world) {
  natives.add(native::GET_IS_ANIMAL, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    result.setBool(entity != nullptr && entity->animal);
  });
  natives.add(native::_IS_THIS_MODEL_A_HORSE,
              [&world](const NativeArgs& args, NativeResult& result) {
                // Answered from the model's record, not from an entity, so it works before any ped
                // of that model exists.
                result.setBool(world.models.info(args.u32(0)).feedExcluded);
              });
  natives.add(native::_IS_PED_DECOMPOSED, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = living(world, args.i32(0));
    result.setBool(entity != nullptr && entity->feedExcluded);
  });
  natives.add(native::_SET_PED_QUALITY, [&world](const NativeArgs& args, NativeResult&) {
    if (Entity* entity = living(world, args.i32(0))) {
      entity->afterMealMark = args.i32(1);
    }
  });
}

}  // namespace

// The handlers keep a reference to world, so it must outlive the native table.
void registerEntityNatives(NativeTable& natives, World& world) {
  registerPedState(natives, world);
  registerCarcassQueries(natives, world);
  registerEntityQueries(natives, world);
  registerSpawning(natives, world);
  registerBlips(natives, world);
}

}  // namespace sim
