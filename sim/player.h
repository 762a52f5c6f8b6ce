// The local player: its ped and identifier, what it aims at and rides,
// its flags and cues, and the controls it presses.
#pragma once

#include <cstdint>
#include <set>
#include <utility>

#include "sim/entities.h"

namespace sim {

struct PlayerState {
  int32_t ped = kPlayerPedHandle;
  // The local player's identifier, distinct from its ped.
  int32_t index = 0;
  int32_t targetEntity = 0;
  int32_t linkedEntity = 0;
  // The player's flags and cues.
  bool retrieveCue = false;
  bool missionActive = false;
  bool bondingBlocked = false;
  // The entity the player focuses on, which shows the companion's meter.
  int32_t focusEntity = 0;
  // The player's ped runs no combat task of its own, so the game may never
  // say it is in combat: with this set, the combat query about the player
  // against anyone answers 0, whoever shoots at it.
  bool neverInCombat = false;
};

struct ControlState {
  // (frame, control hash): the control was just pressed in that frame.
  std::set<std::pair<uint64_t, uint32_t>> justPressed;
  void press(uint64_t frame, uint32_t control) { justPressed.emplace(frame, control); }
};

}  // namespace sim
