// Entity value names that several steps of the companion's life use.
#pragma once

#include "brindlemoor_api.h"
#include "host/native.h"
#include "world/world_queries.h"

namespace bm::lifecycle {

inline constexpr const char* kCompanionValue = BRINDLEMOOR_COMPANION_VALUE;
inline constexpr const char* kHealthCoreValue = BRINDLEMOOR_HEALTH_CORE_VALUE;

}  // namespace bm::lifecycle
