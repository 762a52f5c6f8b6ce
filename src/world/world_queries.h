// Thin, stateless queries over the game's natives that every behaviour uses
// to reason about the world: positions, spawning, the peds around a ped,
// species tests, the player and map blips.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/native.h"
#include "host/vector3.h"

namespace bm {

// How long spawnPed waits for its model before it gives up, in whole
// seconds of the stopwatch: the wait ends between 5 and 6 s, whatever the
// frame rate, so a model that never loads cannot hold the plug-in for good.
inline constexpr double kSpawnModelLoadSeconds = 5.0;

// Animal types (not model hashes) that the game reports for dogs and snakes.
inline constexpr auto kDogAnimalTypes = std::to_array<uint32_t>(
    {0x0FFDB5B2, 0x2EC2783A, 0x373AD87A, 0x59F5325D, 0x67D66C41, 0x714FAE8F, 0x738F36B2, 0x899E92E0,
     0x9EB70D63, 0xB0672438, 0xB126EFB8, 0xBD2169A5, 0xDC04C5CD});
inline constexpr auto kSnakeAnimalTypes = std::to_array<uint32_t>(
    {0x0E00D632, 0x1D4D89B6, 0x34F72A0C, 0x3F7AA476, 0x795293A0, 0x85CBFE4D, 0xAEBB5338, 0xC795F0A6,
     0xD268293E, 0xDF5FFDC8, 0xE115A1C3, 0xFEBA6EBE});

Vector3 entityPosition(int32_t entity);
Vector3 playerPosition();
// Unit vector of the direction the entity faces.
Vector3 entityForward(int32_t entity);
float distanceBetween(int32_t a, int32_t b);

// Requests the model, waits for it one frame at a time and creates the ped.
// Returns 0 and logs "model did not load in time: " with the hash in hex
// (0x8D9A9A3C) when the model has not loaded after kSpawnModelLoadSeconds,
// creating nothing. Must run on the script
// fiber.
int32_t spawnPed(uint32_t model, Vector3 position);

// A spot near the point where a ped can stand, or the zero vector.
Vector3 findPlacementNear(Vector3 point);

inline constexpr float kNoRadiusLimit = -1.0f;

// The peds the game lists around the ped (at most capacity), in the game's
// order, keeping those that exist, are alive unless includeDead is set, and
// lie within radius of the ped unless radius is kNoRadiusLimit.
std::vector<int32_t> pedsAround(int32_t ped, int32_t capacity, float radius, bool includeDead);

// How many peds the searches around a ped ask the game for.
inline constexpr int32_t kDangerScanCapacity = 40;

// The nearest living dangerous animal within radius of the ped, other than
// `excluded`, or 0; of equally near ones the first the game lists.
// Allocates nothing.
int32_t nearestDanger(int32_t ped, float radius, int32_t excluded = 0);

// The living peds the game lists around the ped within radius (at most
// kDangerScanCapacity), in the game's order, in a fixed buffer.
struct NearbyPeds {
  std::array<int32_t, kDangerScanCapacity> handles{};
  int32_t count = 0;
};
NearbyPeds livingPedsAround(int32_t ped, float radius);

bool isDog(int32_t entity);
bool isSnake(int32_t entity);
bool isDead(int32_t entity);

// The maximum a ped's health is measured against: every share of health
// and every cap of a gain asks the game with the flag 1.
int32_t maximumHealth(int32_t ped);
// Current health over maximumHealth, in single precision (NaN or infinity
// for a maximum of 0). Asked by the health core and the HUD every tick; it
// holds as long as the answers it is made of.
float healthFraction(int32_t ped);
// Sets the ped's health to its maximum, which a heal to full asks the game
// for with the flag 0.
void healToFull(int32_t ped);
bool isInInterior(int32_t ped);
bool isInCombat(int32_t ped);
// The ped's step in its task sequence; -1 when it performs none.
int32_t sequenceProgress(int32_t ped);

// The entity the ped carries, or 0.
int32_t carriedEntity(int32_t ped);

// The local player's identifier, not its ped.
int32_t playerIndex();
// The entity the player targets, or 0.
int32_t playerTargetEntity();
int32_t playerLinkedEntity();

int32_t createEntityBlip(int32_t entity, uint32_t blipKind);
// Removes the blip when it exists; the game is handed the variable itself.
void removeBlip(int32_t& blip);
// The most of a name the game is given (the blip's, the ped's), in bytes;
// a longer one is cut between UTF-8 characters.
inline constexpr std::size_t kNameMaxBytes = 64;
void setBlipName(int32_t blip, const char* text);

}  // namespace bm
