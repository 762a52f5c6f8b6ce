#include "storage/data_folder.h"

#include <climits>
#include <fstream>

#include "storage/conversions.h"
#include "storage/file_access.h"
#include "storage/file_ops.h"
#include "storage/log.h"

namespace bm {

std::unique_ptr<DictDataFile> companionData;
std::unique_ptr<DictDataFile> langData;
std::unique_ptr<DictDataFile> metaData;
std::unique_ptr<DictDataFile> tutorialFlags;

std::string dataPath(std::string_view fileName) {
  std::string path;
  path.reserve(kDataFolderName.size() + 1 + fileName.size());
  path += kDataFolderName;
  path += '/';
  path += fileName;
  return path;
}

std::string editableFilePath(std::string_view fileName) {
  std::string path = dataPath(fileName);
  if (fileExists(path)) {
    return path;
  }
  const std::string shipped = std::string(kDefaultsFolderName).append("/").append(fileName);
  std::string shippedPath = dataPath(shipped);
  if (!fileExists(shippedPath)) {
    return path;
  }
  const std::string name(fileName);
  if (copyFile(shippedPath, path)) {
    writeLog(name + " was missing: it was created from " + shipped);
    return path;
  }
  writeLog(name + " was missing and could not be created: " + shipped + " is read instead");
  return shippedPath;
}

namespace {

// Dog.dat: created empty when it is missing (an update no longer ships one),
// and taken from its backup when it does not load but the backup does.
bool loadCompanionRecord() {
  const std::string path = dataPath(kCompanionFileName);
  companionData = std::make_unique<DictDataFile>(path);
  companionData->keepBackup();
  const std::string backupPath = companionData->backupName();
  if (!fileExists(path) && !fileExists(backupPath)) {
    // Fails without the data folder: the plug-in never creates it.
    if (std::ofstream(path, std::ios::out | std::ios::app).is_open()) {
      writeLog(std::string(kCompanionFileName) + " was missing: an empty one was created");
    }
  }
  if (companionData->load()) {
    return true;
  }
  if (!fileExists(backupPath)) {
    return false;
  }
  DictDataFile backup(backupPath);
  if (!backup.load()) {
    return false;
  }
  // A fresh record, so nothing read before the damaged line stays; the
  // damaged file on disk is not taken as the next backup.
  companionData = std::make_unique<DictDataFile>(path);
  companionData->keepBackup();
  for (const auto& [key, value] : backup.entries()) {
    companionData->setValue(key, value);
  }
  writeLog(std::string(kCompanionFileName) + " could not be loaded: restored from " +
           std::string(baseName(backupPath)));
  companionData->save(true);
  return true;
}

}  // namespace

bool loadDataFiles() {
  if (!loadCompanionRecord()) {
    return false;
  }
  langData = std::make_unique<DictDataFile>(dataPath("Lang.dat"));
  if (!langData->load()) {
    return false;
  }
  metaData = std::make_unique<DictDataFile>(editableFilePath(kTuningFileName));
  if (!metaData->load()) {
    return false;
  }
  checkTuningValues(*metaData);
  tutorialFlags = std::make_unique<DictDataFile>(dataPath("TutorialFlags.dat"));
  if (!tutorialFlags->load()) {
    writeLog("TutorialFlags didn't load properly, continuing anyway.");
  }
  return true;
}

void checkTuningValues(DictDataFile& meta) {
  const std::string file(baseName(meta.fileName()));
  for (const MetaKey& tuning : kMetaKeys) {
    const std::string text = meta.getText(tuning.key);
    double value = 0.0;
    const NumberFault fault = checkNumber(text, tuning.isFloat, tuning.least, tuning.greatest,
                                          tuning.leastExcluded, value);
    if (fault != NumberFault::None) {
      writeLog(file + ": " +
               describeNumberFault(tuning.key, text, fault, tuning.least, tuning.greatest) +
               ", the shipped value " + std::string(tuning.shipped) + " is used");
      meta.setValue(tuning.key, tuning.shipped);
      continue;
    }
    // "1e3" or "0300" is a whole number the integer getter would misread.
    if (!tuning.isFloat) {
      const std::string canonical = std::to_string(static_cast<long long>(value));
      if (canonical != text) {
        meta.setValue(tuning.key, canonical);
      }
    }
  }
}

namespace {

struct SavedNumber {
  const char* key;
  int least;
};

constexpr SavedNumber kSavedNumbers[] = {
    // A maximum health of 0 kills the dog as it is spawned.
    {dogkey::kMaxHealth, 1},     {dogkey::kWhistlingRange, 0}, {dogkey::kFetchRangeMin, 0},
    {dogkey::kFetchRangeMax, 0}, {dogkey::kHealthCore, 0},
};

int bondingValue(std::string_view key, const DictDataFile& meta) {
  if (key == dogkey::kMaxHealth) {
    return meta.getInt(metakey::kBondingMaxHealth);
  }
  if (key == dogkey::kWhistlingRange) {
    return meta.getInt(metakey::kBondingWhistlingRange);
  }
  if (key == dogkey::kFetchRangeMin) {
    return kBondingFetchRangeMin;
  }
  if (key == dogkey::kFetchRangeMax) {
    return kBondingFetchRangeMax;
  }
  return kFullHealthCore;
}

}  // namespace

void repairSavedCompanion(DictDataFile& record, const DictDataFile& meta) {
  if (record.getText(dogkey::kModel).empty()) {
    return;
  }
  const std::string file(baseName(record.fileName()));
  bool repaired = false;
  for (const SavedNumber& saved : kSavedNumbers) {
    const std::string text = record.getText(saved.key);
    double value = 0.0;
    const NumberFault fault = checkNumber(text, false, saved.least, INT_MAX, false, value);
    if (fault == NumberFault::None) {
      continue;
    }
    std::string message = file + ": ";
    if (fault == NumberFault::OutOfRange) {
      // Appended piece by piece: MinGW's GCC 12 warns (-Werror=restrict) on
      // the literal + temporary string chain at -O3.
      message += '\'';
      message += saved.key;
      message += "' is '";
      message += text;
      message += "', ";
      message += value < 0 ? "negative" : value < saved.least ? "not above 0" : "too large";
    } else {
      message += describeNumberFault(saved.key, text, fault, 0, 0);
    }
    const int repair = bondingValue(saved.key, meta);
    writeLog(message + ", set to " + std::to_string(repair));
    record.setInt(saved.key, repair);
    repaired = true;
  }
  if (repaired) {
    record.save(false);
  }
}

}  // namespace bm
