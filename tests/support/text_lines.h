// A text file of the repository line by line, as a reader sees it: CR LF
// and LF ends alike.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bm::testing {

inline std::vector<std::string> linesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace bm::testing
