/*
 * Registers a prompt with the game, sends it state and group changes, and asks whether it was
 * completed. The mode given at construction also selects the query that pollCompleted makes later.
 * Construction sends neither the enabled nor the visible state; the first show, hide, setEnabled
 * or setOutranked sends both.
 */
#include "world/prompt.h"

#include "world/messages.h"

namespace bm {

Prompt::Prompt(const char* label, uint32_t control, int32_t mode) : control_(control), mode_(mode) {
  ++promptLayoutChanges;
  handle_ = invoke<int32_t>(native::_UI_PROMPT_REGISTER_BEGIN);
  invoke(native::_UI_PROMPT_SET_CONTROL_ACTION, handle_, control_);
  invoke(native::_UI_PROMPT_SET_TEXT, handle_, literalText(label));
  invoke(native::_UI_PROMPT_SET_GROUP, handle_, 0, 0);
  switch (mode_) {
    case 0:
      invoke(native::_UI_PROMPT_SET_STANDARD_MODE, handle_, 1);
      break;
    case 1:
    case 2:
      invoke(native::_UI_PROMPT_SET_HOLD_MODE, handle_, kPromptHoldTimeMs);
      break;
    case 3:
      invoke(native::_UI_PROMPT_SET_MASH_MANUAL_MODE, handle_, 1, 0, 0, 0);
      break;
    default:
      break;
  }
  invoke(native::_UI_PROMPT_SET_ATTRIBUTE, handle_, kPromptAttribute, 1);
  invoke(native::_UI_PROMPT_REGISTER_END, handle_);
}

void Prompt::pushState() {
  const uint8_t state = kInGame[asked_];
  // The first push needs its own test: state 3 against 0xFF gives 0xFC, whose two low bits are
  // clear, so the comparison alone would send nothing.
  const bool first = pushed_ == kNeverPushed;
  const uint8_t changed = static_cast<uint8_t>(state ^ pushed_);
  if (first || (changed & kUsable) != 0) {
    invoke(native::_UI_PROMPT_SET_ENABLED, handle_, (state & kUsable) != 0 ? 1 : 0);
  }
  if (first || (changed & kVisible) != 0) {
    invoke(native::_UI_PROMPT_SET_VISIBLE, handle_, (state & kVisible) != 0 ? 1 : 0);
  }
  pushed_ = state;
}

void Prompt::setGroup(int32_t entity) {
  if (entity != groupEntity_) {
    ++promptLayoutChanges;
  }
  groupEntity_ = entity;
  // Compared with the entity last pushed, not last asked for, so a lookup that found no group is
  // retried. If the prompt sits in entity 7's group and 9 has none, going back to 7 returns here.
  if (entity == pushedGroupEntity_) {
    return;
  }
  if (entity == 0) {
    invoke(native::_UI_PROMPT_SET_GROUP, handle_, 0, 0);
    pushedGroupEntity_ = 0;
    return;
  }
  // Asked again on the next call while the entity has no group yet.
  const int32_t group = invoke<int32_t>(native::_UI_PROMPT_GET_GROUP_ID_FOR_TARGET_ENTITY, entity);
  if (group != 0) {
    invoke(native::_UI_PROMPT_SET_GROUP, handle_, group, 0);
    pushedGroupEntity_ = entity;
  }
}

bool Prompt::pollCompleted() {
  switch (mode_) {
    case 0:
      return invoke<int32_t>(native::_UI_PROMPT_HAS_STANDARD_MODE_COMPLETED, handle_, 0) != 0;
    case 1:
      return invoke<int32_t>(native::_UI_PROMPT_HAS_HOLD_MODE_COMPLETED, handle_) != 0;
    case 2:
      // One completed hold is reported once, however many polls it lasts.
      if (invoke<int32_t>(native::_UI_PROMPT_HAS_HOLD_MODE_COMPLETED, handle_) != 0) {
        if (completedLatch_) {
          return false;
        }
        completedLatch_ = true;
        return true;
      }
      // A poll that finds no completed hold rearms the latch. Since isCompleted skips polling
      // while the prompt is hidden, disabled or outranked, the latch keeps its value meanwhile.
      completedLatch_ = false;
      return invoke<int32_t>(native::_UI_PROMPT_HAS_MASH_MODE_COMPLETED, handle_) != 0;
    case 3:
      return invoke<int32_t>(native::_UI_PROMPT_HAS_MASH_MODE_COMPLETED, handle_) != 0;
    default:
      return false;
  }
}

}  // namespace bm
