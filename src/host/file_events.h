// What the plug-in learns from the file system passes through here: every
// read of a whole file and every question whether a file exists. A
// recording keeps the answers; a replay lays each file out as the
// recording found it just before it is read.
#pragma once

#include <string_view>

#include "host/replay_format.h"

namespace bm::host {

enum class FileQuery : uint8_t { Read = 0, Exists = 1 };

// Before the read or the question, with the path as the plug-in names it.
void fileQueryStarting(FileQuery query, const char* path);
// After a read: how it went and the bytes it got.
void fileReadEnded(const char* path, replay::FileOutcome outcome, std::string_view bytes);
// After the question.
void fileExistsAnswered(const char* path, bool exists);

}  // namespace bm::host
