// World state behind the companion's life, with the natives that answer for
// it: entity value names and values, the setup that a script gives a ped.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

struct EntityValueName {
  std::string name;
  int32_t type = 0;
};

struct EntityValueRegistry {
  std::vector<EntityValueName> names;
  bool registered(std::string_view name) const;
};

// What a script set on a ped while making it a companion, by ped.
struct PedSetup {
  std::vector<std::pair<int32_t, int32_t>> companionFlags;  // SET_ENTITY_AS_MISSION_ENTITY
  int32_t owner = -1;
  bool ownerReleased = false;
  int32_t relationshipValue = 0;
  std::map<int32_t, bool> configFlags;
  std::vector<std::pair<int32_t, bool>> resetFlags;
  int32_t lodArgument = -1;
  bool invincible = false;
  std::vector<float> staminaCalls;
};

struct Teleport {
  int32_t ped = 0;
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint64_t frame = 0;
};

struct CompanionGameState {
  std::map<int32_t, PedSetup> setups;
  std::vector<Teleport> teleports;
  // The player's value that a companion takes over (GET_PED_RELATIONSHIP_GROUP_HASH).
  int32_t playerRelationshipValue = 0x44;
  // Entities a triggered prompt may not send the dog after.
  std::set<int32_t> promptTargetsExcluded;
  // Who killed a dead entity.
  std::map<int32_t, int32_t> killers;
  // Modifiers applied to blips, by blip.
  std::map<int32_t, std::vector<uint32_t>> blipModifiers;
  // Values set or read under names the game was never told about.
  int unregisteredValueUses = 0;
};

}  // namespace sim
