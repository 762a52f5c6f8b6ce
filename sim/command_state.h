// World state that only the player's commands and the dog's own reactions
// read, with the natives that answer for it: whether the player is busy, the two checks that keep a
// ped out of a fight, the checks an attack target must pass, default relationship groups, revivals
// and entities the plug-in let go of.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace sim {

struct Revival {
  int32_t ped = 0;
  int32_t reviver = 0;
  uint64_t frame = 0;
};

struct CommandState {
  std::set<int32_t> busyPeds;
  // Peds that answer nonzero to the two "do not join this fight" queries.
  std::set<int32_t> keepOutOfFightA;  // IS_PED_HOGTIED
  std::set<int32_t> keepOutOfFightB;  // IS_PED_BEING_HOGTIED
  // Entities that answer 0 to the two attack-target checks (every other
  // living entity answers 1).
  std::set<int32_t> failsTargetCheckA;  // _GET_ENTITY_CAN_BE_DAMAGED
  std::set<int32_t> failsTargetCheckB;  // IS_PED_ON_FOOT
  // The relationship group a ped returns to when let go; unlisted peds
  // have their kind's default.
  std::map<int32_t, uint32_t> defaultRelationshipGroups;
  std::vector<Revival> revivals;
  // Entities handed back to the game, in order.
  std::vector<int32_t> released;
};

}  // namespace sim
