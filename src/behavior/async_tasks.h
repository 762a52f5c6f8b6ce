// Long-running things the companion does that need watching frame by frame:
// tracking a scent, waiting seated outside a building, warning of a danger.
// The manager holds at most one task and drives it once per tick; no
// operation blocks, the game carries out the dog's actions between ticks.
#pragma once

#include <cstdint>
#include <memory>

namespace bm {

class AsyncCompanionTask {
 public:
  explicit AsyncCompanionTask(int32_t companion) : ped_(companion) {}
  virtual ~AsyncCompanionTask() = default;
  AsyncCompanionTask(const AsyncCompanionTask&) = delete;
  AsyncCompanionTask& operator=(const AsyncCompanionTask&) = delete;

  // In the game's slot order: update, isDone, hasFailed, isRunning, finish.
  virtual void update() {}
  virtual bool isDone() = 0;
  virtual bool hasFailed() { return false; }
  virtual bool isRunning() { return !isDone() && !hasFailed(); }
  // The task that follows, or none.
  virtual std::unique_ptr<AsyncCompanionTask> finish() { return nullptr; }

  int32_t ped() const { return ped_; }

 private:
  int32_t ped_;
};

// Follows the scent to the target in legs of at most 32 units.
class TrackEntityAsyncTask final : public AsyncCompanionTask {
 public:
  TrackEntityAsyncTask(int32_t companion, int32_t target, float leashDistance);
  void update() override;
  bool isDone() override;
  bool hasFailed() override;

  int32_t target() const { return target_; }
  float leashDistance() const { return leashDistance_; }

 private:
  void planLeg();

  int32_t target_;
  float leashDistance_;
};

// Sits until the awaited ped has left the interior.
class WaitOutsideInteriorAsyncTask final : public AsyncCompanionTask {
 public:
  WaitOutsideInteriorAsyncTask(int32_t companion, int32_t awaitedPed);
  bool isDone() override;
  std::unique_ptr<AsyncCompanionTask> finish() override;

  int32_t awaitedPed() const { return awaitedPed_; }

 private:
  int32_t awaitedPed_;
};

// Faces the danger and plays the warning scenario (its name's hash) for
// durationMs.
class WarnAsyncTask final : public AsyncCompanionTask {
 public:
  WarnAsyncTask(int32_t companion, int32_t target, int32_t durationMs, uint32_t scenario);
  bool isDone() override;

  int32_t target() const { return target_; }
  int32_t durationMs() const { return durationMs_; }

 private:
  int32_t target_;
  int32_t durationMs_;
};

enum class TaskStep { None, Running, Finished, Failed };

// One tick of the manager's drive: none → nothing; running → update; done
// (asked again) → replaced by what finish returns; failed → dropped.
TaskStep driveCompanionTask(std::unique_ptr<AsyncCompanionTask>& task);

}  // namespace bm
