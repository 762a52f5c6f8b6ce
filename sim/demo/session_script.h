// A scripted play session over the simulated game: a JSON file of timed
// steps (place entities, move the player, fire game events, press and hold
// prompts, answer the keyboard, change the world) that a runner plays frame
// by frame, recording a readable timeline, the paths walked and the HUD as
// drawn. The demo prints and draws what it recorded; the session test
// checks facts from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/companion_state.h"
#include "sim/entities.h"
#include "sim/linux/plugin_session.h"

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

// One step as the script gives it: its time, its action, what the timeline
// says of it, and its whole object, read by the action when it runs.
struct Step {
  double atSeconds = 0.0;
  std::string action;
  std::string say;
  nlohmann::json fields;
};

struct SessionScript {
  std::string title;
  std::vector<ScriptModel> models;
  std::vector<Landmark> landmarks;
  std::vector<Step> steps;
};

// Reads a script; throws std::runtime_error naming the file and what is wrong.
SessionScript loadScript(const std::filesystem::path& file);
SessionScript parseScript(const std::string& text, const std::string& source);

enum class LineKind { Note, Player, Dog, Prompt, Help, Notification, Log, World, Native };

struct TimelineLine {
  uint64_t timeMs = 0;  // session time: game time summed over restarts
  LineKind kind = LineKind::Note;
  std::string text;
};

struct PathPoint {
  float x = 0.0f;
  float y = 0.0f;
};

struct Marker {
  std::string kind;  // "marked", "danger", "target", "dog", "spot"
  std::string label;
  PathPoint at;
};

// An order the companion was given, one per step of a task sequence.
struct DogOrder {
  uint64_t timeMs = 0;
  std::string kind;
  int32_t target = 0;
  std::optional<PathPoint> point;
  std::string scenario;
};

struct HudSnapshot {
  std::string name;
  uint64_t timeMs = 0;
  std::vector<DrawnSprite> sprites;
};

struct SessionRecord {
  std::vector<TimelineLine> timeline;
  std::vector<PathPoint> playerPath;
  // One path per companion ped, in the order they came.
  std::vector<std::vector<PathPoint>> dogPaths;
  std::vector<PathPoint> trackingLegs;
  std::vector<Marker> markers;
  std::vector<HudSnapshot> huds;
  std::vector<std::string> log;  // every log message, over restarts
  std::vector<DogOrder> dogOrders;
  // The closest the companion came to the entity named for tracking, after
  // tracking began; negative when it never began.
  float trackingClosest = -1.0f;
  // The companion's shown name right after each restart.
  std::vector<std::string> namesAfterRestart;
  // Files of the data folder and the log as they stand at the end.
  std::map<std::string, std::string> finalFiles;
  std::string fault;
  int restarts = 0;
};

struct RunOptions {
  std::filesystem::path dataFolder;
  bool trace = false;
  // Called with each timeline line as it is recorded (the demo prints them).
  std::function<void(const TimelineLine&)> onLine;
};

// Plays the script; a sim fault or a step that cannot run stops the play
// and is kept in the record's fault.
SessionRecord playScript(const SessionScript& script, const RunOptions& options);

// What the session is meant to show, read from its record: each fact with
// whether it held and what was seen.
struct Fact {
  std::string name;
  bool held = false;
  std::string seen;
};
std::vector<Fact> sessionFacts(const SessionRecord& record);

std::string kindName(LineKind kind);
std::string formatTime(uint64_t timeMs);

// The pictures: a top-down map of the paths and an image of the HUD meter
// at the recorded moments.
std::string mapSvg(const SessionScript& script, const SessionRecord& record);
std::string hudSvg(const SessionRecord& record);

}  // namespace sim::demo
