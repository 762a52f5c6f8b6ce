// Writes events back as a recording, each call in full (no call is written
// as like or as a repeat of the tick before): a test changes what a
// recording says and plays it, and the fuzzer's seeds are made so.
#pragma once

#include <string>
#include <vector>

#include "sim/replay/replay_reader.h"

namespace sim::replay {

// The header and the events, as one chunk every `eventsPerChunk` events.
std::string writeRecording(const Header& header, const std::vector<Event>& events,
                           std::size_t eventsPerChunk = 4096);

// Every event of a recording, as the reader hands them out.
std::vector<Event> readEvents(const std::string& bytes);

}  // namespace sim::replay
