// A session script: a JSON file of timed steps (place entities, move the
// player, fire game events, press and hold prompts, answer the keyboard,
// change the world) read into typed steps. Everything a step names is
// checked when the file is read, so a script that cannot be played is
// refused before it starts, with the file, the step's index and the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/entities.h"

namespace sim::demo {

struct ScriptModel {
  std::string name;
  uint32_t hash = 0;
  ModelInfo info;
};

struct Landmark {
  std::string name;
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
};

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// Entities are named by their script id, or "player", or "companion" (the
// dog of the moment) where a step allows it; an empty name is none.
struct StartStep {};
struct NoteStep {
  std::string text;
};
struct PlaceStep {
  std::string id;
  std::size_t model = 0;  // index into the script's models
  Point at;
  std::string near;  // at is then an offset from this entity
  bool dead = false;
  std::optional<Point> walking;
  std::string mark;
  std::optional<int32_t> promptGroup;
  // Fights this entity on its own account (a bandit shooting at "player");
  // a fighter hurt below fleesBelow health flees (0: fights to the end).
  std::string fighting;
  int32_t fleesBelow = 0;
};
struct WalkStep {
  Point to;
  std::string entity;  // walks up to it instead, until keep units from it
  float keep = 1.0f;
  float speed = 1.5f;
  // The dog is meant to follow on this walk: the session checks it did.
  bool dogFollows = false;
};
struct TeleportStep {
  Point to;
};
struct MountStep {
  std::string horse;
};
struct DismountStep {};
struct TargetStep {
  std::string entity;
};
struct LookStep {
  std::string entity;
};
struct EventValue {
  enum class Kind { Number, Entity, NameHash } kind = Kind::Number;
  int32_t number = 0;
  std::string name;
};
struct EventStep {
  std::string type;
  std::vector<EventValue> values;
};
struct ScriptEventStep {
  std::string name;
  std::string target;
};
struct ShootStep {
  std::string entity;
  std::string mark = "marked";
};
struct WhistleStep {};
struct PromptStep {
  std::string prompt;
  std::optional<std::string> keyboard;
  bool confirm = true;
};
struct GiveStep {
  std::string item;
  int64_t count = 1;
};
struct CarryStep {
  std::string entity;
};
struct InteriorStep {
  bool inside = false;
};
struct SetStep {
  std::string entity;
  std::optional<int32_t> health;
  std::optional<bool> down;
  std::optional<bool> dead;
  std::optional<Point> position;
  std::optional<Point> walking;
};
struct FrameTimeStep {
  uint32_t ms = 33;
};
struct HudStep {
  std::string name;
  std::string waitFor;
  double withinSeconds = 0.0;
};
struct RestartStep {};
// A line of Brindlemoor.ini set in the game folder; read at the next start.
struct SettingStep {
  std::string name;
  std::string value;
};

using StepAction =
    std::variant<StartStep, NoteStep, PlaceStep, WalkStep, TeleportStep, MountStep, DismountStep,
                 TargetStep, LookStep, EventStep, ScriptEventStep, ShootStep, WhistleStep,
                 PromptStep, GiveStep, CarryStep, InteriorStep, SetStep, FrameTimeStep, HudStep,
                 RestartStep, SettingStep>;

struct Step {
  double atSeconds = 0.0;
  std::string action;  // as the script spells it, for the timeline and errors
  // What the timeline says the player does. Distances in it come from the
  // world when the step plays: {dog} is the player's distance from the
  // companion, {entity} from the step's entity, {dogTo} the companion's
  // distance from the step's entity.
  std::string say;
  StepAction what;
};

struct SessionScript {
  std::string title;
  std::vector<ScriptModel> models;
  std::vector<Landmark> landmarks;
  std::vector<Step> steps;
  // The facts this session is meant to show, by name.
  std::vector<std::string> facts;
};

// Reads a script; throws std::runtime_error naming the file, the step's
// index and action, and what is wrong.
SessionScript loadScript(const std::filesystem::path& file);
SessionScript parseScript(const std::string& text, const std::string& source);

}  // namespace sim::demo
