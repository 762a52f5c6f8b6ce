// Key=value data files, read whole at start-up, changed in memory and
// written back whole by an explicit save.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

#include "storage/parsed_cache.h"

namespace bm {

// Absent keys read as these; the companion code takes them as real values.
inline constexpr int kMissingInt = -999;
inline constexpr float kMissingFloat = -999.0f;

class DictDataFile {
 public:
  // Heterogeneous lookup: a key given as text is found without building a string.
  using Entries = std::map<std::string, std::string, std::less<>>;

  explicit DictDataFile(std::string fileName) : fileName_(std::move(fileName)) {}
  DictDataFile(const DictDataFile&) = delete;
  DictDataFile& operator=(const DictDataFile&) = delete;

  bool load();
  // Writes the entries when they changed since the last save, or always
  // with force.
  bool save(bool force);
  bool isDirty() const { return dirty_; }
  bool parseLine(const std::string& line);
  bool writeEntries();

  const std::string& fileName() const { return fileName_; }

  // Each save first copies the file on disk to fileName + ".bak", when that
  // file is known good (it loaded, or this object wrote it).
  void keepBackup() { keepBackup_ = true; }
  std::string backupName() const { return fileName_ + ".bak"; }

  // The value, or the empty text when absent.
  std::string getText(std::string_view key) const;
  // Converted with toInt / toFloat; their exceptions ("invalid stoi
  // argument", "stof argument out of range", ...) propagate to the caller
  // at every read. A converted number is kept until the entries change.
  int getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  // False when absent, else the integer is neither 0 nor -999.
  bool getBool(std::string_view key) const;

  // An empty value erases the key. A value cannot hold "=" or a line break
  // (the file could not be read back): those characters are left out.
  // Setting the value a key already has leaves the file clean.
  void setValue(std::string_view key, std::string_view value);
  void setText(std::string_view key, std::string_view text) { setValue(key, text); }
  void setInt(std::string_view key, int value);

  const Entries& entries() const { return entries_; }

  // Changes with every change of the entries; no two files, not even one
  // made in place of another, share a generation.
  uint64_t generation() const { return generation_; }

 private:
  void markDirty() { dirty_ = true; }
  // Called by writeEntries before the new content replaces the file.
  void backUpBeforeReplacing();
  const std::string* find(std::string_view key) const;
  static uint64_t freshGeneration();
  void changed() { generation_ = freshGeneration(); }

  std::string fileName_;
  bool dirty_ = false;
  bool keepBackup_ = false;
  bool onDiskGood_ = false;
  Entries entries_;
  uint64_t generation_ = freshGeneration();
  mutable ParsedCache parsed_;
};

// One key's number (or on/off) as a reader takes it on every tick: getInt,
// getFloat or getBool of the file, asked again only when the file (or which
// file) changed, so a bad value still throws at every read.
template <class T>
class KeptNumber {
 public:
  explicit constexpr KeptNumber(const char* key) : key_(key) {}

  T of(const DictDataFile& file) {
    if (generation_ != file.generation()) {
      if constexpr (std::is_same_v<T, float>) {
        value_ = file.getFloat(key_);
      } else if constexpr (std::is_same_v<T, bool>) {
        value_ = file.getBool(key_);
      } else {
        value_ = file.getInt(key_);
      }
      generation_ = file.generation();
    }
    return value_;
  }

 private:
  const char* key_;
  uint64_t generation_ = 0;  // 0: never read; generations start at 1
  T value_{};
};

// How a line falls apart at its "=" signs: a leading "=" gives an empty
// first piece, adjacent ones an empty piece between them, a trailing one no
// piece at all. For exactly two pieces, key and value are set.
struct LinePieces {
  int count = 0;
  std::string_view key;
  std::string_view value;
};
LinePieces cutAtEquals(std::string_view line);

// The file name without its folder: "Dog.dat" of "Brindlemoor/Dog.dat".
std::string_view baseName(std::string_view path);

// Drops the UTF-8 byte-order mark that Windows editors put before a file's
// first line; without this it would glue itself to the first key.
void dropByteOrderMark(std::string& line);

// The text without the blanks (spaces, tabs) around it.
std::string_view trimBlanks(std::string_view text);

// "cannot parse line: <line>, please make sure ..."
std::string cannotParseLineMessage(std::string_view line);

}  // namespace bm
