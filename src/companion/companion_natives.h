// Natives and value names that several steps of the companion's life use;
// the ped state they share with the behaviour is in world/world_queries.h.
#pragma once

#include "host/native.h"
#include "world/world_queries.h"

namespace bm::lifecycle {

inline constexpr NativeHash kSetEntityValueNative = 0xE88F4D7F52A6090F;
inline constexpr NativeHash kGetEntityValueNative = 0x44DB62727762FD9B;
inline constexpr NativeHash kJoinGroupNative = 0x9F3480FE65DB31B5;
inline constexpr NativeHash kInvincibleNative = 0xA5C38736C426FCB8;
// The spawn and a new bond level set the maximum health with it.
inline constexpr NativeHash kSetMaxHealthNative = 0x166E7CF68597D8B5;

inline constexpr const char* kCompanionValue = "KT_CMP_companion";
inline constexpr const char* kHealthCoreValue = "KT_CMP_health_core";

}  // namespace bm::lifecycle
