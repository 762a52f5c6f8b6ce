// Feeding the companion: the satchel meat it accepts, and the feed step of
// the prompt handling that offers food, makes the dog beg for a carried
// carcass and restores its health core once it has eaten.
#pragma once

#include <array>
#include <cstdint>

#include "world/game_names.h"

namespace bm {

struct CompanionManager;

struct ProvisionEntry {
  constexpr ProvisionEntry(const char* itemName, const char* iconName)
      : item(nameHash(itemName)), icon(nameHash(iconName)) {}
  uint32_t item;
  // The item's picture in the "satchel_textures" dictionary.
  uint32_t icon;
};

// Searched in this order; the first item the player holds is the one fed.
// The first name is lower-case in the game's own item list and is hashed as
// written.
inline constexpr std::array<ProvisionEntry, 16> provisionTable = {{
    {"provision_gamey_bird_meat", "provision_meat_gamey_bird"},
    {"PROVISION_PLUMP_BIRD_MEAT", "provision_meat_plump_bird"},
    {"PROVISION_TENDER_PORK", "provision_meat_tender_pork"},
    {"PROVISION_GAME_MEAT", "provision_meat_game"},
    {"PROVISION_GRISTLY_MUTTON", "provision_meat_gristly_mutton"},
    {"PROVISION_MATURE_VENISON", "provision_meat_mature_venison"},
    {"PROVISION_PRIME_BEEF", "provision_meat_prime_beef"},
    {"PROVISION_BIG_GAME_MEAT", "provision_meat_big_game"},
    {"CONSUMABLE_GAMEY_BIRD_COOKED", "consumable_meat_gamey_bird_cooked"},
    {"CONSUMABLE_PLUMP_BIRD_COOKED", "consumable_meat_plump_bird_cooked"},
    {"CONSUMABLE_TENDER_PORK_COOKED", "consumable_meat_tender_pork_cooked"},
    {"CONSUMABLE_GAME_MEAT_COOKED", "consumable_meat_game_cooked"},
    {"CONSUMABLE_GRISTLY_MUTTON_COOKED", "consumable_meat_gristly_mutton_cooked"},
    {"CONSUMABLE_MATURE_VENISON_COOKED", "consumable_meat_mature_venison_cooked"},
    {"CONSUMABLE_PRIME_BEEF_COOKED", "consumable_meat_prime_beef_cooked"},
    {"CONSUMABLE_BIG_GAME_MEAT_COOKED", "consumable_meat_big_game_cooked"},
}};

// Shows the feed prompt while there is food (satchel meat, or a carried
// carcass the dog may eat) and the praise prompt otherwise; feeds the dog
// when the player completes the feed prompt. Run every tick while the
// player is near the dog; the feeding itself holds the script (3 s for
// satchel meat, up to about 12 s for a carcass).
void updateFeedPrompt(CompanionManager& manager);

}  // namespace bm
