// Ped groups: the groups scripts create and who leads them; a ped's group
// is kept on the ped.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace sim {

struct GroupState {
  std::vector<int32_t> groups;
  int32_t nextHandle = 0x6001;
  // Groups created by scripts, in order.
  std::vector<int32_t> created;
  // The ped that leads each group; its members keep near it (movement.h).
  std::map<int32_t, int32_t> leaders;
  // Members on their way back to their leader, until they are near again.
  std::set<int32_t> closingIn;
  bool exists(int32_t group) const;
  int32_t create();
  // 0 when the group has no leader.
  int32_t leaderOf(int32_t group) const;
};

}  // namespace sim
