/*
 * Brindlemoor's interface for other scripts.
 *
 * Brindlemoor.asi is a ScriptHookRDR2 script that gives the player a
 * companion dog. Other scripts reach the dog in two ways:
 *
 *   1. The functions below, exported by Brindlemoor.asi under these plain C
 *      names. Find the module with GetModuleHandleA(BRINDLEMOOR_MODULE_NAME)
 *      and each function with GetProcAddress (brindlemoorLoadApi below does
 *      both), then check BrindlemoorApiVersion(). Look the module up again
 *      before each use rather than keeping its pointers across frames: when
 *      the module is unloaded, every pointer into it is gone.
 *   2. The script event BRINDLEMOOR_TRACKING_EVENT_NAME, for scripts written
 *      before the functions existed (see "The script event" below). It
 *      travels on the game's network event group and may never arrive in
 *      story mode: prefer the functions and keep the event as a fall-back.
 *
 * Brindlemoor also marks its companion with two per-entity values that any
 * script can read with the game's decorator natives.
 *
 * Every function below:
 *   - may be called from any thread and at any time: before Brindlemoor has
 *     started, after its start-up failed, while it runs and while it is being
 *     unloaded;
 *   - never calls a game native, never allocates, never takes a lock and
 *     never waits: it returns at once;
 *   - reads what Brindlemoor published at the end of its last tick, or puts a
 *     request into a small fixed queue that Brindlemoor carries out at the
 *     start of its next tick, with the checks of the dog's own prompts.
 *
 * A request the queue took can still be refused when it is carried out (the
 * dog is down, too near, ...): Brindlemoor.log then says which request was
 * refused and why, once; the same refusal of the same kind of request is not
 * logged again until that kind of request is carried out.
 *
 * This header is plain C (C99 and later) and C++; it needs only <stdint.h>
 * and <string.h>, and <windows.h> for the loader.
 */
#ifndef BRINDLEMOOR_API_H
#define BRINDLEMOOR_API_H

#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The interface's version. Each version keeps every function, value and
 * field of the versions before it; a later one only adds. A script built
 * with this header uses the functions when BrindlemoorApiVersion() answers
 * at least the BRINDLEMOOR_API_VERSION it was built with. */
#define BRINDLEMOOR_API_VERSION 1

/* The file name of the module that exports the functions. */
#define BRINDLEMOOR_MODULE_NAME "Brindlemoor.asi"

/* ---- Results --------------------------------------------------------- */

/* A request was queued (it is carried out, or refused and logged, at the
 * start of Brindlemoor's next tick); a getter filled in what it returns. */
#define BRINDLEMOOR_ACCEPTED 0
/* Brindlemoor is not running: not started yet (it starts about half a
 * second after the game loads scripts), its start-up failed, or it is being
 * unloaded. Nothing was queued. */
#define BRINDLEMOOR_REFUSED_NOT_RUNNING 1
/* There was no companion at the end of the last tick. Nothing was queued. */
#define BRINDLEMOOR_REFUSED_NO_COMPANION 2
/* An argument is wrong: an unknown order, entity 0, a null pointer, a size
 * below BRINDLEMOOR_COMPANION_INFO_MIN_SIZE. Nothing was queued or filled. */
#define BRINDLEMOOR_REFUSED_BAD_ARGUMENT 3
/* The queue holds BRINDLEMOOR_QUEUE_CAPACITY requests that Brindlemoor has
 * not carried out yet; try again in the next frame. */
#define BRINDLEMOOR_REFUSED_QUEUE_FULL 4
/* Brindlemoor was writing what the call reads, or other threads kept taking
 * the queue's places, for longer than the call waits; try again. */
#define BRINDLEMOOR_REFUSED_BUSY 5

/* Requests Brindlemoor keeps for its next tick, from all callers together. */
#define BRINDLEMOOR_QUEUE_CAPACITY 8

/* ---- Orders ---------------------------------------------------------- */

/* A dog that stays gets up and follows the player again. Refused unless the
 * dog stays (sits), and while the player is busy (speaking). */
#define BRINDLEMOOR_ORDER_FOLLOW 1
/* The dog sits and stays where it is. Refused when it already stays, while
 * the player is busy (speaking) and while the dog is alert (fighting,
 * growling or barking at a danger). */
#define BRINDLEMOOR_ORDER_STAY 2
/* The dog is brought to the player from afar: placed behind the player,
 * it follows again. Refused while the dog is within its whistling range
 * (the whistle calls it then). The game's Call back prompt shows only on
 * the player's horse; the request needs no horse. */
#define BRINDLEMOOR_ORDER_CALL_BACK 3

/* ---- Companion info -------------------------------------------------- */

/* What the dog does, in this order of precedence. */
#define BRINDLEMOOR_ACTIVITY_NONE 0 /* no companion */
#define BRINDLEMOOR_ACTIVITY_FOLLOWING                                                          \
  1                                     /* with the player (also while it marks game or fights) \
                                         */
#define BRINDLEMOOR_ACTIVITY_STAYING 2  /* sits where it was told to stay */
#define BRINDLEMOOR_ACTIVITY_DOWN 3     /* down and waiting to be revived */
#define BRINDLEMOOR_ACTIVITY_TRACKING 4 /* follows a scent to its target */

/* The name's buffer: at most BRINDLEMOOR_NAME_SIZE - 1 bytes of UTF-8 and a
 * terminating NUL. A longer name is cut between two characters. */
#define BRINDLEMOOR_NAME_SIZE 128

/* Fields are only ever added at the end: a caller built with an older
 * header passes its shorter struct and its own sizeof. */
typedef struct BrindlemoorCompanionInfo {
  /* Set by Brindlemoor: the bytes it filled in (see
   * BrindlemoorGetCompanionInfo). */
  uint32_t size;
  /* The companion's ped handle; 0 when there is none. */
  int32_t ped;
  /* The bond level, 1 to 4, and the bond points earned so far (0 up). */
  int32_t bondLevel;
  int32_t bondPoints;
  /* The health core, 0 to 100. */
  int32_t healthCore;
  /* One of BRINDLEMOOR_ACTIVITY_*. */
  int32_t activity;
  /* 1 while the dog is within its whistling range of the player, else 0. */
  int32_t inWhistleRange;
  /* The dog's name, UTF-8, NUL-terminated. */
  char name[BRINDLEMOOR_NAME_SIZE];
} BrindlemoorCompanionInfo;

/* The least size BrindlemoorGetCompanionInfo takes: size and ped. */
#define BRINDLEMOOR_COMPANION_INFO_MIN_SIZE 8

/* ---- Functions ------------------------------------------------------- */

#if defined(BRINDLEMOOR_API_EXPORTS) && defined(_WIN32)
#define BRINDLEMOOR_EXPORT __declspec(dllexport)
#else
#define BRINDLEMOOR_EXPORT
#endif

/* BRINDLEMOOR_API_VERSION of the running Brindlemoor.asi. */
BRINDLEMOOR_EXPORT int32_t BrindlemoorApiVersion(void);

/* The companion's ped handle at the end of Brindlemoor's last tick, or 0:
 * no companion, or Brindlemoor not running. The dog may have vanished
 * since: check that the entity exists before giving it to a native. */
BRINDLEMOOR_EXPORT int32_t BrindlemoorGetCompanion(void);

/* Fills `info` with the companion as it was at the end of Brindlemoor's
 * last tick. `size` is the caller's sizeof(BrindlemoorCompanionInfo).
 * Filled are the fields that lie wholly within both `size` and
 * Brindlemoor's own struct, and info->size says how many bytes that is;
 * the caller's bytes past it are left as they were, so a newer caller's
 * fields that an older Brindlemoor does not know keep the caller's values.
 * Returns:
 *   BRINDLEMOOR_ACCEPTED: filled, there is a companion;
 *   BRINDLEMOOR_REFUSED_NO_COMPANION, BRINDLEMOOR_REFUSED_NOT_RUNNING,
 *   BRINDLEMOOR_REFUSED_BUSY: filled as for no companion (ped 0, activity
 *   BRINDLEMOOR_ACTIVITY_NONE, every number 0, the name empty);
 *   BRINDLEMOOR_REFUSED_BAD_ARGUMENT: `info` is null or `size` is below
 *   BRINDLEMOOR_COMPANION_INFO_MIN_SIZE; nothing is written. */
BRINDLEMOOR_EXPORT int32_t BrindlemoorGetCompanionInfo(BrindlemoorCompanionInfo* info,
                                                       uint32_t size);

/* Names `entity` as the dog's trackable target, as the script event does.
 * Refused at the call (nothing queued) with BRINDLEMOOR_REFUSED_BAD_ARGUMENT
 * for entity 0, and with BRINDLEMOOR_REFUSED_NOT_RUNNING,
 * BRINDLEMOOR_REFUSED_NO_COMPANION or BRINDLEMOOR_REFUSED_QUEUE_FULL.
 * At Brindlemoor's next tick a target that is dead, gone or more than 150
 * units from the player is refused (logged); the target
 * already named changes nothing; any other becomes the trackable target:
 * the player gets a hint, and the dog's Track prompt shows while the target
 * is more than 20 units from the player. The player's Track starts the
 * tracking. A later request or event replaces the target; it is forgotten
 * when it dies or gets more than 150 units from the player. */
BRINDLEMOOR_EXPORT int32_t BrindlemoorSetTrackableTarget(int32_t entity);

/* Gives the dog one of BRINDLEMOOR_ORDER_*, as the player's prompt would.
 * Refused at the call (nothing queued) with BRINDLEMOOR_REFUSED_BAD_ARGUMENT
 * for any other value, and with BRINDLEMOOR_REFUSED_NOT_RUNNING,
 * BRINDLEMOOR_REFUSED_NO_COMPANION or BRINDLEMOOR_REFUSED_QUEUE_FULL.
 * At Brindlemoor's next tick every order is refused (logged) while the dog
 * is down, and each has the checks its BRINDLEMOOR_ORDER_* value names. An
 * order ends what the dog was busy with (tracking, a fight). */
BRINDLEMOOR_EXPORT int32_t BrindlemoorOrder(int32_t order);

/* The functions as pointers, for GetProcAddress. */
typedef int32_t (*BrindlemoorApiVersionFn)(void);
typedef int32_t (*BrindlemoorGetCompanionFn)(void);
typedef int32_t (*BrindlemoorGetCompanionInfoFn)(BrindlemoorCompanionInfo* info, uint32_t size);
typedef int32_t (*BrindlemoorSetTrackableTargetFn)(int32_t entity);
typedef int32_t (*BrindlemoorOrderFn)(int32_t order);

typedef struct BrindlemoorApi {
  BrindlemoorApiVersionFn apiVersion;
  BrindlemoorGetCompanionFn getCompanion;
  BrindlemoorGetCompanionInfoFn getCompanionInfo;
  BrindlemoorSetTrackableTargetFn setTrackableTarget;
  BrindlemoorOrderFn order;
} BrindlemoorApi;

/* With BRINDLEMOOR_API_LOADER defined before this header is included (on
 * Windows): fills `api` from the loaded Brindlemoor.asi and returns 1 when
 * the module is loaded, exports every function and answers at least this
 * header's BRINDLEMOOR_API_VERSION; otherwise clears `api` and returns 0
 * (Brindlemoor missing or older: use the script event). The pointers hold
 * while the module stays loaded: call this again before each use. */
#if defined(BRINDLEMOOR_API_LOADER) && defined(_WIN32)
#include <windows.h>

static inline int brindlemoorFindProc(HMODULE module, const char* name, void* pointer) {
  FARPROC proc = GetProcAddress(module, name);
  /* Copied rather than cast: C has no cast between function and object
   * pointers, and C++ warns about one between unrelated function types. */
  memcpy(pointer, &proc, sizeof proc);
  return proc != NULL;
}

static inline int brindlemoorLoadApi(BrindlemoorApi* api) {
  HMODULE module = GetModuleHandleA(BRINDLEMOOR_MODULE_NAME);
  memset(api, 0, sizeof *api);
  if (module == NULL || !brindlemoorFindProc(module, "BrindlemoorApiVersion", &api->apiVersion) ||
      !brindlemoorFindProc(module, "BrindlemoorGetCompanion", &api->getCompanion) ||
      !brindlemoorFindProc(module, "BrindlemoorGetCompanionInfo", &api->getCompanionInfo) ||
      !brindlemoorFindProc(module, "BrindlemoorSetTrackableTarget", &api->setTrackableTarget) ||
      !brindlemoorFindProc(module, "BrindlemoorOrder", &api->order) ||
      api->apiVersion() < BRINDLEMOOR_API_VERSION) {
    memset(api, 0, sizeof *api);
    return 0;
  }
  return 1;
}
#endif

/* ---- Per-entity values ----------------------------------------------- */

/* Registered by Brindlemoor at its start-up as integer decorators (the
 * game's decorator type BRINDLEMOOR_VALUE_TYPE): read them with
 * DECOR_GET_INT (0x44DB62727762FD9B: entity, name). */
#define BRINDLEMOOR_VALUE_TYPE 3
/* 1 on the companion's ped, 0 on every other; a dismissed dog loses it. */
#define BRINDLEMOOR_COMPANION_VALUE "KT_CMP_companion"
/* The companion's health core, 0 to 100. */
#define BRINDLEMOOR_HEALTH_CORE_VALUE "KT_CMP_health_core"

/* ---- The script event ------------------------------------------------ */

/* Sent with TRIGGER_SCRIPT_EVENT (0x5AE99C571D5BBE5D: queue, data, slot
 * count, 0, the players as a bit set) on queue BRINDLEMOOR_EVENT_QUEUE; it
 * arrives as an event of type BRINDLEMOOR_EVENT_TYPE_NAME. The game's native
 * database calls that queue the network event group and the last argument
 * names network players: in story mode the event may never arrive. */
#define BRINDLEMOOR_EVENT_QUEUE 1
#define BRINDLEMOOR_EVENT_TYPE_NAME "EVENT_NETWORK_SCRIPT_EVENT"
/* The event's name and the game's hash of it (GET_HASH_KEY, Jenkins
 * one-at-a-time over the lower-cased name). */
#define BRINDLEMOOR_TRACKING_EVENT_NAME "BRINDLEMOOR_SET_TRACKABLE_TARGET"
#define BRINDLEMOOR_TRACKING_EVENT_HASH 0x2DA95884u
/* The data: BRINDLEMOOR_EVENT_SLOTS slots of BRINDLEMOOR_EVENT_SLOT_SIZE
 * bytes (Brindlemoor reads exactly that many, so send that many), packed
 * as 32-bit fields: the name's hash in bytes 0 to 3, the target entity's
 * handle in bytes 4 to 7, the rest unused. Brindlemoor takes the target
 * with the checks and the effect of BrindlemoorSetTrackableTarget, in the
 * tick after the event; its log says "received event: " and the name. */
#define BRINDLEMOOR_EVENT_SLOTS 50
#define BRINDLEMOOR_EVENT_SLOT_SIZE 8
#define BRINDLEMOOR_EVENT_NAME_OFFSET 0
#define BRINDLEMOOR_EVENT_TARGET_OFFSET 4

/* Lays out the event's data for `entity` in `data`. */
static inline void brindlemoorPackTrackingEvent(uint64_t data[BRINDLEMOOR_EVENT_SLOTS],
                                                int32_t entity) {
  const uint32_t name = BRINDLEMOOR_TRACKING_EVENT_HASH;
  memset(data, 0, BRINDLEMOOR_EVENT_SLOTS * BRINDLEMOOR_EVENT_SLOT_SIZE);
  memcpy((char*)data + BRINDLEMOOR_EVENT_NAME_OFFSET, &name, sizeof name);
  memcpy((char*)data + BRINDLEMOOR_EVENT_TARGET_OFFSET, &entity, sizeof entity);
}

#ifdef __cplusplus
}
#endif

#endif /* BRINDLEMOOR_API_H */
