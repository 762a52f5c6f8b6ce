/*
 * Writes recordings in the current directory and thins out old ones, once over the Win32 API and
 * once over POSIX calls. A handle from createNew goes to append as often as needed and then to
 * close; nothing here remembers it, so the caller owns it. removeAllButLast is shared by both
 * platforms and rests on each one's namesOf, which finishes its directory walk before the first
 * file is deleted.
 */
#include "host/recording_file.h"

#include <algorithm>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace bm::recording_file {
namespace {

bool matches(const std::string& name, const std::string& prefix, const std::string& suffix) {
  // The strict size test keeps prefix and suffix from overlapping and wants at least one character
  // between them: with "ab" and "bc", "abc" fails since 3 is not above 4. It also keeps the
  // subtraction below from wrapping.
  return name.size() > prefix.size() + suffix.size() &&
         name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void removeFile(const std::string& name);

// The matching names of the game folder, in name order.
std::vector<std::string> namesOf(const std::string& prefix, const std::string& suffix);

}  // namespace

#ifdef _WIN32

Handle createNew(const std::string& name) {
  const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<Handle>(file);
}

bool append(Handle file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    // WriteFile takes a 32-bit length, so a larger size goes in pieces of at most 1 MiB: 2.5 MiB
    // takes three writes.
    const DWORD piece = size > (1u << 20) ? (1u << 20) : static_cast<DWORD>(size);
    if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes, piece, &put, nullptr) || put == 0) {
      return false;
    }
    bytes += put;
    size -= put;
  }
  return true;
}

void close(Handle file) {
  CloseHandle(reinterpret_cast<HANDLE>(file));
}

namespace {

void removeFile(const std::string& name) {
  DeleteFileA(name.c_str());
}

std::vector<std::string> namesOf(const std::string& prefix, const std::string& suffix) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found{};
  const std::string pattern = prefix + "*" + suffix;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    // The name is tested again because the system's wildcard search can also match a file's short
    // 8.3 name.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        matches(found.cFileName, prefix, suffix)) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

#else

Handle createNew(const std::string& name) {
  // O_EXCL makes the open fail when the name exists, even as a symbolic link.
  const int file =
      ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  return file < 0 ? kNoFile : static_cast<Handle>(file);
}

bool append(Handle file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(static_cast<int>(file), bytes, size);
    // Interrupted by a signal before any byte went out: the same bytes are tried again.
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void close(Handle file) {
  ::close(static_cast<int>(file));
}

namespace {

void removeFile(const std::string& name) {
  ::unlink(name.c_str());
}

std::vector<std::string> namesOf(const std::string& prefix, const std::string& suffix) {
  std::vector<std::string> names;
  DIR* folder = ::opendir(".");
  if (folder == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    struct stat info {};
    // lstat does not follow symbolic links, so a link is left out even when it points to a regular
    // file.
    if (matches(name, prefix, suffix) && ::lstat(name.c_str(), &info) == 0 &&
        S_ISREG(info.st_mode)) {
      names.push_back(name);
    }
  }
  ::closedir(folder);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

#endif

void removeAllButLast(const std::string& prefix, const std::string& suffix, int keep,
                      const std::string& current) {
  const std::vector<std::string> names = namesOf(prefix, suffix);
  // A negative `keep` counts as 0; cast directly it would become huge and nothing would be
  // removed.
  const std::size_t kept = static_cast<std::size_t>(std::max(keep, 0));
  if (names.size() <= kept) {
    return;
  }
  // With five names and `keep` 2, indexes 0 to 2 go. If `current` is among them it stays and no
  // other goes in its place, leaving three.
  for (std::size_t i = 0; i + kept < names.size(); ++i) {
    if (names[i] != current) {
      removeFile(names[i]);
    }
  }
}

}  // namespace bm::recording_file
