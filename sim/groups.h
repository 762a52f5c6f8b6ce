// Ped groups: the groups scripts create; a ped's group is kept on the ped.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

struct GroupState {
  std::vector<int32_t> groups;
  int32_t nextHandle = 0x6001;
  // Groups created by scripts, in order.
  std::vector<int32_t> created;
  bool exists(int32_t group) const;
  int32_t create();
};

}  // namespace sim
