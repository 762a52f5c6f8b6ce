// Other scripts' requests reach the tick through a queue that their threads
// fill (src/api): what the queue hands the script is an outside input, like
// a keyboard call. A recording keeps each request the script takes; a
// replay queues each again just before the script takes it.
#pragma once

#include <cstdint>

namespace bm::host {

// On the script fiber, for each request taken from the queue to be carried
// out: its kind and its entity, as the queue held them.
void requestTaken(uint32_t kind, int32_t entity);

}  // namespace bm::host
