// Hint texts shown in the help-text area when a feature first matters, and
// remembered in TutorialFlags.dat so that a seen hint comes back only now
// and then.
#pragma once

#include <cstdint>
#include <string_view>

namespace bm {

inline constexpr int kTutorialDurationMs = 8000;

// Shows the hint "tutorial." + name for 8 s, logs it and marks it seen. A
// seen hint is shown again on about one call in five unless forced.
// Nothing, not even the log line, with ShowHints off.
void showTutorial(const char* name, bool force = false);

// Posts one of the companion's help texts (a death, low health, out of
// range); nothing with ShowHints off.
void postHint(std::string_view text, int32_t durationMs);

}  // namespace bm
