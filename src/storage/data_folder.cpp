#include "storage/data_folder.h"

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

bool loadDataFiles() {
  companionData = std::make_unique<DictDataFile>(dataPath("Dog.dat"));
  if (!companionData->load()) {
    return false;
  }
  langData = std::make_unique<DictDataFile>(dataPath("Lang.dat"));
  if (!langData->load()) {
    return false;
  }
  metaData = std::make_unique<DictDataFile>(dataPath("DogMeta.dat"));
  if (!metaData->load()) {
    return false;
  }
  tutorialFlags = std::make_unique<DictDataFile>(dataPath("TutorialFlags.dat"));
  if (!tutorialFlags->load()) {
    writeLog("TutorialFlags didn't load properly, continuing anyway.");
  }
  return true;
}

}  // namespace bm
