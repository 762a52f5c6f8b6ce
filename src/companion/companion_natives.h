// Natives that several steps of the companion's life call. Kept in their
// own namespace so that they never clash with the behaviour controller's.
#pragma once

#include "host/native.h"

namespace bm::lifecycle {

inline constexpr NativeHash kEntityModelNative = 0xDA76A9F39210D365;
inline constexpr NativeHash kHealthNative = 0x82368787EA73C0F7;
inline constexpr NativeHash kMaxHealthNative = 0x15D757606D170C3C;
inline constexpr NativeHash kSetHealthNative = 0xAC2767ED8BDFAB15;
inline constexpr NativeHash kDownNative = 0xDEB6D52126E7D640;
inline constexpr NativeHash kSetEntityValueNative = 0xE88F4D7F52A6090F;
inline constexpr NativeHash kGetEntityValueNative = 0x44DB62727762FD9B;
inline constexpr NativeHash kPlayerGroupNative = 0xF162E133B4E7A675;
inline constexpr NativeHash kJoinGroupNative = 0x9F3480FE65DB31B5;
inline constexpr NativeHash kInvincibleNative = 0xA5C38736C426FCB8;

inline constexpr const char* kCompanionValue = "KT_CMP_companion";
inline constexpr const char* kHealthCoreValue = "KT_CMP_health_core";

}  // namespace bm::lifecycle
