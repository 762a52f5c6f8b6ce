#include "world/world_queries.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "host/host_api.h"
#include "storage/log.h"
#include "storage/utf8.h"
#include "world/messages.h"
#include "world/player_ped.h"
#include "world/stopwatch.h"
#include "world/vector_math.h"

namespace bm {
namespace {

template <std::size_t N>
bool contains(const std::array<uint32_t, N>& set, uint32_t value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

std::string hexModel(uint32_t model) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(model));
  return text;
}

}  // namespace

Vector3 entityPosition(int32_t entity) {
  return ask<Vector3, native::GET_ENTITY_COORDS>(entity, true, false);
}

Vector3 playerPosition() {
  return entityPosition(playerPed);
}

Vector3 entityForward(int32_t entity) {
  return invoke<Vector3>(native::GET_ENTITY_FORWARD_VECTOR, entity);
}

float distanceBetween(int32_t a, int32_t b) {
  // The player-to-dog distance is asked by several steps of a tick; the last
  // pair's is kept as long as the positions it is made of.
  static RememberedValue<float> kept;
  static int32_t keptFrom = 0;
  static int32_t keptTo = 0;
  if (kept.holds() && keptFrom == a && keptTo == b) {
    return kept.value;
  }
  const Vector3 from = entityPosition(a);
  const Vector3 to = entityPosition(b);
  keptFrom = a;
  keptTo = b;
  kept.remember(distanceTo(from, to));
  return kept.value;
}

int32_t spawnPed(uint32_t model, Vector3 position) {
  invoke(native::REQUEST_MODEL, model, false);
  Stopwatch wait;
  wait.start();
  while (!invoke<bool>(native::HAS_MODEL_LOADED, model)) {
    if (wait.elapsedSeconds() > kSpawnModelLoadSeconds) {
      writeLog("model did not load in time: " + hexModel(model));
      return 0;
    }
    host::scriptWait(0);
  }
  const int32_t ped = invoke<int32_t>(native::CREATE_PED, model, position.x, position.y, position.z,
                                      0.0f, false, false, false, false);
  // A new ped may take a handle that an answer was remembered for.
  forgetAnswers();
  invoke(native::_SET_RANDOM_OUTFIT_VARIATION, ped, true);
  return ped;
}

Vector3 findPlacementNear(Vector3 point) {
  Vector3 spot;
  if (invoke<bool>(native::GET_SAFE_COORD_FOR_PED, point.x, point.y, point.z, false,
                   gameWrites(&spot), 16)) {
    return spot;
  }
  return Vector3{};
}

namespace {

// Reads the game's list of peds around the ped into the caller's slots
// (capacity + 1 of them) and calls keep for each one that exists, is alive
// unless includeDead is set, and lies within radius unless radius is
// kNoRadiusLimit.
template <class Keep>
void visitPedsAround(int32_t ped, uint64_t* slots, int32_t capacity, float radius, bool includeDead,
                     Keep&& keep) {
  // The game reads the capacity from slot 0 and writes the handles from
  // slot 1 on, so the buffer needs one slot more than the capacity.
  slots[0] = static_cast<uint32_t>(capacity);
  const int32_t written =
      invoke<int32_t>(native::GET_PED_NEARBY_PEDS, ped,
                      gameMemory(slots, 8, (static_cast<std::size_t>(capacity) + 1) * 8), -1, -1);
  const int32_t count = std::clamp(written, 0, capacity);
  for (int32_t i = 0; i < count; ++i) {
    const auto other = static_cast<int32_t>(static_cast<uint32_t>(slots[1 + i]));
    if (!ask<bool, native::DOES_ENTITY_EXIST>(other)) {
      continue;
    }
    if (!includeDead && isDead(other)) {
      continue;
    }
    if (radius != kNoRadiusLimit && distanceBetween(ped, other) > radius) {
      continue;
    }
    keep(other);
  }
}

}  // namespace

std::vector<int32_t> pedsAround(int32_t ped, int32_t capacity, float radius, bool includeDead) {
  capacity = std::max(capacity, 0);
  std::vector<uint64_t> slots(static_cast<std::size_t>(capacity) + 1, 0);
  std::vector<int32_t> kept;
  visitPedsAround(ped, slots.data(), capacity, radius, includeDead,
                  [&kept](int32_t other) { kept.push_back(other); });
  return kept;
}

// Runs at every danger scan, so the list goes into a buffer on the stack.
int32_t nearestDanger(int32_t ped, float radius, int32_t excluded) {
  std::array<uint64_t, kDangerScanCapacity + 1> slots{};
  float best = radius + 1.0f;
  int32_t nearest = 0;
  visitPedsAround(ped, slots.data(), kDangerScanCapacity, radius, true, [&](int32_t other) {
    if (other == excluded || !invoke<bool>(native::_GET_IS_PREDATOR, other) || isDead(other)) {
      return;
    }
    const float distance = distanceBetween(ped, other);
    if (distance < best) {
      best = distance;
      nearest = other;
    }
  });
  return nearest;
}

// A scan asks about each ped it finds, and the tick about the player, the
// dog and a target too: all of them are remembered.
static_assert(native_detail::kAnswersKept<1> >= kDangerScanCapacity + 3);

NearbyPeds livingPedsAround(int32_t ped, float radius) {
  std::array<uint64_t, kDangerScanCapacity + 1> slots{};
  NearbyPeds found;
  visitPedsAround(ped, slots.data(), kDangerScanCapacity, radius, false,
                  [&found](int32_t other) { found.handles[found.count++] = other; });
  return found;
}

bool isDog(int32_t entity) {
  return contains(kDogAnimalTypes, ask<uint32_t, native::_GET_PED_ANIMAL_TYPE>(entity));
}

bool isSnake(int32_t entity) {
  return contains(kSnakeAnimalTypes, ask<uint32_t, native::_GET_PED_ANIMAL_TYPE>(entity));
}

bool isDead(int32_t entity) {
  return ask<bool, native::IS_ENTITY_DEAD>(entity);
}

int32_t maximumHealth(int32_t ped) {
  return ask<int32_t, native::GET_ENTITY_MAX_HEALTH>(ped, 1);
}

float healthFraction(int32_t ped) {
  static RememberedValue<float> kept;
  static int32_t keptPed = 0;
  if (kept.holds() && keptPed == ped) {
    return kept.value;
  }
  const int32_t health = ask<int32_t, native::GET_ENTITY_HEALTH>(ped);
  const int32_t maximum = maximumHealth(ped);
  keptPed = ped;
  kept.remember(static_cast<float>(health) / static_cast<float>(maximum));
  return kept.value;
}

void healToFull(int32_t ped) {
  invoke(native::SET_ENTITY_HEALTH, ped, ask<int32_t, native::GET_ENTITY_MAX_HEALTH>(ped, 0), 0);
}

bool isInInterior(int32_t ped) {
  return ask<bool, native::GET_INTERIOR_FROM_ENTITY>(ped);
}

bool isInCombat(int32_t ped) {
  return ask<bool, native::IS_PED_IN_MELEE_COMBAT>(ped);
}

int32_t sequenceProgress(int32_t ped) {
  return ask<int32_t, native::GET_SEQUENCE_PROGRESS>(ped);
}

int32_t carriedEntity(int32_t ped) {
  return invoke<int32_t>(native::_GET_FIRST_ENTITY_PED_IS_CARRYING, ped);
}

int32_t playerIndex() {
  return ask<int32_t, native::PLAYER_ID>();
}

int32_t playerTargetEntity() {
  // Asked by several steps of a tick; kept like a remembered answer.
  static RememberedValue<int32_t> answer;
  if (answer.holds()) {
    return answer.value;
  }
  const int32_t player = playerIndex();
  // A whole 8-byte variable, as the game's own scripts hand it.
  uint64_t target = 0;
  const bool found = invoke<bool>(native::GET_PLAYER_TARGET_ENTITY, player, gameWrites(&target));
  answer.remember(found ? static_cast<int32_t>(static_cast<uint32_t>(target)) : 0);
  return answer.value;
}

int32_t playerLinkedEntity() {
  return invoke<int32_t>(native::_GET_SADDLE_HORSE_FOR_PLAYER, playerIndex());
}

int32_t createEntityBlip(int32_t entity, uint32_t blipKind) {
  return invoke<int32_t>(native::BLIP_ADD_FOR_ENTITY, blipKind, entity);
}

void removeBlip(int32_t& blip) {
  if (invoke<bool>(native::DOES_BLIP_EXIST, blip)) {
    invoke(native::REMOVE_BLIP, gameReadsAndWrites(&blip));
  }
}

void setBlipName(int32_t blip, const char* text) {
  invoke(native::_SET_BLIP_NAME, blip, literalText(CutText<kNameMaxBytes>(text).c_str()));
}

}  // namespace bm
