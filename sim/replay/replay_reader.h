// Reads a session recording (docs/replay-format.md) into the events the
// plug-in's host calls were: the header, then one event at a time, up to the
// last whole chunk of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/replay_format.h"

namespace sim::replay {

using bm::replay::ArgKind;
using bm::replay::EndReason;
using bm::replay::FileChange;
using bm::replay::FileOutcome;
using bm::replay::HostEvent;
using bm::replay::ResultKind;

struct Argument {
  ArgKind kind = ArgKind::Int;
  uint64_t value = 0;  // Int: the slot; Float: the float's bits
  std::string text;    // Text
  // Memory: what the game read (text slots zeroed), the slots of it that
  // held texts with those texts in slot order, and what it wrote.
  std::string read;
  uint32_t textSlots = 0;
  std::vector<std::string> texts;
  std::string written;
  bool operator==(const Argument&) const = default;
};

struct Result {
  ResultKind kind = ResultKind::None;
  uint64_t words[3] = {};  // Word32, Word64 and Float in the first; Vector in all three
  std::string text;
  bool operator==(const Result&) const = default;
};

struct Call {
  uint64_t hash = 0;
  std::vector<Argument> args;
  Result result;
  bool operator==(const Call&) const = default;
};

struct KeyboardCall {
  uint32_t key = 0;
  uint32_t repeats = 0;
  uint32_t scanCode = 0;
  int32_t isExtended = 0;
  int32_t isWithAlt = 0;
  int32_t wasDownBefore = 0;
  int32_t isUpNow = 0;
};

enum class EventKind {
  Call,
  Wait,
  CalendarClock,
  MonotonicClock,
  Keyboard,
  FileRead,
  FileExists,
  FolderExists,
  FileChange,
  Request,
  Host,
  End,
};

struct Event {
  EventKind kind = EventKind::Call;
  Call call;
  uint32_t waitMs = 0;
  int64_t clock = 0;
  KeyboardCall keyboard;
  std::string path;  // FileRead, FileExists, FolderExists, FileChange
  FileOutcome outcome = FileOutcome::Read;
  std::string bytes;    // FileRead
  bool exists = false;  // FileExists, FolderExists
  FileChange change = FileChange::NewFile;
  std::string from;           // FileChange: the file moved
  uint8_t changeOutcome = 0;  // FileChange: 0 done
  uint32_t requestKind = 0;   // Request
  int32_t requestEntity = 0;
  HostEvent host = HostEvent::ScriptRegister;
  EndReason reason = EndReason::Unload;
  std::string next;  // End: the file that goes on
};

struct Header {
  uint16_t formatVersion = 0;
  std::string version;   // the plug-in's
  std::string buildId;   // platform, compiler, commit
  std::string session;   // the session's first file
  std::string previous;  // the file this one goes on from; empty for the first
  uint64_t part = 0;     // 0 for the first file of the session
};

class Reader {
 public:
  // False, with the reason, when the bytes are not a recording this reader
  // knows.
  bool open(std::shared_ptr<const std::string> bytes, std::string& problem);
  const Header& header() const { return header_; }

  // The next event; false after the last one of the whole chunks, or at a
  // record that cannot be read (problem() then says why).
  bool next(Event& event);

  // Whole chunks read so far.
  std::size_t chunks() const { return chunks_; }
  // After the last event: a description of a cut end (a chunk that is not
  // whole or whose checksum fails), empty when the file ended cleanly.
  const std::string& cut() const { return cut_; }
  // A record that could not be read, empty when none.
  const std::string& problem() const { return problem_; }

 private:
  bool nextChunk();
  bool decode(Event& event);
  bool fail(const std::string& why);
  bool readVarint(uint64_t& value);
  bool readByte(uint8_t& value);
  bool readU32(uint32_t& value);
  bool readU64(uint64_t& value);
  bool readBytes(std::size_t count, std::string& out);
  bool readString(std::string& out);
  bool readArgument(ArgKind kind, Argument& arg);
  bool readMemory(Argument& arg);
  bool readResult(ResultKind kind, Result& result);
  bool readLikeChanges(const Call& before, Call& call);
  void keep(const Call& call);

  std::shared_ptr<const std::string> bytes_;
  Header header_;
  std::size_t at_ = 0;        // the next chunk's start
  std::size_t chunkEnd_ = 0;  // the end of the current chunk's records
  std::size_t cursorAt_ = 0;  // the next record in the current chunk
  std::size_t chunks_ = 0;
  std::string cut_;
  std::string problem_;
  bool done_ = false;
  bool isEvent_ = true;

  // What records are read against, as the writer kept it.
  std::vector<uint64_t> hashes_;
  std::vector<Call> previous_;
  std::vector<Call> current_;
  std::size_t cursor_ = 0;
  bool listFull_ = false;
  unsigned repeats_ = 0;  // calls of a Repeat still to hand out
  int64_t calendar_ = 0;
  int64_t monotonic_ = 0;
};

// The whole file at the path; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

}  // namespace sim::replay
