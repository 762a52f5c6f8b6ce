/*
 * Builds the state a plug-in start-up finds when a dog was saved before: a Dog.dat record and a
 * matching ped. The record and the husky's model take their maximum health from the same constant,
 * so the two agree. The model definitions and the ped go into the World, while the record goes
 * into the game folder.
 */
#include "sim/linux/saved_companion.h"

#include "brindlemoor_api.h"

namespace sim {

std::map<std::string, std::string> savedHuskyFields() {
  return {{"bonding_level", "1"},
          {"fetch_range_max", "70"},
          {"fetch_range_min", "20"},
          {"health_core", "100"},
          {"max_health", std::to_string(kHuskyMaxHealth)},
          {"model", std::to_string(static_cast<int32_t>(kHuskyModel))},
          {"name", "Rex"},
          {"preset_index", "1"},
          {"whistling_range", "100"},
          {"will_attack_predators", "1"}};
}

std::string dogRecordText(const std::map<std::string, std::string>& fields) {
  std::string text;
  for (const auto& [key, value] : fields) {
    // Nothing is escaped, so a line break inside a key or value would split the record.
    text += key + "=" + value + "\n";
  }
  return text;
}

void installSavedHusky(GameFolder& folder, const std::filesystem::path& dataFolder) {
  folder.installDataFolder(dataFolder);
  folder.writeFile("Brindlemoor/Dog.dat", dogRecordText(savedHuskyFields()));
}

void defineHusky(World& world) {
  world.models.define(kHuskyModel, ModelInfo{kHuskyType, true, false, kHuskyMaxHealth});
}

void defineDeer(World& world) {
  world.models.define(kDeerModel, ModelInfo{kDeerType, true, false, 100});
}

void defineCougar(World& world) {
  world.models.define(kCougarModel, ModelInfo{kCougarType, true, true, 200});
}

int32_t addAdoptableHusky(World& world, float x, float y) {
  const int32_t dog = world.entities.addPed(Ped().model(kHuskyModel).animal(kHuskyType).at(x, y));
  world.entities.get(dog).values[BRINDLEMOOR_COMPANION_VALUE] = 1;
  // The native that asks for an entity's prompt group answers from this map, and gives 0 for a ped
  // without an entry.
  world.prompts.entityGroups[dog] = kCompanionPromptGroup;
  return dog;
}

}  // namespace sim
