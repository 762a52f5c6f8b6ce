#include "storage/settings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "storage/conversions.h"
#include "storage/data_file.h"
#include "storage/file_access.h"
#include "storage/game_controls.h"
#include "storage/language.h"
#include "storage/log.h"
#include "storage/name_suggestions.h"
#include "storage/parsed_cache.h"
#include "storage/utf8.h"

namespace bm {

Settings settings;

namespace settings_detail {

uint64_t generation = 1;
std::array<KeptSwitch, settingSwitchNames.size()> keptSwitches;

}  // namespace settings_detail

namespace {

using settings_detail::generation;
// Holds the addresses of values inside `settings` beside their numbers, so an entry may be erased
// only once the generation has moved on from the one they were kept in.
ParsedCache parsed;

// What the last load read, so that a reload can tell an unchanged file: a
// stamp that is not known stands for a file that could not be opened.
struct FileSignature {
  std::string path;
  ContentStamp stamp;
};
FileSignature lastLoaded;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast matters: tolower is undefined for a negative char, which a byte above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The words players write for a switch: 1 or 0, or -1 for none of them.
int switchWord(std::string_view value) {
  for (const char* on : {"true", "yes", "on"}) {
    if (equalsIgnoringCase(value, on)) {
      return 1;
    }
  }
  for (const char* off : {"false", "no", "off"}) {
    if (equalsIgnoringCase(value, off)) {
      return 0;
    }
  }
  return -1;
}

// A text from the file as the log shows it: a long one is cut.
std::string_view shown(std::string_view text) {
  return utf8Cut(text, 100);
}

// "'<name>' is '<value>', <fault>", built by appending (GCC 12 warns of
// overlapping copies in a chain of + on a temporary).
std::string quotedFault(std::string_view name, std::string_view value, std::string_view fault) {
  std::string text = "'";
  text.append(name).append("' is '").append(shown(value)).append("', ").append(fault);
  return text;
}

std::string controlFault(const SettingDefault& row, std::string_view value) {
  std::string fault = "not a game control";
  const GameControl* nearest = nearestGameControl(value);
  if (nearest != nullptr) {
    fault.append(" (did you mean '").append(nearest->name).append("'");
    if (!nearest->key.empty()) {
      fault.append(", key ").append(nearest->key);
    }
    fault += "?)";
  }
  return quotedFault(row.name, value, fault);
}

// Why the value cannot be used, or the empty text when it can; a switch is
// turned into its number's text, so every later read converts that.
std::string checkSetting(const SettingDefault& row, std::string& value) {
  double number = 0.0;
  NumberFault fault = NumberFault::None;
  switch (row.kind) {
    case SettingKind::Switch: {
      int on = 0;
      fault = switchNumber(value, on);
      if (fault == NumberFault::None) {
        value = std::to_string(on);
        return {};
      }
      if (fault == NumberFault::OutOfRange) {
        return quotedFault(row.name, value, "out of range");
      }
      break;
    }
    case SettingKind::Number:
      fault = checkNumber(value, true, row.least, row.greatest, false, number);
      break;
    case SettingKind::Key:
      if (value.empty() || keyCodeOf(value) != 0) {
        return {};
      }
      return quotedFault(row.name, value, "not a key name");
    case SettingKind::Text:
      return {};
    case SettingKind::Language:
      if (isLanguageCode(value)) {
        return {};
      }
      return quotedFault(row.name, value, "not a language code");
    case SettingKind::Control:
      if ((value.empty() && row.value.empty()) ||
          (!value.empty() && findGameControl(value) != nullptr)) {
        return {};
      }
      return controlFault(row, value);
  }
  if (fault == NumberFault::None) {
    return {};
  }
  if (fault == NumberFault::Missing) {
    fault = NumberFault::NotANumber;  // an empty value where a number is read
  }
  return describeNumberFault(row.name, shown(value), fault, row.least, row.greatest);
}

// Reports of one kind for one file: the first kReportsPerFile are logged,
// the rest counted in one line at the end.
class CappedReports {
 public:
  explicit CappedReports(const char* more) : more_(more) {}
  void report(const std::string& line) {
    if (logged_ < kReportsPerFile) {
      ++logged_;
      writeLog(line);
    } else {
      ++unlogged_;
    }
  }
  // Whether the next report would be logged: building it can be skipped.
  bool logs() const { return logged_ < kReportsPerFile; }
  void count() { ++unlogged_; }
  void finish() const {
    if (unlogged_ > 0) {
      writeLog("and " + std::to_string(unlogged_) + " more " + more_);
    }
  }

 private:
  const char* more_;
  int logged_ = 0;
  long unlogged_ = 0;
};

// One load of the file: the line each known setting was last given on, and
// what was reported.
struct SettingsLoad {
  std::span<const SettingDefault> defaults;
  std::vector<int> givenOn;  // per row; 0: not given
  int problems = 0;
  CappedReports badLines{"lines that cannot be parsed"};
  CappedReports unknownNames{"unknown settings ignored"};
  CappedReports givenTwice{"settings given twice"};
};

std::size_t rowIndex(std::span<const SettingDefault> defaults, std::string_view name) {
  for (std::size_t i = 0; i < defaults.size(); ++i) {
    if (defaults[i].name == name) {
      return i;
    }
  }
  return defaults.size();
}

void reportUnknown(SettingsLoad& load, std::string_view name) {
  if (!load.unknownNames.logs()) {
    load.unknownNames.count();
    return;
  }
  std::string line = "unknown setting '";
  line.append(shown(name)).append("' ignored");
  NearestName nearest(name);
  for (const SettingDefault& row : load.defaults) {
    nearest.consider(row.name);
  }
  if (!nearest.best().empty()) {
    line.append("; did you mean '").append(nearest.best()).append("'?");
  }
  load.unknownNames.report(line);
}

void reportGivenTwice(SettingsLoad& load, std::string_view name, int first, int again) {
  if (!load.givenTwice.logs()) {
    load.givenTwice.count();
    return;
  }
  std::string line = kSettingsFileName;
  line.append(": '").append(name).append("' is given on line ").append(std::to_string(first));
  line.append(" and again on line ").append(std::to_string(again)).append("; line ");
  line.append(std::to_string(again)).append(" is used");
  load.givenTwice.report(line);
}

// A line of the settings file, blanks around it dropped: nothing to take
// (blank, or a comment), a name and a value, or a line that cannot be parsed.
struct SettingLine {
  enum Kind { Nothing, Setting, Bad } kind = Nothing;
  std::string_view line;
  std::string_view name;
  std::string_view value;
};

SettingLine splitSettingLine(std::string_view text) {
  SettingLine split;
  split.line = trimBlanks(text);
  if (split.line.empty()) {
    return split;
  }
  switch (split.line.front()) {
    case '/':
    case ';':
    case '#':
    case '[':
    case '\\':
      return split;
    default:
      break;
  }
  LinePieces pieces = cutAtEquals(split.line);
  // "Name=" clears a setting: its value is the empty text.
  if (pieces.count == 1 && split.line.back() == '=') {
    pieces.count = 2;
    pieces.value = {};
  }
  if (pieces.count != 2) {
    split.kind = SettingLine::Bad;
    return split;
  }
  split.kind = SettingLine::Setting;
  split.name = trimBlanks(pieces.key);
  split.value = trimBlanks(pieces.value);
  return split;
}

// One line of the file: comments skipped, a known setting taken (the last
// of its lines wins), anything else reported.
void takeSettingLine(SettingsLoad& load, std::string_view text, int number) {
  const SettingLine split = splitSettingLine(text);
  if (split.kind == SettingLine::Nothing) {
    return;
  }
  if (split.kind == SettingLine::Bad) {
    ++load.problems;
    if (load.badLines.logs()) {
      load.badLines.report(cannotParseLineMessage(shown(split.line)));
    } else {
      load.badLines.count();
    }
    return;
  }
  const std::string_view name = split.name;
  const std::size_t row = rowIndex(load.defaults, name);
  if (row == load.defaults.size()) {
    ++load.problems;
    reportUnknown(load, name);
    return;
  }
  if (load.givenOn[row] != 0) {
    ++load.problems;
    reportGivenTwice(load, name, load.givenOn[row], number);
  }
  load.givenOn[row] = number;
  settings.find(name)->second.assign(split.value);
}

// Checks every setting the file gave, in the order of its lines; a bad
// value is logged and replaced by the default.
void checkGivenValues(SettingsLoad& load) {
  std::vector<std::size_t> given;
  for (std::size_t row = 0; row < load.defaults.size(); ++row) {
    if (load.givenOn[row] != 0) {
      given.push_back(row);
    }
  }
  std::sort(given.begin(), given.end(),
            [&load](std::size_t a, std::size_t b) { return load.givenOn[a] < load.givenOn[b]; });
  for (const std::size_t index : given) {
    const SettingDefault& row = load.defaults[index];
    std::string& value = settings.find(row.name)->second;
    const std::string fault = checkSetting(row, value);
    if (fault.empty()) {
      continue;
    }
    std::string line = kSettingsFileName;
    line.append(": ").append(fault).append(", the default ");
    line.append(row.value.empty() ? std::string_view("(none)") : row.value).append(" is used");
    writeLog(line);
    ++load.problems;
    value.assign(row.value);
  }
}

}  // namespace

int loadSettings(std::string_view path, std::span<const SettingDefault> defaults) {
  // The reports of the file have caps of their own.
  const UnlimitedLogLines capped;
  ++generation;
  settings.clear();
  for (const SettingDefault& row : defaults) {
    settings.insert_or_assign(std::string(row.name), std::string(row.value));
  }
  std::string content;
  const std::string file(path);
  const FileRead read = readRegularFile(file, content);
  lastLoaded.path.assign(path);
  lastLoaded.stamp = read == FileRead::NotOpened ? ContentStamp{} : ContentStamp::of(content);
  if (read == FileRead::NotOpened) {
    writeLog("Unable to load from data file, please make sure it exists.");
    return 0;
  }
  writeLog("loading settings file: " + file);
  SettingsLoad load;
  load.defaults = defaults;
  load.givenOn.assign(defaults.size(), 0);
  // A read that broke off leaves the lines read before it.
  int number = 0;
  forEachLine(content, [&](std::string_view text) {
    ++number;
    if (number == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) {
      text.remove_prefix(3);
    }
    takeSettingLine(load, text, number);
  });
  load.badLines.finish();
  load.unknownNames.finish();
  load.givenTwice.finish();
  writeLog("settings file loaded");
  checkGivenValues(load);
  ++generation;
  return load.problems;
}

bool settingsFileUnchanged(std::string_view path) {
  std::string content;
  const bool opened = readRegularFile(std::string(path), content) != FileRead::NotOpened;
  return path == lastLoaded.path && opened == lastLoaded.stamp.known &&
         (!opened || lastLoaded.stamp.matches(content));
}

bool parseSettingLine(std::string_view text) {
  const SettingLine split = splitSettingLine(text);
  if (split.kind == SettingLine::Nothing) {
    return true;
  }
  if (split.kind == SettingLine::Bad) {
    writeLog(cannotParseLineMessage(split.line));
    return false;
  }
  const std::string_view name = split.name;
  const std::string_view value = split.value;
  ++generation;
  auto found = settings.find(name);
  if (found != settings.end()) {
    found->second.assign(value);
  } else {
    settings.emplace(std::string(name), std::string(value));
  }
  return true;
}

uint32_t keyCodeOf(std::string_view name) {
  if (name.empty()) {
    return 0;
  }
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      return static_cast<uint32_t>(c);  // the key codes of letters and digits
    }
    return 0;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int number = 0;
    for (const char c : name.substr(1)) {
      if (c < '0' || c > '9') {
        return 0;
      }
      number = number * 10 + (c - '0');
    }
    return number >= 1 && number <= 24 ? 0x70u + static_cast<uint32_t>(number - 1) : 0;
  }
  if (name.size() == 7 && equalsIgnoringCase(name.substr(0, 6), "NUMPAD") && name[6] >= '0' &&
      name[6] <= '9') {
    return 0x60u + static_cast<uint32_t>(name[6] - '0');
  }
  struct Named {
    const char* name;
    uint32_t code;
  };
  static constexpr Named kNamed[] = {
      {"PAUSE", 0x13}, {"PAGEUP", 0x21}, {"PAGEDOWN", 0x22}, {"END", 0x23},
      {"HOME", 0x24},  {"INSERT", 0x2D}, {"DELETE", 0x2E},   {"SCROLLLOCK", 0x91},
  };
  for (const Named& named : kNamed) {
    if (equalsIgnoringCase(name, named.name)) {
      return named.code;
    }
  }
  return 0;
}

std::string_view settingView(std::string_view name) {
  const auto found = settings.find(name);
  return found == settings.end() ? std::string_view() : std::string_view(found->second);
}

// An absent setting gives a pointer to an empty text here, where settingView's empty view has a
// null data(). The pointer lasts only until the value is changed or erased.
const char* settingCString(std::string_view name) {
  const auto found = settings.find(name);
  return found == settings.end() ? "" : found->second.c_str();
}

std::string settingText(std::string_view name) {
  return std::string(settingView(name));
}

NumberFault switchNumber(std::string_view text, int& number) {
  const int word = switchWord(trimBlanks(text));
  if (word >= 0) {
    number = word;
    return NumberFault::None;
  }
  double value = 0.0;
  const NumberFault fault = checkNumber(text, false, INT_MIN, INT_MAX, false, value);
  if (fault == NumberFault::None) {
    number = static_cast<int>(value);
  }
  return fault;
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
    const NumberFault fault = switchNumber(found->second, number);
    if (fault != NumberFault::None) {
      throwIntError(fault, found->second, kSettingsFileName, name);
    }
    parsed.store(name, NumberKind::Int, generation, &found->second,
                 ParsedNumber{true, number, 0.0f});
  }
  return number != 0 && number != -1;
}

bool settings_detail::convertSwitch(SettingSwitch which) {
  // The enum value indexes both arrays, so SettingSwitch and settingSwitchNames must keep the same
  // order. The assertion above checks that each name is a switch row, not its position.
  const auto index = static_cast<std::size_t>(which);
  KeptSwitch& slot = keptSwitches[index];
  // Unset until the conversion succeeds: a bad value throws at every read.
  slot.on = settingBool(settingSwitchNames[index]);
  // Set last, so a conversion that throws leaves the slot out of date and the next settingOn comes
  // back here.
  slot.generation = generation;
  return slot.on;
}

// Converts the text at each call and keeps nothing, so a value assigned in place is seen at once.
float settingFloat(std::string_view name) {
  const auto found = settings.find(name);
  if (found == settings.end() || found->second.empty()) {
    return 0.0f;
  }
  return toFloatOf(found->second, kSettingsFileName, name);
}

}  // namespace bm
