// The two file operations the data files and the log share, with the same
// behaviour under the Windows runtime and elsewhere.
#pragma once

#include <string>

namespace bm {

// Moves `from` over `to` in one step, so a reader sees either the old
// content or the new, never a part of it.
bool replaceFile(const std::string& from, const std::string& to);

// Copies the bytes of `from` to `to` (through a temporary file that then
// replaces it, so `to` is never half written). False when `from` cannot be
// read or `to` cannot be written; `to` then stays as it was.
bool copyFile(const std::string& from, const std::string& to);

}  // namespace bm
