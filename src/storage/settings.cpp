#include "storage/settings.h"

#include <fstream>

#include "storage/conversions.h"
#include "storage/data_file.h"
#include "storage/log.h"
#include "storage/parsed_cache.h"

namespace bm {

Settings settings;

namespace {

// Changed by loading and by every line taken; a value assigned in place
// elsewhere is caught by the cache's comparison of the value text.
uint64_t generation = 1;
ParsedCache parsed;

}  // namespace

void loadSettings(std::string_view path, std::span<const SettingDefault> defaults) {
  ++generation;
  settings.clear();
  for (const auto& [name, value] : defaults) {
    settings.insert_or_assign(std::string(name), std::string(value));
  }
  std::ifstream file{std::string(path)};
  if (!file.is_open()) {
    writeLog("Unable to load from data file, please make sure it exists.");
    return;
  }
  writeLog(std::string("loading settings file: ").append(path));
  std::string line;
  while (!file.eof()) {
    std::getline(file, line);
    if (file.fail() && !file.eof()) {
      break;  // would never reach the end
    }
    dropCarriageReturn(line);
    parseSettingLine(line);
  }
  writeLog("settings file loaded");
}

void parseSettingLine(std::string_view line) {
  if (line.empty()) {
    return;
  }
  switch (line.front()) {
    case '/':
    case ';':
    case '[':
    case '\\':
      return;
    default:
      break;
  }
  const LinePieces pieces = cutAtEquals(line);
  if (pieces.count != 2) {
    writeLog(cannotParseLineMessage(line));
    return;
  }
  ++generation;
  auto found = settings.find(pieces.key);
  if (found != settings.end()) {
    found->second.assign(pieces.value);
  } else {
    settings.emplace(std::string(pieces.key), std::string(pieces.value));
  }
}

std::string_view settingView(std::string_view name) {
  const auto found = settings.find(name);
  return found == settings.end() ? std::string_view() : std::string_view(found->second);
}

const char* settingCString(std::string_view name) {
  const auto found = settings.find(name);
  return found == settings.end() ? "" : found->second.c_str();
}

std::string settingText(std::string_view name) {
  return std::string(settingView(name));
}

bool settingBool(std::string_view name) {
  int number = 0;
  if (const ParsedNumber* kept = parsed.find(name, NumberKind::Int, generation, true)) {
    number = kept->intValue;
  } else {
    const auto found = settings.find(name);
    if (found == settings.end() || found->second.empty()) {
      return false;
    }
    number = toIntOf(found->second, kSettingsFileName, name);
    parsed.store(name, NumberKind::Int, generation, &found->second,
                 ParsedNumber{true, number, 0.0f});
  }
  return number != 0 && number != -1;
}

}  // namespace bm
