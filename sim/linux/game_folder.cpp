/*
 * Creates a uniquely named folder under the system's temporary directory and makes it the current
 * directory until the object is destroyed. The other methods resolve their paths against that
 * root, not the current directory. The current directory belongs to the whole process, so nested
 * folders must be destroyed in reverse order.
 */
#include "sim/linux/game_folder.h"

#include <fstream>
#include <random>
#include <sstream>

namespace sim {
namespace fs = std::filesystem;

GameFolder::GameFolder() : previousDirectory_(fs::current_path()) {
  std::random_device seed;
  const auto base = fs::temp_directory_path();
  for (;;) {
    root_ = base / ("brindlemoor-game-" + std::to_string(seed()));
    // False means the name is already taken, so another number is drawn; other failures throw and
    // end the loop.
    if (fs::create_directory(root_)) {
      break;
    }
  }
  fs::current_path(root_);
}

GameFolder::~GameFolder() {
  std::error_code ignored;
  // Steps out before deleting; the error code keeps failures from throwing out of the destructor.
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
  // A missing file reads as an empty string.
  std::ifstream file(root_ / relative, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::map<std::string, std::string> GameFolder::readFiles(const fs::path& relative) const {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root_ / relative)) {
    if (entry.is_regular_file()) {
      const std::string path = fs::relative(entry.path(), root_).generic_string();
      files[path] = readFile(path);
    }
  }
  return files;
}

bool GameFolder::exists(const fs::path& relative) const {
  return fs::exists(root_ / relative);
}

void GameFolder::remove(const fs::path& relative) {
  fs::remove_all(root_ / relative);
}

}  // namespace sim
