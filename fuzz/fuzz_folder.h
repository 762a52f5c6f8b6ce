// What every fuzz target needs: a game whose clock stamps the log lines and
// a temporary folder for the input file, kept for the whole run.
//
// The folder is addressed by absolute path and the working directory is left
// alone, since libFuzzer reads its corpus by relative path after the first
// input has run. The log goes to the working directory (make fuzz runs each
// target in build/fuzz/<target>) and starts empty at every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "sim/game.h"
#include "storage/log.h"

namespace bm::fuzz {

class FuzzFolder {
 public:
  FuzzFolder() {
    std::random_device seed;
    do {
      root_ =
          std::filesystem::temp_directory_path() / ("brindlemoor-fuzz-" + std::to_string(seed()));
    } while (!std::filesystem::create_directory(root_));
  }
  ~FuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  // Writes the input as the file `name` and gives its path.
  std::string write(std::string_view name, const uint8_t* data, std::size_t size) {
    const std::filesystem::path path = root_ / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
  }

 private:
  std::filesystem::path root_;
};

inline std::string prepare(std::string_view name, const uint8_t* data, std::size_t size) {
  static sim::Game game;
  static FuzzFolder folder;
  resetLog();
  return folder.write(name, data, size);
}

}  // namespace bm::fuzz
