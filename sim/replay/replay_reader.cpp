/*
 * Decodes a recording from memory into events, one for each next() call. open() checks the file
 * header; nextChunk() then admits one chunk at a time after its length and checksum hold, and
 * decode() reads records from it through the small read functions, which stop at the chunk's end.
 * Many calls are stored as differences from the previous tick's calls, so the reader keeps the
 * calls of this tick and the last one, and events must be read in order from the start. A
 * malformed record sets problem_, while a broken chunk sets cut_; both end the reading.
 */
#include "sim/replay/replay_reader.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sim::replay {
namespace {

using bm::replay::Record;

// Lowest byte first, whatever the machine's own order: the bytes 01 02 00 00 give 513. The cast to
// uint8_t keeps bytes of 0x80 and above from turning negative. The caller makes sure that four
// bytes are there.
uint32_t loadU32(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Relies on Memory being the last ArgKind: a kind added after it would be refused until this bound
// moves.
bool knownArgKind(uint8_t kind) {
  return kind <= static_cast<uint8_t>(ArgKind::Memory);
}

// Relies on NullText being the last ResultKind in the same way.
bool knownResultKind(uint8_t kind) {
  return kind <= static_cast<uint8_t>(ResultKind::NullText);
}

std::string offsetText(std::size_t at) {
  return "at byte " + std::to_string(at);
}

}  // namespace

// False when the file cannot be opened, with `bytes` left as it was. An empty file gives true and
// empty bytes.
bool readWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  bytes = content.str();
  return true;
}

// Shares ownership of the bytes, which must not be null, so they stay alive as long as the reader
// needs them. On false, `problem` says why.
bool Reader::open(std::shared_ptr<const std::string> bytes, std::string& problem) {
  bytes_ = std::move(bytes);
  const std::string& b = *bytes_;
  // The size is tested first, so that the fixed fields below can be read without further checks.
  if (b.size() < bm::replay::kFileHeaderBytes ||
      std::memcmp(b.data(), bm::replay::kMagic.data(), bm::replay::kMagic.size()) != 0) {
    problem = "not a Brindlemoor recording (no BMREPLAY at its start)";
    return false;
  }
  header_.formatVersion =
      static_cast<uint16_t>(static_cast<uint8_t>(b[8]) | static_cast<uint8_t>(b[9]) << 8);
  if (header_.formatVersion < bm::replay::kOldestReadVersion ||
      header_.formatVersion > bm::replay::kFormatVersion) {
    problem = "recording format " + std::to_string(header_.formatVersion) +
              ", this reader knows formats " + std::to_string(bm::replay::kOldestReadVersion) +
              " to " + std::to_string(bm::replay::kFormatVersion);
    return false;
  }
  const uint32_t length = loadU32(b, 12);
  const uint32_t checksum = loadU32(b, 16);
  // The subtraction cannot wrap, as the size was found to be at least kFileHeaderBytes above.
  if (length > bm::replay::kMaxChunkBytes || length > b.size() - bm::replay::kFileHeaderBytes) {
    problem = "the header is cut";
    return false;
  }
  const auto* payload = reinterpret_cast<const uint8_t*>(b.data()) + bm::replay::kFileHeaderBytes;
  if (bm::replay::payloadChecksum(header_.formatVersion, payload, length) != checksum) {
    problem = "the header's checksum does not match";
    return false;
  }
  // The header's payload is treated as a chunk for a moment, so the ordinary read functions can
  // decode it and cannot run past it.
  cursorAt_ = bm::replay::kFileHeaderBytes;
  chunkEnd_ = cursorAt_ + length;
  uint64_t part = 0;
  if (!readString(header_.version) || !readString(header_.buildId) ||
      !readString(header_.session) || !readString(header_.previous) || !readVarint(part)) {
    problem = "the header is malformed";
    return false;
  }
  header_.part = part;
  // Fields a later version adds are passed over.
  at_ = chunkEnd_;
  // With the cursor at the chunk's end, the first next() finds nothing left to decode and fetches
  // the first real chunk.
  cursorAt_ = chunkEnd_;
  problem_.clear();
  return true;
}

// Keeps the first reason only, as later ones may just follow from it. Returns false so that
// callers can return its result directly.
bool Reader::fail(const std::string& why) {
  if (problem_.empty()) {
    problem_ = "chunk " + std::to_string(chunks_) + ", " + offsetText(cursorAt_) + ": " + why;
  }
  done_ = true;
  return false;
}

// Moves to the next chunk, or returns false at the end of the file or at a chunk that is not
// whole. cut_ stays empty in the first case and tells the second; neither sets problem_, so what
// was read before still stands.
bool Reader::nextChunk() {
  const std::string& b = *bytes_;
  // Ending exactly on a chunk's border is the regular end.
  if (at_ == b.size()) {
    return false;
  }
  if (b.size() - at_ < bm::replay::kChunkHeaderBytes) {
    cut_ = "the file ends inside a chunk's header, " + std::to_string(b.size() - at_) +
           " bytes after the last whole chunk";
    return false;
  }
  const uint32_t length = loadU32(b, at_);
  const uint32_t checksum = loadU32(b, at_ + 4);
  const std::size_t start = at_ + bm::replay::kChunkHeaderBytes;
  // Both bounds are tested before the checksum runs over the payload, which would otherwise read
  // past the buffer.
  if (length > bm::replay::kMaxChunkBytes || length > b.size() - start) {
    cut_ = "the file ends inside a chunk, " + std::to_string(b.size() - at_) +
           " bytes after the last whole chunk";
    return false;
  }
  // Checked before any record is decoded, so no event comes from a damaged chunk. chunks_ counts
  // only chunks that passed, hence the + 1 in the message.
  if (bm::replay::payloadChecksum(header_.formatVersion,
                                  reinterpret_cast<const uint8_t*>(b.data()) + start,
                                  length) != checksum) {
    cut_ = "chunk " + std::to_string(chunks_ + 1) + " (" + offsetText(at_) +
           ") fails its checksum; what follows is not read";
    return false;
  }
  cursorAt_ = start;
  chunkEnd_ = start + length;
  at_ = chunkEnd_;
  ++chunks_;
  return true;
}

bool Reader::readByte(uint8_t& value) {
  if (cursorAt_ >= chunkEnd_) {
    return false;
  }
  value = static_cast<uint8_t>((*bytes_)[cursorAt_++]);
  return true;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: AC 02 gives 44 + 2 *
// 128 = 300. Ten bytes are the most a 64-bit value needs; a tenth that still asks for more is
// refused.
bool Reader::readVarint(uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    uint8_t byte = 0;
    if (!readByte(byte)) {
      return false;
    }
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      return true;
    }
  }
  return false;
}

// The read functions never move the cursor past chunkEnd_, so this difference cannot wrap.
bool Reader::readU32(uint32_t& value) {
  if (chunkEnd_ - cursorAt_ < 4) {
    return false;
  }
  value = loadU32(*bytes_, cursorAt_);
  cursorAt_ += 4;
  return true;
}

bool Reader::readU64(uint64_t& value) {
  uint32_t low = 0;
  uint32_t high = 0;
  if (!readU32(low) || !readU32(high)) {
    return false;
  }
  value = static_cast<uint64_t>(high) << 32 | low;
  return true;
}

// Compares with what is left instead of adding `count` to the cursor, because a huge recorded
// length could overflow the sum.
bool Reader::readBytes(std::size_t count, std::string& out) {
  if (count > chunkEnd_ - cursorAt_) {
    return false;
  }
  out.assign(*bytes_, cursorAt_, count);
  cursorAt_ += count;
  return true;
}

bool Reader::readString(std::string& out) {
  uint64_t length = 0;
  return readVarint(length) && readBytes(static_cast<std::size_t>(length), out);
}

// The order is fixed: two lengths first, then the bytes read, one text for each marked slot, and
// last the bytes written.
bool Reader::readMemory(Argument& arg) {
  uint64_t read = 0;
  uint64_t slots = 0;
  if (!readVarint(read) || !readVarint(slots) || slots > 0xFFFFFFFFu ||
      !readBytes(static_cast<std::size_t>(read), arg.read)) {
    return false;
  }
  arg.textSlots = static_cast<uint32_t>(slots);
  arg.texts.clear();
  // Each round clears the lowest set bit, so there is one text for each set bit and the lowest
  // slot comes first. Slots of binary 101 read two texts, for slots 0 and 2.
  for (uint32_t bits = arg.textSlots; bits != 0; bits &= bits - 1) {
    std::string text;
    if (!readString(text)) {
      return false;
    }
    arg.texts.push_back(std::move(text));
  }
  uint64_t written = 0;
  return readVarint(written) && readBytes(static_cast<std::size_t>(written), arg.written);
}

bool Reader::readArgument(ArgKind kind, Argument& arg) {
  // Starting afresh matters when a changed argument is read over an old one. `kind` is passed by
  // value, so it survives even when it came from `arg` itself.
  arg = Argument{};
  arg.kind = kind;
  switch (kind) {
    case ArgKind::Int:
      return readVarint(arg.value);
    case ArgKind::Float: {
      uint32_t bits = 0;
      if (!readU32(bits)) {
        return false;
      }
      // The value keeps the float's bits, not its number converted to an integer.
      arg.value = bits;
      return true;
    }
    case ArgKind::Text:
      return readString(arg.text);
    case ArgKind::Memory:
      return readMemory(arg);
  }
  return false;
}

bool Reader::readResult(ResultKind kind, Result& result) {
  result = Result{};
  result.kind = kind;
  switch (kind) {
    case ResultKind::Word32: {
      if (!readVarint(result.words[0])) {
        return false;
      }
      // The varint could hold 64 bits; a value that does not fit the kind is refused, not cut
      // down.
      return result.words[0] <= 0xFFFFFFFFu;
    }
    case ResultKind::Word64:
      return readVarint(result.words[0]);
    case ResultKind::Float: {
      uint32_t bits = 0;
      if (!readU32(bits)) {
        return false;
      }
      result.words[0] = bits;
      return true;
    }
    case ResultKind::Vector:
      for (uint64_t& word : result.words) {
        uint32_t bits = 0;
        if (!readU32(bits)) {
          return false;
        }
        word = bits;
      }
      return true;
    case ResultKind::Text:
      return readString(result.text);
    case ResultKind::None:
    case ResultKind::NullText:
      return true;
  }
  return false;
}

// Starts from a copy of the earlier call and reads only the parts marked in the mask. The native,
// the number of arguments and their kinds always stay as they were.
bool Reader::readLikeChanges(const Call& before, Call& call) {
  call = before;
  uint64_t mask = 0;
  if (!readVarint(mask)) {
    return false;
  }
  const std::size_t count = call.args.size();
  // With 3 arguments, bits 0 to 2 mark arguments and bit 3 the result, so a mask of 9 changes
  // argument 0 and the result, while 16 is refused.
  if (count < 64 && (mask >> (count + 1)) != 0) {
    return fail("a changed part beyond the call's arguments and result");
  }
  for (std::size_t i = 0; i < count; ++i) {
    if ((mask & (uint64_t{1} << i)) == 0) {
      continue;
    }
    Argument& arg = call.args[i];
    uint64_t delta = 0;
    switch (arg.kind) {
      case ArgKind::Int:
        if (!readVarint(delta)) {
          return false;
        }
        // Added as unsigned numbers, so a negative difference wraps to the right value without
        // signed overflow.
        arg.value += static_cast<uint64_t>(bm::replay::unzigzag(delta));
        break;
      case ArgKind::Float:
        if (!readVarint(delta)) {
          return false;
        }
        // The difference is between bit patterns, not between float values, so the exact bits come
        // back. The sum is held to 32 bits to keep the upper half of the word clear.
        arg.value = static_cast<uint32_t>(static_cast<uint32_t>(arg.value) +
                                          static_cast<uint32_t>(bm::replay::unzigzag(delta)));
        break;
      case ArgKind::Text:
      case ArgKind::Memory:
        // Texts and memory have no difference form and are stored again in full.
        if (!readArgument(arg.kind, arg)) {
          return false;
        }
        break;
    }
  }
  if (count < 64 && (mask & (uint64_t{1} << count)) != 0) {
    Result& result = call.result;
    uint64_t delta = 0;
    switch (result.kind) {
      case ResultKind::Word64:
        if (!readVarint(delta)) {
          return false;
        }
        result.words[0] += static_cast<uint64_t>(bm::replay::unzigzag(delta));
        break;
      case ResultKind::Word32:
      case ResultKind::Float:
        if (!readVarint(delta)) {
          return false;
        }
        // Wraps within 32 bits: 0 with a difference of -1 becomes 0xFFFFFFFF, and the upper half
        // stays clear.
        result.words[0] = static_cast<uint32_t>(static_cast<uint32_t>(result.words[0]) +
                                                static_cast<uint32_t>(bm::replay::unzigzag(delta)));
        break;
      case ResultKind::Vector:
        // One mark covers the whole vector, so each of its words has a difference, even an
        // unchanged one.
        for (uint64_t& word : result.words) {
          if (!readVarint(delta)) {
            return false;
          }
          word = static_cast<uint32_t>(static_cast<uint32_t>(word) +
                                       static_cast<uint32_t>(bm::replay::unzigzag(delta)));
        }
        break;
      case ResultKind::Text:
        if (!readString(result.text)) {
          return false;
        }
        break;
      case ResultKind::None:
      case ResultKind::NullText:
        return fail("a changed result where the call has none");
    }
  }
  return true;
}

// Every call event must pass through here in order, however it was stored, because the next tick
// names these calls by their position. Once the list is full, calls are still delivered but no
// longer kept.
void Reader::keep(const Call& call) {
  if (!listFull_) {
    current_.push_back(call);
  }
}

// False means the end, and it stays false from then on. Whether the end was regular is told by
// problem_ and cut_.
bool Reader::next(Event& event) {
  if (done_) {
    return false;
  }
  // Calls left over from a repeat record come first and use no bytes. decode() has already checked
  // that cursor_ stays inside previous_ for all of them.
  if (repeats_ > 0) {
    --repeats_;
    event = Event{};
    event.kind = EventKind::Call;
    event.call = previous_[cursor_++];
    keep(event.call);
    return true;
  }
  for (;;) {
    // A chunk is fetched only between records here, so a record must fit its chunk. A file read
    // goes on into later chunks by its own loop.
    if (cursorAt_ >= chunkEnd_ && !nextChunk()) {
      done_ = true;
      return false;
    }
    const std::size_t recordAt = cursorAt_;
    isEvent_ = true;
    const bool decoded = decode(event);
    // Checked before `decoded`, because decode() may have ended the reading itself, with its own
    // reason or at a cut file read.
    if (done_) {
      return false;
    }
    if (!decoded) {
      // Goes back to the record's first byte, so that the message names where the record starts
      // and not where reading stopped.
      cursorAt_ = recordAt;
      return fail("a record that does not fit its chunk or cannot be read");
    }
    if (isEvent_) {
      return true;
    }
  }
}

// One record; one that stands for no event (a hash, a full list) clears
// isEvent_.
bool Reader::decode(Event& event) {
  event = Event{};
  uint8_t kind = 0;
  if (!readByte(kind)) {
    return false;
  }
  auto noEvent = [this] {
    isEvent_ = false;
    return true;
  };
  // The count sits in the kind byte itself: kRepeatFirst + 3 delivers one call now and leaves two
  // in repeats_ for the next calls of next().
  if (kind >= bm::replay::kRepeatFirst) {
    const unsigned count = kind - bm::replay::kRepeatFirst;
    if (count == 0) {
      return fail("a repeat of no calls");
    }
    if (cursor_ + count > previous_.size()) {
      return fail("a repeat beyond the previous tick's calls");
    }
    repeats_ = count - 1;
    event.kind = EventKind::Call;
    event.call = previous_[cursor_++];
    keep(event.call);
    return true;
  }
  if (kind >= bm::replay::kLikeFirst && kind <= bm::replay::kLikeLast) {
    // The kind byte also says how many earlier calls to skip: with cursor_ at 5, kLikeFirst + 2
    // names previous_[7] and leaves the cursor at 8.
    const std::size_t at = cursor_ + (kind - bm::replay::kLikeFirst);
    if (at >= previous_.size()) {
      return fail("a call like one beyond the previous tick's calls");
    }
    event.kind = EventKind::Call;
    if (!readLikeChanges(previous_[at], event.call)) {
      return false;
    }
    cursor_ = at + 1;
    keep(event.call);
    return true;
  }
  switch (static_cast<Record>(kind)) {
    case Record::Hash: {
      uint64_t hash = 0;
      if (!readU64(hash)) {
        return false;
      }
      // A native's hash is given once, and calls then name it by its place in this list. The list
      // lasts across ticks, so the order of the hash records matters.
      hashes_.push_back(hash);
      return noEvent();
    }
    case Record::Call: {
      uint64_t index = 0;
      uint8_t count = 0;
      if (!readVarint(index) || !readByte(count)) {
        return false;
      }
      // Compared as a 64-bit number, before the cast below could shorten it.
      if (index >= hashes_.size()) {
        return fail("a call of a native the file has not named");
      }
      event.kind = EventKind::Call;
      event.call.hash = hashes_[static_cast<std::size_t>(index)];
      // `count` is a single byte, so damaged data can ask for 255 arguments at most.
      event.call.args.resize(count);
      for (Argument& arg : event.call.args) {
        uint8_t argKind = 0;
        if (!readByte(argKind)) {
          return false;
        }
        if (!knownArgKind(argKind)) {
          return fail("an argument of unknown kind " + std::to_string(argKind));
        }
        if (!readArgument(static_cast<ArgKind>(argKind), arg)) {
          return false;
        }
      }
      uint8_t resultKind = 0;
      if (!readByte(resultKind)) {
        return false;
      }
      if (!knownResultKind(resultKind)) {
        return fail("a result of unknown kind " + std::to_string(resultKind));
      }
      if (!readResult(static_cast<ResultKind>(resultKind), event.call.result)) {
        return false;
      }
      keep(event.call);
      return true;
    }
    case Record::Wait:
    case Record::WaitZero: {
      uint64_t ms = 0;
      // A zero wait has no length stored. Otherwise the largest length taken is 0xFFFFFFFE;
      // 0xFFFFFFFF is refused.
      if (static_cast<Record>(kind) == Record::Wait && (!readVarint(ms) || ms > 0xFFFFFFFFu - 1)) {
        return false;
      }
      event.kind = EventKind::Wait;
      event.waitMs = static_cast<uint32_t>(ms);
      // A wait ends the tick: its calls become the list that the next tick's repeats and
      // differences refer to, read from the first one again.
      previous_.swap(current_);
      current_.clear();
      cursor_ = 0;
      listFull_ = false;
      return true;
    }
    case Record::CalendarClock:
    case Record::MonotonicClock: {
      uint64_t delta = 0;
      if (!readVarint(delta)) {
        return false;
      }
      const bool calendar = static_cast<Record>(kind) == Record::CalendarClock;
      // Each clock has a running value of its own, as the record holds only the change since the
      // last reading of that clock.
      int64_t& last = calendar ? calendar_ : monotonic_;
      last = static_cast<int64_t>(static_cast<uint64_t>(last) +
                                  static_cast<uint64_t>(bm::replay::unzigzag(delta)));
      event.kind = calendar ? EventKind::CalendarClock : EventKind::MonotonicClock;
      event.clock = last;
      return true;
    }
    case Record::Keyboard: {
      uint64_t v[7] = {};
      for (uint64_t& value : v) {
        if (!readVarint(value)) {
          return false;
        }
      }
      // Refused before the casts below, which would silently drop the upper bits.
      if (v[0] > 0xFFFFFFFFu || v[1] > 0xFFFFu || v[2] > 0xFFu) {
        return fail("a keyboard call out of range");
      }
      event.kind = EventKind::Keyboard;
      event.keyboard.key = static_cast<uint32_t>(v[0]);
      event.keyboard.repeats = static_cast<uint32_t>(v[1]);
      event.keyboard.scanCode = static_cast<uint32_t>(v[2]);
      event.keyboard.isExtended = static_cast<int32_t>(bm::replay::unzigzag(v[3]));
      event.keyboard.isWithAlt = static_cast<int32_t>(bm::replay::unzigzag(v[4]));
      event.keyboard.wasDownBefore = static_cast<int32_t>(bm::replay::unzigzag(v[5]));
      event.keyboard.isUpNow = static_cast<int32_t>(bm::replay::unzigzag(v[6]));
      return true;
    }
    case Record::FileRead: {
      uint8_t outcome = 0;
      uint64_t total = 0;
      if (!readString(event.path) || !readByte(outcome) || !readVarint(total)) {
        return false;
      }
      if (outcome > static_cast<uint8_t>(FileOutcome::Failed)) {
        return fail("a file read of unknown outcome");
      }
      // A total beyond the size of the whole recording can never be met, so it is refused before
      // any further pieces are gathered.
      if (total > bytes_->size()) {
        return fail("a file read longer than the recording");
      }
      std::string piece;
      if (!readString(piece) || piece.size() > total) {
        return false;
      }
      event.bytes = std::move(piece);
      // A long file is split into pieces: with a total of 100 and a first piece of 60, FileBytes
      // records must follow until the other 40 are in. The event goes out only when it is
      // complete.
      while (event.bytes.size() < total) {
        if (cursorAt_ >= chunkEnd_ && !nextChunk()) {
          // The rest of the file's bytes were in a chunk that is not whole.
          done_ = true;
          return false;
        }
        uint8_t more = 0;
        // Nothing may come between the pieces, and none may go past the total.
        if (!readByte(more) || more != static_cast<uint8_t>(Record::FileBytes) ||
            !readString(piece) || piece.size() > total - event.bytes.size()) {
          return fail("a file read whose bytes do not follow it");
        }
        event.bytes += piece;
      }
      event.kind = EventKind::FileRead;
      event.outcome = static_cast<FileOutcome>(outcome);
      return true;
    }
    case Record::FileExists:
    case Record::FolderExists: {
      uint8_t answer = 0;
      // Only 0 and 1 are accepted as an answer; another value makes the record unreadable.
      if (!readString(event.path) || !readByte(answer) || answer > 1) {
        return false;
      }
      event.kind = static_cast<Record>(kind) == Record::FileExists ? EventKind::FileExists
                                                                   : EventKind::FolderExists;
      event.exists = answer == 1;
      return true;
    }
    case Record::FileChange: {
      uint8_t change = 0;
      if (!readByte(change) || !readString(event.path) || !readString(event.from) ||
          !readByte(event.changeOutcome)) {
        return false;
      }
      if (change > bm::replay::kLastFileChange) {
        return fail("a change to the files of unknown kind " + std::to_string(change));
      }
      event.kind = EventKind::FileChange;
      event.change = static_cast<FileChange>(change);
      return true;
    }
    case Record::Request: {
      uint64_t which = 0;
      uint64_t entity = 0;
      if (!readVarint(which) || !readVarint(entity) || which > 0xFFFFFFFFu) {
        return false;
      }
      const int64_t signedEntity = bm::replay::unzigzag(entity);
      // The entity is checked in 64 bits, since the cast to int32_t could turn a number out of
      // range into a different entity.
      if (signedEntity < INT32_MIN || signedEntity > INT32_MAX) {
        return fail("a request for an entity out of range");
      }
      event.kind = EventKind::Request;
      event.requestKind = static_cast<uint32_t>(which);
      event.requestEntity = static_cast<int32_t>(signedEntity);
      return true;
    }
    case Record::Host: {
      uint8_t which = 0;
      if (!readByte(which) || which > static_cast<uint8_t>(HostEvent::KeyboardHandlerUnregister)) {
        return false;
      }
      event.kind = EventKind::Host;
      event.host = static_cast<HostEvent>(which);
      return true;
    }
    case Record::ListFull:
      // Holds until the next wait, so keep() stops at the same call as the list the recording
      // counted by.
      listFull_ = true;
      return noEvent();
    case Record::End: {
      uint8_t reason = 0;
      // `next` names the file the session goes on in; the string is read whatever the reason is.
      if (!readByte(reason) || reason > static_cast<uint8_t>(EndReason::SizeLimit) ||
          !readString(event.next)) {
        return false;
      }
      event.kind = EventKind::End;
      event.reason = static_cast<EndReason>(reason);
      return true;
    }
    case Record::FileBytes:
      // Pieces are consumed by the loop of the file read they belong to, so one that arrives here
      // has no read before it.
      return fail("file bytes without a file read before them");
  }
  return fail("a record of unknown kind " + std::to_string(kind));
}

}  // namespace sim::replay
