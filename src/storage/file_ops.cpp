#include "storage/file_ops.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "storage/file_access.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace bm {

bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool copyFile(const std::string& from, const std::string& to) {
  std::string bytes;
  if (readRegularFile(from, bytes) != FileRead::Read) {
    return false;
  }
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
  std::error_code error;
  // A link counts, even one that leads nowhere.
  return std::filesystem::symlink_status(path, error).type() !=
         std::filesystem::file_type::not_found;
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
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING: a name taken since the look fails
    // the move instead of being replaced; folders move too.
    if (MoveFileExA(path.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH) != 0) {
      return name;
    }
#else
    if (std::rename(path.c_str(), name.c_str()) == 0) {
      return name;
    }
#endif
    if (!standsThere(name)) {
      return std::string();
    }
  }
  return std::string();
}

}  // namespace bm
