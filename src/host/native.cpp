#include "host/native.h"

namespace bm::native_detail {

RememberedAnswer remembered[kRememberedSets][2];
uint64_t answerGeneration = 1;

}  // namespace bm::native_detail
