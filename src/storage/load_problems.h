// What the files read at start-up could not use, told to the player in one
// notification: a sum over the files, each counting its own lines (lines
// skipped, unknown names, values replaced, names given twice).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace bm {

struct FileProblems {
  std::string_view file;  // "Brindlemoor.ini"
  int count = 0;
};

// "Brindlemoor: 2 lines in Brindlemoor.ini could not be used, see
// Brindlemoor.log", or with several files "Brindlemoor: 3 lines could not be
// used (2 in Brindlemoor.ini, 1 in DogMeta.dat), see Brindlemoor.log"; empty
// when every file was read whole.
std::string loadProblemsText(std::span<const FileProblems> files);

}  // namespace bm
