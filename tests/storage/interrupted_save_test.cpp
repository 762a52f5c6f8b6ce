// A game killed while it saves the companion's record: whatever instant the
// kill lands on, the next start-up reads either the record as it was or the
// record as it was being saved, never a mix or a torn file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "storage/data_file.h"
#include "tests/storage/storage_fixture.h"

namespace bm {
namespace {

constexpr const char* kRecordFile = "Brindlemoor/Dog.dat";
constexpr int kRounds = 200;
// Large enough that a kill often lands inside the write itself.
constexpr std::size_t kPaddingBytes = 64 * 1024;

// Record number `generation`: every value derives from it, so a file made
// of parts of two records shows.
void writeRecord(DictDataFile& file, int generation) {
  file.setInt("bonding_level", 1);
  file.setInt("fetch_range_max", 70);
  file.setInt("fetch_range_min", 20);
  file.setInt("health_core", generation % 101);
  file.setInt("max_health", 300);
  file.setInt("model", 1495779564);
  file.setText("name", "Brindle" + std::to_string(generation));
  file.setText("notes", std::string(kPaddingBytes, static_cast<char>('a' + generation % 26)));
  file.setInt("preset_index", 1);
  file.setInt("whistling_range", 100 + generation % 50);
  file.setInt("will_attack_predators", 1);
}

// The generation the file holds, or -1 when it is not one whole record.
int wholeRecord(const DictDataFile& file) {
  const std::string name = file.getText("name");
  if (name.rfind("Brindle", 0) != 0 || file.entries().size() != 11) {
    return -1;
  }
  const int generation = std::stoi(name.substr(7));
  const bool whole =
      file.getInt("health_core") == generation % 101 &&
      file.getInt("whistling_range") == 100 + generation % 50 &&
      file.getText("notes") == std::string(kPaddingBytes, static_cast<char>('a' + generation % 26));
  return whole ? generation : -1;
}

// The child: saves ever newer records of the companion, one byte down the
// pipe after each, until it is killed.
[[noreturn]] void saveForever(int progress, int generation) {
  DictDataFile file(kRecordFile);
  if (!file.load()) {
    _exit(3);
  }
  for (;;) {
    writeRecord(file, ++generation);
    if (!file.save(false)) {
      _exit(4);
    }
    const char tick = 1;
    if (write(progress, &tick, 1) != 1) {
      _exit(5);
    }
  }
}

class InterruptedSaveTest : public testing::StorageTest {};

TEST_F(InterruptedSaveTest, AKilledSaveLeavesTheOldRecordOrTheNewNeverADamagedOne) {
  {
    DictDataFile first(kRecordFile);
    writeRecord(first, 0);
    folder.writeFile("Brindlemoor/.keep", "");
    ASSERT_TRUE(first.save(false));
  }
  const unsigned seed = std::random_device{}();
  std::printf("interrupted save: seed %u\n", seed);
  std::mt19937 random(seed);

  int generation = 0;
  int unreportedSaves = 0;
  for (int round = 0; round < kRounds; ++round) {
    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(progress[0]);
      saveForever(progress[1], generation);
    }
    close(progress[1]);
    // Let the child finish a few saves (none, at times), then kill it after a
    // spin of random length: no clock is read, the kill just lands anywhere.
    const int savesToSee = std::uniform_int_distribution<int>(0, 3)(random);
    int saves = 0;
    char tick;
    while (saves < savesToSee && read(progress[0], &tick, 1) == 1) {
      ++saves;
    }
    volatile int spin = std::uniform_int_distribution<int>(0, 200000)(random);
    while (spin > 0) {
      spin = spin - 1;
    }
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the saving child stopped on its own, code " << WEXITSTATUS(status) << "; seed " << seed;
    while (read(progress[0], &tick, 1) == 1) {
      ++saves;
    }
    close(progress[0]);

    DictDataFile reloaded(kRecordFile);
    ASSERT_TRUE(reloaded.load()) << "round " << round << ", seed " << seed;
    const int found = wholeRecord(reloaded);
    ASSERT_GE(found, 0) << "a damaged record after round " << round << ", seed " << seed;
    // Every reported save is on disk; at most the one under way is newer.
    const int reported = generation + saves;
    ASSERT_GE(found, reported) << "round " << round << ", seed " << seed;
    ASSERT_LE(found, reported + 1) << "round " << round << ", seed " << seed;
    unreportedSaves += found == reported ? 0 : 1;
    generation = found;
  }
  std::printf(
      "interrupted save: %d rounds; %d ended on a save that was complete but not reported\n",
      kRounds, unreportedSaves);
}

}  // namespace
}  // namespace bm
