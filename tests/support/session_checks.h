// What no session may do, whatever its files and settings hold: hand the
// game a negative or -999 health, a maximum health of 0 or less, or a health
// core outside 0 to 100; save a record with such a health; write Dog.dat more
// often than the drain interval allows; let the log grow without bound.
// Shared by the fuzz target and the soak, on Linux and in the stand-in host.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "brindlemoor_api.h"
#include "host/native_catalogue.h"
#include "sim/game.h"

namespace bm::checks {

// Watches every native call of the game it is attached to; the first bad
// argument is kept.
class NativeArguments {
 public:
  void attach(sim::Game& game) { game.observeCalls(&NativeArguments::observe, this); }
  const std::string& failure() const { return failure_; }

 private:
  static void observe(void* context, sim::Hash hash, const uint64_t* args, std::size_t count,
                      const uint64_t*) {
    auto& self = *static_cast<NativeArguments*>(context);
    if (!self.failure_.empty() || count < 2) {
      return;
    }
    const auto value = [&](std::size_t i) { return static_cast<int32_t>(args[i]); };
    if (hash == native::SET_ENTITY_HEALTH && value(1) < 0) {
      self.failure_ = "SET_ENTITY_HEALTH " + std::to_string(value(1));
    } else if (hash == native::SET_ENTITY_MAX_HEALTH && value(1) <= 0) {
      self.failure_ = "SET_ENTITY_MAX_HEALTH " + std::to_string(value(1));
    } else if (hash == native::DECOR_SET_INT && count >= 3 && args[1] != 0 &&
               std::strcmp(reinterpret_cast<const char*>(static_cast<uintptr_t>(args[1])),
                           BRINDLEMOOR_HEALTH_CORE_VALUE) == 0 &&
               (value(2) < 0 || value(2) > 100)) {
      self.failure_ = "health core value " + std::to_string(value(2));
    }
  }

  std::string failure_;
};

// The key=value lines of a data file's text.
inline std::map<std::string, std::string> fields(std::string_view text) {
  std::map<std::string, std::string> found;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    while (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      found[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return found;
}

// A record the plug-in saved: "" when its health numbers are sane.
inline std::string savedRecordFault(const std::string& text) {
  const auto record = fields(text);
  const auto number = [&](const char* key, long& value) {
    const auto found = record.find(key);
    if (found == record.end()) {
      return false;
    }
    char* end = nullptr;
    value = std::strtol(found->second.c_str(), &end, 10);
    return true;
  };
  long value = 0;
  if (record.count("model") == 0) {
    return "";
  }
  if (number("max_health", value) && value <= 0) {
    return "max_health=" + std::to_string(value);
  }
  if (number("health_core", value) && (value < 0 || value > 100)) {
    return "health_core=" + std::to_string(value);
  }
  return "";
}

// How often a line occurs in the log, the times the log only counted
// ("\"<line>\" repeated N more times") included.
inline int countLines(const std::string& log, std::string_view line) {
  int count = 0;
  for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    const std::string_view counted = "\" repeated ";
    if (at > 0 && log[at - 1] == '"' && log.compare(end, counted.size(), counted) == 0) {
      count += std::atoi(log.c_str() + end + counted.size());
    } else {
      ++count;
    }
  }
  return count;
}

// The drain interval a drawn core_drain_rate can give at the shortest: its
// own number when it is one in the accepted range, else a second (so that a
// bound from it is never too tight).
inline long shortestDrainSeconds(const std::string& drawn) {
  char* end = nullptr;
  const long value = std::strtol(drawn.c_str(), &end, 10);
  return end != drawn.c_str() && value >= 1 && value <= 86400 ? value : 1;
}

}  // namespace bm::checks
