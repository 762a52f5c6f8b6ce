// Names the game knows by hash, and its random source.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/native.h"

namespace bm {

// The game's 32-bit hash of a model, event, control or scenario name: Jenkins'
// one-at-a-time hash over the name with A to Z lower-cased, the answer the
// game's own hash native gives. A fixed name is hashed by the compiler
// (`constexpr uint32_t k = nameHash("...")`); a name read from a file is
// hashed once where it is taken.
constexpr uint32_t nameHash(std::string_view name) {
  uint32_t hash = 0;
  for (const char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') {
      byte = static_cast<unsigned char>(byte - 'A' + 'a');
    }
    hash += byte;
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  return hash;
}

// The dog's scenarios, each named once for every order and query that
// plays or asks about it.
namespace scenario {
inline constexpr uint32_t kSitting = nameHash("WORLD_ANIMAL_DOG_SITTING");
inline constexpr uint32_t kBegging = nameHash("WORLD_ANIMAL_DOG_BEGGING");
inline constexpr uint32_t kSniffingGround = nameHash("WORLD_ANIMAL_DOG_SNIFFING_GROUND");
inline constexpr uint32_t kBarkingUp = nameHash("WORLD_ANIMAL_DOG_BARKING_UP");
inline constexpr uint32_t kBarkGrowl = nameHash("WORLD_ANIMAL_DOG_BARK_GROWL");
inline constexpr uint32_t kBarkingGround = nameHash("WORLD_ANIMAL_DOG_BARKING_GROUND");
}  // namespace scenario

// The player's patting of a dog: the interaction the game reports at
// bonding, and the one the plug-in starts to feed or dismiss the dog.
inline constexpr uint32_t kDogPatting = nameHash("Interaction_Dog_Patting");

// A random integer r with low <= r < high, from the game.
inline int32_t randomInRange(int32_t low, int32_t high) {
  return invoke<int32_t>(native::GET_RANDOM_INT_IN_RANGE, low, high);
}

}  // namespace bm
