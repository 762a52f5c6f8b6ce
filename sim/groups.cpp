/*
 * Answers the ped group natives from two places: the world's group state knows which groups exist
 * and who leads them, while membership is one field on the ped itself. Joining or leading
 * therefore needs both a ped that resolves and a group that exists, and otherwise changes nothing.
 */
#include "sim/groups.h"

#include <algorithm>

#include "sim/natives.h"

namespace sim {

// Handle 0 means no group, so it is refused whatever the list holds.
bool GroupState::exists(int32_t group) const {
  return group != 0 && std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Handles count upwards: with the default start the first group is 0x6001 and the next 0x6002.
int32_t GroupState::create() {
  const int32_t group = nextHandle++;
  groups.push_back(group);
  created.push_back(group);
  return group;
}

int32_t GroupState::leaderOf(int32_t group) const {
  const auto it = leaders.find(group);
  return it == leaders.end() ? 0 : it->second;
}

void registerGroupNatives(NativeTable& natives, World& world) {
  natives.add(native::DOES_GROUP_EXIST, [&world](const NativeArgs& args, NativeResult& result) {
    result.setBool(world.groups.exists(args.i32(0)));
  });

  natives.add(native::CREATE_GROUP, [&world](const NativeArgs&, NativeResult& result) {
    result.setInt(world.groups.create());
  });

  natives.add(native::SET_PED_AS_GROUP_LEADER, [&world](const NativeArgs& args, NativeResult&) {
    Entity* ped = orderedPed(world, args.i32(0));
    // The leader becomes a member too. Naming a second leader replaces the map entry, but the
    // first keeps its group field.
    if (ped != nullptr && world.groups.exists(args.i32(1))) {
      ped->group = args.i32(1);
      world.groups.leaders[args.i32(1)] = args.i32(0);
    }
  });

  natives.add(native::SET_PED_AS_GROUP_MEMBER, [&world](const NativeArgs& args, NativeResult&) {
    Entity* ped = orderedPed(world, args.i32(0));
    if (ped != nullptr && world.groups.exists(args.i32(1))) {
      ped->group = args.i32(1);
    }
  });

  natives.add(native::GET_PED_GROUP_INDEX, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = orderedPed(world, args.i32(0));
    result.setInt(entity != nullptr ? entity->group : 0);
  });

  natives.add(native::IS_PED_GROUP_MEMBER, [&world](const NativeArgs& args, NativeResult& result) {
    const Entity* entity = orderedPed(world, args.i32(0));
    const int32_t group = args.i32(1);
    // A ped in no group holds 0, so without the zero test it would count as a member of group 0.
    result.setBool(entity != nullptr && group != 0 && entity->group == group);
  });

  natives.add(native::REMOVE_PED_FROM_GROUP, [&world](const NativeArgs& args, NativeResult&) {
    Entity* ped = world.entities.find(args.i32(0));
    if (ped != nullptr && ped->exists) {
      ped->group = 0;
    }
  });
}

}  // namespace sim
