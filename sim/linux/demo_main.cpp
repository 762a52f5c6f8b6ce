// The demo: plays a session script in the simulated game with the shipped
// data folder, prints its timeline and writes, into the output folder, the
// timeline, the data files and log as they stand at the end, a map of the
// session and the HUD meter at the moments the script names.
//   brindlemoor_demo [--trace] [--script FILE] [--data DIR] [--out DIR]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/demo/session_script.h"

namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
}

std::string formatted(const sim::demo::TimelineLine& line) {
  char head[48];
  std::snprintf(head, sizeof head, "[%s] %-8s ", sim::demo::formatTime(line.timeMs).c_str(),
                sim::demo::kindName(line.kind).c_str());
  return head + line.text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  sim::demo::RunOptions options;
  options.dataFolder = BM_DATA_DIR;
  fs::path scriptFile = BM_DEMO_SCRIPT;
  fs::path out = BM_DEMO_OUT;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--trace") {
      options.trace = true;
    } else if ((arg == "--script" || arg == "--data" || arg == "--out") && i + 1 < argc) {
      const fs::path value = fs::absolute(argv[++i]);
      (arg == "--script" ? scriptFile : arg == "--data" ? options.dataFolder : out) = value;
    } else {
      std::fprintf(stderr,
                   "usage: brindlemoor_demo [--trace] [--script FILE] [--data DIR] [--out DIR]\n");
      return 2;
    }
  }
  // The session makes its own game folder the current directory.
  out = fs::absolute(out);
  options.dataFolder = fs::absolute(options.dataFolder);

  try {
    const sim::demo::SessionScript script = sim::demo::loadScript(scriptFile);
    std::printf("%s\nscript: %s\ndata folder: %s\n\n", script.title.c_str(), scriptFile.c_str(),
                options.dataFolder.c_str());
    std::string timeline;
    options.onLine = [&timeline](const sim::demo::TimelineLine& line) {
      const std::string text = formatted(line);
      if (line.kind != sim::demo::LineKind::Native) {
        timeline += text;
      }
      std::fputs(text.c_str(), stdout);
    };
    const sim::demo::SessionRecord record = sim::demo::playScript(script, options);

    fs::remove_all(out);
    writeText(out / "timeline.txt", timeline);
    for (const auto& [name, content] : record.finalFiles) {
      writeText(out / name, content);
    }
    writeText(out / "map.svg", sim::demo::mapSvg(script, record));
    writeText(out / "hud.svg", sim::demo::hudSvg(record));

    std::printf("\nWhat the session showed:\n");
    int missed = 0;
    for (const sim::demo::Fact& fact : sim::demo::sessionFacts(record)) {
      std::printf("  %-22s %s (%s)\n", fact.name.c_str(), fact.held ? "yes" : "NO",
                  fact.seen.c_str());
      missed += fact.held ? 0 : 1;
    }
    std::printf(
        "\nWritten to %s: timeline.txt, map.svg, hud.svg, Brindlemoor.log and the data "
        "folder Brindlemoor/ as it stands at the end.\n",
        out.c_str());
    if (!record.fault.empty()) {
      std::printf("The session stopped early: %s\n", record.fault.c_str());
      return 1;
    }
    return missed == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo: %s\n", error.what());
    return 2;
  }
}
