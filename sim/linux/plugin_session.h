// Runs the plug-in inside the simulated game, in a temporary game folder
// that becomes the process's current directory while the session lives.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sim/game.h"
#include "sim/linux/game_folder.h"

namespace sim {

class PluginSession {
 public:
  explicit PluginSession(GameOptions options = {});
  ~PluginSession();

  GameFolder& folder() { return folder_; }
  Game& game() { return game_; }
  World& world() { return game_.world(); }

  // Process attach and detach of the plug-in library.
  void attach();
  void detach();
  bool attached() const { return attached_; }

  // Attaches and runs frames until the script has passed its start-up wait
  // and run start-up (and its first tick when it started).
  void start();

  // The log file's current lines, without time stamps.
  std::vector<std::string> logMessages() const;

 private:
  GameFolder folder_;
  Game game_;
  bool attached_ = false;
};

// A fake module handle for the plug-in library.
void* pluginModuleHandle();

// Removes the "[d/m/yyyy h:m:s] " prefix of a log line.
std::string withoutTimeStamp(const std::string& line);

}  // namespace sim
