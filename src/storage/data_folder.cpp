#include "storage/data_folder.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "storage/conversions.h"
#include "storage/file_access.h"
#include "storage/file_ops.h"
#include "storage/log.h"
#include "storage/name_suggestions.h"
#include "storage/utf8.h"

namespace bm {

std::unique_ptr<DictDataFile> companionData;
std::unique_ptr<DictDataFile> langData;
std::unique_ptr<DictDataFile> metaData;
std::unique_ptr<DictDataFile> tutorialFlags;
int metaDataProblems = 0;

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

// A record start-up could not use and found no backup for, for its notice:
// where it was kept aside (empty when it could not be moved).
bool recordSetAside = false;
std::string keptAsideAtStartUp;
int tuningValuesReplaced = 0;

// A Dog.dat or its backup read whole: any line that cannot be read, or a
// model that is no usable number, makes the record unusable.
struct RecordRead {
  std::unique_ptr<DictDataFile> file;
  bool usable = false;
  std::string why;
};

RecordRead readRecord(const std::string& path) {
  RecordRead read;
  read.file = std::make_unique<DictDataFile>(path);
  read.file->keepBackup(&usableCompanionRecord);
  if (!read.file->load(BadLine::FailLoad)) {
    const int line = read.file->loadProblems().firstBadLine;
    read.why = line > 0 ? "line " + std::to_string(line) + " cannot be read"
                        : std::string("it is no file that can be read");
    return read;
  }
  read.usable = usableCompanionRecord(*read.file, read.why);
  return read;
}

// A model written as a hash is read in its 32-bit form: "0x8D9A9A3C" or
// the unsigned 2375719484 is saved as the signed decimal the getter reads.
void writeModelAsTheGetterReadsIt(DictDataFile& record) {
  const std::string text = record.getText(dogkey::kModel);
  double value = 0.0;
  if (text.empty() ||
      checkNumber(text, false, INT32_MIN, UINT32_MAX, false, value) != NumberFault::None) {
    return;
  }
  const auto model = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)));
  if (std::to_string(model) != text) {
    writeLog(std::string(baseName(record.fileName())) + ": 'model' is '" + text + "', saved as " +
             std::to_string(model));
    record.setInt(dogkey::kModel, model);
    record.save(false);
  }
}

// An empty Dog.dat where there is none, loaded.
bool startEmptyRecord(const std::string& path, const char* createdText) {
  if (openOrCreate(path)) {
    writeLog(std::string(kCompanionFileName) + createdText);
  } else if (!standsThere(path) && folderExists(std::string(kDataFolderName))) {
    // A data folder the player cannot write into (a game under Program
    // Files): the plug-in runs without a saved record, and each save says
    // that it failed. Without the data folder start-up still fails: the
    // plug-in never creates it.
    writeLog(std::string(kCompanionFileName) +
             " is missing and could not be created: a new companion cannot be saved");
    companionData = std::make_unique<DictDataFile>(path);
    companionData->keepBackup(&usableCompanionRecord);
    return true;
  }
  RecordRead empty = readRecord(path);
  companionData = std::move(empty.file);
  return empty.usable;
}

std::string keptAsideText(const std::string& keptAs) {
  return keptAs.empty() ? std::string("it could not be kept aside")
                        : "kept as " + std::string(baseName(keptAs));
}

// Dog.dat: created empty when it is missing (an update no longer ships one),
// and taken from its backup when it cannot be used but the backup can. A
// file that cannot be used is moved aside for the player, never deleted.
bool loadCompanionRecord() {
  recordSetAside = false;
  keptAsideAtStartUp.clear();
  const std::string path = dataPath(kCompanionFileName);
  const std::string backupPath = path + ".bak";
  const bool present = standsThere(path);
  std::string why;
  if (present) {
    RecordRead record = readRecord(path);
    if (record.usable) {
      companionData = std::move(record.file);
      writeModelAsTheGetterReadsIt(*companionData);
      return true;
    }
    why = record.why;
  }
  const bool backupPresent = standsThere(backupPath);
  RecordRead backup;
  if (backupPresent) {
    backup = readRecord(backupPath);
  }
  const std::string file(baseName(path));
  std::string keptAs;
  if (present) {
    keptAs = moveAside(path);
  }
  if (backup.usable) {
    if (present) {
      writeLog(file + " cannot be used (" + why + "): " + keptAsideText(keptAs));
    }
    // A fresh record, so nothing read from the damaged file stays.
    companionData = std::make_unique<DictDataFile>(path);
    companionData->keepBackup(&usableCompanionRecord);
    for (const auto& [key, value] : backup.file->entries()) {
      companionData->setValue(key, value);
    }
    writeLog(file + " could not be loaded: restored from " + std::string(baseName(backupPath)));
    companionData->save(true);
    writeModelAsTheGetterReadsIt(*companionData);
    return true;
  }
  if (backupPresent) {
    writeLog(std::string(baseName(backupPath)) + " cannot be used (" + backup.why +
             "): " + keptAsideText(moveAside(backupPath)));
  }
  if (!present) {
    return startEmptyRecord(path, " was missing: an empty one was created");
  }
  writeLog(file + " cannot be used (" + why + "): " + keptAsideText(keptAs) +
           "; no companion until a new bond");
  recordSetAside = true;
  keptAsideAtStartUp = keptAs;
  if (keptAs.empty()) {
    // Left where it is; the save of a new bond keeps it aside first.
    companionData = std::make_unique<DictDataFile>(path);
    companionData->keepBackup(&usableCompanionRecord);
    return true;
  }
  startEmptyRecord(path, ": an empty one was created");
  return true;
}

}  // namespace

bool usableCompanionRecord(const DictDataFile& record, std::string& why) {
  const std::string text = record.getText(dogkey::kModel);
  if (text.empty()) {
    return true;
  }
  double value = 0.0;
  // A model hash in either of its 32-bit readings.
  const NumberFault fault = checkNumber(text, false, INT32_MIN, UINT32_MAX, false, value);
  if (fault == NumberFault::None) {
    return true;
  }
  why = describeNumberFault(dogkey::kModel, text, fault, INT32_MIN, UINT32_MAX);
  return false;
}

std::string damagedRecordNotice() {
  if (!recordSetAside) {
    return std::string();
  }
  const std::string where = keptAsideAtStartUp.empty()
                                ? std::string()
                                : "kept as " + std::string(baseName(keptAsideAtStartUp)) + ", ";
  return "Brindlemoor: the saved dog could not be read (" + where +
         "see Brindlemoor.log); you can bond with a new dog";
}

LoadProblems dataFileProblems() {
  LoadProblems sum;
  for (const DictDataFile* file : {langData.get(), metaData.get(), tutorialFlags.get()}) {
    if (file != nullptr) {
      sum.skippedLines += file->loadProblems().skippedLines;
      sum.repeatedKeys += file->loadProblems().repeatedKeys;
    }
  }
  return sum;
}

int replacedTuningValues() {
  return tuningValuesReplaced;
}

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
  tuningValuesReplaced = checkTuningValues(*metaData);
  metaDataProblems = reportUnknownTuningKeys(*metaData) + tuningValuesReplaced;
  tutorialFlags = std::make_unique<DictDataFile>(dataPath("TutorialFlags.dat"));
  if (!tutorialFlags->load()) {
    writeLog("TutorialFlags didn't load properly, continuing anyway.");
  }
  return true;
}

int checkTuningValues(DictDataFile& meta) {
  const std::string file(baseName(meta.fileName()));
  int replaced = 0;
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
      replaced += fault == NumberFault::Missing ? 0 : 1;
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
  return replaced;
}

int reportUnknownTuningKeys(const DictDataFile& meta) {
  const std::string_view file = baseName(meta.fileName());
  int unknown = 0;
  for (const auto& entry : meta.entries()) {
    const std::string& key = entry.first;
    const bool known = std::any_of(kMetaKeys.begin(), kMetaKeys.end(),
                                   [&key](const MetaKey& tuning) { return tuning.key == key; });
    if (known || ++unknown > kReportsPerFile) {
      continue;
    }
    std::string line(file);
    line.append(": '").append(utf8Cut(key, 100)).append("' is not a tuning key");
    NearestName nearest(key);
    for (const MetaKey& tuning : kMetaKeys) {
      nearest.consider(tuning.key);
    }
    if (nearest.best().empty()) {
      line += ", ignored";
    } else {
      line.append("; did you mean '").append(nearest.best()).append("'?");
    }
    writeLog(line);
  }
  if (unknown > kReportsPerFile) {
    writeLog("and " + std::to_string(unknown - kReportsPerFile) +
             " more keys that are not tuning keys");
  }
  return unknown;
}

namespace {

struct SavedNumber {
  const char* key;
  int least;
  bool missingIsFine = false;
};

constexpr SavedNumber kSavedNumbers[] = {
    // A maximum health of 0 kills the dog as it is spawned.
    {dogkey::kMaxHealth, 1},
    {dogkey::kWhistlingRange, 0},
    {dogkey::kFetchRangeMin, 0},
    {dogkey::kFetchRangeMax, 0},
    {dogkey::kHealthCore, 0},
    // What the game makes of a negative preset is unknown: none is sent.
    {dogkey::kPresetIndex, 0},
    // An on/off number: any whole one reads, and an absent one is off.
    {dogkey::kWillAttackPredators, INT_MIN, true},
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
  if (key == dogkey::kPresetIndex) {
    return kBondingPresetIndex;
  }
  if (key == dogkey::kWillAttackPredators) {
    return 1;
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
      // "0x10", "1e3" or "+5" is a whole number the getter would misread.
      const std::string canonical = std::to_string(static_cast<long long>(value));
      if (canonical != text) {
        record.setValue(saved.key, canonical);
        repaired = true;
      }
      continue;
    }
    if (fault == NumberFault::Missing && saved.missingIsFine) {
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
      message += value > INT_MAX                       ? "too large"
                 : value < 0 && saved.least == INT_MIN ? "out of range"
                 : value < 0                           ? "negative"
                                                       : "not above 0";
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
