/* The interface header through a C compiler: every declaration, the
 * event's packer and, on Windows, the loader. */
#if defined(_WIN32)
#define BRINDLEMOOR_API_LOADER
#endif
#include "brindlemoor_api.h"

#include <stddef.h>

/* An older caller's struct is a start of this one: the layout is fixed. */
typedef char check_info_size[sizeof(BrindlemoorCompanionInfo) == 156 ? 1 : -1];
typedef char check_name_offset[offsetof(BrindlemoorCompanionInfo, name) == 28 ? 1 : -1];

int bmHeaderCheckPack(uint64_t* data, int32_t entity);
int bmHeaderCheckPack(uint64_t* data, int32_t entity) {
  BrindlemoorApi api;
  memset(&api, 0, sizeof api);
  brindlemoorPackTrackingEvent(data, entity);
#if defined(_WIN32)
  if (brindlemoorLoadApi(&api) && api.order != NULL) {
    return api.order(BRINDLEMOOR_ORDER_FOLLOW);
  }
#endif
  return api.apiVersion == NULL ? BRINDLEMOOR_REFUSED_NOT_RUNNING : BRINDLEMOOR_ACCEPTED;
}
