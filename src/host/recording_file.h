// The recorder's own file operations in the game folder (the current
// directory), the same on both platforms: a file created new and appended
// to, and the removal of old recordings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bm::recording_file {

// A file open for appending; -1 is none.
using Handle = intptr_t;
inline constexpr Handle kNoFile = -1;

// Creates the file; never opens one that stands there. kNoFile when it
// exists or cannot be made.
Handle createNew(const std::string& name);
// False when not every byte was written.
bool append(Handle file, const void* data, std::size_t size);
void close(Handle file);

// Removes the files of the game folder named "<prefix>*<suffix>" beyond the
// `keep` last in name order (the names carry the time), never `current`.
void removeAllButLast(const std::string& prefix, const std::string& suffix, int keep,
                      const std::string& current);

}  // namespace bm::recording_file
