// The demo's output folder. The demo writes its timeline, pictures and the
// game's files into a folder of the player's choosing, so it must never
// delete or overwrite anything it did not write there itself: it writes only
// into a new or empty folder, or one that holds its marker, which lists
// what it wrote the time before.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace sim::demo {

// Lists, one relative path a line, what the demo wrote into its folder.
inline constexpr const char* kOutputMarker = ".brindlemoor-demo";

// Why the demo may not write into `out` when it plays the data folder
// `data`; empty when it may. It may not when `out` is `data` or lies inside
// it, or when `out` exists and is not a folder the demo made (no marker; an
// empty folder is fine).
std::string outputRefusal(const std::filesystem::path& out, const std::filesystem::path& data);

// Removes what the demo wrote into `out` the time before (the files its
// marker lists, and the folders they leave empty), writes `files` (path
// relative to `out` to content) and the marker listing them. Check
// outputRefusal first. Throws std::runtime_error when a file cannot be
// written.
void writeOutput(const std::filesystem::path& out, const std::map<std::string, std::string>& files);

}  // namespace sim::demo
