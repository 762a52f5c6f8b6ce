/*
 * Defines the answer generation, starting at 1 so that zero-initialised records hold no answer.
 */
#include "host/native.h"

namespace bm::native_detail {

uint64_t answerGeneration = 1;

}  // namespace bm::native_detail
