// The two file operations the data files and the log share, with the same
// behaviour under the Windows runtime and elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace bm {

// Moves `from` over `to` in one step, so a reader sees either the old
// content or the new, never a part of it.
bool replaceFile(const std::string& from, const std::string& to);

// Copies the bytes of `from` to `to` (through a temporary file that then
// replaces it, so `to` is never half written). False when `from` cannot be
// read or `to` cannot be written; `to` then stays as it was.
bool copyFile(const std::string& from, const std::string& to);
// The same with the bytes given.
bool writeFileReplacing(const std::string& to, std::string_view bytes);

// Whether anything, a file, a folder or a link (even a broken one), stands
// at `path`.
bool standsThere(const std::string& path);

// A damaged file kept for the player instead of being lost: `path` +
// ".damaged", or, when that is taken, ".damaged.1", ".damaged.2" and so on,
// never over an earlier one. Each gives the name used, or an empty text
// when none could be made.
// keepAside writes `bytes` (the file's content) there and leaves `path`.
std::string keepAside(const std::string& path, std::string_view bytes);
// moveAside moves whatever stands at `path`, a file or a folder, there.
std::string moveAside(const std::string& path);

}  // namespace bm
