/*
 * Reads, looks up and creates files on disk, with each operation passed through the host so that a
 * run can be recorded and replayed. The public functions above the platform split talk to the
 * host, while readFromDisk, createAndWrite and removeFile do the disk work in a Windows and a
 * POSIX version. A query is announced first, then made, then reported, in that order. A change is
 * handed to host::changeFiles as a callable, and its outcome comes back as a single byte.
 */
#include "storage/file_access.h"

#include <cstdio>
#include <filesystem>

#include "host/file_events.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace bm {

namespace {
FileRead readFromDisk(const std::string& path, std::string& content);
FileWrite createAndWrite(const std::string& path, std::string_view content);
void removeFile(const std::string& path);

using replay::FileChange;

// Narrows the outcome to the byte host::changeFiles carries; the writers cast it back to
// FileWrite.
uint8_t outcomeOf(FileWrite written) {
  return static_cast<uint8_t>(written);
}
}  // namespace

// A recording keeps what every read found; a replay lays the file out first.
FileRead readRegularFile(const std::string& path, std::string& content) {
  host::fileQueryStarting(host::FileQuery::Read, path.c_str());
  const FileRead result = readFromDisk(path, content);
  // Failed reads are reported too: content is then empty for NotOpened, or holds the bytes read
  // before the break for Failed.
  host::fileReadEnded(path.c_str(), static_cast<replay::FileOutcome>(result), content);
  return result;
}

bool fileExists(const std::string& path) {
  host::fileQueryStarting(host::FileQuery::Exists, path.c_str());
  std::error_code error;
  // With an error_code the call does not throw; a path that cannot be examined gives false.
  const bool exists = std::filesystem::exists(path, error);
  host::fileQuestionAnswered(host::FileQuery::Exists, path.c_str(), exists);
  return exists;
}

bool folderExists(const std::string& path) {
  host::fileQueryStarting(host::FileQuery::Folder, path.c_str());
  std::error_code error;
  const bool folder = std::filesystem::is_directory(path, error);
  host::fileQuestionAnswered(host::FileQuery::Folder, path.c_str(), folder);
  return folder;
}

// A recording keeps how each change went; a replay fails one that failed.
FileWrite writeNewFile(const std::string& path, std::string_view content) {
  return static_cast<FileWrite>(host::changeFiles(FileChange::NewFile, path.c_str(), "", [&] {
    // This removes a file or a link, never a folder.
    removeFile(path);
    // The removal's result is not looked at: if something still stands there, the exclusive
    // creation fails and gives NotCreated.
    return outcomeOf(createAndWrite(path, content));
  }));
}

FileWrite writeFileIfAbsent(const std::string& path, std::string_view content) {
  return static_cast<FileWrite>(host::changeFiles(FileChange::FileIfAbsent, path.c_str(), "", [&] {
    return outcomeOf(createAndWrite(path, content));
  }));
}

bool openOrCreate(const std::string& path) {
  return host::changeFiles(FileChange::OpenOrCreate, path.c_str(), "", [&] {
           // Append mode creates a missing file but leaves existing bytes alone, where "wb" would
           // empty it.
           std::FILE* file = std::fopen(path.c_str(), "ab");
           if (file == nullptr) {
             return uint8_t{1};
           }
           std::fclose(file);
           return uint8_t{0};
         }) == 0;
}

// Callers cast the host's byte straight back to FileWrite, so reordering the enum must stop the
// build.
static_assert(static_cast<int>(FileWrite::Written) == 0 &&
              static_cast<int>(FileWrite::NotCreated) == 1 &&
              static_cast<int>(FileWrite::Failed) == 2);

// readRegularFile casts FileRead directly to FileOutcome, so both must number their outcomes
// alike.
static_assert(static_cast<int>(FileRead::Read) == static_cast<int>(replay::FileOutcome::Read) &&
              static_cast<int>(FileRead::NotOpened) ==
                  static_cast<int>(replay::FileOutcome::NotOpened) &&
              static_cast<int>(FileRead::Failed) == static_cast<int>(replay::FileOutcome::Failed));

#ifdef _WIN32

namespace {

FileRead readFromDisk(const std::string& path, std::string& content) {
  content.clear();
  // Sharing for writing lets the open succeed while another handle is writing the file.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return FileRead::NotOpened;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // Asked of the open handle, not the path, so the answer is about the very file that is read.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(file);
    return FileRead::NotOpened;
  }
  FileRead result = FileRead::Read;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
      result = FileRead::Failed;
      break;
    }
    // A successful read of 0 bytes is the end of the file.
    if (got == 0) {
      break;
    }
    content.append(buffer, got);
  }
  CloseHandle(file);
  return result;
}

void removeFile(const std::string& path) {
  DeleteFileA(path.c_str());
}

FileWrite createAndWrite(const std::string& path, std::string_view content) {
  // CREATE_NEW fails when the name is taken, and share mode 0 keeps others out until the handle is
  // closed.
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return FileWrite::NotCreated;
  }
  bool written = true;
  while (!content.empty()) {
    DWORD put = 0;
    // WriteFile takes a 32-bit length, so at most 1 MiB goes out at a time: 2.5 MiB takes chunks
    // of 1, 1 and 0.5 MiB.
    const DWORD chunk = content.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(content.size());
    // Success with 0 bytes put would leave content as it was and loop forever, so it counts as a
    // failure.
    if (!WriteFile(file, content.data(), chunk, &put, nullptr) || put == 0) {
      written = false;
      break;
    }
    content.remove_prefix(put);
  }
  // Closed before the deletion below, which this unshared handle would otherwise block.
  if (!CloseHandle(file)) {
    written = false;
  }
  if (!written) {
    DeleteFileA(path.c_str());
  }
  return written ? FileWrite::Written : FileWrite::Failed;
}

}  // namespace

#else

namespace {

FileRead readFromDisk(const std::string& path, std::string& content) {
  content.clear();
  // Non-blocking, so that opening a FIFO returns at once; it is turned
  // away below like any file that is not regular.
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file < 0) {
    return FileRead::NotOpened;
  }
  struct stat info {};
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(file);
    return FileRead::NotOpened;
  }
  FileRead result = FileRead::Read;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    // A signal came before any byte was read, so the same read is simply repeated.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      result = FileRead::Failed;
      break;
    }
    if (got == 0) {
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(file);
  return result;
}

void removeFile(const std::string& path) {
  ::unlink(path.c_str());
}

FileWrite createAndWrite(const std::string& path, std::string_view content) {
  // O_EXCL with O_CREAT refuses a name already taken, even by a dangling link; the umask narrows
  // 0666.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (file < 0) {
    return FileWrite::NotCreated;
  }
  bool written = true;
  while (!content.empty()) {
    const ssize_t put = ::write(file, content.data(), content.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      written = false;
      break;
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    content.remove_prefix(static_cast<std::size_t>(put));
  }
  // Some file systems report a write error only at close, so a failure here also discards the
  // file.
  if (::close(file) != 0) {
    written = false;
  }
  if (!written) {
    ::unlink(path.c_str());
  }
  return written ? FileWrite::Written : FileWrite::Failed;
}

}  // namespace

#endif

}  // namespace bm
