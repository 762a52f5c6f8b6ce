// The interaction prompts the manager owns: the bond prompt on a dog being
// bonded with and the companion's command prompts, one slot per name, each
// made from its row of one table (companion_prompts.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "world/prompt.h"

namespace bm {

// The order of the table's rows; set-up makes Stay to Retrieve in this order.
enum class PromptId : uint8_t {
  Bond,
  Stay,
  Praise,
  Feed,
  Dismiss,
  Follow,
  Rename,
  Track,
  Revive,
  Retrieve,
  Attack,
};
inline constexpr std::size_t kPromptCount = 11;

class CompanionPrompts {
 public:
  // The prompt, or null while it is not made.
  Prompt* get(PromptId id) const { return slots_[index(id)].get(); }

  // Gives back the prompt of that name, if any, and makes it again from its
  // row: in the entity's prompt group (0: none), labelled with `name` when
  // the row says so.
  Prompt& make(PromptId id, int32_t groupEntity, const char* name = "");
  // Makes every prompt that set-up makes, on the companion.
  void makeCompanionSet(int32_t companion, const char* name);
  // Every prompt that set-up makes is there.
  bool isBuilt() const;

  void hideAll();
  void hideAllBut(PromptId shown);
  // At the end of every change to what is shown: of two prompts shown in
  // one entity's prompt group on the same control, the lower in a fixed
  // order is kept off the screen, so one hold never does two things (one
  // meant to track would dismiss the dog). The order, highest first:
  // Revive, Bring Along, Attack, Retrieve, Stay, Follow, Feed, Praise,
  // Track, Rename, Dismiss. Nothing to do while no prompt changed.
  void settleSharedControls() {
    if (settledAt_ != promptLayoutChanges) {
      settleNow();
    }
  }
  // Hides the prompt and gives it back to the game; nothing when not made.
  void release(PromptId id);
  void releaseAll();

 private:
  static std::size_t index(PromptId id) { return static_cast<std::size_t>(id); }
  void findRivals();
  void settleNow();

  std::array<std::unique_ptr<Prompt>, kPromptCount> slots_;
  // For each prompt, a bit per prompt above it in the order that has the
  // same control (bit n: PromptId n); found again whenever one is made.
  std::array<uint16_t, kPromptCount> rivals_{};
  // promptLayoutChanges when the prompts were last settled.
  uint32_t settledAt_ = 0;
};

}  // namespace bm
