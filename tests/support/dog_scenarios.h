// The dog's scenarios the tests look for, hashed from the names the game
// gives them.
#pragma once

#include <cstdint>

#include "sim/joaat.h"

namespace bm::testing {

inline constexpr uint32_t kSitting = sim::joaat("WORLD_ANIMAL_DOG_SITTING");
inline constexpr uint32_t kSniffing = sim::joaat("WORLD_ANIMAL_DOG_SNIFFING_GROUND");
inline constexpr uint32_t kBarkingUp = sim::joaat("WORLD_ANIMAL_DOG_BARKING_UP");
inline constexpr uint32_t kGrowl = sim::joaat("WORLD_ANIMAL_DOG_BARK_GROWL");

}  // namespace bm::testing
