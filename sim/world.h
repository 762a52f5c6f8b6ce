// The state of the simulated game world. Each area of the game is one file
// pair: the header holds the area's state and the .cpp the handlers of the
// natives that read and write it (activity: peds' tasks, sequences, speech
// and animations; command_state, companion_state, entities, events, groups,
// hud, interactions, inventory, keyboard, player, prompts, timers, ui). The
// World holds one record of each, with the clock, the random source and the
// changes a test schedules; world.cpp answers the name hash, the game timer
// and the random draws.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/activity.h"
#include "sim/command_state.h"
#include "sim/companion_state.h"
#include "sim/entities.h"
#include "sim/events.h"
#include "sim/groups.h"
#include "sim/hud.h"
#include "sim/interactions.h"
#include "sim/inventory.h"
#include "sim/keyboard.h"
#include "sim/player.h"
#include "sim/prompts.h"
#include "sim/timers.h"
#include "sim/ui.h"

namespace sim {

// The game's random source, seeded so runs are reproducible. A test can
// queue the next draws to pin a random choice; a queued draw outside the
// range asked for is a test error (NativeFault).
struct RandomSource {
  std::mt19937 engine{20261218u};
  std::deque<int32_t> scripted;
  int32_t next(int32_t low, int32_t high);
};

struct World;

// Changes to the world that a test wants at a given frame, applied at the
// start of that frame, before the script runs.
class ScheduledChanges {
 public:
  void at(uint64_t frame, std::function<void(World&)> change);
  void applyDue(World& world);
  std::size_t pending() const { return changes_.size(); }

 private:
  std::multimap<uint64_t, std::function<void(World&)>> changes_;
};

struct World {
  uint64_t frame = 0;
  uint64_t gameTimeMs = 0;
  uint32_t frameMs = 33;
  PlayerState player;
  UiState ui;
  EventQueues events;
  ControlState controls;
  GroupState groups;
  CompanionGameState companion;
  HudState hud;
  TimerState timers;
  EntityValueRegistry entityValues;
  RandomSource random;
  EntityState entities;
  ModelState models;
  PlacementState placement;
  BlipState blips;
  PromptState prompts;
  PedActivityState activity;
  AnimationState animations;
  KeyboardState keyboard;
  InventoryState inventories;
  InteractionState interactions;
  ScheduledChanges changes;
  CommandState commands;
};

}  // namespace sim
