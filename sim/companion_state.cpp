#include "sim/companion_state.h"

#include <algorithm>
#include <cstring>

namespace sim {

bool GroupState::exists(int32_t group) const {
  return group != 0 && std::find(groups.begin(), groups.end(), group) != groups.end();
}

int32_t GroupState::create() {
  const int32_t group = nextHandle++;
  groups.push_back(group);
  created.push_back(group);
  return group;
}

}  // namespace sim
