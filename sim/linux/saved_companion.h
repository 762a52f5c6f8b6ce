// A companion saved by an earlier session: Rex the husky in Dog.dat, and
// the ped that still stands in the world, marked, so start-up adopts it.
// Shared by the benchmarks, the fuzz targets and the tests that start the
// plug-in with a companion already at the player's side.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "sim/known_models.h"
#include "sim/linux/plugin_session.h"

namespace sim {

inline constexpr int32_t kCompanionPromptGroup = 901;

// Rex's saved fields, keyed as in Dog.dat.
std::map<std::string, std::string> savedHuskyFields();
// The fields as Dog.dat lines, in key order.
std::string dogRecordText(const std::map<std::string, std::string>& fields);

// Installs the data folder and writes Rex, at full health core, as the
// saved companion.
void installSavedHusky(GameFolder& folder, const std::filesystem::path& dataFolder);

// The models of the animals the scenarios place.
void defineHusky(World& world);
void defineDeer(World& world);
void defineCougar(World& world);

// Rex's ped at (x, y), marked as the plug-in's companion with its prompt
// group, so start-up adopts it rather than spawning a new one.
int32_t addAdoptableHusky(World& world, float x, float y);

}  // namespace sim
