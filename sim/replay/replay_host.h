// Plays a recorded session again: the plug-in's Linux build runs against a
// host that answers every host call from the recording and checks that the
// plug-in asks exactly the call recorded next (floats within a relative
// 1e-5, pointers by what they point to). The files the plug-in read are laid
// out in a fresh game folder as the recording found them, each just before
// it is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/replay/replay_reader.h"

namespace sim::replay {

struct RecordingFile {
  std::string name;
  std::shared_ptr<const std::string> bytes;
  Header header;
};

// The session's files up to and including `file`, first file first: a file
// that goes on from another needs that one beside it. False, with the
// reason, when one is missing or is not a recording of the same session.
bool sessionFiles(const std::filesystem::path& file, std::vector<RecordingFile>& files,
                  std::string& problem);

struct Divergence {
  uint64_t tick = 0;
  uint64_t call = 0;  // the host call's number in its tick, from 1
  std::string recorded;
  std::string asked;
  std::vector<std::string> before;  // the calls before it, oldest first (20 at most)
};

struct ReplayResult {
  uint64_t ticks = 0;   // waits the plug-in made as recorded
  uint64_t calls = 0;   // native calls answered
  std::string version;  // the plug-in version that recorded it
  std::optional<Divergence> divergence;
  std::string problem;  // a recording that could not be read or laid out
  std::string cut;      // how the last file ended when it was cut short
  bool identical() const { return !divergence && problem.empty(); }
};

// Told of every event the plug-in matched, with the tick it belongs to.
using EventObserver = std::function<void(const Event& event, uint64_t tick)>;

// Plays the files (a session's, in order) in a fresh temporary game folder,
// which is the current directory while it plays.
ReplayResult replaySession(const std::vector<RecordingFile>& files,
                           const EventObserver& observer = {});

// "GET_ENTITY_COORDS(4001, 1, 0) -> (1.5, 2, 0)", for divergences and traces.
std::string describeCall(const Call& call);
std::string describeEvent(const Event& event);
// Another script's request as the script took it: "stay", "track 4097".
std::string requestText(const Event& event);

}  // namespace sim::replay
