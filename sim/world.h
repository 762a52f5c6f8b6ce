// The state of the simulated game world. Each area keeps its own record
// here; the handlers of the natives that read and write an area live in the
// matching natives_*.cpp file.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/activity_state.h"
#include "sim/behavior_state.h"
#include "sim/command_state.h"
#include "sim/companion_state.h"
#include "sim/entities.h"
#include "sim/events.h"
#include "sim/groups.h"
#include "sim/hud.h"
#include "sim/inventory.h"
#include "sim/keyboard.h"
#include "sim/player.h"
#include "sim/prompts.h"
#include "sim/timers.h"

namespace sim {

// Game text values handed out by the literal-string native. A value lives
// until the next frame starts, so a HUD that makes its texts every frame
// keeps the pool at one frame's worth; a value kept past its frame no
// longer names a text.
class TextPool {
 public:
  uint64_t add(std::string text);
  std::optional<std::string> find(uint64_t value) const;
  // The text a value names; throws NativeFault for a stale or made-up value.
  const std::string& text(uint64_t value) const;
  void newFrame();
  std::size_t size() const { return texts_.size(); }

 private:
  static constexpr uint64_t kTag = 0x7E47000000000000ull;
  std::deque<std::string> texts_;
  uint64_t generation_ = 1;
};

struct ShownHelpText {
  std::string text;
  int32_t durationMs = 0;
  uint64_t frame = 0;
};

struct ShownNotification {
  std::string text;
  uint64_t frame = 0;
};

struct UiState {
  // The game's language id, as the player chose it in the game's settings.
  int32_t language = 0;
  TextPool texts;
  std::vector<ShownHelpText> helpTexts;
  std::vector<ShownNotification> notifications;
  // The notification native is a three-step protocol; the text waits here
  // until the last step.
  std::optional<std::string> stagedNotification;
  int notificationStep = 0;
};

struct EntityValueName {
  std::string name;
  int32_t type = 0;
};

struct EntityValueRegistry {
  std::vector<EntityValueName> names;
  bool registered(std::string_view name) const;
};

// The game's random source, seeded so runs are reproducible. A test can
// queue the next draws to pin a random choice; a queued draw outside the
// range asked for is a test error (NativeFault).
struct RandomSource {
  std::mt19937 engine{20261218u};
  std::deque<int32_t> scripted;
  int32_t next(int32_t low, int32_t high);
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
