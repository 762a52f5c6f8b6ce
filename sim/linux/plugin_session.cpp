#include "sim/linux/plugin_session.h"

#include <fstream>
#include <random>
#include <sstream>

#include "script/entry.h"
#include "storage/log.h"

namespace sim {
namespace fs = std::filesystem;

void* pluginModuleHandle() {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(0xB41D0000u));
}

std::string withoutTimeStamp(const std::string& line) {
  const auto end = line.find("] ");
  if (line.empty() || line[0] != '[' || end == std::string::npos) {
    return line;
  }
  return line.substr(end + 2);
}

PluginSession::PluginSession(GameOptions options) : game_(options) {}

PluginSession::~PluginSession() {
  if (attached_) {
    detach();
  }
}

void PluginSession::attach() {
  bm::onProcessAttach(pluginModuleHandle());
  attached_ = true;
}

void PluginSession::detach() {
  bm::onProcessDetach(pluginModuleHandle());
  attached_ = false;
}

void PluginSession::start() {
  if (!attached_) {
    attach();
  }
  // The script waits 500 ms before start-up; one more frame runs the first tick.
  const int frames = static_cast<int>(500 / game_.frameMs()) + 3;
  game_.runFrames(frames);
}

std::vector<std::string> PluginSession::logMessages() const {
  std::vector<std::string> messages;
  std::istringstream content(folder_.readFile(bm::kLogFileName));
  std::string line;
  while (std::getline(content, line)) {
    // Built for Windows, the log is written in text mode: CR LF line ends.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    messages.push_back(withoutTimeStamp(line));
  }
  return messages;
}

}  // namespace sim
