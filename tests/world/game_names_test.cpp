#include "world/game_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim/game.h"
#include "tests/support/plugin_test.h"

namespace bm {
namespace {

// Hashed by the compiler: a fixed name costs the tick nothing.
static_assert(nameHash("BLIP_STYLE_COMPANION") == 422991367u);

struct PublishedHash {
  const char* name;
  uint32_t hash;
};

TEST(NameHashTest, MatchesPublishedHashes) {
  // From the game's published lists: blip styles and modifiers, script task
  // names, weapons.
  const PublishedHash cases[] = {
      {"BLIP_STYLE_COMPANION", 422991367u},
      {"BLIP_MODIFIER_COMPANION_DOG", 194242067u},
      {"SCRIPT_TASK_START_SCENARIO_IN_PLACE", 0x3B3A458Fu},
      {"WEAPON_UNARMED", 0xA2719263u},
  };
  for (const PublishedHash& c : cases) {
    EXPECT_EQ(nameHash(c.name), c.hash) << c.name;
  }
}

TEST(NameHashTest, GivesTheAnswerOfTheGamesHashNative) {
  sim::Game game;
  testing::failOnSimFault(game);
  game.acceptDirectCalls(true);
  // Names the plug-in hashes, and the edges of the lower-casing: only A to Z
  // change, other bytes (digits, '_', '@', '[', non-ASCII) are taken as
  // they are.
  const std::string names[] = {"WORLD_ANIMAL_DOG_SITTING",
                               "Interaction_Dog_Patting",
                               "provision_gamey_bird_meat",
                               "EVENT_NETWORK_SCRIPT_EVENT",
                               "INPUT_WHISTLE",
                               "",
                               "AZaz09_@[`{",
                               "\xC3\x84rger\xFF"};
  for (const std::string& name : names) {
    EXPECT_EQ(nameHash(name), invoke<uint32_t>(native::GET_HASH_KEY, name.c_str())) << name;
  }
}

}  // namespace
}  // namespace bm
