#include "sim/entities.h"

#include <cstdio>
#include <cstdlib>

#include "sim/joaat.h"

namespace sim {

void ModelState::request(uint32_t model, uint64_t frame) {
  requestFrames_.try_emplace(model, frame);
}

bool ModelState::loaded(uint32_t model, uint64_t frame) const {
  auto requestedAt = requestFrames_.find(model);
  if (requestedAt == requestFrames_.end()) {
    return false;
  }
  const ModelInfo& modelInfo = info(model);
  if (!known(model) || modelInfo.neverLoads) {
    return false;
  }
  return frame >= requestedAt->second + static_cast<uint64_t>(modelInfo.loadFrames);
}

const ModelInfo& ModelState::info(uint32_t model) const {
  auto it = models_.find(model);
  return it == models_.end() ? unknown_ : it->second;
}

EntityState::EntityState() {
  Entity player;
  player.handle = kPlayerPedHandle;
  player.model = joaat("PLAYER_ZERO");
  player.inventory = 1;
  entities_.push_back(player);
}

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

int32_t EntityState::create(Entity record) {
  record.handle = nextHandle_++;
  entities_.push_back(std::move(record));
  return entities_.back().handle;
}

void EntityState::remove(int32_t handle) {
  get(handle).exists = false;
}

Entity* EntityState::find(int32_t handle) {
  for (Entity& entity : entities_) {
    if (entity.handle == handle) {
      return &entity;
    }
  }
  return nullptr;
}

const Entity* EntityState::find(int32_t handle) const {
  return const_cast<EntityState*>(this)->find(handle);
}

Entity& EntityState::get(int32_t handle) {
  Entity* entity = find(handle);
  if (entity == nullptr) {
    std::fprintf(stderr, "sim: no entity with handle 0x%X\n", static_cast<unsigned>(handle));
    std::abort();
  }
  return *entity;
}

std::vector<int32_t> EntityState::spawnedPeds() const {
  std::vector<int32_t> handles;
  for (const Entity& entity : entities_) {
    if (entity.spawned && entity.kind == EntityKind::Ped) {
      handles.push_back(entity.handle);
    }
  }
  return handles;
}

Blip* BlipState::find(int32_t handle) {
  for (Blip& blip : blips) {
    if (blip.handle == handle) {
      return &blip;
    }
  }
  return nullptr;
}

std::vector<const Blip*> BlipState::on(int32_t entity) const {
  std::vector<const Blip*> found;
  for (const Blip& blip : blips) {
    if (blip.exists && blip.entity == entity) {
      found.push_back(&blip);
    }
  }
  return found;
}

}  // namespace sim
