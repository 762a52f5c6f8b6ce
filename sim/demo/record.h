// What a played session leaves: the timeline and what was seen in the world
// (paths, orders, the HUD, and the outcomes the session's facts read).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/demo/script.h"
#include "sim/hud.h"

namespace sim::demo {

enum class LineKind { Note, Player, Dog, Prompt, Help, Notification, Log, World, Native };

struct TimelineLine {
  uint64_t timeMs = 0;  // session time: game time summed over restarts
  LineKind kind = LineKind::Note;
  std::string text;
};

struct PathPoint {
  float x = 0.0f;
  float y = 0.0f;
  uint64_t timeMs = 0;
  // The ped was moved there at once (a teleport), not by walking.
  bool jump = false;
};

struct Marker {
  std::string kind;  // "marked", "danger", "target", "spot", "bonded", "stay", "fight", "horse"
  std::string label;
  Point at;
};

// An order the companion was given, one per step of a task sequence.
struct DogOrder {
  uint64_t timeMs = 0;
  std::string kind;
  int32_t target = 0;
  std::optional<Point> point;
  std::string scenario;
};

struct HudSnapshot {
  std::string name;
  uint64_t timeMs = 0;
  std::vector<DrawnSprite> sprites;
  int32_t core = -1;  // the companion's health core then, -1 without one
};

// A walk on which the dog was meant to follow, and how near it kept.
struct FollowedWalk {
  uint64_t startMs = 0;
  int samples = 0;
  int near = 0;  // samples with the dog within kFollowNear of the player
  float farthest = 0.0f;
};

struct CoreChange {
  uint64_t timeMs = 0;
  int32_t from = 0;
  int32_t to = 0;
};

struct SatchelRemoval {
  uint64_t timeMs = 0;
  int64_t item = 0;
};

// The dog reached an animal the player shot and barked beside it.
struct MarkReached {
  std::string animal;
  float distance = 0.0f;
  uint64_t timeMs = 0;
};

struct MaxHealthRise {
  uint64_t timeMs = 0;
  int32_t from = 0;
  int32_t to = 0;
};

// A ped placed fighting the player: whether the dog went for it, and how
// its fight ended.
struct Fighter {
  std::string name;
  bool attacked = false;
  bool dead = false;
  bool fled = false;
};

struct SessionRecord {
  std::filesystem::path dataFolder;
  std::vector<TimelineLine> timeline;
  std::vector<PathPoint> playerPath;
  // One path per companion ped, in the order they came.
  std::vector<std::vector<PathPoint>> dogPaths;
  std::vector<Point> trackingLegs;
  std::vector<Marker> markers;
  std::vector<HudSnapshot> huds;
  std::vector<std::string> log;  // every log message, over restarts
  std::vector<DogOrder> dogOrders;
  // Bonded: the first companion was in the player's group with Dog.dat
  // holding it.
  bool bondedInGroupAndSaved = false;
  std::vector<FollowedWalk> followedWalks;
  std::vector<MarkReached> marks;
  std::vector<CoreChange> coreRises;
  std::vector<SatchelRemoval> satchelRemovals;
  // Carcasses the dog ate from (the game marked them after the meal).
  std::vector<uint64_t> carcassMealsMs;
  // The closest the companion came to the entity named for tracking, after
  // tracking began; negative when it never began.
  float trackingClosest = -1.0f;
  // The companion's maximum health going up while it stayed the same ped.
  std::vector<MaxHealthRise> maxHealthRises;
  std::vector<Fighter> fighters;
  // When, with every fighter out of the fight, the dog first fought no
  // more and was in the player's group.
  std::optional<uint64_t> backAfterFightMs;
  // The companion's shown name before each restart and right after it, and
  // Dog.dat as the restart found it.
  std::vector<std::string> namesBeforeRestart;
  std::vector<std::string> namesAfterRestart;
  std::vector<std::string> dogFilesAtRestart;
  // The last companion ped at the end: still in the player's group, still
  // marked as a companion.
  bool lastCompanionInGroup = false;
  bool lastCompanionMarked = false;
  bool hadCompanion = false;
  // Files of the data folder and the log as they stand at the end.
  std::map<std::string, std::string> finalFiles;
  // Session recordings the plug-in wrote (RecordSession=1), as
  // "recordings/game-N/<file name>" for the Nth game of the session.
  std::map<std::string, std::string> recordings;
  std::string fault;
  int restarts = 0;
};

// "Within a few units" of the player, for the following fact.
inline constexpr float kFollowNear = 10.0f;

std::string kindName(LineKind kind);
std::string formatTime(uint64_t timeMs);
// A number with one decimal, as the timeline and the facts print it.
std::string oneDecimal(float value);
float distanceBetween(const Position& a, const Position& b);

}  // namespace sim::demo
