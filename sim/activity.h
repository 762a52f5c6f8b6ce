// What peds are doing: direct orders and task sequences, scenarios, looks,
// ended tasks and sounds; the player's speech lines; animation dictionaries
// and played clips; with the natives that order and ask about them.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/entities.h"

namespace sim {

// Script task hashes the task status query answers for.
inline constexpr uint32_t kScenarioInPlaceTask = 0x3B3A458F;  // SCRIPT_TASK_START_SCENARIO_IN_PLACE
inline constexpr uint32_t kPerformSequenceTask = 0x0E763797;  // SCRIPT_TASK_PERFORM_SEQUENCE
inline constexpr uint32_t kPlayAnimTask = 0x87B9A382;         // SCRIPT_TASK_PLAY_ANIM

// Answers of the task status query.
inline constexpr int32_t kTaskPerforming = 1;
inline constexpr int32_t kTaskFinished = 7;

// How a task moves its ped: straight toward the point, or toward the entity
// plus the offset, at unitsPerSecond, until within stopRange.
struct Movement {
  bool toEntity = false;
  Position point;
  int32_t entity = 0;
  Position offset;
  float unitsPerSecond = 0.0f;
  float stopRange = 0.0f;
  // A go-to ends on arrival; a follow keeps following.
  bool endsOnArrival = true;
};

// What a step leaves in the world when it ends: a turn leaves the ped facing
// its point or target; a set-down leaves the carried entity at the point.
enum class StepEffect { None, Face, SetDown };

// A task given to a ped, directly or as a step of a sequence. A step lasts
// stepMs of the sequence's time (-1: until the ped is given another order);
// a look starts and ends its step at once, as secondary tasks do. A moving
// step lasts until its ped arrives, at most stepMs (its time limit).
struct PedTask {
  std::string kind;  // "scenario", "look", "anim", or another area's step name
  uint32_t scriptTask = 0;
  uint32_t scenario = 0;
  int32_t target = 0;
  int32_t durationMs = -1;
  int32_t stepMs = -1;
  std::vector<uint64_t> args;
  std::optional<Movement> move;
  Position point;
  StepEffect effect = StepEffect::None;
  bool effectApplied = false;
};

struct TaskSequence {
  int32_t handle = 0;
  std::vector<PedTask> steps;
  bool closed = false;
  int performances = 0;
};

struct PedActivity {
  std::optional<PedTask> order;  // the direct order, replaced by each new one
  uint64_t orderStartMs = 0;
  int32_t sequence = 0;  // the sequence performed, 0 when none
  std::vector<PedTask> sequenceSteps;
  uint64_t sequenceStartMs = 0;
  std::optional<PedTask> look;  // a direct look
  uint64_t lookStartMs = 0;
  int endedTasks = 0;
  int clearedTasks = 0;  // cleared at once, rather than ended
  int clearedLooks = 0;
};

struct VocalizedSound {
  int32_t ped = 0;
  std::string sound;
  uint64_t frame = 0;
};

struct SpokenLine {
  int32_t speaker = 0;
  std::string line;
  uint64_t slot1 = 0;
  // The game reads all eight slots of the block it is given.
  std::array<uint64_t, 8> block{};
  uint64_t frame = 0;
};

struct PedActivityState {
  // The game's pool of task sequences; opening one more yields handle 0.
  static constexpr std::size_t kSequencePoolSize = 64;

  std::map<int32_t, PedActivity> peds;
  std::map<int32_t, TaskSequence> sequences;  // opened and not yet released
  int32_t building = 0;                       // the open sequence tasks for ped 0 go into
  int32_t nextSequence = 1;
  int sequencesOpened = 0;
  int sequencesReleased = 0;
  int exhaustedOpens = 0;
  int strayTasks = 0;  // given to ped 0 with no sequence open

  std::vector<VocalizedSound> sounds;
  std::vector<SpokenLine> speech;
  std::vector<SpokenLine> rejectedSpeech;  // blocks the game would not accept

  // Gives a task to the ped, or to the open sequence for ped 0.
  void give(int32_t ped, PedTask task, uint64_t nowMs);
  void perform(int32_t ped, int32_t sequence, uint64_t nowMs);
  void endTasks(int32_t ped);
  // Stops everything at once, as endTasks does; counted apart.
  void clearTasks(int32_t ped);
  void clearLook(int32_t ped);
  // The ped's current sequence step and the game time at which it began;
  // nullptr when the ped performs no sequence or has done every step.
  PedTask* currentStep(int32_t ped, uint64_t nowMs, uint64_t* startMs = nullptr);
  PedActivity* activityOf(int32_t ped);
  // The ped's step in its sequence; -1 when it performs none or has done
  // them all.
  int32_t sequenceProgress(int32_t ped, uint64_t nowMs) const;
  // The scenario the ped uses now (its direct order or its current step).
  uint32_t scenarioInUse(int32_t ped, uint64_t nowMs) const;
  // The entity the ped looks at now, 0 when none.
  int32_t lookTarget(int32_t ped, uint64_t nowMs) const;
  int32_t taskStatus(int32_t ped, uint32_t scriptTask, uint64_t nowMs) const;
  std::size_t openSequences() const { return sequences.size(); }
  // The ped has done its sequence (a test's shortcut through game time).
  void finishSequence(int32_t ped);

 private:
  const PedActivity* find(int32_t ped) const;
};

// A dictionary that loads some frames after it is first requested, or never.
struct StreamedDictionary {
  int loadFrames = 3;
  bool neverLoads = false;
  std::optional<uint64_t> requestedFrame;
  int requests = 0;
};

struct ClipPlay {
  int32_t ped = 0;
  std::string dictionary;
  std::string clip;
  float blendIn = 0.0f;
  float blendOut = 0.0f;
  int32_t durationMs = 0;
  int32_t flags = 0;
  bool dictionaryLoaded = false;
  uint64_t frame = 0;
};

struct AnimationState {
  std::map<std::string, StreamedDictionary> dictionaries;
  int defaultLoadFrames = 3;
  std::vector<ClipPlay> plays;

  void loadsAfter(const std::string& name, int frames);
  void neverLoads(const std::string& name);
  void alreadyLoaded(const std::string& name);
  void request(const std::string& name, uint64_t frame);
  bool loaded(const std::string& name, uint64_t frame) const;
};

}  // namespace sim
