#include "storage/file_ops.h"

#include <cstdio>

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

}  // namespace bm
