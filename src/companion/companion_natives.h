// Entity value names that several steps of the companion's life use.
#pragma once

#include "host/native.h"
#include "world/world_queries.h"

namespace bm::lifecycle {

inline constexpr const char* kCompanionValue = "KT_CMP_companion";
inline constexpr const char* kHealthCoreValue = "KT_CMP_health_core";

}  // namespace bm::lifecycle
