// Hint texts shown in the help-text area when a feature first matters, and
// remembered in TutorialFlags.dat so that a seen hint comes back only now
// and then.
#pragma once

namespace bm {

inline constexpr int kTutorialDurationMs = 8000;

// Shows the hint "tutorial." + name for 8 s, logs it and marks it seen. A
// seen hint is shown again on about one call in five unless forced.
void showTutorial(const char* name, bool force = false);

}  // namespace bm
