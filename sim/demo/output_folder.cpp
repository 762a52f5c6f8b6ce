#include "sim/demo/output_folder.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace sim::demo {
namespace {

namespace fs = std::filesystem;

// What the demo wrote at the top of its folder before it left a marker: the
// files only it makes, the log and the data folder.
constexpr std::array<std::string_view, 3> kEarlierOwnFiles = {"timeline.txt", "map.svg", "hud.svg"};
constexpr std::array<std::string_view, 5> kEarlierOutput = {"timeline.txt", "map.svg", "hud.svg",
                                                            "Brindlemoor.log", "Brindlemoor"};

// The path's names, resolved as far as it exists, without "." and "..".
std::vector<std::string> namesOf(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
  if (error) {
    resolved = fs::absolute(path).lexically_normal();
  }
  std::vector<std::string> names;
  for (const fs::path& name : resolved) {
    if (!name.empty() && name != ".") {
      names.push_back(name.string());
    }
  }
  return names;
}

bool isOrLiesInside(const fs::path& inner, const fs::path& outer) {
  const std::vector<std::string> in = namesOf(inner);
  const std::vector<std::string> out = namesOf(outer);
  return in.size() >= out.size() && std::equal(out.begin(), out.end(), in.begin());
}

// A folder as the demo left it before it wrote a marker: its timeline and
// pictures, and nothing the demo did not write.
bool isEarlierOutput(const fs::path& out) {
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string name = entry.path().filename().string();
    if (std::find(kEarlierOutput.begin(), kEarlierOutput.end(), name) == kEarlierOutput.end()) {
      return false;
    }
  }
  std::error_code error;
  return std::all_of(kEarlierOwnFiles.begin(), kEarlierOwnFiles.end(),
                     [&](std::string_view name) { return fs::is_regular_file(out / name, error); });
}

// A marker's line that names a file inside the folder.
bool isInside(const fs::path& relative) {
  if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
    return false;
  }
  return std::none_of(relative.begin(), relative.end(),
                      [](const fs::path& name) { return name == ".."; });
}

void removeEarlierOutput(const fs::path& out) {
  const fs::path marker = out / kOutputMarker;
  if (!fs::exists(marker)) {
    if (isEarlierOutput(out)) {
      for (const std::string_view name : kEarlierOutput) {
        fs::remove_all(out / name);
      }
    }
    return;
  }
  std::ifstream listed(marker, std::ios::binary);
  std::string line;
  while (std::getline(listed, line)) {
    const fs::path relative(line);
    if (line.empty() || line[0] == '#' || !isInside(relative)) {
      continue;
    }
    const fs::path file = out / relative;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (!fs::is_regular_file(status) && !fs::is_symlink(status)) {
      continue;
    }
    fs::remove(file, error);
    // The folders of its path it leaves empty, never the output folder.
    for (fs::path folder = relative.parent_path();
         !folder.empty() && fs::is_empty(out / folder, error); folder = folder.parent_path()) {
      fs::remove(out / folder, error);
    }
  }
}

void writeFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out.flush()) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace

std::string outputRefusal(const fs::path& out, const fs::path& data) {
  if (isOrLiesInside(out, data)) {
    return "--out " + out.string() + " is the data folder " + data.string() +
           " or lies inside it: the demo would write over the data it plays; choose another "
           "folder";
  }
  std::error_code error;
  if (!fs::exists(out, error)) {
    return "";
  }
  if (!fs::is_directory(out, error)) {
    return "--out " + out.string() + " exists and is no folder";
  }
  if (fs::is_empty(out, error) || fs::exists(out / kOutputMarker, error) || isEarlierOutput(out)) {
    return "";
  }
  return "--out " + out.string() + " exists and was not made by the demo (it holds no " +
         kOutputMarker + "); choose a new or an empty folder";
}

void writeOutput(const fs::path& out, const std::map<std::string, std::string>& files) {
  fs::create_directories(out);
  removeEarlierOutput(out);
  // The marker first: whatever of the output is written, it is listed.
  std::string marker =
      "# Written by brindlemoor_demo, which removes these files before it writes here again.\n";
  for (const auto& [name, content] : files) {
    marker += name + "\n";
  }
  writeFile(out / kOutputMarker, marker);
  for (const auto& [name, content] : files) {
    writeFile(out / name, content);
  }
}

}  // namespace sim::demo
