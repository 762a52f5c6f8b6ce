// What the plug-in learns from the file system and what it does to it pass
// through here: every read of a whole file, every question whether a file
// or a folder stands at a path, and every change it makes (a file written,
// moved or opened). A recording keeps the answers and the outcomes; a
// replay lays each file out as the recording found it just before it is
// read, and makes a change that failed in the session fail again.
#pragma once

#include <string_view>

#include "host/replay_format.h"

namespace bm::host {

enum class FileQuery : uint8_t { Read = 0, Exists = 1, Folder = 2 };

// Before the read or the question, with the path as the plug-in names it.
void fileQueryStarting(FileQuery query, const char* path);
// After a read: how it went and the bytes it got.
void fileReadEnded(const char* path, replay::FileOutcome outcome, std::string_view bytes);
// After the question whether anything (Exists) or a folder (Folder) stands
// at the path.
void fileQuestionAnswered(FileQuery query, const char* path, bool yes);

// Before a change: the outcome to take without making it (a replay's, of a
// change that failed in the session), or -1 to make it. `from` is empty but
// for moves.
int fileChangeStarting(replay::FileChange change, const char* path, const char* from);
// After it, with its outcome (0 success).
void fileChangeEnded(replay::FileChange change, const char* path, const char* from,
                     uint8_t outcome);

// The change made through the two calls above: `make` returns its outcome.
template <class Make>
uint8_t changeFiles(replay::FileChange change, const char* path, const char* from, Make&& make) {
  const int taken = fileChangeStarting(change, path, from);
  const uint8_t outcome = taken >= 0 ? static_cast<uint8_t>(taken) : make();
  fileChangeEnded(change, path, from, outcome);
  return outcome;
}

}  // namespace bm::host
