/*
 * Sums the files' problem counts in a first pass and builds the player's sentence from them; a
 * second pass runs only when several files have problems, to list each one's share.
 */
#include "storage/load_problems.h"

#include "storage/log.h"

namespace bm {

std::string loadProblemsText(std::span<const FileProblems> files) {
  int total = 0;
  int withProblems = 0;
  std::string_view only;
  for (const FileProblems& file : files) {
    if (file.count > 0) {
      total += file.count;
      ++withProblems;
      // Ends as the last file with problems, which is the sole one when withProblems is 1.
      only = file.file;
    }
  }
  if (total == 0) {
    return {};
  }
  std::string text = "Brindlemoor: " + std::to_string(total) + (total == 1 ? " line" : " lines");
  if (withProblems == 1) {
    text.append(" in ").append(only).append(" could not be used");
  } else {
    text += " could not be used (";
    bool first = true;
    for (const FileProblems& file : files) {
      if (file.count > 0) {
        text.append(first ? "" : ", ").append(std::to_string(file.count)).append(" in ");
        text.append(file.file);
        first = false;
      }
    }
    text += ")";
  }
  text.append(", see ").append(kLogFileName);
  return text;
}

}  // namespace bm
