// A game clock for the log and a temporary game folder as the current
// directory, for tests that drive the data files and settings directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "sim/linux/plugin_session.h"
#include "storage/data_file.h"
#include "storage/log.h"
#include "tests/support/plugin_test.h"

namespace bm::testing {

class StorageTest : public ::testing::Test {
 protected:
  StorageTest() { failOnSimFault(game); }

  std::vector<std::string> log() const {
    std::vector<std::string> messages;
    std::istringstream content(folder.readFile(kLogFileName));
    std::string line;
    while (std::getline(content, line)) {
      messages.push_back(sim::withoutTimeStamp(line));
    }
    return messages;
  }

  // A data file on `path` holding `content`, loaded; `loaded` tells the result.
  std::unique_ptr<DictDataFile> loadFile(const std::string& path, const std::string& content,
                                         bool* loaded = nullptr) {
    folder.writeFile(path, content);
    auto file = std::make_unique<DictDataFile>(path);
    const bool result = file->load();
    if (loaded != nullptr) {
      *loaded = result;
    }
    return file;
  }

  sim::Game game;
  sim::GameFolder folder;
};

}  // namespace bm::testing
