// Whole-file reads and the new-file writes of a save, the same on both
// platforms: bytes as they are on disk (no text-mode translation, so a
// Ctrl-Z inside a value does not end the file), and only regular files (a
// FIFO or a device in place of a data file would block the script).
#pragma once

#include <string>
#include <string_view>

namespace bm {

enum class FileRead { Read, NotOpened, Failed };

// The whole content of the regular file at `path`. NotOpened when it is
// absent, cannot be opened or is no regular file; Failed when a read broke
// off.
FileRead readRegularFile(const std::string& path, std::string& content);

// Whether anything stands at `path` (a file, a folder); false when that
// cannot be told.
bool fileExists(const std::string& path);

// Whether a folder stands at `path`.
bool folderExists(const std::string& path);

// Opens the file at `path` to append to, creating it empty when it is
// missing, and closes it again: false when it could not be opened.
bool openOrCreate(const std::string& path);

// Calls line(text) for every line of `content`, cut at each LF with the CRs
// before it dropped; the text after the last LF is a line too (empty when
// the content ends with one), so an empty content is one empty line.
template <class Line>
void forEachLine(std::string_view content, Line&& line) {
  for (;;) {
    const std::size_t end = content.find('\n');
    std::string_view text = content.substr(0, end);
    while (!text.empty() && text.back() == '\r') {
      text.remove_suffix(1);
    }
    line(text);
    if (end == std::string_view::npos) {
      return;
    }
    content.remove_prefix(end + 1);
  }
}

// Writes `content` into a file at `path` that the call creates itself: a
// stale file left there is removed first, and the creation fails rather than
// open anything that already stands there (a link planted in its place is
// never written through). A failed write removes the partial file.
enum class FileWrite { Written, NotCreated, Failed };
FileWrite writeNewFile(const std::string& path, std::string_view content);
// The same without removing what stands at `path`: NotCreated when anything
// does, so nothing is ever written over.
FileWrite writeFileIfAbsent(const std::string& path, std::string_view content);

// The line end the plug-in writes: the platform's own.
#ifdef _WIN32
inline constexpr std::string_view kLineEnd = "\r\n";
#else
inline constexpr std::string_view kLineEnd = "\n";
#endif

}  // namespace bm
