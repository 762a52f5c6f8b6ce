#include "storage/file_ops.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/file_events.h"
#include "storage/file_access.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace bm {

// A recording keeps how each change went; a replay fails one that failed.
bool replaceFile(const std::string& from, const std::string& to) {
  return host::changeFiles(replay::FileChange::Replace, to.c_str(), from.c_str(), [&] {
  // 0 when moved, 1 when not.
#ifdef _WIN32
           return static_cast<uint8_t>(
               MoveFileExA(from.c_str(), to.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0);
#else
           return static_cast<uint8_t>(std::rename(from.c_str(), to.c_str()) != 0);
#endif
         }) == 0;
}

bool copyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  if (readRegularFile(from, bytes) != FileRead::Read) {
    return false;
  }
  return writeFileReplacing(to, bytes);
}

bool writeFileReplacing(const std::string& to, std::string_view bytes) {
  // Made anew, like a save's temporary file: a link planted in its place is
  // removed, never written through.
  const std::string temporary = to + ".tmp";
  if (writeNewFile(temporary, bytes) != FileWrite::Written) {
    return false;
  }
  if (!replaceFile(temporary, to)) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

namespace {

// Enough names for every damaged start a player could meet.
constexpr int kMostKeptAside = 1000;

std::string asideName(const std::string& path, int number) {
  std::string name = path + ".damaged";
  if (number > 0) {
    name += '.';
    name += std::to_string(number);
  }
  return name;
}

}  // namespace

bool standsThere(const std::string& path) {
  host::fileQueryStarting(host::FileQuery::Exists, path.c_str());
  std::error_code error;
  // A link counts, even one that leads nowhere.
  const bool stands =
      std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
  host::fileQuestionAnswered(host::FileQuery::Exists, path.c_str(), stands);
  return stands;
}

std::string keepAside(const std::string& path, std::string_view bytes) {
  for (int number = 0; number < kMostKeptAside; ++number) {
    const std::string name = asideName(path, number);
    if (standsThere(name)) {
      continue;
    }
    // Created only where nothing stands, so a name taken since the look
    // is never written over; the next number is tried instead.
    const FileWrite written = writeFileIfAbsent(name, bytes);
    if (written == FileWrite::Written) {
      return name;
    }
    if (written == FileWrite::Failed || !standsThere(name)) {
      return std::string();
    }
  }
  return std::string();
}

std::string moveAside(const std::string& path) {
  for (int number = 0; number < kMostKeptAside; ++number) {
    const std::string name = asideName(path, number);
    if (standsThere(name)) {
      continue;
    }
    const uint8_t moved =
        host::changeFiles(replay::FileChange::MoveAside, name.c_str(), path.c_str(), [&] {
#ifdef _WIN32
          // Without MOVEFILE_REPLACE_EXISTING: a name taken since the look
          // fails the move instead of being replaced; folders move too.
          return static_cast<uint8_t>(
              MoveFileExA(path.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH) == 0);
#else
          return static_cast<uint8_t>(std::rename(path.c_str(), name.c_str()) != 0);
#endif
        });
    if (moved == 0) {
      return name;
    }
    if (!standsThere(name)) {
      return std::string();
    }
  }
  return std::string();
}

}  // namespace bm
