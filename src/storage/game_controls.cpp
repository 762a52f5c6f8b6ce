#include "storage/game_controls.h"

#include "storage/name_suggestions.h"

namespace bm {

const GameControl* findGameControl(std::string_view name) {
  // The game hashes a control's name in lower case: any case names it.
  for (const GameControl& control : gameControls()) {
    if (control.name.size() == name.size() && nameDistance(control.name, name) == 0) {
      return &control;
    }
  }
  return nullptr;
}

const GameControl* nearestGameControl(std::string_view name) {
  NearestName nearest(name);
  const GameControl* found = nullptr;
  for (const GameControl& control : gameControls()) {
    nearest.consider(control.name);
    if (nearest.best().data() == control.name.data()) {
      found = &control;
    }
  }
  return found;
}

}  // namespace bm
