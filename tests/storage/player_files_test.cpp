// The files a player installs, edits and updates: a missing Dog.dat, its
// backup, settings that cannot be read and the key that reads them again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "script/entry.h"
#include "storage/data_folder.h"
#include "storage/settings.h"
#include "tests/support/companion_test.h"

namespace bm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// These paths are relative to the game folder, which is how session.folder() takes them.
constexpr const char* kDog = "Brindlemoor/Dog.dat";
constexpr const char* kBackup = "Brindlemoor/Dog.dat.bak";
constexpr const char* kSettingsIni = "Brindlemoor/Brindlemoor.ini";

// Adds two views of the outcome to the companion fixture: what the player was told, and whether
// the dog really stands in the world. The tests below combine them with the log and the files on
// disk.
class PlayerFilesTest : public testing::CompanionTest {
 protected:
  // Copies the texts in the order they were shown. Tests compare the whole list, so one
  // notification too many fails as surely as a missing one.
  std::vector<std::string> notifications() const {
    std::vector<std::string> texts;
    for (const auto& shown : world.ui.notifications) {
      texts.push_back(shown.text);
    }
    return texts;
  }
  // The order of the checks matters: this is polled during start-up, when the manager may still be
  // null, and an id of 0 means no companion. An id alone is not enough either, the entity must
  // exist in the world.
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
  // An empty file is logged with a line count of 1, not 0.
  EXPECT_THAT(log(), Contains("data file 'Brindlemoor/Dog.dat' loaded, lines red: 1"));
  EXPECT_TRUE(session.folder().exists(kDog));
  EXPECT_EQ(dogDat(), "");
  // Creating the missing file is an ordinary first start, so it goes to the log and the player is
  // told nothing.
  EXPECT_TRUE(world.ui.notifications.empty());
}

// What start-up finds in Dog.dat and its backup, and what it makes of them.
// "saved" stands for a good record of Rex, "folder" for a folder in the
// file's place. Whatever cannot be used is moved aside, never deleted:
// Dog.dat as Dog.dat.damaged, the backup as Dog.dat.bak.damaged.
struct RecordAndBackup {
  const char* name;
  // Any text other than "saved" and "folder" is written as it stands. Must not be null in a row
  // that sets dogKeptAside, because the test builds a string from it.
  const char* dog;     // null: missing
  const char* backup;  // null: missing
  bool restored;       // Dog.dat now holds the backup, and the dog is back
  bool dogKeptAside;   // Dog.dat's bytes are in Dog.dat.damaged
  // Dog.dat.bak itself must then be gone and its content be in Dog.dat.bak.damaged. Needs a backup
  // that is not null.
  bool backupKeptAside;
  const char* logged;  // the line that says what became of the record; null: none
};

void PrintTo(const RecordAndBackup& c, std::ostream* os) {
  *os << c.name;
}

class BackupTest : public PlayerFilesTest, public ::testing::WithParamInterface<RecordAndBackup> {
 protected:
  // Removes what is there first, so that a file can give way to a folder of the same name. A
  // folder is made by writing a file inside it, and that inner file later proves that the folder
  // was moved whole.
  void place(const char* path, const std::string& content) {
    session.folder().remove(path);
    if (content == "folder") {
      session.folder().writeFile(std::string(path) + "/inside", "x");
    } else {
      session.folder().writeFile(path, content);
    }
  }
};

// Lays out the two files of the row, starts the game, then checks the log, both files, the places
// for damaged ones and the notifications. The flags are checked in both directions for Dog.dat: a
// row that does not expect a restore or a damaged copy fails if one turns up.
TEST_P(BackupTest, ARecordThatCannotBeUsedIsTakenFromAGoodBackupOrSetAside) {
  const RecordAndBackup& c = GetParam();
  const std::string saved = testing::recordText(testing::huskyRecord("Rex", 64));
  // Swaps the word "saved" for the real record, which is known only at run time. "folder" passes
  // through unchanged, since place() and keptAs look for that word themselves.
  const auto content = [&saved](const char* text) {
    return std::string(text) == "saved" ? saved : std::string(text);
  };
  if (c.backup != nullptr) {
    place(kBackup, content(c.backup));
  }
  if (c.dog != nullptr) {
    place(kDog, content(c.dog));
  } else {
    // Removed explicitly, so that null means missing whatever the fixture has put there.
    session.folder().remove(kDog);
  }
  session.start();
  // Waits for the dog where one is expected. In rows where the record is set aside without a
  // replacement the condition stays false, and the limit of 100 ends the wait.
  session.game().runUntil([this] { return companionInTheWorld(); }, 100);
  EXPECT_FALSE(session.game().scriptEnded()) << "start-up goes on";
  EXPECT_THAT(log(), Not(Contains("Something wrong happened")));
  if (c.logged != nullptr) {
    // Contains with a plain text needs a whole log line that is equal to it, so the ending counts
    // too: "; no companion until a new bond" belongs to a damaged record with no backup beside it.
    EXPECT_THAT(log(), Contains(c.logged));
  }
  if (c.restored) {
    EXPECT_THAT(log(), Contains("Dog.dat could not be loaded: restored from Dog.dat.bak"));
    // The restored file must match the backup byte for byte, and the backup is compared as well,
    // so restoring has to copy it and not move it.
    EXPECT_EQ(dogDat(), saved);
    EXPECT_TRUE(companionInTheWorld());
    EXPECT_EQ(entity(manager().companionPed).promptName, "Rex");
    EXPECT_EQ(session.folder().readFile(kBackup), saved) << "the good backup stays";
  } else {
    EXPECT_THAT(log(), Not(Contains("Dog.dat could not be loaded: restored from Dog.dat.bak")));
  }
  // What was there, file or folder, is where it was kept.
  const auto keptAs = [&](const std::string& path, const char* what) {
    // For a folder the inner file is compared, for a file its own bytes, after the same
    // translation that was used to place it.
    if (std::string(what) == "folder") {
      EXPECT_EQ(session.folder().readFile(path + "/inside"), "x") << path;
    } else {
      EXPECT_EQ(session.folder().readFile(path), content(what)) << path;
    }
  };
  if (c.dogKeptAside) {
    keptAs("Brindlemoor/Dog.dat.damaged", c.dog);
  } else {
    EXPECT_FALSE(session.folder().exists("Brindlemoor/Dog.dat.damaged"));
  }
  if (c.backupKeptAside) {
    // The unusable backup was moved and not copied, so nothing is left under its old name for the
    // next start to find.
    EXPECT_FALSE(session.folder().exists(kBackup));
    keptAs("Brindlemoor/Dog.dat.bak.damaged", c.backup);
  }
  // A record set aside with no backup to take its place is told once, and
  // a new dog can be bonded.
  const bool setAside = c.dogKeptAside && !c.restored;
  // BothDamaged comes here, as its record was set aside and nothing replaced it.
  // MissingWithDamagedBackup does not: there was no record to lose, so it expects no notification
  // although its backup was set aside.
  if (setAside) {
    EXPECT_EQ(dogDat(), "");
    EXPECT_FALSE(companionInTheWorld());
  }
  std::vector<std::string> told;
  if (setAside) {
    told.push_back(
        "Brindlemoor: the saved dog could not be read (kept as Dog.dat.damaged, see "
        "Brindlemoor.log); you can bond with a new dog");
  }
  // The list stays empty for the other rows, so a dog restored from the backup must come back
  // without a notification.
  EXPECT_EQ(notifications(), told);
}

// The damage comes in several kinds: a line without an equals sign, a model that is a word, a
// model of digits beyond the range, and a folder where a file should be. 99999999999 is a number
// but lies above 4.29497e+09, so its log line gives the range instead of "not a number".
// BothDamaged names the backup's log line, the one that tells it apart from DamagedWithoutBackup.
INSTANTIATE_TEST_SUITE_P(
    Files, BackupTest,
    ::testing::Values(
        RecordAndBackup{"DamagedWithGoodBackup", "model=1\nname\n", "saved", true, true, false,
                        "Dog.dat cannot be used (line 2 cannot be read): kept as Dog.dat.damaged"},
        RecordAndBackup{"ModelNoNumberWithGoodBackup", "model=abc\nname=Rex\n", "saved", true, true,
                        false,
                        "Dog.dat cannot be used ('model' is 'abc', not a number): kept as "
                        "Dog.dat.damaged"},
        RecordAndBackup{"MissingWithGoodBackup", nullptr, "saved", true, false, false, nullptr},
        RecordAndBackup{"DamagedWithoutBackup", "model=1\nname\n", nullptr, false, true, false,
                        "Dog.dat cannot be used (line 2 cannot be read): kept as "
                        "Dog.dat.damaged; no companion until a new bond"},
        RecordAndBackup{"ModelNoNumberWithoutBackup", "model=abc\nname=Rex\n", nullptr, false, true,
                        false,
                        "Dog.dat cannot be used ('model' is 'abc', not a number): kept as "
                        "Dog.dat.damaged; no companion until a new bond"},
        RecordAndBackup{"ModelOutOfRange", "model=99999999999\nname=Rex\n", nullptr, false, true,
                        false,
                        "Dog.dat cannot be used ('model' is '99999999999', out of range "
                        "(-2.14748e+09 to 4.29497e+09)): kept as Dog.dat.damaged; no companion "
                        "until a new bond"},
        RecordAndBackup{"DogDatIsAFolder", "folder", nullptr, false, true, false,
                        "Dog.dat cannot be used (it is no file that can be read): kept as "
                        "Dog.dat.damaged; no companion until a new bond"},
        RecordAndBackup{"BothDamaged", "model=1\nname\n", "broken", false, true, true,
                        "Dog.dat.bak cannot be used (line 1 cannot be read): kept as "
                        "Dog.dat.bak.damaged"},
        // A fresh start, with the unusable backup out of the way.
        RecordAndBackup{"MissingWithDamagedBackup", nullptr, "broken", false, false, true,
                        "Dog.dat.bak cannot be used (line 1 cannot be read): kept as "
                        "Dog.dat.bak.damaged"},
        RecordAndBackup{"MissingWithABackupFolder", nullptr, "folder", false, false, true,
                        "Dog.dat.bak cannot be used (it is no file that can be read): kept as "
                        "Dog.dat.bak.damaged"},
        RecordAndBackup{"GoodWithBackup", "saved", "health_core=5\n", false, false, false,
                        nullptr}),
    testing::CaseName());

// Dog.dat.damaged is never written over: a second damaged record goes to
// the next free number.
TEST_F(PlayerFilesTest, ARecordSetAsideNeverReplacesAnEarlierOne) {
  // With the plain name and .1 both taken, the next free name is .2.
  session.folder().writeFile("Brindlemoor/Dog.dat.damaged", "first\n");
  session.folder().writeFile("Brindlemoor/Dog.dat.damaged.1", "second\n");
  session.folder().writeFile(kDog, "model=abc\n");
  session.start();
  session.game().runFrames(5);
  EXPECT_EQ(session.folder().readFile("Brindlemoor/Dog.dat.damaged"), "first\n");
  EXPECT_EQ(session.folder().readFile("Brindlemoor/Dog.dat.damaged.1"), "second\n");
  EXPECT_EQ(session.folder().readFile("Brindlemoor/Dog.dat.damaged.2"), "model=abc\n");
  // ElementsAre with one matcher also demands that there is just one notification. It must name
  // the file really written, .2, and not the usual Dog.dat.damaged.
  EXPECT_THAT(notifications(), ElementsAre(::testing::HasSubstr("kept as Dog.dat.damaged.2")));
}

// Set aside, the damaged record leaves room for a new bond, which is saved
// as usual.
TEST_F(PlayerFilesTest, AfterARecordIsSetAsideANewDogCanBeBonded) {
  dogRecord = testing::huskyRecord("Rex", 64);
  // One field that is no number makes the whole record unusable, even though the rest of it is
  // good.
  dogRecord["model"] = "husky";
  start();
  ASSERT_EQ(manager().companionPed, 0);
  // Start-up has already told the player; these further ticks give a repeated notification time to
  // appear.
  tick(30);
  EXPECT_EQ(notifications().size(), 1u) << "told once, not at every tick";
  // The dog is placed after the check that there is no companion, so the id compared below can
  // come only from the new bond.
  dog = dogAhead(2.0f);
  bondWith(dog);
  EXPECT_EQ(manager().companionPed, dog);
  // The model is compared in its signed 32-bit form, in which a value above 2147483647 is written
  // as a negative number, 4294967295 for instance as -1.
  EXPECT_THAT(dogDat(), ::testing::HasSubstr(
                            "model=" + std::to_string(static_cast<int32_t>(sim::kHuskyModel))));
  // The new bond saved a fresh Dog.dat, and the damaged record must still be there afterwards.
  EXPECT_THAT(session.folder().readFile("Brindlemoor/Dog.dat.damaged"),
              ::testing::HasSubstr("model=husky\n"));
}

// Two saves in a row show that the backup moves on by one step each time: after the first it holds
// the starting record, after the second the "Brindle" record, and the starting record is no longer
// in it.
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
  // Taken before the next save, which writes over this text in Dog.dat.
  const std::string second = dogDat();
  EXPECT_THAT(second, ::testing::HasSubstr("name=Brindle\n"));
  direct([] {
    companionData->setText(dogkey::kName, "Scout");
    companionData->save(false);
  });
  EXPECT_EQ(session.folder().readFile(kBackup), second);
}

// What happened to Dog.dat on disk while the game ran, and what the next
// save makes of it: the backup is only ever a file known good now.
struct ChangeOnDisk {
  const char* name;
  // Must not be null where backedUp or keptAside is set, because the file's content is then
  // compared with it. The Removed row sets neither.
  const char* onDisk;  // written over Dog.dat after start-up; null: removed
  bool backedUp;       // Dog.dat.bak is then what was on disk
  // False also demands that no Dog.dat.damaged exists.
  bool keptAside;      // Dog.dat.damaged holds what was on disk
  const char* logged;  // null: nothing
};

void PrintTo(const ChangeOnDisk& c, std::ostream* os) {
  *os << c.name;
}

class ChangeOnDiskTest : public PlayerFilesTest,
                         public ::testing::WithParamInterface<ChangeOnDisk> {};

// The change on disk is made behind the running game, whose record in memory stays Rex. The save
// then writes that record under the new name, and the checks ask where the text it replaced has
// gone.
TEST_P(ChangeOnDiskTest, TheNextSaveBacksUpOnlyAFileThatCanBeUsed) {
  const ChangeOnDisk& c = GetParam();
  adoptRex();
  start();
  // A text that no row writes to Dog.dat, so a backup left alone can be told from one that was
  // replaced. It is written after start(), just before the change it has to outlast.
  const std::string earlierBackup = "health_core=5\n";
  session.folder().writeFile(kBackup, earlierBackup);
  if (c.onDisk != nullptr) {
    session.folder().writeFile(kDog, c.onDisk);
  } else {
    session.folder().remove(kDog);
  }
  direct([] {
    companionData->setText(dogkey::kName, "Brindle");
    companionData->save(false);
  });
  // Holds for each row, whatever became of the file on disk: a damaged or missing old file must
  // not stop the new record from being saved.
  EXPECT_THAT(dogDat(), ::testing::HasSubstr("name=Brindle\n")) << "the save itself goes on";
  EXPECT_EQ(session.folder().readFile(kBackup), c.backedUp ? c.onDisk : earlierBackup);
  if (c.keptAside) {
    EXPECT_EQ(session.folder().readFile("Brindlemoor/Dog.dat.damaged"), c.onDisk);
  } else {
    EXPECT_FALSE(session.folder().exists("Brindlemoor/Dog.dat.damaged"));
  }
  if (c.logged != nullptr) {
    EXPECT_THAT(log(), Contains(c.logged));
  }
  // Failing to use the old file is not a failed save, and the log must not call it one.
  EXPECT_THAT(log(), Not(Contains("save failed in file: Brindlemoor/Dog.dat")));
}

// The rows differ in whether the text on disk still loads. "model=abc" and a line without an
// equals sign do not, so they go to Dog.dat.damaged and the backup keeps "health_core=5". In
// EditedByThePlayer the name "Edited" ends up in the backup while Dog.dat says "Brindle". With
// Removed there is nothing to keep, and the earlier backup stays.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangeOnDiskTest,
    ::testing::Values(
        ChangeOnDisk{"ModelDamaged", "model=abc\nname=Rex\n", false, true,
                     "Dog.dat was changed on disk and cannot be used ('model' is 'abc', not a "
                     "number): kept as Dog.dat.damaged, Dog.dat.bak is left as it was"},
        ChangeOnDisk{"LineDamaged", "model=1\nname\n", false, true,
                     "Dog.dat was changed on disk and cannot be used (line 2 cannot be read): "
                     "kept as Dog.dat.damaged, Dog.dat.bak is left as it was"},
        // The player's own edit, which still loads: it becomes the backup.
        ChangeOnDisk{"EditedByThePlayer", "model=1495779564\nname=Edited\n", true, false,
                     "Dog.dat was changed on disk since it was loaded or saved: the changed file "
                     "is kept as Dog.dat.bak"},
        ChangeOnDisk{"Removed", nullptr, false, false, nullptr}),
    testing::CaseName());

// The record as saved, its line ends made CR LF (as the Windows build
// writes them): read alike, so not taken as changed.
TEST_F(PlayerFilesTest, ARecordWithOnlyItsLineEndsChangedIsBackedUpAsSaved) {
  adoptRex();
  start();
  std::string crlf;
  // Puts CR before each LF and leaves the other characters alone, so the bytes differ from the
  // saved record while the lines stay the same.
  for (const char c : dogDat()) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  session.folder().writeFile(kDog, crlf);
  direct([] {
    companionData->setText(dogkey::kName, "Brindle");
    companionData->save(false);
  });
  // The backup has the CR LF ends, so it was taken from the file on disk and not written anew from
  // memory.
  EXPECT_EQ(session.folder().readFile(kBackup), crlf);
  // Matches on a part of the line, which covers both the wording for a damaged file and the one
  // for a usable edit.
  EXPECT_THAT(log(), Not(Contains(::testing::HasSubstr("was changed on disk"))));
}

TEST_F(PlayerFilesTest, ASaveWhoseBackupCannotBeWrittenSaysSoAndStillSaves) {
  adoptRex();
  start();
  // Writing a file below the backup's path makes Dog.dat.bak a folder, so no backup file can be
  // written there.
  session.folder().writeFile(std::string(kBackup) + "/inside", "x");
  direct([] {
    companionData->setText(dogkey::kName, "Brindle");
    // A backup that fails does not change the result of the save: it still returns true, and the
    // log line below is the sign of the trouble.
    EXPECT_TRUE(companionData->save(false));
  });
  EXPECT_THAT(log(), Contains("Dog.dat.bak could not be written: the previous backup is left as "
                              "it was"));
  EXPECT_THAT(dogDat(), ::testing::HasSubstr("name=Brindle\n"));
}

TEST_F(PlayerFilesTest, SettingsThatCannotBeReadAreToldInOneNotification) {
  // One line fails by its name and one by its value. Both kinds go into the same count, hence the
  // 2 in the notification.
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
  // With problems in two files the text gives the sum and then each file's share, 1 + 1 = 2. The
  // test above shows the shorter form for a single file.
  EXPECT_THAT(notifications(), ElementsAre("Brindlemoor: 2 lines could not be used (1 in "
                                           "Brindlemoor.ini, 1 in DogMeta.dat), see "
                                           "Brindlemoor.log"));
}

// Sends key events straight to the handler the plug-in registered, and counts reloads by their log
// line. A press is only noted by the handler; the reload happens in a later tick, so the tests
// call tick() before they count.
class ReloadKeyTest : public PlayerFilesTest {
 protected:
  // The code keyCodeOf gives for "F9"; it must match the name the tests put in ReloadSettingsKey.
  static constexpr uint32_t kF9 = 0x78;
  // The defaults describe a fresh press. A held key that repeats has wasDownBefore 1, and a
  // release has both flags at 1.
  void press(uint32_t key, int32_t wasDownBefore = 0, int32_t isUpNow = 0) {
    session.game().keyboardHandler()(key, 1, 0, 0, 0, wasDownBefore, isUpNow);
  }
  std::size_t reloads() {
    // Kept in a variable, because begin() and end() must come from the same list and each call of
    // log() may give another one.
    const auto lines = log();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), "settings reloaded"));
  }
};

TEST_F(ReloadKeyTest, ThePressedKeyReloadsTheSettingsInTheNextTick) {
  settingChanges["ReloadSettingsKey"] = "F9";
  start();
  // Changed on disk while the game runs, so nothing in memory knows of it yet. ShowCore is an
  // unknown name put in on purpose, to show that a reload reports its problems as start-up does.
  session.folder().writeFile(kSettingsIni, "ReloadSettingsKey=F9\nShowHints=0\nShowCore=1\n");
  // Measured right before the press, so any native the handler called would make the trace longer
  // than this.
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
  // The press must be used up by the tick that served it, or these ticks would reload again.
  tick(5);
  EXPECT_EQ(reloads(), 1u) << "once per press";
}

TEST_F(ReloadKeyTest, AnUnchangedFileIsNotReadAgainNorItsReportsRepeated) {
  settingChanges = {{"ReloadSettingsKey", "F9"}, {"ShowCore", "0"}};
  start();
  press(kF9);
  tick(2);
  const auto lines = log();
  // The unknown name is logged once at start-up. Reading the unchanged file again would log it a
  // second time and make this 2.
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
  // Blip and prompt must have their default state first, otherwise the checks after the reload
  // would prove nothing.
  ASSERT_FALSE(world.blips.on(dog).empty());
  ASSERT_EQ(prompt(testing::label::kStay)->control, sim::joaat("INPUT_CONTEXT_X"));
  // Replaces the whole file, so ReloadSettingsKey has to be in it again: without that line no key
  // would reload, and the second press below would do nothing.
  session.folder().writeFile(
      kSettingsIni, "ReloadSettingsKey=F9\nShowBlip=0\nStayPromptControlName=INPUT_JUMP\n");
  press(kF9);
  tick(2);
  EXPECT_EQ(reloads(), 1u);
  EXPECT_EQ(manager().companionBlip, 0);
  EXPECT_EQ(prompt(testing::label::kStay)->control, sim::joaat("INPUT_JUMP"));
  // StayPromptControlName is left out this time, so the prompt must return to its default control
  // and not keep INPUT_JUMP from the reload before.
  session.folder().writeFile(kSettingsIni, "ReloadSettingsKey=F9\nShowBlip=1\n");
  press(kF9);
  tick(2);
  EXPECT_NE(manager().companionBlip, 0) << "the blip comes back";
  EXPECT_EQ(prompt(testing::label::kStay)->control, sim::joaat("INPUT_CONTEXT_X"));
}

TEST_F(ReloadKeyTest, OtherKeysRepeatsAndReleasesDoNothing) {
  settingChanges["ReloadSettingsKey"] = "F9";
  start();
  press(0x77);  // F8
  // The right key, but held down: a repeat must not start a reload of its own.
  press(kF9, 1, 0);
  press(kF9, 1, 1);
  // A reload happens in a tick, so without these a wrongly accepted key would go unseen.
  tick(3);
  EXPECT_EQ(reloads(), 0u);
}

TEST_F(ReloadKeyTest, WithoutTheSettingNoKeyReloads) {
  start();
  // F9, R and F1. With no key set, even the one the other tests use must do nothing.
  for (uint32_t key : {kF9, 0x52u, 0x70u}) {
    press(key);
  }
  tick(3);
  EXPECT_EQ(reloads(), 0u);
}

}  // namespace
}  // namespace bm
