/*
 * Turns a header and a list of events into the bytes of a recording, and reads such bytes back
 * into events. writeRecording builds the header, then collects event records in a buffer and
 * closes it as a chunk with its own size and checksum. The hash table and the two clock bases live
 * for the whole file, so records in a later chunk can depend on earlier chunks, and chunks must be
 * read in order.
 */
#include "sim/replay/replay_writer.h"

#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace sim::replay {
namespace {

using bm::replay::Record;

// Appends values to a byte string in the encodings the records use. Fixed-width numbers go out low
// byte first, whatever the byte order of the machine.
class Out {
 public:
  std::string bytes;
  void byte(uint8_t value) { bytes.push_back(static_cast<char>(value)); }
  // Writes seven bits per byte, lowest first, with the top bit set on all bytes but the last. 300
  // becomes AC 02: the low seven bits with the top bit set, then 300 >> 7 = 2. Values below 128
  // take one byte, and the full 64 bits take ten.
  void varint(uint64_t value) {
    while (value >= 0x80) {
      byte(static_cast<uint8_t>(value | 0x80));
      value >>= 7;
    }
    byte(static_cast<uint8_t>(value));
  }
  void u32(uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      byte(static_cast<uint8_t>(value >> (8 * i)));
    }
  }
  void u64(uint64_t value) {
    u32(static_cast<uint32_t>(value));
    u32(static_cast<uint32_t>(value >> 32));
  }
  // The length counts bytes and comes first, so a text may hold zero bytes and needs no
  // terminator.
  void text(const std::string& value) {
    varint(value.size());
    bytes += value;
  }
};

// The kind byte goes first because it decides how the bytes after it are laid out.
void putArgument(Out& out, const Argument& arg) {
  out.byte(static_cast<uint8_t>(arg.kind));
  switch (arg.kind) {
    case ArgKind::Int:
      out.varint(arg.value);
      break;
    case ArgKind::Float:
      out.u32(static_cast<uint32_t>(arg.value));
      // Only the low 32 bits are kept; they are the float's bit pattern, not a converted number.
      break;
    case ArgKind::Text:
      out.text(arg.text);
      break;
    case ArgKind::Memory:
      // Both the size and the slots precede the raw bytes. The number of texts is not written, so
      // arg.texts must hold exactly the texts that textSlots stands for, in slot order, or what
      // follows is read out of step.
      out.varint(arg.read.size());
      out.varint(arg.textSlots);
      out.bytes += arg.read;
      for (const std::string& text : arg.texts) {
        out.text(text);
      }
      out.text(arg.written);
      break;
  }
}

void putResult(Out& out, const Result& result) {
  out.byte(static_cast<uint8_t>(result.kind));
  switch (result.kind) {
    case ResultKind::Word32:
    case ResultKind::Word64:
      out.varint(result.words[0]);
      break;
    case ResultKind::Float:
      out.u32(static_cast<uint32_t>(result.words[0]));
      break;
    case ResultKind::Vector:
      for (const uint64_t word : result.words) {
        out.u32(static_cast<uint32_t>(word));
      }
      break;
    case ResultKind::Text:
      out.text(result.text);
      break;
    // The kind byte already says everything for these two, which keeps a null text distinct from
    // an empty one.
    case ResultKind::None:
    case ResultKind::NullText:
      break;
  }
}

// Appends the records for one event to the open chunk. The map gives each call hash its index in
// order of first use and must be the same one for the whole recording.
void putEvent(Out& out, const Event& event, std::map<uint64_t, uint64_t>& hashes) {
  switch (event.kind) {
    case EventKind::Call: {
      // emplace leaves an existing entry alone, so a known hash keeps its index. The first new
      // hash gets 0 and the next new one 1. A Hash record goes out just before the first call that
      // uses it, so the index is defined by the time it is read.
      auto [at, added] = hashes.emplace(event.call.hash, hashes.size());
      if (added) {
        out.byte(static_cast<uint8_t>(Record::Hash));
        out.u64(event.call.hash);
      }
      out.byte(static_cast<uint8_t>(Record::Call));
      out.varint(at->second);
      // The count is a single byte, so a call may have at most 255 arguments.
      out.byte(static_cast<uint8_t>(event.call.args.size()));
      for (const Argument& arg : event.call.args) {
        putArgument(out, arg);
      }
      putResult(out, event.call.result);
      break;
    }
    case EventKind::Wait:
      // A wait of zero has a record of its own and takes one byte instead of two.
      if (event.waitMs == 0) {
        out.byte(static_cast<uint8_t>(Record::WaitZero));
      } else {
        out.byte(static_cast<uint8_t>(Record::Wait));
        out.varint(event.waitMs);
      }
      break;
    case EventKind::CalendarClock:
    case EventKind::MonotonicClock:
      // Each clock as a difference from 0: the reader's base starts there
      // and this writer never moves it on.
      break;
    case EventKind::Keyboard:
      out.byte(static_cast<uint8_t>(Record::Keyboard));
      out.varint(event.keyboard.key);
      out.varint(event.keyboard.repeats);
      out.varint(event.keyboard.scanCode);
      // Signed fields pass through zigzag first, since varint takes an unsigned value.
      out.varint(bm::replay::zigzag(event.keyboard.isExtended));
      out.varint(bm::replay::zigzag(event.keyboard.isWithAlt));
      out.varint(bm::replay::zigzag(event.keyboard.wasDownBefore));
      out.varint(bm::replay::zigzag(event.keyboard.isUpNow));
      break;
    case EventKind::FileRead:
      out.byte(static_cast<uint8_t>(Record::FileRead));
      out.text(event.path);
      out.byte(static_cast<uint8_t>(event.outcome));
      out.varint(event.bytes.size());
      out.text(event.bytes);
      break;
    case EventKind::FileExists:
    case EventKind::FolderExists:
      out.byte(static_cast<uint8_t>(event.kind == EventKind::FileExists ? Record::FileExists
                                                                        : Record::FolderExists));
      out.text(event.path);
      out.byte(event.exists ? 1 : 0);
      break;
    case EventKind::FileChange:
      out.byte(static_cast<uint8_t>(Record::FileChange));
      out.byte(static_cast<uint8_t>(event.change));
      out.text(event.path);
      out.text(event.from);
      out.byte(event.changeOutcome);
      break;
    case EventKind::Request:
      out.byte(static_cast<uint8_t>(Record::Request));
      out.varint(event.requestKind);
      out.varint(bm::replay::zigzag(event.requestEntity));
      break;
    case EventKind::Host:
      out.byte(static_cast<uint8_t>(Record::Host));
      out.byte(static_cast<uint8_t>(event.host));
      break;
    case EventKind::End:
      out.byte(static_cast<uint8_t>(Record::End));
      out.byte(static_cast<uint8_t>(event.reason));
      out.text(event.next);
      break;
  }
}

// Puts eight bytes ahead of the payload: its size, then its CRC-32C. The checksum covers the
// payload only, not the size.
void putChunk(std::string& file, const std::string& payload) {
  Out head;
  head.u32(static_cast<uint32_t>(payload.size()));
  head.u32(bm::replay::crc32c(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
  file += head.bytes;
  file += payload;
}

}  // namespace

std::string writeRecording(const Header& header, const std::vector<Event>& events,
                           std::size_t eventsPerChunk) {
  // The fields are built apart from the start of the file because their size and checksum are
  // written before them.
  Out fields;
  fields.text(header.version);
  fields.text(header.buildId);
  fields.text(header.session);
  fields.text(header.previous);
  fields.varint(header.part);
  Out start;
  start.bytes.assign(bm::replay::kMagic.data(), bm::replay::kMagic.size());
  // The version written is the format constant, low byte first; header.formatVersion is not
  // consulted.
  start.byte(static_cast<uint8_t>(bm::replay::kFormatVersion));
  start.byte(static_cast<uint8_t>(bm::replay::kFormatVersion >> 8));
  start.byte(0);
  start.byte(0);
  start.u32(static_cast<uint32_t>(fields.bytes.size()));
  start.u32(bm::replay::crc32c(reinterpret_cast<const uint8_t*>(fields.bytes.data()),
                               fields.bytes.size()));
  std::string file = start.bytes + fields.bytes;

  std::map<uint64_t, uint64_t> hashes;
  Out chunk;
  int64_t calendar = 0;
  int64_t monotonic = 0;
  std::size_t inChunk = 0;
  for (const Event& event : events) {
    // Clock events are written here because they need the last value of their own clock, and
    // putEvent writes nothing for them. Readings of 1000 and then 1016 are stored as differences
    // of 1000 and 16.
    if (event.kind == EventKind::CalendarClock || event.kind == EventKind::MonotonicClock) {
      int64_t& last = event.kind == EventKind::CalendarClock ? calendar : monotonic;
      chunk.byte(static_cast<uint8_t>(
          event.kind == EventKind::CalendarClock ? Record::CalendarClock : Record::MonotonicClock));
      // The subtraction is done unsigned so that distant readings wrap instead of overflowing a
      // signed type.
      chunk.varint(bm::replay::zigzag(
          static_cast<int64_t>(static_cast<uint64_t>(event.clock) - static_cast<uint64_t>(last))));
      last = event.clock;
    } else {
      putEvent(chunk, event, hashes);
    }
    // This counts events, not records: a call with a new hash writes two records but counts once.
    // With eventsPerChunk at 0 the count does not match, and the events end up in one chunk.
    if (++inChunk == eventsPerChunk) {
      putChunk(file, chunk.bytes);
      // Only the bytes are cleared. The hashes and clock bases carry on into the next chunk.
      chunk.bytes.clear();
      inChunk = 0;
    }
  }
  // Writes the events left over from the last full chunk. Without events the file is just its
  // header.
  if (!chunk.bytes.empty()) {
    putChunk(file, chunk.bytes);
  }
  return file;
}

// Returns an empty list when the bytes cannot be opened. If reading stops early, the events before
// that point are returned, and the reader's reason is not passed on.
std::vector<Event> readEvents(const std::string& bytes) {
  Reader reader;
  std::string problem;
  std::vector<Event> events;
  if (!reader.open(std::make_shared<const std::string>(bytes), problem)) {
    return events;
  }
  Event event;
  while (reader.next(event)) {
    events.push_back(std::move(event));  // next() starts every event afresh
  }
  return events;
}

}  // namespace sim::replay
