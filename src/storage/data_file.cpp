#include "storage/data_file.h"

#include <cstdio>

#include "storage/conversions.h"
#include "storage/file_access.h"
#include "storage/file_ops.h"
#include "storage/fnv_hash.h"
#include "storage/log.h"
#include "storage/utf8.h"

namespace bm {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool lineBreak(char c) {
  return c == '\n' || c == '\r';
}

// What a load drops at a value's end (and so a save must not write there).
bool droppedAtTheEnd(char c) {
  return c == '=' || c == ' ' || c == '\t';
}

}  // namespace

LinePieces cutAtEquals(std::string_view line) {
  LinePieces pieces;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.find('=', start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    const std::string_view piece = line.substr(start, end - start);
    if (pieces.count == 0) {
      pieces.key = piece;
    } else if (pieces.count == 1) {
      pieces.value = piece;
    }
    ++pieces.count;
    start = end + 1;
  }
  return pieces;
}

void dropByteOrderMark(std::string& line) {
  if (line.rfind(kByteOrderMark, 0) == 0) {
    line.erase(0, kByteOrderMark.size());
  }
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

std::string_view baseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string cannotParseLineMessage(std::string_view line) {
  std::string message = "cannot parse line: ";
  message += line;
  message +=
      ", please make sure it is assembled of the correct format "
      "(<setting_name>=<settings_value>).";
  return message;
}

ContentStamp ContentStamp::of(std::string_view content) {
  uint64_t hash = kFnvStart;
  std::size_t size = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') {
      continue;
    }
    hash = fnvStep(hash, static_cast<unsigned char>(c));
    ++size;
  }
  return ContentStamp{true, size, hash};
}

bool ContentStamp::matches(std::string_view content) const {
  if (!known) {
    return false;
  }
  const ContentStamp other = of(content);
  return other.size == size && other.hash == hash;
}

namespace {

// A bad line as the log shows it: its start, with control characters and
// bytes that are no UTF-8 (a binary file's) as "?", so one line of the log
// stays one short, readable line.
std::string shownLine(std::string_view line) {
  constexpr std::size_t kShownBytes = 80;
  const std::string_view shown = utf8Cut(line, kShownBytes);
  std::string text;
  text.reserve(shown.size() + 3);
  for (std::size_t i = 0; i < shown.size();) {
    const auto lead = static_cast<unsigned char>(shown[i]);
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead < 0xE0  ? 2
                               : lead >= 0xE0 && lead < 0xF0  ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    bool whole = length != 0 && i + length <= shown.size();
    for (std::size_t next = 1; whole && next < length; ++next) {
      whole = (static_cast<unsigned char>(shown[i + next]) & 0xC0) == 0x80;
    }
    if (!whole || (length == 1 && (lead < 0x20 || lead == 0x7F))) {
      text += '?';
      ++i;
      continue;
    }
    text.append(shown.substr(i, length));
    i += length;
  }
  if (shown.size() < line.size()) {
    text += "...";
  }
  return text;
}

}  // namespace

bool DictDataFile::load(BadLine badLine) {
  writeLog("loading data file: " + fileName_);
  std::string content;
  const FileRead read = readRegularFile(fileName_, content);
  if (read == FileRead::NotOpened) {
    problems_ = LoadProblems{};
    writeLog("unable to load from data file, please make sure it exists.");
    return false;
  }
  writeLog("data file found: " + fileName_);
  if (read == FileRead::Failed) {
    problems_ = LoadProblems{};
    writeLog("data file '" + fileName_ + "' could not be read to its end");
    return false;
  }
  return loadContent(content, badLine);
}

void DictDataFile::logSkippedLine(int number, std::string_view line) {
  writeLog("data file '" + fileName_ + "' line " + std::to_string(number) +
           " cannot be read and is skipped: " + shownLine(line));
}

bool DictDataFile::loadContent(std::string_view content, BadLine badLine) {
  // A load's reports have caps of their own.
  const UnlimitedLogLines capped;
  problems_ = LoadProblems{};
  // The line each key was last given on, to name both lines of a repeat.
  std::map<std::string, int, std::less<>> lineOfKey;
  int lines = 0;
  int badLineNumber = 0;
  // A last line end (and an empty file) yields one more, empty, line that
  // is counted.
  forEachDataLine(content, [&](std::string_view text) {
    if (badLineNumber != 0 && badLine == BadLine::FailLoad) {
      return;
    }
    ++lines;
    std::string_view line = text;
    if (lines == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
      line.remove_prefix(kByteOrderMark.size());
    }
    const TakenLine taken = takeLine(line);
    if (!taken.readable) {
      ++problems_.skippedLines;
      badLineNumber = lines;
      if (problems_.firstBadLine == 0) {
        problems_.firstBadLine = lines;
      }
      if (quiet_) {
        return;
      }
      if (badLine == BadLine::FailLoad) {
        writeLog(cannotParseLineMessage(line));
      } else if (problems_.skippedLines <= kReportsPerFile) {
        logSkippedLine(lines, line);
      }
      return;
    }
    if (!taken.entry) {
      return;
    }
    const std::string_view key = taken.key;
    auto given = lineOfKey.find(key);
    if (given == lineOfKey.end()) {
      lineOfKey.emplace(std::string(key), lines);
      return;
    }
    if (++problems_.repeatedKeys <= kReportsPerFile && !quiet_) {
      writeLog("data file '" + fileName_ + "': '" + shownLine(key) + "' is given on line " +
               std::to_string(given->second) + " and again on line " + std::to_string(lines) +
               "; line " + std::to_string(lines) + " is used");
    }
    given->second = lines;
  });
  if (badLine == BadLine::FailLoad && badLineNumber != 0) {
    if (quiet_) {
      return false;
    }
    writeLog("data file '" + fileName_ + "' is corruped at line: " + std::to_string(badLineNumber));
    return false;
  }
  if (usableRecord_ != nullptr) {
    onDisk_ = ContentStamp::of(content);
  }
  if (quiet_) {
    return true;
  }
  if (problems_.skippedLines > kReportsPerFile) {
    writeLog("data file '" + fileName_ + "': and " +
             std::to_string(problems_.skippedLines - kReportsPerFile) +
             " more lines that cannot be read, skipped");
  }
  if (problems_.repeatedKeys > kReportsPerFile) {
    writeLog("data file '" + fileName_ + "': and " +
             std::to_string(problems_.repeatedKeys - kReportsPerFile) + " more keys given again");
  }
  writeLog("data file '" + fileName_ + "' loaded, lines red: " + std::to_string(lines));
  return true;
}

bool DictDataFile::save(bool force) {
  if (!dirty_ && !force) {
    return true;
  }
  writeLog("saving " + fileName_);
  if (writeEntries()) {
    dirty_ = false;
    writeLog("file saved.");
    return true;
  }
  writeLog("save failed in file: " + fileName_);
  return false;
}

DictDataFile::TakenLine DictDataFile::takeLine(std::string_view line) {
  // Blanks around the "=" and the line are a player's edit, not part of the
  // key or value; a line starting with ";" or "#" is a comment.
  const std::string_view text = trimBlanks(line);
  if (text.empty() || text.front() == ';' || text.front() == '#') {
    return TakenLine{true, false, {}};
  }
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    return TakenLine{false, false, {}};
  }
  const std::string_view key = trimBlanks(text.substr(0, equals));
  // The value is all after the first "=", so a text may hold one. The "="
  // signs at its end go, as they always have ("a=b=" is a=b), and with them
  // any CR or blank among them ("1\r \r="), or a save would write a value
  // that the next load reads shorter.
  std::string_view value = text.substr(equals + 1);
  const auto trailing = [](char c) { return c == '=' || c == '\r' || c == ' ' || c == '\t'; };
  while (!value.empty() && trailing(value.back())) {
    value.remove_suffix(1);
  }
  value = trimBlanks(value);
  // "a==" or "a=" leaves no value. Stored, it would be saved as "a=", which
  // reads back as nothing; taken like an empty setValue instead, it leaves
  // the key absent.
  changed();
  if (value.empty()) {
    auto emptied = entries_.find(key);
    if (emptied != entries_.end()) {
      entries_.erase(emptied);
    }
    return TakenLine{true, true, key};
  }
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    found->second.assign(value);
  } else {
    entries_.emplace(std::string(key), std::string(value));
  }
  return TakenLine{true, true, key};
}

void DictDataFile::keepBackup(RecordCheck usable) {
  usableRecord_ = usable;
  backupName_ = fileName_ + ".bak";
  backupTemporary_ = backupName_ + ".tmp";
}

void DictDataFile::backUpBeforeReplacing() {
  if (usableRecord_ == nullptr) {
    return;
  }
  const std::string_view file = baseName(fileName_);
  const std::string_view backup = baseName(backupName_);
  std::string bytes;
  const FileRead read = readRegularFile(fileName_, bytes);
  if (read == FileRead::NotOpened && !standsThere(fileName_)) {
    return;  // nothing to back up: the backup stays as it is
  }
  if (read != FileRead::Read) {
    writeLog(std::string(file) + " could not be read before the save: " + std::string(backup) +
             " is left as it was");
    return;
  }
  if (!onDisk_.matches(bytes)) {
    // Changed since this object loaded or wrote it: by the player, another
    // tool or a damaged disk. Only a record that can still be used becomes
    // the backup.
    DictDataFile found(fileName_);
    found.quiet_ = true;
    std::string why;
    if (!found.loadContent(bytes, BadLine::FailLoad)) {
      why = "line " + std::to_string(found.problems_.firstBadLine) + " cannot be read";
    }
    if (!why.empty() || !usableRecord_(found, why)) {
      const std::string keptAs = keepAside(fileName_, bytes);
      writeLog(std::string(file) + " was changed on disk and cannot be used (" + why + "): " +
               (keptAs.empty() ? std::string("it could not be kept aside")
                               : "kept as " + std::string(baseName(keptAs))) +
               ", " + std::string(backup) + " is left as it was");
      return;
    }
    writeLog(std::string(file) +
             " was changed on disk since it was loaded or saved: the changed "
             "file is kept as " +
             std::string(backup));
  }
  // A copy, not a move: the file itself is never missing, even for a moment.
  if (writeNewFile(backupTemporary_, bytes) != FileWrite::Written ||
      !replaceFile(backupTemporary_, backupName_)) {
    std::remove(backupTemporary_.c_str());
    writeLog(std::string(backup) + " could not be written: the previous backup is left as it was");
  }
}

bool DictDataFile::writeEntries() {
  // The new content goes to a file beside the old one and replaces it only
  // once it is complete: a failed or interrupted save keeps the old file.
  if (temporary_.empty()) {
    temporary_ = fileName_ + ".tmp";
  }
  std::string content;
  for (const auto& [key, value] : entries_) {
    content.append(key).append(1, '=').append(value).append(kLineEnd);
  }
  // A load drops one byte-order mark at the start of a file: a first key
  // that itself begins with one gets another in front, so it reads back whole.
  if (content.rfind(kByteOrderMark, 0) == 0) {
    content.insert(0, kByteOrderMark);
  }
  const FileWrite written = writeNewFile(temporary_, content);
  if (written == FileWrite::NotCreated) {
    writeLog("unable to open file, please make sure it exists.");
    return false;
  }
  if (written == FileWrite::Written) {
    backUpBeforeReplacing();
  }
  if (written != FileWrite::Written || !replaceFile(temporary_, fileName_)) {
    std::remove(temporary_.c_str());
    return false;
  }
  if (usableRecord_ != nullptr) {
    onDisk_ = ContentStamp::of(content);
  }
  return true;
}

uint64_t DictDataFile::freshGeneration() {
  static uint64_t last = 0;
  return ++last;
}

const std::string* DictDataFile::find(std::string_view key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

std::string DictDataFile::getText(std::string_view key) const {
  const std::string* value = find(key);
  return value == nullptr ? std::string() : *value;
}

int DictDataFile::getInt(std::string_view key) const {
  const ParsedNumber* kept = parsed_.find(key, NumberKind::Int, generation_);
  if (kept == nullptr) {
    const std::string* value = find(key);
    ParsedNumber number;
    if (value != nullptr) {
      number.present = true;
      number.intValue = toIntOf(*value, baseName(fileName()), key);
    }
    parsed_.store(key, NumberKind::Int, generation_, value, number);
    return number.present ? number.intValue : kMissingInt;
  }
  return kept->present ? kept->intValue : kMissingInt;
}

float DictDataFile::getFloat(std::string_view key) const {
  const ParsedNumber* kept = parsed_.find(key, NumberKind::Float, generation_);
  if (kept == nullptr) {
    const std::string* value = find(key);
    ParsedNumber number;
    if (value != nullptr) {
      number.present = true;
      number.floatValue = toFloatOf(*value, baseName(fileName()), key);
    }
    parsed_.store(key, NumberKind::Float, generation_, value, number);
    return number.present ? number.floatValue : kMissingFloat;
  }
  return kept->present ? kept->floatValue : kMissingFloat;
}

bool DictDataFile::getFlag(std::string_view key) const {
  const std::string* value = find(key);
  return value != nullptr && *value == "1";
}

bool DictDataFile::getBool(std::string_view key) const {
  // An absent key reads as -999, which is false like 0.
  const int number = getInt(key);
  return number != 0 && number != kMissingInt;
}

void DictDataFile::setValue(std::string_view key, std::string_view value) {
  std::string kept;
  kept.reserve(value.size());
  for (const char c : value) {
    if (!lineBreak(c)) {
      kept += c;
    }
  }
  // Kept as a load reads it back: without the blanks before it and the
  // blanks and "=" signs after it.
  while (!kept.empty() && droppedAtTheEnd(kept.back())) {
    kept.pop_back();
  }
  const std::size_t first = kept.find_first_not_of(" \t");
  kept.erase(0, first == std::string::npos ? kept.size() : first);
  auto found = entries_.find(key);
  if (kept.empty()) {
    if (found != entries_.end()) {
      entries_.erase(found);
      changed();
      markDirty();
    }
    return;
  }
  // The same value again changes nothing: the file is not written for it.
  if (found != entries_.end() && found->second == kept) {
    return;
  }
  changed();
  if (found != entries_.end()) {
    found->second = std::move(kept);
  } else {
    entries_.emplace(std::string(key), std::move(kept));
  }
  markDirty();
}

void DictDataFile::setInt(std::string_view key, int value) {
  setValue(key, std::to_string(value));
}

}  // namespace bm
