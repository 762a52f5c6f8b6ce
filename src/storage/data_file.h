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

// What a load does with a line that is not key=value.
enum class BadLine {
  Skip,      // logged with its number and text; the rest of the file loads
  FailLoad,  // the load stops there and fails (a record kept whole or not at all)
};

// What a load could not use, for the player's start-up notification.
struct LoadProblems {
  int skippedLines = 0;
  int repeatedKeys = 0;  // a key given again on a later line, which wins
  int firstBadLine = 0;  // counted from 1; 0: none
  int total() const { return skippedLines + repeatedKeys; }
};

// The size and a hash of a file's bytes, to tell whether the file on disk is
// still the one last loaded or written. A CR LF counts as the LF it is read
// as: the same record with the other platform's line ends is the same.
struct ContentStamp {
  bool known = false;
  std::size_t size = 0;
  uint64_t hash = 0;
  static ContentStamp of(std::string_view content);
  bool matches(std::string_view content) const;
};

class DictDataFile {
 public:
  // Heterogeneous lookup: a key given as text is found without building a string.
  using Entries = std::map<std::string, std::string, std::less<>>;

  explicit DictDataFile(std::string fileName) : fileName_(std::move(fileName)) {}
  DictDataFile(const DictDataFile&) = delete;
  DictDataFile& operator=(const DictDataFile&) = delete;

  // Reads the file and adds its entries. False when it cannot be read, or,
  // with BadLine::FailLoad, at the first line that is not key=value.
  bool load(BadLine badLine = BadLine::Skip);
  // The same over bytes already read, without the file's "loading" lines.
  bool loadContent(std::string_view content, BadLine badLine);
  // What the last load skipped or found given twice.
  const LoadProblems& loadProblems() const { return problems_; }

  // Writes the entries when they changed since the last save, or always
  // with force.
  bool save(bool force);
  bool isDirty() const { return dirty_; }
  // One line's entry. False for a line that is not key=value; nothing is
  // logged. The value is all after the first "=", without the "=" signs
  // and blanks at its end; an empty value leaves the key absent.
  bool parseLine(std::string_view line) { return takeLine(line).readable; }
  bool writeEntries();

  const std::string& fileName() const { return fileName_; }

  // Whether a file's entries make a record the plug-in can use; `why` says
  // what is wrong otherwise (file, key and value).
  using RecordCheck = bool (*)(const DictDataFile& record, std::string& why);

  // Each save first copies the file on disk to fileName + ".bak" when that
  // file is known good now: its bytes are those this object last loaded or
  // wrote, or, changed since, they still make a usable record (the player's
  // edit). A changed file that does not is kept aside as
  // fileName + ".damaged" (numbered, never over an earlier one) instead.
  void keepBackup(RecordCheck usable);
  const std::string& backupName() const { return backupName_; }

  // The value, or the empty text when absent.
  std::string getText(std::string_view key) const;
  // Converted with toInt / toFloat; their exceptions ("invalid stoi
  // argument", "stof argument out of range", ...) propagate to the caller
  // at every read. A converted number is kept until the entries change.
  int getInt(std::string_view key) const;
  float getFloat(std::string_view key) const;
  // False when absent, else the integer is neither 0 nor -999.
  bool getBool(std::string_view key) const;
  // An on/off flag that never throws: on only when the value is "1".
  bool getFlag(std::string_view key) const;

  // An empty value erases the key. A value is kept as a load would read it
  // back: line breaks are left out, and so are the blanks around it and the
  // "=" signs at its end; a "=" inside it stays.
  // Setting the value a key already has leaves the file clean.
  void setValue(std::string_view key, std::string_view value);
  void setText(std::string_view key, std::string_view text) { setValue(key, text); }
  void setInt(std::string_view key, int value);

  const Entries& entries() const { return entries_; }

  // Changes with every change of the entries; no two files, not even one
  // made in place of another, share a generation.
  uint64_t generation() const { return generation_; }

 private:
  struct TakenLine {
    bool readable;  // blank, a comment or key=value
    bool entry;     // key=value, with its key
    std::string_view key;
  };
  TakenLine takeLine(std::string_view line);
  void markDirty() { dirty_ = true; }
  // Called by writeEntries before the new content replaces the file.
  void backUpBeforeReplacing();
  void logSkippedLine(int number, std::string_view line);
  const std::string* find(std::string_view key) const;
  static uint64_t freshGeneration();
  void changed() { generation_ = freshGeneration(); }

  std::string fileName_;
  bool dirty_ = false;
  RecordCheck usableRecord_ = nullptr;  // set: a backup is kept
  std::string backupName_;
  std::string backupTemporary_;
  std::string temporary_;
  ContentStamp onDisk_;  // the bytes last loaded or written
  LoadProblems problems_;
  bool quiet_ = false;  // a look at a file's bytes, not a load to tell of
  Entries entries_;
  uint64_t generation_ = freshGeneration();
  mutable ParsedCache parsed_;
};

// One key's number (or on/off flag) as a reader takes it on every tick:
// getInt, getFloat or getFlag of the file, asked again only when the file
// (or which file) changed, so a bad number still throws at every read.
template <class T>
class KeptNumber {
 public:
  explicit constexpr KeptNumber(const char* key) : key_(key) {}

  T of(const DictDataFile& file) {
    if (generation_ != file.generation()) {
      if constexpr (std::is_same_v<T, float>) {
        value_ = file.getFloat(key_);
      } else if constexpr (std::is_same_v<T, bool>) {
        value_ = file.getFlag(key_);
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

// Calls line(text) for every line of a data file's content. A line ends at
// a LF (the CRs before it dropped, as Windows editors write them) or at a
// CR that no LF follows (old Mac editors); the text after the last end is a
// line too, so an empty content is one empty line.
template <class Line>
void forEachDataLine(std::string_view content, Line&& line) {
  for (;;) {
    const std::size_t end = content.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      line(content);
      return;
    }
    line(content.substr(0, end));
    // CRs and then a LF end one line ("\r\n", "\r\r\n"); a CR without a LF
    // after the run ends one line by itself.
    std::size_t next = end;
    while (next < content.size() && content[next] == '\r') {
      ++next;
    }
    content.remove_prefix(next < content.size() && content[next] == '\n' ? next + 1 : end + 1);
  }
}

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
