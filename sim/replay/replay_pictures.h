// What a replayed session showed, drawn from the recorded calls alone: a
// timeline of what the plug-in showed and ordered, the player's and the
// companion's paths on the demo's map, and the HUD meter as it drew it.
// Only what the calls say is drawn: positions the plug-in asked for, not
// the world between them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sim/demo/record.h"
#include "sim/replay/replay_host.h"

namespace sim::replay {

class SessionPictures {
 public:
  // Watches the replay's events.
  EventObserver observer();
  // The timeline, map.svg and hud.svg into `out` (a new or empty folder, or
  // one the demo or this wrote before); the reason when it may not.
  std::string write(const std::filesystem::path& out) const;

  const demo::SessionRecord& record() const { return record_; }
  std::string timeline() const;

 private:
  void see(const Event& event, uint64_t tick);
  void seeCall(const Call& call);
  void line(demo::LineKind kind, std::string text);

  demo::SessionRecord record_;
  uint64_t tick_ = 0;
  int64_t firstClock_ = -1;  // the monotonic clock at session time 0
  int64_t firstCalendar_ = -1;
  uint64_t nowMs_ = 0;
  int32_t player_ = 0;
  int32_t companion_ = 0;
  std::map<uint64_t, std::string> gameTexts_;  // a text value and its text
  std::map<int32_t, std::string> promptLabels_;
  std::map<int32_t, bool> promptShown_;
  std::map<std::string, bool> dictionaryLoaded_;
  uint64_t nextSampleMs_ = 0;
  int32_t core_ = -1;
  std::vector<DrawnSprite> sprites_;
  std::string lastHudLook_;
  uint64_t lastHudMs_ = 0;
};

}  // namespace sim::replay
