#include "storage/data_file.h"

#include <cstdio>

#include "storage/conversions.h"
#include "storage/file_access.h"
#include "storage/file_ops.h"
#include "storage/log.h"

namespace bm {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool representable(char c) {
  return c != '=' && c != '\n' && c != '\r';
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

bool DictDataFile::load() {
  writeLog("loading data file: " + fileName_);
  std::string content;
  const FileRead read = readRegularFile(fileName_, content);
  if (read == FileRead::NotOpened) {
    writeLog("unable to load from data file, please make sure it exists.");
    return false;
  }
  writeLog("data file found: " + fileName_);
  int lines = 0;
  bool parsed = read == FileRead::Read;
  // A last line end (and an empty file) yields one more, empty, line that
  // is counted.
  if (parsed) {
    forEachLine(content, [&](std::string_view text) {
      if (!parsed) {
        return;
      }
      std::string line(text);
      if (lines == 0) {
        dropByteOrderMark(line);
      }
      if ((parsed = parseLine(line))) {
        ++lines;
      }
    });
  }
  if (!parsed) {
    writeLog("data file '" + fileName_ + "' is corruped at line: " + std::to_string(lines));
    return false;
  }
  writeLog("data file '" + fileName_ + "' loaded, lines red: " + std::to_string(lines));
  onDiskGood_ = true;
  return true;
}

bool DictDataFile::save(bool force) {
  if (!dirty_ && !force) {
    return true;
  }
  writeLog("saving " + fileName_);
  if (writeEntries()) {
    dirty_ = false;
    onDiskGood_ = true;
    writeLog("file saved.");
    return true;
  }
  writeLog("save failed in file: " + fileName_);
  return false;
}

bool DictDataFile::parseLine(const std::string& line) {
  // Blanks around the "=" and the line are a player's edit, not part of the
  // key or value; a line starting with ";" or "#" is a comment.
  const std::string_view text = trimBlanks(line);
  if (text.empty() || text.front() == ';' || text.front() == '#') {
    return true;
  }
  LinePieces pieces = cutAtEquals(text);
  if (pieces.count != 2) {
    writeLog(cannotParseLineMessage(line));
    return false;
  }
  pieces.key = trimBlanks(pieces.key);
  // A CR that ends the value ("a=1\r=") is a line end's remnant: kept, a
  // save would write it before the line end and the next load drop it. CRs
  // and blanks mixed at the end ("1\r \r") all go, or one would be left.
  const auto trailing = [](char c) { return c == '\r' || c == ' ' || c == '\t'; };
  while (!pieces.value.empty() && trailing(pieces.value.back())) {
    pieces.value.remove_suffix(1);
  }
  pieces.value = trimBlanks(pieces.value);
  // "a==" cuts into "a" and an empty value. Stored, it would be saved as
  // "a=", which stops the next load; taken like an empty setValue instead,
  // it leaves the key absent.
  changed();
  if (pieces.value.empty()) {
    auto emptied = entries_.find(pieces.key);
    if (emptied != entries_.end()) {
      entries_.erase(emptied);
    }
    return true;
  }
  auto found = entries_.find(pieces.key);
  if (found != entries_.end()) {
    found->second.assign(pieces.value);
  } else {
    entries_.emplace(std::string(pieces.key), std::string(pieces.value));
  }
  return true;
}

void DictDataFile::backUpBeforeReplacing() {
  if (!keepBackup_ || !onDiskGood_) {
    return;
  }
  // A copy, not a move: the file itself is never missing, even for a moment.
  copyFile(fileName_, backupName());
}

bool DictDataFile::writeEntries() {
  // The new content goes to a file beside the old one and replaces it only
  // once it is complete: a failed or interrupted save keeps the old file.
  const std::string temporary = fileName() + ".tmp";
  std::string content;
  for (const auto& [key, value] : entries_) {
    content.append(key).append(1, '=').append(value).append(kLineEnd);
  }
  // A load drops one byte-order mark at the start of a file: a first key
  // that itself begins with one gets another in front, so it reads back whole.
  if (content.rfind(kByteOrderMark, 0) == 0) {
    content.insert(0, kByteOrderMark);
  }
  const FileWrite written = writeNewFile(temporary, content);
  if (written == FileWrite::NotCreated) {
    writeLog("unable to open file, please make sure it exists.");
    return false;
  }
  if (written == FileWrite::Written) {
    backUpBeforeReplacing();
  }
  if (written != FileWrite::Written || !replaceFile(temporary, fileName())) {
    std::remove(temporary.c_str());
    return false;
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

bool DictDataFile::getBool(std::string_view key) const {
  // An absent key reads as -999, which is false like 0.
  const int number = getInt(key);
  return number != 0 && number != kMissingInt;
}

void DictDataFile::setValue(std::string_view key, std::string_view value) {
  std::string kept;
  kept.reserve(value.size());
  for (const char c : value) {
    if (representable(c)) {
      kept += c;
    }
  }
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
