// Arbitrary bytes as a session recording: the reader must never crash nor
// read past what it was given, and what it reads, written again with each
// call in full, reads back as the same events. The first byte chooses how
// the rest is taken: 0, as a whole file; otherwise as the records of one
// chunk after a valid header, so that the records themselves are reached
// past the checksums.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sim/replay/replay_reader.h"
#include "sim/replay/replay_writer.h"

namespace {

using sim::replay::Event;

bool same(const Event& a, const Event& b) {
  return a.kind == b.kind && a.call == b.call && a.waitMs == b.waitMs && a.clock == b.clock &&
         a.keyboard.key == b.keyboard.key && a.keyboard.repeats == b.keyboard.repeats &&
         a.keyboard.scanCode == b.keyboard.scanCode &&
         a.keyboard.isExtended == b.keyboard.isExtended &&
         a.keyboard.isWithAlt == b.keyboard.isWithAlt &&
         a.keyboard.wasDownBefore == b.keyboard.wasDownBefore &&
         a.keyboard.isUpNow == b.keyboard.isUpNow && a.path == b.path && a.outcome == b.outcome &&
         a.bytes == b.bytes && a.exists == b.exists && a.change == b.change && a.from == b.from &&
         a.changeOutcome == b.changeOutcome && a.requestKind == b.requestKind &&
         a.requestEntity == b.requestEntity && a.host == b.host && a.reason == b.reason &&
         a.next == b.next;
}

std::string asRecords(const uint8_t* data, std::size_t size) {
  sim::replay::Header header;
  header.version = "fuzz";
  std::string file = sim::replay::writeRecording(header, {});
  const std::string payload(reinterpret_cast<const char*>(data), size);
  std::string chunk(8, '\0');
  const uint32_t length = static_cast<uint32_t>(payload.size());
  const uint32_t checksum =
      bm::replay::crc32c(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
  for (int i = 0; i < 4; ++i) {
    chunk[static_cast<std::size_t>(i)] = static_cast<char>(length >> (8 * i));
    chunk[static_cast<std::size_t>(4 + i)] = static_cast<char>(checksum >> (8 * i));
  }
  return file + chunk + payload;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // An exact copy, so that a read past the input is a read past this.
  const auto bytes = std::make_shared<const std::string>(
      data[0] == 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1)
                   : asRecords(data + 1, size - 1));
  sim::replay::Reader reader;
  std::string problem;
  if (!reader.open(bytes, problem)) {
    return 0;
  }
  // A few bytes can stand for many calls (a repeat of a long tick): the
  // first ones are enough to check.
  constexpr std::size_t kMostEvents = 20000;
  std::vector<Event> events;
  Event event;
  while (events.size() < kMostEvents && reader.next(event)) {
    events.push_back(event);
  }
  std::vector<Event> again =
      sim::replay::readEvents(sim::replay::writeRecording(reader.header(), events, 64));
  if (again.size() != events.size()) {
    std::fprintf(stderr, "%zu events read, %zu after writing them again\n", events.size(),
                 again.size());
    std::abort();
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (!same(events[i], again[i])) {
      std::fprintf(stderr, "event %zu reads differently after writing it again\n", i);
      std::abort();
    }
  }
  return 0;
}
