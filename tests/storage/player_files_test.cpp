// The files a player installs, edits and updates: a missing Dog.dat, its
// backup, settings that cannot be read and the key that reads them again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "host/entry.h"
#include "storage/data_folder.h"
#include "storage/settings.h"
#include "support/companion_test.h"

namespace bm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

constexpr const char* kDog = "Brindlemoor/Dog.dat";
constexpr const char* kBackup = "Brindlemoor/Dog.dat.bak";
constexpr const char* kIni = "Brindlemoor/Brindlemoor.ini";

class PlayerFilesTest : public testing::CompanionTest {
 protected:
  std::vector<std::string> notifications() const {
    std::vector<std::string> texts;
    for (const auto& shown : world.ui.notifications) {
      texts.push_back(shown.text);
    }
    return texts;
  }
  bool companionInTheWorld() {
    return companionManager != nullptr && companionManager->companionPed != 0 &&
           world.entities.find(companionManager->companionPed) != nullptr;
  }
};

TEST_F(PlayerFilesTest, AMissingDogDatIsCreatedEmptyAndStartUpGoesOn) {
  session.folder().remove(kDog);
  session.start();
  session.game().runFrames(5);
  EXPECT_FALSE(session.game().scriptEnded());
  EXPECT_THAT(log(), Contains("Dog.dat was missing: an empty one was created"));
  EXPECT_THAT(log(), Contains("data file 'Brindlemoor/Dog.dat' loaded, lines red: 1"));
  EXPECT_TRUE(session.folder().exists(kDog));
  EXPECT_EQ(dogDat(), "");
  EXPECT_TRUE(world.ui.notifications.empty());
}

// What start-up finds in Dog.dat and its backup, and what it makes of them.
struct RecordAndBackup {
  const char* name;
  const char* dog;     // null: missing
  const char* backup;  // null: missing
  bool starts;
  bool restored;  // Dog.dat now holds the backup, and the dog is back
};

void PrintTo(const RecordAndBackup& c, std::ostream* os) {
  *os << c.name;
}

class BackupTest : public PlayerFilesTest, public ::testing::WithParamInterface<RecordAndBackup> {};

TEST_P(BackupTest, ADamagedOrMissingRecordIsTakenFromAGoodBackup) {
  const RecordAndBackup& c = GetParam();
  const std::string saved = testing::recordText(testing::huskyRecord("Rex", 64));
  const auto content = [&saved](const char* text) {
    return std::string(text) == "saved" ? saved : std::string(text);
  };
  if (c.backup != nullptr) {
    session.folder().writeFile(kBackup, content(c.backup));
  }
  if (c.dog != nullptr) {
    session.folder().writeFile(kDog, content(c.dog));
  } else {
    session.folder().remove(kDog);
  }
  const std::string backupBefore = c.backup != nullptr ? content(c.backup) : "";
  session.start();
  session.game().runUntil([this] { return companionInTheWorld(); }, 100);
  EXPECT_EQ(session.game().scriptEnded(), !c.starts);
  if (c.restored) {
    EXPECT_THAT(log(), Contains("Dog.dat could not be loaded: restored from Dog.dat.bak"));
    EXPECT_EQ(dogDat(), saved);
    EXPECT_TRUE(companionInTheWorld());
    EXPECT_EQ(entity(manager().companionPed).promptName, "Rex");
  } else {
    EXPECT_THAT(log(), Not(Contains("Dog.dat could not be loaded: restored from Dog.dat.bak")));
  }
  if (c.backup != nullptr) {
    EXPECT_EQ(session.folder().readFile(kBackup), backupBefore)
        << "a damaged file never replaces the backup";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BackupTest,
    ::testing::Values(
        RecordAndBackup{"DamagedWithGoodBackup", "model=1\nname\n", "saved", true, true},
        RecordAndBackup{"MissingWithGoodBackup", nullptr, "saved", true, true},
        RecordAndBackup{"BothDamaged", "model=1\nname\n", "broken", false, false},
        RecordAndBackup{"DamagedWithoutBackup", "model=1\nname\n", nullptr, false, false},
        RecordAndBackup{"GoodWithBackup", "saved", "health_core=5\n", true, false}),
    testing::CaseName());

TEST_F(PlayerFilesTest, EachSaveKeepsThePreviousFileAsTheBackup) {
  dogRecord = testing::huskyRecord("Rex", 64);
  const std::string first = testing::recordText(dogRecord);
  start();
  EXPECT_FALSE(session.folder().exists(kBackup)) << "nothing saved yet";
  direct([] {
    companionData->setText(dogkey::kName, "Brindle");
    companionData->save(false);
  });
  EXPECT_EQ(session.folder().readFile(kBackup), first);
  const std::string second = dogDat();
  EXPECT_THAT(second, ::testing::HasSubstr("name=Brindle\n"));
  direct([] {
    companionData->setText(dogkey::kName, "Scout");
    companionData->save(false);
  });
  EXPECT_EQ(session.folder().readFile(kBackup), second);
}

TEST_F(PlayerFilesTest, SettingsThatCannotBeReadAreToldInOneNotification) {
  settingChanges = {{"ShowCore", "0"}, {"InvincibleDog", "maybe"}};
  start();
  tick(30);
  EXPECT_THAT(notifications(),
              ElementsAre("Brindlemoor: 2 lines in Brindlemoor.ini could not be used, see "
                          "Brindlemoor.log"));
  EXPECT_THAT(log(), Contains("unknown setting 'ShowCore' ignored; did you mean 'ShowCores'?"));
  EXPECT_THAT(log(), Contains("Brindlemoor.ini: 'InvincibleDog' is 'maybe', not a number, the "
                              "default 0 is used"));
}

// A tuning key no code reads counts with the settings' lines.
TEST_F(PlayerFilesTest, WhatEveryFileCouldNotUseIsToldInOneNotification) {
  settingChanges = {{"InvincibleDog", "maybe"}};
  metaChanges = {{"calmtimeout", "10"}};
  start();
  tick(30);
  EXPECT_THAT(notifications(), ElementsAre("Brindlemoor: 2 lines could not be used (1 in "
                                           "Brindlemoor.ini, 1 in DogMeta.dat), see "
                                           "Brindlemoor.log"));
}

class ReloadKeyTest : public PlayerFilesTest {
 protected:
  static constexpr uint32_t kF9 = 0x78;
  void press(uint32_t key, int32_t wasDownBefore = 0, int32_t isUpNow = 0) {
    session.game().keyboardHandler()(key, 1, 0, 0, 0, wasDownBefore, isUpNow);
  }
  std::size_t reloads() {
    const auto lines = log();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "settings reloaded"));
  }
};

TEST_F(ReloadKeyTest, ThePressedKeyReloadsTheSettingsInTheNextTick) {
  settingChanges["ReloadSettingsKey"] = "F9";
  start();
  session.folder().writeFile(kIni, "ReloadSettingsKey=F9\nShowHints=0\nShowCore=1\n");
  const std::size_t calls = session.game().trace().size();
  press(kF9);
  EXPECT_EQ(session.game().trace().size(), calls) << "the handler calls no native";
  EXPECT_TRUE(settingBool("ShowHints")) << "not before the tick";
  tick();
  EXPECT_EQ(reloads(), 1u);
  EXPECT_FALSE(settingBool("ShowHints"));
  EXPECT_THAT(notifications(),
              ElementsAre("Brindlemoor: 1 line in Brindlemoor.ini could not be used, see "
                          "Brindlemoor.log"));
  tick(5);
  EXPECT_EQ(reloads(), 1u) << "once per press";
}

TEST_F(ReloadKeyTest, AnUnchangedFileIsNotReadAgainNorItsReportsRepeated) {
  settingChanges = {{"ReloadSettingsKey", "F9"}, {"ShowCore", "0"}};
  start();
  press(kF9);
  tick(2);
  const auto lines = log();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "unknown setting 'ShowCore' ignored; did you mean 'ShowCores'?"),
            1);
  EXPECT_THAT(lines, Contains("settings file unchanged, nothing reloaded"));
  EXPECT_EQ(notifications().size(), 1u) << "told at start-up only";
}

TEST_F(ReloadKeyTest, TheCompanionsPromptsAndBlipTakeTheReloadedSettings) {
  settingChanges["ReloadSettingsKey"] = "F9";
  adoptRex();
  start();
  ASSERT_FALSE(world.blips.on(dog).empty());
  ASSERT_EQ(prompt(testing::label::kStay)->control, sim::joaat("INPUT_CONTEXT_X"));
  session.folder().writeFile(
      kIni, "ReloadSettingsKey=F9\nShowBlip=0\nStayPromptControlName=INPUT_JUMP\n");
  press(kF9);
  tick(2);
  EXPECT_EQ(reloads(), 1u);
  EXPECT_EQ(manager().companionBlip, 0);
  EXPECT_EQ(prompt(testing::label::kStay)->control, sim::joaat("INPUT_JUMP"));
  session.folder().writeFile(kIni, "ReloadSettingsKey=F9\nShowBlip=1\n");
  press(kF9);
  tick(2);
  EXPECT_NE(manager().companionBlip, 0) << "the blip comes back";
  EXPECT_EQ(prompt(testing::label::kStay)->control, sim::joaat("INPUT_CONTEXT_X"));
}

TEST_F(ReloadKeyTest, OtherKeysRepeatsAndReleasesDoNothing) {
  settingChanges["ReloadSettingsKey"] = "F9";
  start();
  press(0x77);  // F8
  press(kF9, 1, 0);
  press(kF9, 1, 1);
  tick(3);
  EXPECT_EQ(reloads(), 0u);
}

TEST_F(ReloadKeyTest, WithoutTheSettingNoKeyReloads) {
  start();
  for (uint32_t key : {kF9, 0x52u, 0x70u}) {
    press(key);
  }
  tick(3);
  EXPECT_EQ(reloads(), 0u);
}

}  // namespace
}  // namespace bm
