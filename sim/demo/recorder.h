// Watches a played session frame by frame and writes its record: the
// timeline (log, help texts, notifications, prompts, the dog's orders), the
// paths, and the outcomes in the world the facts are checked from.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/demo/record.h"
#include "sim/linux/plugin_session.h"

namespace sim::demo {

class Recorder {
 public:
  Recorder(SessionRecord& record, bool trace, std::function<void(const TimelineLine&)> onLine);

  // A game starts in this session, at offsetMs of session time.
  void begin(PluginSession& session, uint64_t offsetMs);
  // The game is about to quit (for a restart).
  void beforeRestart();
  // After every frame.
  void observe();
  // Keeps the data files and the log as they stand, at the end.
  void finish();

  uint64_t now() const;
  void line(LineKind kind, std::string text);

  // Told by the runner as the script plays.
  void named(int32_t entity, const std::string& name);
  std::string nameOf(int32_t entity) const;
  int32_t companion() const { return companion_; }
  void walkStarted(bool dogFollows);
  void walkEnded();
  void playerJumped() { playerJumped_ = true; }
  void shot(int32_t animal, const std::string& mark);
  void trackingTarget(int32_t target);
  void trackingOrdered(bool ordered) { tracking_ = ordered; }
  void marker(const std::string& kind, const std::string& label, int32_t entity);
  void hud(const std::string& name);
  // A ped placed fighting the player.
  void fighter(int32_t entity, const std::string& name);

 private:
  World& world() { return session_->world(); }
  void observeTrace();
  void observeMessages();
  void readLog();
  void observeCompanion();
  void observePrompts();
  void observeOrders();
  void addOrder(const PedTask& task, std::string& text);
  void observeOutcomes();
  void checkBonded();
  void samplePaths();
  void observeFights();

  SessionRecord& record_;
  bool trace_ = false;
  std::function<void(const TimelineLine&)> onLine_;
  PluginSession* session_ = nullptr;
  uint64_t offsetMs_ = 0;

  std::map<int32_t, std::string> names_;
  std::size_t logSeen_ = 0;
  std::uintmax_t logSize_ = 0;
  std::size_t helpSeen_ = 0;
  std::size_t notificationsSeen_ = 0;
  std::size_t teleportsSeen_ = 0;
  std::map<int32_t, int> promptStates_;
  int32_t companion_ = 0;
  int32_t lastCompanion_ = 0;
  std::string companionName_;
  struct OrderSeen {
    std::string kind;
    int32_t target = 0;
    uint64_t startMs = 0;
    int32_t sequence = 0;
    bool operator==(const OrderSeen&) const = default;
  };
  std::optional<OrderSeen> lastOrder_;
  bool tracking_ = false;
  int32_t trackTarget_ = 0;
  bool awaitingRestoredName_ = false;
  uint64_t nextSampleMs_ = 0;
  bool playerJumped_ = false;
  bool dogJumped_ = false;
  std::optional<FollowedWalk> walk_;
  // Shot animals the dog is to mark, and those it reached.
  std::vector<std::pair<int32_t, std::string>> toMark_;
  int32_t lastCore_ = -1;
  int32_t lastMaxHealth_ = -1;
  // This game's fighters: entity and index into the record's fighters.
  std::vector<std::pair<int32_t, std::size_t>> fighters_;
  std::map<int64_t, int64_t> satchel_;
  std::vector<int32_t> mealsSeen_;
};

}  // namespace sim::demo
