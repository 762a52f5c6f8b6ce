// Runs a test's body where file modes hold, also when the tests run as root.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace bm::testing {

// Runs `body` in a child process, as an unprivileged user (given `ownedTree`)
// when the tests run as root, whom file modes do not stop; gives what the
// child reported ("" for success).
inline std::string runUnprivileged(const std::filesystem::path& ownedTree, std::string (*body)()) {
  int channel[2];
  if (pipe(channel) != 0) {
    return "no pipe";
  }
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string failure;
    if (geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      for (const auto& entry : std::filesystem::recursive_directory_iterator(ownedTree)) {
        lchown(entry.path().c_str(), kNobody, kNobody);
      }
      lchown(ownedTree.c_str(), kNobody, kNobody);
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        failure = "cannot drop privileges";
      }
    }
    if (failure.empty()) {
      failure = body();
    }
    [[maybe_unused]] const auto written = write(channel[1], failure.data(), failure.size());
    close(channel[1]);
    _exit(0);
  }
  close(channel[1]);
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) {
    report.append(buffer, static_cast<std::size_t>(n));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "child did not finish: " + report;
  }
  return report;
}

}  // namespace bm::testing
