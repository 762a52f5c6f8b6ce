/*
 * Builds the settings map from the defaults and the file's lines, then hands its values out by
 * name. A load runs in a fixed order: defaults, then parseSettingLine for each line, then
 * checkSettings on the values that remain. Readers and writers share the map and the generation
 * counter, which goes up with each load and each line taken, so converted numbers kept from before
 * no longer count. A value assigned in place leaves the counter alone: settingBool notices it by
 * comparing the text, settingOn does not.
 */
#include "storage/settings.h"

#include <cctype>
#include <cstdlib>

#include "storage/conversions.h"
#include "storage/data_file.h"
#include "storage/file_access.h"
#include "storage/language.h"
#include "storage/log.h"
#include "storage/parsed_cache.h"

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

// "'<name>' is '<value>', <fault>", built by appending (GCC 12 warns of
// overlapping copies in a chain of + on a temporary).
std::string quotedFault(std::string_view name, std::string_view value, std::string_view fault) {
  std::string text = "'";
  text.append(name).append("' is '").append(value).append("', ").append(fault);
  return text;
}

// Why the value cannot be used, or the empty text when it can; a switch
// written as a word is turned into its number.
std::string checkSetting(const SettingDefault& row, std::string& value) {
  double number = 0.0;
  NumberFault fault = NumberFault::None;
  switch (row.kind) {
    // Words are tried first and rewritten in place, so "Yes" is stored as "1" and settingBool
    // later finds a number to convert. Anything else must be a number within the range of a 32-bit
    // int.
    case SettingKind::Switch: {
      const int word = switchWord(value);
      if (word >= 0) {
        value.assign(1, word == 1 ? '1' : '0');
        return {};
      }
      fault = checkNumber(value, false, -2147483648.0, 2147483647.0, false, number);
      // Switch rows leave least and greatest at 0, so the general message at the end would be
      // handed 0 and 0 as the limits; this fault gets its own text.
      if (fault == NumberFault::OutOfRange) {
        return quotedFault(row.name, value, "out of range");
      }
      break;
    }
    case SettingKind::Number:
      fault = checkNumber(value, true, row.least, row.greatest, false, number);
      break;
    case SettingKind::Key:
      // The empty text means no key and is tested first, since keyCodeOf looks at the name's first
      // character.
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
  }
  if (fault == NumberFault::None) {
    return {};
  }
  if (fault == NumberFault::Missing) {
    fault = NumberFault::NotANumber;  // an empty value where a number is read
  }
  return describeNumberFault(row.name, value, fault, row.least, row.greatest);
}

const SettingDefault* rowOf(std::span<const SettingDefault> defaults, std::string_view name) {
  for (const SettingDefault& row : defaults) {
    if (row.name == name) {
      return &row;
    }
  }
  return nullptr;
}

// Checks every setting the file gave against its row; returns the number
// of problems found.
int checkSettings(std::span<const SettingDefault> defaults) {
  int problems = 0;
  // Erasing yields the next entry, so that branch skips the increment at the end of the loop. A
  // bad value is overwritten rather than erased, which keeps every known name in the map.
  for (auto entry = settings.begin(); entry != settings.end();) {
    const SettingDefault* row = rowOf(defaults, entry->first);
    if (row == nullptr) {
      std::string line = "unknown setting '";
      line.append(entry->first).append("' ignored");
      writeLog(line);
      ++problems;
      entry = settings.erase(entry);
      continue;
    }
    const std::string fault = checkSetting(*row, entry->second);
    if (!fault.empty()) {
      std::string line = kSettingsFileName;
      line.append(": ").append(fault).append(", the default ");
      line.append(row->value.empty() ? std::string_view("(none)") : row->value).append(" is used");
      writeLog(line);
      ++problems;
      entry->second.assign(row->value);
    }
    ++entry;
  }
  return problems;
}

}  // namespace

int loadSettings(std::string_view path, std::span<const SettingDefault> defaults) {
  // Must come before the clear: the parsed numbers point at values the clear destroys, and the
  // cache compares generations before it follows such a pointer.
  ++generation;
  settings.clear();
  for (const SettingDefault& row : defaults) {
    settings.insert_or_assign(std::string(row.name), std::string(row.value));
  }
  std::string content;
  const std::string file(path);
  const FileRead read = readRegularFile(file, content);
  if (read == FileRead::NotOpened) {
    writeLog("Unable to load from data file, please make sure it exists.");
    return 0;
  }
  writeLog("loading settings file: " + file);
  // A read that broke off leaves the lines read before it.
  int problems = 0;
  bool first = true;
  forEachLine(content, [&](std::string_view text) {
    std::string line(text);
    // A byte order mark can only stand at the start of the file. Left in place, it would become
    // part of the first name or hide a leading "#".
    if (first) {
      dropByteOrderMark(line);
      first = false;
    }
    if (!parseSettingLine(line)) {
      ++problems;
    }
  });
  writeLog("settings file loaded");
  // Adds lines that could not be parsed to names and values that failed: one of each returns 2. A
  // name given twice is checked once, with its last value.
  return problems + checkSettings(defaults);
}

bool parseSettingLine(std::string_view line) {
  line = trimBlanks(line);
  if (line.empty()) {
    return true;
  }
  switch (line.front()) {
    case '/':
    case ';':
    case '#':
    case '[':
    case '\\':
      return true;
    default:
      break;
  }
  LinePieces pieces = cutAtEquals(line);
  // "Name=" clears a setting: its value is the empty text.
  if (pieces.count == 1 && line.back() == '=') {
    pieces.count = 2;
    pieces.value = {};
  }
  if (pieces.count != 2) {
    writeLog(cannotParseLineMessage(line));
    return false;
  }
  const std::string_view name = trimBlanks(pieces.key);
  const std::string_view value = trimBlanks(pieces.value);
  // Raised for each line taken, also outside a load, so settingOn converts its switches again at
  // their next read.
  ++generation;
  auto found = settings.find(name);
  // A later line for the same name wins. Names are not checked here, so a new one is added and
  // stays until checkSettings removes it during a load.
  if (found != settings.end()) {
    found->second.assign(value);
  } else {
    settings.emplace(std::string(name), std::string(value));
  }
  return true;
}

std::string settingsProblemText(int problems) {
  return "Brindlemoor: " + std::to_string(problems) + (problems == 1 ? " setting" : " settings") +
         " could not be read, see " + kLogFileName;
}

// Goes by the form of the name: one character, F with a number, NUMPAD with a digit, then the
// named keys. A lone "F" is therefore the letter key, not a function key.
uint32_t keyCodeOf(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      return static_cast<uint32_t>(c);  // the key codes of letters and digits
    }
    return 0;
  }
  // At most two digits can follow: "F9" gives 0x70 + 8 = 0x78 and "F24" gives 0x87, while "F0" and
  // "F25" give 0. Returning 0 at a non-digit loses nothing, as no name in the table below starts
  // with F.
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
    // The digit is the offset: "numpad5" gives 0x65.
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

bool settingBool(std::string_view name) {
  int number = 0;
  // The last argument makes the cache compare the kept text with the current one, so after "1" is
  // assigned over with "0" the old number is not used.
  if (const ParsedNumber* kept = parsed.find(name, NumberKind::Int, generation, true)) {
    number = kept->intValue;
  } else {
    const auto found = settings.find(name);
    if (found == settings.end() || found->second.empty()) {
      return false;
    }
    number = toIntOf(found->second, kSettingsFileName, name);
    // Reached only when the conversion did not throw. The value's address goes along so that later
    // reads can make that comparison.
    parsed.store(name, NumberKind::Int, generation, &found->second,
                 ParsedNumber{true, number, 0.0f});
  }
  // Both 0 and -1 are off; any other number, such as 2 or -2, is on.
  return number != 0 && number != -1;
}

// Every switch is an on/off row of the defaults, so it reads as the same
// setting by name.
static_assert([] {
  for (const std::string_view name : settingSwitchNames) {
    bool found = false;
    for (const SettingDefault& row : settingDefaults) {
      found = found || (row.name == name && row.kind == SettingKind::Switch);
    }
    if (!found) {
      return false;
    }
  }
  return true;
}());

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
