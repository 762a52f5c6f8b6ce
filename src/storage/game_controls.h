// The game's known control names, as a setting names a prompt's control:
// the game hashes the name (without case) and knows only these.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace bm {

struct GameControl {
  uint32_t hash;          // nameHash of the name
  std::string_view name;  // "INPUT_CONTEXT_X"
  std::string_view key;   // its default keyboard key, "R"; empty when none
};

// Every known control, sorted by name (src/storage/game_controls_table.cpp,
// written by scripts/game-controls.sh).
std::span<const GameControl> gameControls();

// The control of that name, letters compared without case; null when the
// game knows none.
const GameControl* findGameControl(std::string_view name);

// The known control nearest to the name (see NearestName); null when none
// is near enough.
const GameControl* nearestGameControl(std::string_view name);

}  // namespace bm
