#include "sim/linux/plugin_session.h"

#include <fstream>
#include <random>
#include <sstream>

#include "host/entry.h"
#include "storage/log.h"

namespace sim {
namespace fs = std::filesystem;

GameFolder::GameFolder() : previousDirectory_(fs::current_path()) {
  std::random_device seed;
  const auto base = fs::temp_directory_path();
  for (;;) {
    root_ = base / ("brindlemoor-game-" + std::to_string(seed()));
    if (fs::create_directory(root_)) {
      break;
    }
  }
  fs::current_path(root_);
}

GameFolder::~GameFolder() {
  std::error_code ignored;
  fs::current_path(previousDirectory_, ignored);
  fs::remove_all(root_, ignored);
}

void GameFolder::installDataFolder(const fs::path& source) {
  fs::copy(source, root_ / "Brindlemoor", fs::copy_options::recursive);
}

void GameFolder::writeFile(const fs::path& relative, std::string_view content) {
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string GameFolder::readFile(const fs::path& relative) const {
  std::ifstream file(root_ / relative, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

bool GameFolder::exists(const fs::path& relative) const {
  return fs::exists(root_ / relative);
}

void GameFolder::remove(const fs::path& relative) {
  fs::remove_all(root_ / relative);
}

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
