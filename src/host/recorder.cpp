#include "host/recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "brindlemoor_build.h"
#include "brindlemoor_version.h"
#include "host/host_api.h"
#include "host/recording_file.h"

namespace bm::recording {

namespace {

using namespace bm::replay;

// What a chunk holds before it is written: written out at a tick's end
// once it passes kFlushBytes, after kFlushWaits ticks or kFlushMs of the
// monotonic clock, and in the middle of a tick only when a record would not
// fit in kChunkCapacity.
constexpr std::size_t kChunkCapacity = 512u << 10;
constexpr std::size_t kFlushBytes = 256u << 10;
constexpr uint32_t kFlushWaits = 240;
constexpr int64_t kFlushMs = 2000;
// Start-up is kept in memory until the settings say whether to record;
// past this it is not recorded at all.
constexpr std::size_t kStartUpLimit = 32u << 20;
// At the end of a tick past this, the next file is started, so that a file
// stays within kFileSizeLimit unless one tick reads more files than the rest.
constexpr uint64_t kNextFileAt = kFileSizeLimit - (4u << 20);
// Bytes of a file read that go into one record.
constexpr std::size_t kFilePiece = 64u << 10;

// The calls of one tick as the next tick compares its calls with them, each
// an entry of 8-byte words:
//   [0] hash  [1] argument count | result kind << 8 | fixed texts << 16
//   | words << 32  [2] argument kinds, 2 bits each  [3..] one value per
//   argument (Int: the slot, Float: its bits, Text: the text's length, or
//   its address when it is a fixed text, Memory: the length of its bytes
//   below)  then the result (Word32, Word64, Float: one word, Vector:
//   three, Text: its length, None and NullText: none)  then the bytes of
//   the texts (not the fixed ones) and memory in argument order and the
//   result's text, zero-padded to a whole word. A Memory argument's bytes:
//   read length, text slots, written length (32 bits each), the bytes read
//   (text slots zeroed), each text as a 32-bit length and its bytes, the
//   bytes written.
// Two equal calls have equal entries, word for word. Entries follow one
// another, so the one after an entry starts where it ends; the last is
// followed by an end marker.
//
// One list holds them. A tick's calls take the places of the previous
// tick's in order: this tick's so far lie before the cursor, the previous
// tick's still to come after it. A call of another shape than the one at
// the cursor (one added, or the ones before it left out) takes the room of
// the calls left out, or of a hole left before the cursor, or room the rest
// of the list moves on for; what it leaves is a hole (an entry that is no
// call's), which later calls added take. So a call added now and then moves
// nothing more than the calls since the last hole, and the tick's holes are
// squeezed out once, at its end.
constexpr uint32_t kListWords = 32u << 10;
// Until start-up knows whether to record, smaller buffers do: a session
// that records nothing never makes the large ones.
constexpr uint32_t kStartUpListWords = 2048;
// The room the rest of the list moves on by, unless a call needs more.
constexpr uint32_t kGapWords = 256;
// The calls passed since the last hole that move back over it, at the most,
// for a call added; past this the rest of the list moves on instead.
constexpr std::size_t kMoveBackWords = 64;
constexpr std::size_t kStartUpChunk = 64u << 10;
constexpr std::size_t kMaxArgs = 32;
// Words past a list's capacity: its end marker goes there at the most, and
// a call compared with the marker reads up to a call's size beyond it.
constexpr uint32_t kSlackWords = 64;
// The words of the marker after a list's last entry: its meta word is no
// call's, so no call is taken for a repeat of it.
constexpr uint32_t kEndWords = 3;
// An entry built out of any list, before it is recorded.
constexpr uint32_t kScratchWords = 4096;
constexpr uint32_t kStartUpScratchWords = 512;

struct CallList {
  std::unique_ptr<uint64_t[]> words;
  uint32_t capacityWords = 0;

  void make(uint32_t wordCapacity) {
    words.reset(new uint64_t[wordCapacity + kSlackWords]());
    capacityWords = wordCapacity;
  }
};

class Bytes {
 public:
  void reset(std::size_t capacity) {
    data_.reset(new uint8_t[capacity]);
    capacity_ = capacity;
    size_ = kChunkHeaderBytes;
  }
  void release() {
    data_.reset();
    capacity_ = 0;
    size_ = 0;
  }
  bool empty() const { return size_ <= kChunkHeaderBytes; }
  std::size_t size() const { return size_; }
  std::size_t room() const { return capacity_ - size_; }
  uint8_t* data() { return data_.get(); }
  void clear() { size_ = kChunkHeaderBytes; }
  // Makes room for `more` bytes by growing.
  void grow(std::size_t more) {
    if (size_ + more <= capacity_) {
      return;
    }
    std::size_t capacity = capacity_ * 2;
    while (capacity < size_ + more) {
      capacity *= 2;
    }
    std::unique_ptr<uint8_t[]> larger(new uint8_t[capacity]);
    std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = capacity;
  }

  // Where the next byte goes, for a record written through a pointer of its
  // own: a byte stored through the buffer's may be any variable to the
  // compiler, which would read the buffer's state again after each.
  uint8_t* cursor() { return data_.get() + size_; }
  void moveTo(uint8_t* at) { size_ = static_cast<std::size_t>(at - data_.get()); }
  static uint8_t* putVarint(uint8_t* at, uint64_t value) {
    while (value >= 0x80) {
      *at++ = static_cast<uint8_t>(value | 0x80);
      value >>= 7;
    }
    *at++ = static_cast<uint8_t>(value);
    return at;
  }

  void byte(uint8_t value) { data_[size_++] = value; }
  void varint(uint64_t value) { moveTo(putVarint(cursor(), value)); }
  void u32(uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      data_[size_++] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  void u64(uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      data_[size_++] = static_cast<uint8_t>(value >> (8 * i));
    }
  }
  void bytes(const void* from, std::size_t count) {
    std::memcpy(data_.get() + size_, from, count);
    size_ += count;
  }
  void text(std::string_view value) {
    varint(value.size());
    bytes(value.data(), value.size());
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

enum class Phase { Off, Collecting, File };

struct Session {
  Phase phase = Phase::Off;
  Bytes chunk;
  recording_file::Handle file = recording_file::kNoFile;
  uint64_t fileBytes = 0;
  std::string name;
  std::string firstName;  // the session's first file
  uint32_t part = 0;
  bool tooLarge = false;
  uint32_t waitsSinceFlush = 0;
  int64_t monotonicAtFlush = 0;
  bool monotonicSeenSinceFlush = false;
  int64_t lastMonotonic = 0;
  int64_t lastCalendar = -1;
};

// Everything a file's records are read against; starts afresh in each file.
struct Encoder {
  CallList list;
  // The end marker after the previous tick's calls still to come.
  uint64_t* listEnd = nullptr;
  // This tick's holes: the first (squeezed out from there at the tick's
  // end) and the last, which a call added may take.
  uint64_t* firstHole = nullptr;
  uint64_t* lastHole = nullptr;
  // This tick's later calls are not kept; its list ends at keptEnd.
  bool listFull = false;
  uint64_t* keptEnd = nullptr;
  uint32_t run = 0;  // repeats not yet written, while the inline path counts none
  static constexpr uint32_t kHashSlots = 1024;  // a power of two
  uint64_t hashKeys[kHashSlots] = {};
  uint32_t hashIndex[kHashSlots] = {};  // index + 1; 0 is a free slot
  uint32_t hashes = 0;
  int64_t calendar = 0;
  int64_t monotonic = 0;
  std::unique_ptr<uint64_t[]> scratch;  // an entry that is not kept
  uint32_t scratchWords = 0;
};

Session session;
Encoder encoder;
using detail::hot;

const std::string kNoName;

const char* textAt(uint64_t slot) {
  return detail::textOf(slot);
}

uint32_t resultWords(ResultKind kind) {
  switch (kind) {
    case ResultKind::Word32:
    case ResultKind::Word64:
    case ResultKind::Float:
    case ResultKind::Text:
      return 1;
    case ResultKind::Vector:
      return 3;
    case ResultKind::None:
    case ResultKind::NullText:
      return 0;
  }
  return 0;
}

ArgKind kindAt(uint64_t kinds, std::size_t i) {
  return static_cast<ArgKind>((kinds >> (2 * i)) & 3u);
}

uint32_t loadU32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

void storeU32(uint8_t* at, uint32_t value) {
  std::memcpy(at, &value, 4);
}

using detail::metaWord;

// The argument's kind, and whether it is a fixed text, from the meta word.
uint32_t fixedTexts(const uint64_t* entry) {
  return static_cast<uint32_t>(entry[1] >> 16) & 0xFFFFu;
}

// Bit 2i set for each argument i of kind Text, of kind Memory.
constexpr uint64_t kLowBits = 0x5555555555555555ull;
inline uint64_t textArgs(uint64_t kinds) {
  return (kinds >> 1) & ~kinds & kLowBits;
}
inline uint64_t memoryArgs(uint64_t kinds) {
  return (kinds >> 1) & kinds & kLowBits;
}

// --- the list -------------------------------------------------------

uint32_t entryWords(const uint64_t* entry) {
  return static_cast<uint32_t>(entry[1] >> 32);
}

constexpr uint64_t kEndMeta = ~uint64_t{0};
// A hole's meta word below its words: no call's (no call has 254 arguments).
constexpr uint32_t kHoleMeta = 0xFFFFFFFEu;
// A hole takes an entry's first three words.
constexpr uint32_t kHoleMinWords = 3;

bool isHole(const uint64_t* entry) {
  return static_cast<uint32_t>(entry[1]) == kHoleMeta;
}

void markHole(uint64_t* at, uint32_t words) {
  at[0] = 0;
  at[1] = kHoleMeta | static_cast<uint64_t>(words) << 32;
  at[2] = 0;
  if (encoder.firstHole == nullptr || at < encoder.firstHole) {
    encoder.firstHole = at;
  }
  encoder.lastHole = at;
}

// The end marker after the last entry.
void markEnd(uint64_t* at) {
  at[0] = 0;
  at[1] = kEndMeta;
  at[2] = 0;
  encoder.listEnd = at;
}

// Whether the inline path counts this tick's repeats (hot.runRoom).
bool inPlace() {
  return !encoder.listFull;
}

// Repeats counted and not yet written.
uint32_t pendingRun() {
  return inPlace() ? detail::kRunLimit - hot.runRoom : encoder.run;
}
void setPendingRun(uint32_t run) {
  if (inPlace()) {
    hot.runRoom = detail::kRunLimit - run;
  } else {
    encoder.run = run;
  }
}
// The inline path stops counting repeats: the list is full.
void stopCountingInline() {
  encoder.run = detail::kRunLimit - hot.runRoom;
  hot.runRoom = 0;
}

// A tick starts at the previous tick's first call.
void startTick() {
  encoder.firstHole = encoder.lastHole = nullptr;
  encoder.listFull = false;
  encoder.run = 0;
  hot.runRoom = detail::kRunLimit;
  hot.expected = encoder.list.words.get();
}

// The entries from `from` to `end` with the holes squeezed out; returns
// where they end.
uint64_t* squeezeHoles(uint64_t* from, uint64_t* end) {
  uint64_t* to = from;
  uint64_t* at = from;
  while (at < end) {
    if (isHole(at)) {
      at += entryWords(at);
      continue;
    }
    uint64_t* calls = at;
    while (at < end && !isHole(at)) {
      at += entryWords(at);
    }
    std::memmove(to, calls, static_cast<std::size_t>(at - calls) * 8);
    to += at - calls;
  }
  return to;
}

// This tick's calls become the previous tick's: the previous tick's that
// did not come again are dropped.
void settleTick() {
  uint64_t* end = encoder.listFull ? encoder.keptEnd : const_cast<uint64_t*>(hot.expected);
  if (encoder.firstHole != nullptr) {
    end = squeezeHoles(encoder.firstHole, end);
  }
  markEnd(end);
}

// Room for this tick's next call, of `words` words, between the calls this
// tick has passed, which end at `start`, and the cursor; the previous tick's
// calls there are left out. Takes the last hole when the calls since it are
// few (they move back over it), and moves the rest of the list on when that
// is not enough. Returns where the call goes, and in `hole` the room it
// leaves (null: none), to be marked once the calls left out are read. Null,
// and nothing moved, when the list has no room.
uint64_t* placeInList(uint64_t* start, uint32_t words, uint64_t*& hole) {
  uint64_t* last = encoder.lastHole;
  uint64_t* lastEnd = last != nullptr ? last + entryWords(last) : nullptr;
  const bool moveBack =
      last != nullptr && static_cast<std::size_t>(start - lastEnd) <= kMoveBackWords;
  uint64_t* at = moveBack ? last + (start - lastEnd) : start;
  auto* cursor = const_cast<uint64_t*>(hot.expected);
  auto room = static_cast<std::size_t>(cursor - at);
  std::size_t widen = 0;
  if (room != words && room < words + kHoleMinWords) {
    const std::size_t need = words + kHoleMinWords - room;
    widen = need > kGapWords ? need : kGapWords;
    if (encoder.listEnd + kEndWords + widen >
        encoder.list.words.get() + encoder.list.capacityWords) {
      return nullptr;
    }
  }
  if (moveBack) {
    std::memmove(last, lastEnd, static_cast<std::size_t>(start - lastEnd) * 8);
    encoder.lastHole = nullptr;
  }
  if (widen > 0) {
    uint64_t* rest = encoder.listEnd + kEndWords;
    std::memmove(cursor + widen, cursor, static_cast<std::size_t>(rest - cursor) * 8);
    hot.expected = cursor + widen;
    encoder.listEnd += widen;
    room += widen;
  }
  hole = room > words ? at + words : nullptr;
  return at;
}

void clearHot() {
  hot = detail::HotState{};
  hot.expected = detail::kNoEntry;
  encoder.listFull = true;  // nothing is kept any more
  encoder.listEnd = encoder.keptEnd = encoder.firstHole = encoder.lastHole = nullptr;
}

// --- chunks and files ----------------------------------------------------

void stop() {
  if (session.file != recording_file::kNoFile) {
    recording_file::close(session.file);
    session.file = recording_file::kNoFile;
  }
  session.phase = Phase::Off;
  detail::active = false;
  session.chunk.release();
  encoder.list.words.reset();
  encoder.list.capacityWords = 0;
  encoder.scratch.reset();
  encoder.scratchWords = 0;
  clearHot();
}

// Appends the buffered records to the file as one chunk.
void writeChunk() {
  if (session.phase != Phase::File || session.chunk.empty()) {
    return;
  }
  uint8_t* data = session.chunk.data();
  const std::size_t payload = session.chunk.size() - kChunkHeaderBytes;
  storeU32(data, static_cast<uint32_t>(payload));
  storeU32(data + 4, crc32c(data + kChunkHeaderBytes, payload));
  if (!recording_file::append(session.file, data, session.chunk.size())) {
    // A full disk, say: the file keeps its whole chunks.
    stop();
    return;
  }
  session.fileBytes += session.chunk.size();
  session.chunk.clear();
}

// Makes room for a record of at most `bound` bytes: in a file, a full
// buffer is written out first; before there is one, or for a record larger
// than the buffer, it grows.
bool makeRoom(std::size_t bound);
inline bool roomFor(std::size_t bound) {
  return session.chunk.room() >= bound ? session.phase != Phase::Off : makeRoom(bound);
}

bool makeRoom(std::size_t bound) {
  if (session.phase == Phase::Off) {
    return false;
  }
  if (session.phase == Phase::File) {
    writeChunk();
    if (session.phase != Phase::File) {
      return false;
    }
  }
  if (session.chunk.room() < bound) {
    if (session.phase == Phase::Collecting && session.chunk.size() + bound > kStartUpLimit) {
      session.tooLarge = true;
      stop();
      return false;
    }
    session.chunk.grow(bound);
  }
  return true;
}

void flushRun() {
  const uint32_t run = pendingRun();
  if (run > 0) {
    session.chunk.byte(static_cast<uint8_t>(kRepeatFirst + run));
    setPendingRun(0);
  }
}

void resetEncoder() {
  markEnd(encoder.list.words.get());
  std::memset(encoder.hashIndex, 0, sizeof encoder.hashIndex);
  encoder.hashes = 0;
  encoder.calendar = 0;
  encoder.monotonic = 0;
  startTick();
}

std::string withSuffix(std::string_view name, int attempt) {
  if (attempt <= 1) {
    return std::string(name);
  }
  // Appended piece by piece: gcc 12 warns of overlapping copies in a chain
  // of + on a temporary.
  const std::size_t dot = std::min(name.rfind('.'), name.size());
  std::string candidate(name.substr(0, dot));
  candidate.append("-").append(std::to_string(attempt)).append(name.substr(dot));
  return candidate;
}

// Creates the file, or one with a number added when the name is taken.
recording_file::Handle createFile(std::string_view name, std::string& created) {
  for (int attempt = 1; attempt <= 99; ++attempt) {
    const std::string candidate = withSuffix(name, attempt);
    const recording_file::Handle file = recording_file::createNew(candidate);
    if (file != recording_file::kNoFile) {
      created = candidate;
      return file;
    }
  }
  return recording_file::kNoFile;
}

bool writeHeader(recording_file::Handle file, const std::string& previous) {
  Bytes header;
  const std::string_view version = BM_VERSION;
  const std::string_view build = BM_BUILD_ID;
  header.reset(kChunkHeaderBytes + 64 + version.size() + build.size() + session.firstName.size() +
               previous.size());
  header.text(version);
  header.text(build);
  header.text(session.firstName);
  header.text(previous);
  header.varint(session.part);
  const std::size_t payload = header.size() - kChunkHeaderBytes;
  uint8_t start[kFileHeaderBytes];
  std::memcpy(start, kMagic.data(), kMagic.size());
  start[8] = static_cast<uint8_t>(kFormatVersion);
  start[9] = static_cast<uint8_t>(kFormatVersion >> 8);
  start[10] = 0;
  start[11] = 0;
  storeU32(start + 12, static_cast<uint32_t>(payload));
  storeU32(start + 16, crc32c(header.data() + kChunkHeaderBytes, payload));
  return recording_file::append(file, start, sizeof start) &&
         recording_file::append(file, header.data() + kChunkHeaderBytes, payload);
}

// The buffers of a recorded session, made once it is known to be recorded:
// the list moves into a larger one, where the tick goes on.
void makeSessionBuffers() {
  CallList larger;
  larger.make(kListWords);
  CallList& list = encoder.list;
  std::memcpy(larger.words.get(), list.words.get(),
              static_cast<std::size_t>(list.capacityWords + kSlackWords) * 8);
  const auto rebased = [&](const uint64_t* at) {
    const uint64_t* start = list.words.get();
    return at >= start && at <= start + list.capacityWords + kSlackWords
               ? larger.words.get() + (at - start)
               : const_cast<uint64_t*>(at);
  };
  hot.expected = rebased(hot.expected);
  encoder.listEnd = rebased(encoder.listEnd);
  encoder.firstHole = rebased(encoder.firstHole);
  encoder.lastHole = rebased(encoder.lastHole);
  encoder.keptEnd = rebased(encoder.keptEnd);
  list = std::move(larger);
  encoder.scratch.reset(new uint64_t[kScratchWords]);
  encoder.scratchWords = kScratchWords;
  session.chunk.reset(kChunkCapacity);
}

// --- records of calls ----------------------------------------------------

uint32_t hashIndexOf(uint64_t hash, bool& isNew) {
  const uint32_t slot =
      static_cast<uint32_t>((hash ^ (hash >> 29)) * 0x9E3779B1u) & (Encoder::kHashSlots - 1);
  for (uint32_t probe = 0; probe < Encoder::kHashSlots; ++probe) {
    const uint32_t at = (slot + probe) & (Encoder::kHashSlots - 1);
    if (encoder.hashIndex[at] == 0) {
      encoder.hashKeys[at] = hash;
      encoder.hashIndex[at] = ++encoder.hashes;
      isNew = true;
      return encoder.hashes - 1;
    }
    if (encoder.hashKeys[at] == hash) {
      isNew = false;
      return encoder.hashIndex[at] - 1;
    }
  }
  // More natives than the table holds: no catalogue comes near.
  isNew = true;
  return encoder.hashes++;
}

// An entry's parts, walked in order.
struct EntryView {
  const uint64_t* words;
  std::size_t count;
  uint64_t kinds;
  ResultKind result;
  const uint8_t* data;  // the argument bytes

  uint32_t fixed;  // the fixed texts, whose value is their address

  explicit EntryView(const uint64_t* entry)
      : words(entry),
        count(entry[1] & 0xFF),
        kinds(entry[2]),
        result(static_cast<ResultKind>((entry[1] >> 8) & 0xFF)),
        data(reinterpret_cast<const uint8_t*>(entry + 3 + count + resultWords(result))),
        fixed(fixedTexts(entry)) {}
  uint64_t value(std::size_t i) const { return words[3 + i]; }
  const uint64_t* resultAt() const { return words + 3 + count; }
  bool isFixed(std::size_t i) const { return i < 16 && ((fixed >> i) & 1) != 0; }
  // Bytes of argument i's data (Text, Memory) in the entry.
  std::size_t dataLength(std::size_t i) const {
    const ArgKind kind = kindAt(kinds, i);
    return (kind == ArgKind::Text && !isFixed(i)) || kind == ArgKind::Memory
               ? static_cast<std::size_t>(value(i))
               : 0;
  }
};

void putMemory(const uint8_t* data) {
  Bytes& out = session.chunk;
  const uint32_t read = loadU32(data);
  const uint32_t texts = loadU32(data + 4);
  const uint32_t written = loadU32(data + 8);
  const uint8_t* at = data + 12;
  out.varint(read);
  out.varint(texts);
  out.bytes(at, read);
  at += read;
  for (uint32_t bits = texts; bits != 0; bits &= bits - 1) {
    const uint32_t length = loadU32(at);
    out.varint(length);
    out.bytes(at + 4, length);
    at += 4 + length;
  }
  out.varint(written);
  out.bytes(at, written);
}

void putArgument(ArgKind kind, uint64_t value, const uint8_t* data, bool fixed = false) {
  Bytes& out = session.chunk;
  if (fixed) {
    out.text(textAt(value));
    return;
  }
  switch (kind) {
    case ArgKind::Int:
      out.varint(value);
      break;
    case ArgKind::Float:
      out.u32(static_cast<uint32_t>(value));
      break;
    case ArgKind::Text:
      out.varint(value);
      out.bytes(data, static_cast<std::size_t>(value));
      break;
    case ArgKind::Memory:
      putMemory(data);
      break;
  }
}

void putResult(const EntryView& entry, const uint8_t* text) {
  Bytes& out = session.chunk;
  const uint64_t* result = entry.resultAt();
  switch (entry.result) {
    case ResultKind::Word32:
    case ResultKind::Word64:
      out.varint(result[0]);
      break;
    case ResultKind::Float:
      out.u32(static_cast<uint32_t>(result[0]));
      break;
    case ResultKind::Vector:
      out.u32(static_cast<uint32_t>(result[0]));
      out.u32(static_cast<uint32_t>(result[1]));
      out.u32(static_cast<uint32_t>(result[2]));
      break;
    case ResultKind::Text:
      out.varint(result[0]);
      out.bytes(text, static_cast<std::size_t>(result[0]));
      break;
    case ResultKind::None:
    case ResultKind::NullText:
      break;
  }
}

void putFull(const EntryView& entry) {
  Bytes& out = session.chunk;
  bool isNew = false;
  const uint32_t index = hashIndexOf(entry.words[0], isNew);
  if (isNew) {
    out.byte(static_cast<uint8_t>(Record::Hash));
    out.u64(entry.words[0]);
  }
  out.byte(static_cast<uint8_t>(Record::Call));
  out.varint(index);
  out.byte(static_cast<uint8_t>(entry.count));
  const uint8_t* data = entry.data;
  for (std::size_t i = 0; i < entry.count; ++i) {
    const ArgKind kind = kindAt(entry.kinds, i);
    out.byte(static_cast<uint8_t>(kind));
    putArgument(kind, entry.value(i), data, entry.isFixed(i));
    data += entry.dataLength(i);
  }
  out.byte(static_cast<uint8_t>(entry.result));
  putResult(entry, data);
}

uint64_t signedDifference32(uint64_t now, uint64_t before) {
  return zigzag(static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(before)));
}

// The call as one of the previous tick's with the same hash and shape.
void putLike(uint32_t skip, const EntryView& before, const EntryView& now) {
  Bytes& out = session.chunk;
  uint64_t mask = 0;
  const uint8_t* nowData[kMaxArgs + 1];
  const uint8_t* b = before.data;
  const uint8_t* n = now.data;
  for (std::size_t i = 0; i < now.count; ++i) {
    nowData[i] = n;
    const std::size_t bl = before.dataLength(i);
    const std::size_t nl = now.dataLength(i);
    const bool same = before.value(i) == now.value(i) && std::memcmp(b, n, nl) == 0;
    mask |= same ? 0 : uint64_t{1} << i;
    b += bl;
    n += nl;
  }
  const uint32_t rw = resultWords(now.result);
  bool resultSame = std::memcmp(before.resultAt(), now.resultAt(), rw * 8) == 0;
  if (resultSame && now.result == ResultKind::Text) {
    resultSame = std::memcmp(b, n, static_cast<std::size_t>(now.resultAt()[0])) == 0;
  }
  mask |= resultSame ? 0 : uint64_t{1} << now.count;

  out.byte(static_cast<uint8_t>(kLikeFirst + skip));
  out.varint(mask);
  for (std::size_t i = 0; i < now.count; ++i) {
    if ((mask & (uint64_t{1} << i)) == 0) {
      continue;
    }
    const ArgKind kind = kindAt(now.kinds, i);
    if (kind == ArgKind::Int) {
      out.varint(zigzag(static_cast<int64_t>(now.value(i) - before.value(i))));
    } else if (kind == ArgKind::Float) {
      out.varint(signedDifference32(now.value(i), before.value(i)));
    } else {
      putArgument(kind, now.value(i), nowData[i], now.isFixed(i));
    }
  }
  if (!resultSame) {
    const uint64_t* r = now.resultAt();
    const uint64_t* p = before.resultAt();
    switch (now.result) {
      case ResultKind::Word64:
        out.varint(zigzag(static_cast<int64_t>(r[0] - p[0])));
        break;
      case ResultKind::Word32:
      case ResultKind::Float:
        out.varint(signedDifference32(r[0], p[0]));
        break;
      case ResultKind::Vector:
        for (int k = 0; k < 3; ++k) {
          out.varint(signedDifference32(r[k], p[k]));
        }
        break;
      case ResultKind::Text:
        putResult(now, n);
        break;
      case ResultKind::None:
      case ResultKind::NullText:
        break;
    }
  }
}

// A call of numbers only like one of the previous tick's: the arguments and
// answer words that changed, as differences.
void putNumbersLike(uint32_t skip, const uint64_t* before, const uint64_t* now) {
  Bytes& out = session.chunk;
  const std::size_t count = now[1] & 0xFF;
  const auto result = static_cast<ResultKind>((now[1] >> 8) & 0xFF);
  const uint32_t rw = resultWords(result);
  const uint64_t kinds = now[2];
  uint64_t mask = 0;
  for (std::size_t i = 0; i < count; ++i) {
    mask |= before[3 + i] != now[3 + i] ? uint64_t{1} << i : 0;
  }
  bool resultSame = true;
  for (uint32_t k = 0; k < rw; ++k) {
    resultSame = resultSame && before[3 + count + k] == now[3 + count + k];
  }
  mask |= resultSame ? 0 : uint64_t{1} << count;
  uint8_t* at = out.cursor();
  *at++ = static_cast<uint8_t>(kLikeFirst + skip);
  at = Bytes::putVarint(at, mask);
  for (uint64_t bits = mask & ~(uint64_t{1} << count); bits != 0; bits &= bits - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctzll(bits));
    at = Bytes::putVarint(at, kindAt(kinds, i) == ArgKind::Float
                                  ? signedDifference32(now[3 + i], before[3 + i])
                                  : zigzag(static_cast<int64_t>(now[3 + i] - before[3 + i])));
  }
  if (!resultSame) {
    for (uint32_t k = 0; k < rw; ++k) {
      const uint64_t r = now[3 + count + k];
      const uint64_t p = before[3 + count + k];
      at = Bytes::putVarint(at, result == ResultKind::Word64 ? zigzag(static_cast<int64_t>(r - p))
                                                             : signedDifference32(r, p));
    }
  }
  out.moveTo(at);
}

// A call of numbers alone, which putNumbersLike writes.
bool numbersOnly(const uint64_t* entry) {
  return ((textArgs(entry[2]) | memoryArgs(entry[2])) == 0) &&
         static_cast<ResultKind>((entry[1] >> 8) & 0xFF) != ResultKind::Text;
}

// An entry's words, most a dozen: a call of the library costs more.
void copyWords(uint64_t* to, const uint64_t* from, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) {
    to[i] = from[i];
  }
}

// The first of the previous tick's calls from `from` on, within the window
// a record can skip, with the call's hash and shape; `skip` says how far.
const uint64_t* likeOf(const uint64_t* entry, const uint64_t* from, uint32_t& skip) {
  const uint64_t* candidate = from;
  for (skip = 0; skip < kLikeWindow && candidate[1] != kEndMeta;
       ++skip, candidate += entryWords(candidate)) {
    if (candidate[0] == entry[0] &&
        static_cast<uint32_t>(candidate[1]) == static_cast<uint32_t>(entry[1]) &&
        candidate[2] == entry[2]) {
      return candidate;
    }
  }
  return nullptr;
}

// The call's record: like `like`, `skip` calls on from the cursor, or in
// full without one.
void putCall(const uint64_t* entry, const uint64_t* like, uint32_t skip) {
  if (like == nullptr) {
    putFull(EntryView(entry));
  } else if (numbersOnly(entry)) {
    putNumbersLike(skip, like, entry);
  } else {
    putLike(skip, EntryView(like), EntryView(entry));
  }
}

// Writes the call's record, compared with the previous tick's calls from
// the cursor on, and moves the cursor past the one it repeats or is like.
// The chunk has room for it.
void encodeCall(const uint64_t* entry, uint32_t words) {
  const uint64_t* expected = hot.expected;
  if (expected[1] == entry[1] &&
      std::memcmp(expected, entry, static_cast<std::size_t>(words) * 8) == 0) {
    hot.expected = expected + words;
    const uint32_t run = pendingRun() + 1;
    if (run == kMaxRepeat) {
      session.chunk.byte(static_cast<uint8_t>(kRepeatFirst + run));
      setPendingRun(0);
    } else {
      setPendingRun(run);
    }
    return;
  }
  flushRun();
  uint32_t skip = 0;
  const uint64_t* like = likeOf(entry, expected, skip);
  putCall(entry, like, skip);
  if (like != nullptr) {
    hot.expected = like + entryWords(like);
  }
}

std::size_t recordBound(const uint64_t* entry) {
  std::size_t bound = 64 + (entry[1] & 0xFF) * 12 + static_cast<std::size_t>(entry[1] >> 32) * 16;
  for (uint32_t bits = fixedTexts(entry); bits != 0; bits &= bits - 1) {
    bound += 10 + std::strlen(textAt(entry[3 + __builtin_ctz(bits)]));
  }
  return bound;
}

// Room for an entry of `words` words outside the lists.
uint64_t* scratchSpace(uint32_t words) {
  if (encoder.scratchWords < words) {
    encoder.scratch.reset(new uint64_t[words]);
    encoder.scratchWords = words;
  }
  return encoder.scratch.get();
}

// Records an entry built outside the list and keeps it in this tick's calls.
void keep(const uint64_t* entry, uint32_t words) {
  if (!roomFor(recordBound(entry))) {
    return;
  }
  if (encoder.listFull) {
    encodeCall(entry, words);
    return;
  }
  auto* cursor = const_cast<uint64_t*>(hot.expected);
  if (cursor[0] == entry[0] && cursor[1] == entry[1] && cursor[2] == entry[2]) {
    // The cursor's shape: it changed, or the run is full. It takes the
    // previous tick's call's place.
    if (hot.runRoom != 0) {
      // The inline path compared it whole: it changed.
      flushRun();
      putCall(entry, cursor, 0);
      hot.expected = cursor + words;
    } else {
      encodeCall(entry, words);
    }
    copyWords(cursor, entry, words);
    return;
  }
  // Another shape: a call added, or the calls before one of its shape left
  // out, which give it their room.
  uint32_t skip = 0;
  const uint64_t* like = likeOf(entry, cursor, skip);
  if (like != nullptr) {
    hot.expected = like + entryWords(like);
  }
  uint64_t* hole = nullptr;
  uint64_t* at = placeInList(cursor, words, hole);
  if (at == nullptr) {
    // From here on this tick's calls are not kept: the next tick compares
    // with the ones before.
    hot.expected = cursor;
    stopCountingInline();
    encoder.listFull = true;
    encoder.keptEnd = cursor;
    flushRun();
    session.chunk.byte(static_cast<uint8_t>(Record::ListFull));
    encodeCall(entry, words);
    return;
  }
  flushRun();
  putCall(entry, like, skip);
  if (hole != nullptr) {
    markHole(hole, static_cast<uint32_t>(hot.expected - hole));
  }
  copyWords(at, entry, words);
}

// The answer's words as an entry keeps them.
uint32_t answerWords(ResultKind kind, const uint64_t* result, uint64_t* answer) {
  switch (kind) {
    case ResultKind::Word32:
    case ResultKind::Float:
      answer[0] = static_cast<uint32_t>(result[0]);
      return 1;
    case ResultKind::Word64:
      answer[0] = result[0];
      return 1;
    case ResultKind::Vector:
      answer[0] = static_cast<uint32_t>(result[0]);
      answer[1] = static_cast<uint32_t>(result[1]);
      answer[2] = static_cast<uint32_t>(result[2]);
      return 3;
    default:
      return 0;
  }
}

// A call made without memory arguments, from its slots, its texts' lengths
// (the fixed ones' are not kept) and its answer: built, recorded, kept.
void recordMade(uint64_t hash, const uint64_t* slots, std::size_t count, uint64_t kinds,
                uint32_t fixed, const std::size_t* textLength, std::size_t dataBytes,
                ResultKind result, const uint64_t* answer) {
  const uint32_t rw = resultWords(result);
  const uint32_t fixedWords = 3 + static_cast<uint32_t>(count) + rw;
  const uint32_t words = fixedWords + static_cast<uint32_t>((dataBytes + 7) / 8);
  uint64_t* entry = scratchSpace(words);
  entry[words - 1] = 0;
  entry[0] = hash;
  entry[1] = metaWord(count, result, fixed, words);
  entry[2] = kinds;
  std::memcpy(entry + 3, slots, count * 8);
  std::memcpy(entry + 3 + count, answer, static_cast<std::size_t>(rw) * 8);
  auto* data = reinterpret_cast<uint8_t*>(entry + fixedWords);
  for (uint64_t bits = textArgs(kinds); bits != 0; bits &= bits - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctzll(bits)) / 2;
    if (i < 16 && ((fixed >> i) & 1) != 0) {
      continue;
    }
    entry[3 + i] = textLength[i];
    std::memcpy(data, textAt(slots[i]), textLength[i]);
    data += textLength[i];
  }
  keep(entry, words);
}

// A call with memory among its arguments, or a text for an answer: what the
// arguments point to is measured and copied before the call, what the game
// wrote and answered after it.
const uint64_t* callWithMemory(uint64_t hash, const uint64_t* slots, std::size_t count,
                               const GameMemory* const* memory, CallShape shape) {
  uint64_t kinds = shape.argKinds;
  std::size_t dataBytes = 0;
  std::size_t textLength[kMaxArgs];
  for (std::size_t i = 0; i < count; ++i) {
    const ArgKind kind = kindAt(kinds, i);
    if (kind == ArgKind::Text) {
      if (slots[i] == 0) {
        kinds &= ~(uint64_t{3} << (2 * i));  // a null text pointer is the number 0
        continue;
      }
      textLength[i] = std::strlen(textAt(slots[i]));
      dataBytes += textLength[i];
    } else if (kind == ArgKind::Memory) {
      const GameMemory& m = *memory[i];
      dataBytes += 12 + m.readBytes + m.writtenBytes;
      const auto* read = static_cast<const uint8_t*>(m.address);
      for (uint32_t bits = m.textSlots; bits != 0; bits &= bits - 1) {
        const unsigned slot = static_cast<unsigned>(__builtin_ctz(bits));
        if (slot * 8 + 8 <= m.readBytes) {
          uint64_t pointer;
          std::memcpy(&pointer, read + slot * 8, 8);
          dataBytes += pointer == 0 ? 0 : 4 + std::strlen(textAt(pointer));
        }
      }
    }
  }
  const uint32_t fixedWords = 3 + static_cast<uint32_t>(count) + resultWords(shape.result);
  uint32_t words = fixedWords + static_cast<uint32_t>((dataBytes + 7) / 8);
  uint64_t* entry = scratchSpace(words);
  entry[words - 1] = 0;  // the padding; every word before it is written below
  entry[0] = hash;
  auto* data = reinterpret_cast<uint8_t*>(entry + fixedWords);
  std::size_t writtenAt[kMaxArgs];
  for (std::size_t i = 0; i < count; ++i) {
    const ArgKind kind = kindAt(kinds, i);
    if (kind == ArgKind::Text) {
      entry[3 + i] = textLength[i];
      std::memcpy(data, textAt(slots[i]), textLength[i]);
      data += textLength[i];
    } else if (kind == ArgKind::Memory) {
      const GameMemory& m = *memory[i];
      uint8_t* start = data;
      const auto* read = static_cast<const uint8_t*>(m.address);
      uint32_t texts = 0;
      std::memcpy(data + 12, read, m.readBytes);
      uint8_t* textData = data + 12 + m.readBytes;
      for (uint32_t bits = m.textSlots; bits != 0; bits &= bits - 1) {
        const unsigned slot = static_cast<unsigned>(__builtin_ctz(bits));
        uint64_t pointer = 0;
        if (slot * 8 + 8 <= m.readBytes) {
          std::memcpy(&pointer, read + slot * 8, 8);
        }
        if (pointer == 0) {
          continue;
        }
        texts |= textSlot(slot);
        std::memset(data + 12 + slot * 8, 0, 8);
        const char* text = textAt(pointer);
        const auto length = static_cast<uint32_t>(std::strlen(text));
        storeU32(textData, length);
        std::memcpy(textData + 4, text, length);
        textData += 4 + length;
      }
      storeU32(data, m.readBytes);
      storeU32(data + 4, texts);
      storeU32(data + 8, m.writtenBytes);
      writtenAt[i] = static_cast<std::size_t>(textData - reinterpret_cast<uint8_t*>(entry));
      data = textData + m.writtenBytes;
      entry[3 + i] = static_cast<uint64_t>(data - start);
    } else {
      entry[3 + i] = slots[i];
    }
  }

  host::nativeInit(hash);
  for (std::size_t i = 0; i < count; ++i) {
    host::nativePush64(slots[i]);
  }
  const uint64_t* result = host::nativeCall();

  // What the game wrote, then what it answered.
  auto* bytes = reinterpret_cast<uint8_t*>(entry);
  for (std::size_t i = 0; i < count; ++i) {
    if (kindAt(kinds, i) == ArgKind::Memory && memory[i]->writtenBytes > 0) {
      std::memcpy(bytes + writtenAt[i], memory[i]->address, memory[i]->writtenBytes);
    }
  }
  ResultKind resultKind = shape.result;
  if (resultKind == ResultKind::Text) {
    const char* text = textAt(result[0]);
    if (text == nullptr) {
      // No length word: the bytes after it move up one word.
      resultKind = ResultKind::NullText;
      uint64_t* answer = entry + 3 + count;
      std::memmove(answer, answer + 1, static_cast<std::size_t>(words - fixedWords) * 8);
      --words;
    } else {
      const std::size_t length = std::strlen(text);
      const uint32_t grown = fixedWords + static_cast<uint32_t>((dataBytes + length + 7) / 8);
      if (grown > encoder.scratchWords) {
        std::unique_ptr<uint64_t[]> larger(new uint64_t[grown]);
        std::memcpy(larger.get(), entry, static_cast<std::size_t>(words) * 8);
        encoder.scratch = std::move(larger);
        encoder.scratchWords = grown;
        entry = encoder.scratch.get();
      }
      if (grown > words) {
        entry[grown - 1] = 0;
        words = grown;
      }
      entry[3 + count] = length;
      std::memcpy(reinterpret_cast<uint8_t*>(entry + fixedWords) + dataBytes, text, length);
    }
  } else {
    answerWords(resultKind, result, entry + 3 + count);
  }
  entry[1] = metaWord(count, resultKind, 0, words);
  entry[2] = kinds;
  keep(entry, words);
  return result;
}

// A call whose memory is only written, made: its entry built and kept.
void keepWrittenEntry(uint64_t hash, const uint64_t* slots, std::size_t count,
                      const GameMemory* const* memory, CallShape shape, const uint64_t* result) {
  const uint64_t kinds = shape.argKinds;
  std::size_t dataBytes = 0;
  for (uint64_t bits = memoryArgs(kinds); bits != 0; bits &= bits - 1) {
    dataBytes += 12 + memory[static_cast<std::size_t>(__builtin_ctzll(bits)) / 2]->writtenBytes;
  }
  const uint32_t rw = resultWords(shape.result);
  const uint32_t fixedWords = 3 + static_cast<uint32_t>(count) + rw;
  const uint32_t words = fixedWords + static_cast<uint32_t>((dataBytes + 7) / 8);
  uint64_t* entry = scratchSpace(words);
  entry[words - 1] = 0;
  entry[0] = hash;
  entry[1] = metaWord(count, shape.result, 0, words);
  entry[2] = kinds;
  auto* data = reinterpret_cast<uint8_t*>(entry + fixedWords);
  for (std::size_t i = 0; i < count; ++i) {
    if (kindAt(kinds, i) != ArgKind::Memory) {
      entry[3 + i] = slots[i];
      continue;
    }
    const GameMemory& m = *memory[i];
    storeU32(data, 0);
    storeU32(data + 4, 0);
    storeU32(data + 8, m.writtenBytes);
    std::memcpy(data + 12, m.address, m.writtenBytes);
    data += 12 + m.writtenBytes;
    entry[3 + i] = 12 + m.writtenBytes;
  }
  answerWords(shape.result, result, entry + 3 + count);
  keep(entry, words);
}

}  // namespace

namespace detail {

HotState hot;

// Its meta word has a result kind no call has.
const uint64_t kNoEntry[kSlackWords] = {0, ~uint64_t{0}};

void keepEntry(const uint64_t* entry, uint32_t words) {
  // Mostly a call of numbers whose answer moved (a timer, a position),
  // compared whole inline: it takes its place in the list.
  auto* cursor = const_cast<uint64_t*>(hot.expected);
  if (hot.runRoom != 0 && cursor[0] == entry[0] && cursor[1] == entry[1] && cursor[2] == entry[2] &&
      numbersOnly(entry) && roomFor(recordBound(entry))) {
    flushRun();
    const std::size_t count = entry[1] & 0xFF;
    const auto result = static_cast<ResultKind>((entry[1] >> 8) & 0xFF);
    bool argsSame = count < 7 && result != ResultKind::Vector && result != ResultKind::None;
    for (std::size_t i = 0; argsSame && i < count; ++i) {
      argsSame = cursor[3 + i] == entry[3 + i];
    }
    if (argsSame) {
      // Only its one answer word moved (a timer): the Like record that
      // putNumbersLike would write, its mask one byte.
      const uint64_t now = entry[3 + count];
      const uint64_t before = cursor[3 + count];
      uint8_t* at = session.chunk.cursor();
      *at++ = kLikeFirst;
      *at++ = static_cast<uint8_t>(1u << count);
      at = Bytes::putVarint(at, result == ResultKind::Word64
                                    ? zigzag(static_cast<int64_t>(now - before))
                                    : signedDifference32(now, before));
      session.chunk.moveTo(at);
      cursor[3 + count] = now;
      hot.expected = cursor + words;
      return;
    }
    putNumbersLike(0, cursor, entry);
    copyWords(cursor + 3, entry + 3, words - 3);
    hot.expected = cursor + words;
    return;
  }
  keep(entry, words);
}

void writtenMade(uint64_t hash, const uint64_t* slots, std::size_t count,
                 const GameMemory* const* memory, CallShape shape, const uint64_t* result) {
  keepWrittenEntry(hash, slots, count, memory, shape, result);
}

void textsMade(uint64_t hash, const uint64_t* slots, std::size_t count, uint64_t kinds,
               uint32_t fixed, ResultKind result, const uint64_t* answer) {
  std::size_t textLength[kMaxArgs];
  std::size_t dataBytes = 0;
  for (uint64_t bits = textArgs(kinds); bits != 0; bits &= bits - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctzll(bits)) / 2;
    if (i < 16 && ((fixed >> i) & 1) != 0) {
      continue;
    }
    if (slots[i] == 0) {
      kinds &= ~(uint64_t{3} << (2 * i));  // a null text pointer is the number 0
      continue;
    }
    textLength[i] = std::strlen(textAt(slots[i]));
    dataBytes += textLength[i];
  }
  recordMade(hash, slots, count, kinds, fixed, textLength, dataBytes, result, answer);
}

}  // namespace detail

// Only calls with memory or a text for an answer come here; the others are
// kept inline (keepNumbers, keepTexts).
namespace {

// Whether the call's memory is only written (out-parameters: nothing the
// game reads, no texts), with no text among its arguments or for an answer.
bool writesOnly(uint64_t kinds, std::size_t count, const GameMemory* const* memory,
                ResultKind result) {
  if (textArgs(kinds) != 0 || result == ResultKind::Text) {
    return false;
  }
  for (uint64_t bits = memoryArgs(kinds); bits != 0; bits &= bits - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctzll(bits)) / 2;
    if (i >= count || memory[i]->readBytes != 0 || memory[i]->textSlots != 0) {
      return false;
    }
  }
  return true;
}

// A call whose memory is only written, made, compared in place with the
// previous tick's call at the cursor without building its entry: true when
// it repeats it.
bool repeatsWrites(uint64_t hash, const uint64_t* slots, std::size_t count,
                   const GameMemory* const* memory, CallShape shape, const uint64_t* result) {
  const uint64_t* x = hot.expected;
  const uint64_t kinds = shape.argKinds;
  std::size_t dataBytes = 0;
  uint64_t differs = (x[0] ^ hash) | (x[2] ^ kinds);
  for (std::size_t i = 0; i < count; ++i) {
    if (kindAt(kinds, i) == ArgKind::Memory) {
      const uint64_t length = 12 + memory[i]->writtenBytes;
      differs |= x[3 + i] ^ length;
      dataBytes += length;
    } else {
      differs |= x[3 + i] ^ slots[i];
    }
  }
  uint64_t answer[3];
  const uint32_t rw = answerWords(shape.result, result, answer);
  const uint32_t fixedWords = 3 + static_cast<uint32_t>(count) + rw;
  const uint32_t words = fixedWords + static_cast<uint32_t>((dataBytes + 7) / 8);
  differs |= x[1] ^ metaWord(count, shape.result, 0, words);
  for (uint32_t k = 0; k < rw; ++k) {
    differs |= x[3 + count + k] ^ answer[k];
  }
  if (differs != 0) {
    return false;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(x + fixedWords);
  for (uint64_t bits = memoryArgs(kinds); bits != 0; bits &= bits - 1) {
    const GameMemory& m = *memory[static_cast<std::size_t>(__builtin_ctzll(bits)) / 2];
    if (loadU32(data) != 0 || loadU32(data + 4) != 0 || loadU32(data + 8) != m.writtenBytes ||
        std::memcmp(data + 12, m.address, m.writtenBytes) != 0) {
      return false;
    }
    data += 12 + m.writtenBytes;
  }
  --hot.runRoom;
  hot.expected = x + words;
  return true;
}

}  // namespace

const uint64_t* call(uint64_t hash, const uint64_t* slots, std::size_t count,
                     const GameMemory* const* memory, CallShape shape) {
  if (hot.runRoom != 0 && writesOnly(shape.argKinds, count, memory, shape.result)) {
    // Mostly an out-parameter the game fills alike each tick: the call is
    // made first and compared as it stands.
    host::nativeInit(hash);
    for (std::size_t i = 0; i < count; ++i) {
      host::nativePush64(slots[i]);
    }
    const uint64_t* result = host::nativeCall();
    if (!repeatsWrites(hash, slots, count, memory, shape, result)) {
      keepWrittenEntry(hash, slots, count, memory, shape, result);
    }
    return result;
  }
  return callWithMemory(hash, slots, count, memory, shape);
}

void waitStarting(uint32_t ms) {
  if (!roomFor(16)) {
    return;
  }
  flushRun();
  if (ms == 0) {
    session.chunk.byte(static_cast<uint8_t>(Record::WaitZero));
  } else {
    session.chunk.byte(static_cast<uint8_t>(Record::Wait));
    session.chunk.varint(ms);
  }
  settleTick();
  startTick();
  if (session.phase != Phase::File) {
    return;
  }
  ++session.waitsSinceFlush;
  const bool due = session.chunk.size() >= kFlushBytes || session.waitsSinceFlush >= kFlushWaits ||
                   (session.monotonicSeenSinceFlush &&
                    session.lastMonotonic - session.monotonicAtFlush >= kFlushMs);
  if (!due) {
    return;
  }
  writeChunk();
  session.waitsSinceFlush = 0;
  session.monotonicAtFlush = session.lastMonotonic;
  session.monotonicSeenSinceFlush = false;
  if (session.phase == Phase::File && session.fileBytes >= kNextFileAt) {
    // No clock is read for the name: the replay must see the same calls.
    nextFile(recordingName(session.lastCalendar), EndReason::SizeLimit);
  }
}

void clockRead(bool calendar, int64_t value) {
  if (!roomFor(16)) {
    return;
  }
  flushRun();
  int64_t& last = calendar ? encoder.calendar : encoder.monotonic;
  uint8_t* at = session.chunk.cursor();
  *at++ = static_cast<uint8_t>(calendar ? Record::CalendarClock : Record::MonotonicClock);
  at = Bytes::putVarint(
      at, zigzag(static_cast<int64_t>(static_cast<uint64_t>(value) - static_cast<uint64_t>(last))));
  session.chunk.moveTo(at);
  last = value;
  if (calendar) {
    session.lastCalendar = value;
  } else {
    if (!session.monotonicSeenSinceFlush) {
      session.monotonicAtFlush = value;
      session.monotonicSeenSinceFlush = true;
    }
    session.lastMonotonic = value;
  }
}

void keyboardCall(uint32_t key, uint16_t repeats, uint8_t scanCode, int32_t isExtended,
                  int32_t isWithAlt, int32_t wasDownBefore, int32_t isUpNow) {
  if (!roomFor(64)) {
    return;
  }
  flushRun();
  Bytes& out = session.chunk;
  out.byte(static_cast<uint8_t>(Record::Keyboard));
  out.varint(key);
  out.varint(repeats);
  out.varint(scanCode);
  out.varint(zigzag(isExtended));
  out.varint(zigzag(isWithAlt));
  out.varint(zigzag(wasDownBefore));
  out.varint(zigzag(isUpNow));
}

void hostEvent(HostEvent event) {
  if (!roomFor(8)) {
    return;
  }
  flushRun();
  session.chunk.byte(static_cast<uint8_t>(Record::Host));
  session.chunk.byte(static_cast<uint8_t>(event));
}

void fileRead(const char* path, FileOutcome outcome, std::string_view bytes) {
  const std::string_view name = path;
  std::size_t piece = bytes.size() < kFilePiece ? bytes.size() : kFilePiece;
  if (!roomFor(48 + name.size() + piece)) {
    return;
  }
  flushRun();
  Bytes& out = session.chunk;
  out.byte(static_cast<uint8_t>(Record::FileRead));
  out.text(name);
  out.byte(static_cast<uint8_t>(outcome));
  out.varint(bytes.size());
  out.varint(piece);
  out.bytes(bytes.data(), piece);
  bytes.remove_prefix(piece);
  while (!bytes.empty()) {
    piece = bytes.size() < kFilePiece ? bytes.size() : kFilePiece;
    if (!roomFor(16 + piece)) {
      return;
    }
    out.byte(static_cast<uint8_t>(Record::FileBytes));
    out.varint(piece);
    out.bytes(bytes.data(), piece);
    bytes.remove_prefix(piece);
  }
}

void fileQuestion(bool folder, const char* path, bool yes) {
  const std::string_view name = path;
  if (!roomFor(24 + name.size())) {
    return;
  }
  flushRun();
  session.chunk.byte(static_cast<uint8_t>(folder ? Record::FolderExists : Record::FileExists));
  session.chunk.text(name);
  session.chunk.byte(yes ? 1 : 0);
}

void fileChange(FileChange change, const char* path, const char* from, uint8_t outcome) {
  const std::string_view name = path;
  const std::string_view source = from;
  if (!roomFor(32 + name.size() + source.size())) {
    return;
  }
  flushRun();
  Bytes& out = session.chunk;
  out.byte(static_cast<uint8_t>(Record::FileChange));
  out.byte(static_cast<uint8_t>(change));
  out.text(name);
  out.text(source);
  out.byte(outcome);
}

void request(uint32_t kind, int32_t entity) {
  if (!roomFor(24)) {
    return;
  }
  flushRun();
  session.chunk.byte(static_cast<uint8_t>(Record::Request));
  session.chunk.varint(kind);
  session.chunk.varint(zigzag(entity));
}

void beginSession() {
  stop();
  session = Session{};
  session.chunk.reset(kStartUpChunk);
  encoder.list.make(kStartUpListWords);
  encoder.scratch.reset(new uint64_t[kStartUpScratchWords]);
  encoder.scratchWords = kStartUpScratchWords;
  resetEncoder();
  session.phase = Phase::Collecting;
  detail::active = true;
}

bool undecided() {
  return session.phase == Phase::Collecting;
}

bool openFile(std::string_view name) {
  if (session.phase != Phase::Collecting) {
    return false;
  }
  std::string created;
  const recording_file::Handle file = createFile(name, created);
  if (file == recording_file::kNoFile) {
    stop();
    return false;
  }
  session.file = file;
  session.name = created;
  session.firstName = created;
  session.part = 0;
  if (!writeHeader(file, "")) {
    stop();
    return false;
  }
  session.fileBytes = kFileHeaderBytes;
  session.phase = Phase::File;
  flushRun();
  writeChunk();
  if (session.phase != Phase::File) {
    return false;
  }
  makeSessionBuffers();
  recording_file::removeAllButLast("Brindlemoor-", ".replay", kRecordingsKept, session.name);
  return true;
}

void discard() {
  stop();
}

bool recordingToFile() {
  return session.phase == Phase::File;
}

const std::string& fileName() {
  return session.phase == Phase::File ? session.name : kNoName;
}

bool nextFile(std::string_view name, EndReason reason) {
  if (session.phase != Phase::File) {
    return false;
  }
  std::string created;
  const recording_file::Handle file = createFile(name, created);
  if (!roomFor(24 + created.size())) {
    return false;
  }
  flushRun();
  session.chunk.byte(static_cast<uint8_t>(Record::End));
  session.chunk.byte(static_cast<uint8_t>(reason));
  session.chunk.text(created);
  writeChunk();
  if (session.phase != Phase::File || file == recording_file::kNoFile) {
    stop();
    return false;
  }
  recording_file::close(session.file);
  const std::string previous = session.name;
  session.file = file;
  session.name = created;
  ++session.part;
  if (!writeHeader(file, previous)) {
    stop();
    return false;
  }
  session.fileBytes = kFileHeaderBytes;
  session.waitsSinceFlush = 0;
  resetEncoder();
  recording_file::removeAllButLast("Brindlemoor-", ".replay", kRecordingsKept, session.name);
  return true;
}

void flush() {
  if (session.phase == Phase::File) {
    flushRun();
    writeChunk();
  }
}

void endSession() {
  if (session.phase == Phase::File && roomFor(8)) {
    flushRun();
    session.chunk.byte(static_cast<uint8_t>(Record::End));
    session.chunk.byte(static_cast<uint8_t>(EndReason::Unload));
    session.chunk.text("");
    writeChunk();
  }
  stop();
}

bool startUpTooLarge() {
  return session.tooLarge;
}

std::string recordingName(int64_t calendar) {
  char stamp[32] = "00000000-000000";
  const std::time_t time = static_cast<std::time_t>(calendar);
  const std::tm* utc = calendar >= 0 ? std::gmtime(&time) : nullptr;
  if (utc != nullptr) {
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", utc->tm_year + 1900,
                  utc->tm_mon + 1, utc->tm_mday, utc->tm_hour, utc->tm_min, utc->tm_sec);
  }
  std::string name = "Brindlemoor-";
  name.append(stamp).append(".replay");
  return name;
}

}  // namespace bm::recording
