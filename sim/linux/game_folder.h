// A temporary game folder that is the process's current directory while it
// lives: where a session's data folder and log are.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace sim {

class GameFolder {
 public:
  GameFolder();
  ~GameFolder();
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Copies a data folder in as "Brindlemoor".
  void installDataFolder(const std::filesystem::path& source);
  void writeFile(const std::filesystem::path& relative, std::string_view content);
  std::string readFile(const std::filesystem::path& relative) const;
  // Every regular file under a folder of the game folder, by its path
  // relative to the game folder ("Brindlemoor/Lang/de.dat"), with its bytes.
  std::map<std::string, std::string> readFiles(const std::filesystem::path& relative) const;
  bool exists(const std::filesystem::path& relative) const;
  void remove(const std::filesystem::path& relative);

 private:
  std::filesystem::path root_;
  std::filesystem::path previousDirectory_;
};

}  // namespace sim
