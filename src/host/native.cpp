#include "host/native.h"

namespace bm::native_detail {

RememberedAnswer remembered[kRememberedSlots];
uint64_t answerGeneration = 1;

}  // namespace bm::native_detail
