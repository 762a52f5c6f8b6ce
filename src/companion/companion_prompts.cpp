/*
 * Makes the interaction prompts from a table of constant rows, keeps each in the slot of its
 * PromptId and stops two prompts on one control from being offered together. Making a prompt
 * replaces the slot's old one and notes again which prompts share a control; settling then weighs
 * those notes against what is shown and in which group. Compile-time checks guard the two orders
 * the lookups rest on. The slots own the prompts, so a pointer from get is dead once that prompt
 * is released or made again.
 */
#include "companion/companion_prompts.h"

#include <bit>
#include <string>
#include <string_view>

#include "storage/data_folder.h"
#include "storage/settings.h"
#include "storage/utf8.h"
#include "world/game_names.h"

namespace bm {
namespace {

// controlSetting is the key of a setting; make hashes that setting's value, not the key, to get
// the control.
struct PromptRow {
  PromptId id;
  const char* labelKey;
  std::string_view controlSetting;
  int32_t mode;
  bool shownAtFirst;
  // The label goes on with a blank and the companion's name.
  bool named;
  // Made by every set-up, in the companion's prompt group; the others are
  // made by their own step, in their entity's group.
  bool madeAtSetUp;
};

// Looked up as kRows[index(id)], so a row's place must equal the value of its id.
constexpr std::array<PromptRow, kPromptCount> kRows = {{
    {PromptId::Bond, langkey::kAccompanyPrompt, settingname::kAccompanyPromptControlName, 0, true,
     false, false},
    {PromptId::Stay, langkey::kStayPrompt, settingname::kStayPromptControlName, 0, true, false,
     true},
    {PromptId::Praise, langkey::kPraisePrompt, settingname::kPraisePromptControlName, 0, true,
     false, true},
    {PromptId::Feed, langkey::kFeedPrompt, settingname::kFeedPromptControlName, 0, false, false,
     true},
    {PromptId::Dismiss, langkey::kDismissPrompt, settingname::kDismissPromptControlName, 2, false,
     false, true},
    {PromptId::Follow, langkey::kFollowPrompt, settingname::kFollowPromptControlName, 0, false,
     false, true},
    {PromptId::Rename, langkey::kRenamePrompt, settingname::kRenamePromptControlName, 2, false,
     false, true},
    {PromptId::Track, langkey::kTrackPrompt, settingname::kTrackPromptControlName, 2, false, false,
     true},
    {PromptId::Revive, langkey::kRevivePrompt, settingname::kRevivePromptControlName, 2, false,
     false, true},
    // Offered on the player's horse, so made in no group.
    {PromptId::Retrieve, langkey::kRetrieveDogPrompt, settingname::kRetrievePromptControlName, 2,
     false, true, true},
    {PromptId::Attack, langkey::kAttackPrompt, settingname::kAttackPromptControlName, 2, true, true,
     false},
}};

// A row left out is caught too: the last element would be zero-filled, with id Bond (0) at place
// 10.
constexpr bool rowsInEnumOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].id) != i) {
      return false;
    }
  }
  return true;
}
static_assert(rowsInEnumOrder(), "one row per prompt, in the order of PromptId");

constexpr int32_t kNoGroup = 0;

constexpr std::string_view kFullWidthColon = "\xEF\xBC\x9A";  // U+FF1A

// Of two prompts on one control in one group, the earlier here is shown.
constexpr std::array<PromptId, kPromptCount> kSharedControlOrder = {
    PromptId::Revive, PromptId::Bond,   PromptId::Attack,  PromptId::Retrieve,
    PromptId::Stay,   PromptId::Follow, PromptId::Feed,    PromptId::Praise,
    PromptId::Track,  PromptId::Rename, PromptId::Dismiss,
};

// A prompt missing from the order would get no rivals and outrank nobody. A doubled entry counts 2
// and leaves another prompt at 0.
constexpr bool everyPromptOrderedOnce() {
  for (std::size_t id = 0; id < kPromptCount; ++id) {
    int seen = 0;
    for (PromptId ordered : kSharedControlOrder) {
      seen += static_cast<std::size_t>(ordered) == id ? 1 : 0;
    }
    if (seen != 1) {
      return false;
    }
  }
  return true;
}
static_assert(everyPromptOrderedOnce(), "each prompt has one place in the order");

// The most of a label the game is given, in bytes (a translation or a name
// may be any length); cut between UTF-8 characters.
constexpr std::size_t kLabelMaxBytes = 128;

}  // namespace

// For a named row `name` must not be null, as it is appended to the label.
Prompt& CompanionPrompts::make(PromptId id, int32_t groupEntity, const char* name) {
  release(id);
  const PromptRow& row = kRows[index(id)];
  std::string label = langData->getText(row.labelKey);
  if (row.named) {
    // A full-width colon (Chinese, Japanese) carries its own space.
    if (!label.ends_with(kFullWidthColon)) {
      label += ' ';
    }
    label += name;
  }
  // Cut after the name is added, so a long name loses its end before the label does.
  label.resize(utf8CutLength(label, kLabelMaxBytes));
  auto& slot = slots_[index(id)];
  slot =
      std::make_unique<Prompt>(label.c_str(), nameHash(settingView(row.controlSetting)), row.mode);
  if (groupEntity != kNoGroup) {
    slot->setGroup(groupEntity);
  }
  if (row.shownAtFirst) {
    slot->show();
  } else {
    slot->hide();
  }
  // Needs the filled slot, since it compares controls, and must come before settling, which reads
  // its bits.
  findRivals();
  settleSharedControls();
  return *slot;
}

// Notes shared controls alone. Group and visibility can change without a new prompt, so settleNow
// checks those itself.
void CompanionPrompts::findRivals() {
  rivals_ = {};
  for (std::size_t rank = 0; rank < kSharedControlOrder.size(); ++rank) {
    const Prompt* prompt = get(kSharedControlOrder[rank]);
    if (prompt == nullptr) {
      continue;
    }
    uint16_t& rivals = rivals_[index(kSharedControlOrder[rank])];
    for (std::size_t above = 0; above < rank; ++above) {
      const Prompt* higher = get(kSharedControlOrder[above]);
      if (higher != nullptr && higher->control() == prompt->control()) {
        // If Track and Dismiss share a control, Dismiss (bit 4's prompt) gets bit 7 for Track, the
        // value 128.
        rivals = static_cast<uint16_t>(rivals | (1u << index(kSharedControlOrder[above])));
      }
    }
  }
}

void CompanionPrompts::settleNow() {
  // Noted before the loop, so a change counted while it runs brings another pass at the next call.
  settledAt_ = promptLayoutChanges;
  for (std::size_t i = 0; i < kPromptCount; ++i) {
    Prompt* prompt = slots_[i].get();
    if (prompt == nullptr) {
      continue;
    }
    // Sharing a control is transitive: a rival that is itself outranked is
    // outranked by one that outranks this prompt too.
    bool outranked = false;
    // Takes the lowest set bit each round: 384 gives 7 (Track), then 256 gives 8 (Revive).
    for (uint32_t bits = rivals_[i]; bits != 0 && !outranked; bits &= bits - 1) {
      const Prompt* rival = slots_[static_cast<std::size_t>(std::countr_zero(bits))].get();
      // release leaves the bits as they are, so a bit may point to an empty slot until the next
      // make.
      outranked =
          rival != nullptr && rival->wantsShown() && rival->groupEntity() == prompt->groupEntity();
    }
    // Set to false as well, so a prompt comes back once its rival is hidden.
    prompt->setOutranked(outranked);
  }
}

void CompanionPrompts::makeCompanionSet(int32_t companion, const char* name) {
  for (const PromptRow& row : kRows) {
    if (row.madeAtSetUp) {
      // Of the rows made here just Retrieve is named, so `named` also picks the one prompt without
      // a group.
      make(row.id, row.named ? kNoGroup : companion, name);
    }
  }
}

// Bond and Attack may be missing; the tick runs the companion's steps only when this holds.
bool CompanionPrompts::isBuilt() const {
  for (const PromptRow& row : kRows) {
    if (row.madeAtSetUp && get(row.id) == nullptr) {
      return false;
    }
  }
  return true;
}

// The prompts stay made, so isBuilt still holds afterwards.
void CompanionPrompts::hideAll() {
  for (const auto& prompt : slots_) {
    if (prompt != nullptr) {
      prompt->hide();
    }
  }
}

// Does not show the excepted prompt; it stays as it was.
void CompanionPrompts::hideAllBut(PromptId shown) {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (i != index(shown) && slots_[i] != nullptr) {
      slots_[i]->hide();
    }
  }
}

void CompanionPrompts::release(PromptId id) {
  auto& slot = slots_[index(id)];
  if (slot == nullptr) {
    return;
  }
  slot->hide();
  // The handle is read from the prompt, so this must come before the slot is reset.
  invoke(native::_UI_PROMPT_DELETE, slot->handle());
  slot.reset();
}

void CompanionPrompts::releaseAll() {
  for (const PromptRow& row : kRows) {
    release(row.id);
  }
}

}  // namespace bm
