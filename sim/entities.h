// The sim's world of things: entities (peds and objects) with their state,
// the model catalogue and its loading, the ground that placement queries
// stand peds on, and map blips; the natives that answer for them are in
// entities.cpp. Tests build a world with the small builder at the bottom and
// read back what the plug-in did.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

inline constexpr int32_t kPlayerPedHandle = 0x1001;

struct Position {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

enum class EntityKind { Ped, Object };

struct Entity {
  int32_t handle = 0;
  EntityKind kind = EntityKind::Ped;
  // The model hash and the animal type are different numbers in the game:
  // the model names the asset, the animal type its species.
  uint32_t model = 0;
  uint32_t animalType = 0;
  Position position;
  // Degrees; 0 faces +y (north), 90 faces -x (west).
  float heading = 0.0f;
  bool exists = true;
  bool dead = false;
  bool animal = false;
  bool dangerous = false;
  bool male = true;
  int32_t health = 100;
  int32_t maxHealth = 100;
  std::map<std::string, int32_t, std::less<>> values;
  int32_t group = 0;
  uint32_t relationshipGroup = 0;
  int32_t carrying = 0;
  bool inInterior = false;
  uint32_t scenario = 0;
  int32_t sequence = 0;
  int32_t sequenceProgress = -1;
  int32_t outfitPreset = -1;
  bool randomOutfit = false;
  // Created by the plug-in rather than set up by a test.
  bool spawned = false;

  // Knocked down and waiting to be revived.
  bool down = false;
  // Fighting on its own account (a ped told to fight by an order is in
  // combat through that order); combatTarget is whom it fights.
  bool inCombat = false;
  int32_t combatTarget = 0;
  // A fighter hurt below this health gives up its fight and flees (0:
  // fights to the end); fleeing once it has.
  int32_t fleeBelowHealth = 0;
  bool fleeing = false;
  // Where it walks on its own, in units per second, order or not.
  Position velocity;
  // Caught on the scenery: it does not move, and its orders do not get on.
  bool stuck = false;
  // A carcass the game does not let a dog eat from, whatever its model.
  bool feedExcluded = false;
  // The last value the after-meal native set on this carcass; -1 when none.
  int32_t afterMealMark = -1;
  // The name shown in the ped's prompts.
  std::string promptName;
  // Numeric ped settings by index, as scripts set them.
  std::map<int32_t, float> floatSettings;
  // The ped's inventory; 0 when it has none.
  int32_t inventory = 0;
};

// What a model turns into when a ped of it is created, and how it loads.
struct ModelInfo {
  uint32_t animalType = 0;
  bool animal = false;
  bool dangerous = false;
  int32_t maxHealth = 100;
  // A carcass of this model is never food for a dog.
  bool feedExcluded = false;
  // Frames from the first request until the model counts as loaded.
  int loadFrames = 3;
  bool neverLoads = false;
};

// Only models a test defines exist: a hash that names no model never loads.
class ModelState {
 public:
  ModelInfo& define(uint32_t model, ModelInfo info) { return models_[model] = info; }
  void markNeverLoads(uint32_t model) { models_[model].neverLoads = true; }
  void setLoadFrames(uint32_t model, int frames) { models_[model].loadFrames = frames; }

  void request(uint32_t model, uint64_t frame);
  bool loaded(uint32_t model, uint64_t frame) const;
  bool requested(uint32_t model) const { return requestFrames_.count(model) != 0; }
  const ModelInfo& info(uint32_t model) const;
  bool known(uint32_t model) const { return models_.count(model) != 0; }

 private:
  std::map<uint32_t, ModelInfo> models_;
  std::map<uint32_t, uint64_t> requestFrames_;
  ModelInfo unknown_;
};

// Fluent setup of one ped, e.g. Ped().model(m).animal(kDogType).at(2.5f, 0, 0).
class Ped {
 public:
  Ped& model(uint32_t hash) {
    record_.model = hash;
    return *this;
  }
  Ped& animal(uint32_t animalType) {
    record_.animal = true;
    record_.animalType = animalType;
    return *this;
  }
  Ped& dangerous() {
    record_.dangerous = true;
    return *this;
  }
  Ped& at(float x, float y, float z = 0.0f) {
    record_.position = Position{x, y, z};
    return *this;
  }
  Ped& heading(float degrees) {
    record_.heading = degrees;
    return *this;
  }
  Ped& dead() {
    record_.dead = true;
    return *this;
  }
  Ped& female() {
    record_.male = false;
    return *this;
  }
  Ped& health(int32_t value, int32_t maximum) {
    record_.health = value;
    record_.maxHealth = maximum;
    return *this;
  }
  // Walks on its own at the velocity, in units per second.
  Ped& walking(float vx, float vy, float vz = 0.0f) {
    record_.velocity = Position{vx, vy, vz};
    return *this;
  }
  Ped& down() {
    record_.down = true;
    return *this;
  }
  Ped& inInterior() {
    record_.inInterior = true;
    return *this;
  }
  Ped& stuck() {
    record_.stuck = true;
    return *this;
  }
  // Fights the target on its own account (a bandit shooting at the player).
  Ped& fighting(int32_t target) {
    record_.inCombat = true;
    record_.combatTarget = target;
    return *this;
  }
  Ped& fleesBelow(int32_t healthValue) {
    record_.fleeBelowHealth = healthValue;
    return *this;
  }
  Ped& feedExcluded() {
    record_.feedExcluded = true;
    return *this;
  }
  const Entity& record() const { return record_; }

 private:
  Entity record_;
};

class EntityState {
 public:
  // The player's ped exists from the start, at the origin.
  EntityState();

  Entity& placePlayer(Position at);
  Entity& player() { return get(kPlayerPedHandle); }

  int32_t addPed(const Ped& ped);
  int32_t addObject(uint32_t model, Position at);
  int32_t create(Entity record);
  // The handle stays known, as a stale handle does in the game.
  void remove(int32_t handle);

  Entity* find(int32_t handle);
  const Entity* find(int32_t handle) const;
  // Aborts on a handle the sim never issued: a test bug, not a game state.
  Entity& get(int32_t handle);

  // Every entity in the order it was created.
  const std::vector<Entity>& all() const { return entities_; }
  std::vector<int32_t> spawnedPeds() const;

 private:
  std::vector<Entity> entities_;
  int32_t nextHandle_ = 0x2001;
};

// Where the game would stand a ped: on flat ground at groundZ, unless a test
// says there is no place to be found.
struct PlacementState {
  float groundZ = 0.0f;
  bool noPlaceFound = false;
  struct Query {
    Position point;
    bool onGround = false;
    int32_t flags = 0;
  };
  std::vector<Query> queries;
};

struct Blip {
  int32_t handle = 0;
  uint32_t kind = 0;
  int32_t entity = 0;
  std::string name;
  bool exists = true;
};

struct BlipState {
  std::vector<Blip> blips;
  int32_t nextHandle = 0x5001;

  Blip* find(int32_t handle);
  // The living blips on the entity.
  std::vector<const Blip*> on(int32_t entity) const;
};

}  // namespace sim
