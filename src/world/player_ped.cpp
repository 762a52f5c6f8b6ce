#include "world/player_ped.h"

namespace bm {

int32_t playerPed = 0;

}  // namespace bm
