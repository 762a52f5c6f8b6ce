#include "companion/companion_prompts.h"

#include <string>

#include "storage/data_folder.h"
#include "storage/settings.h"
#include "storage/utf8.h"
#include "world/game_names.h"

namespace bm {
namespace {

struct PromptRow {
  PromptId id;
  const char* labelKey;
  const char* controlSetting;
  int32_t mode;
  bool shownAtFirst;
  // The label goes on with a blank and the companion's name.
  bool named;
  // Made by every set-up, in the companion's prompt group; the others are
  // made by their own step, in their entity's group.
  bool madeAtSetUp;
};

constexpr std::array<PromptRow, kPromptCount> kRows = {{
    {PromptId::Bond, langkey::kAccompanyPrompt, "AccompanyPromptControlName", 0, true, false,
     false},
    {PromptId::Stay, langkey::kStayPrompt, "StayPromptControlName", 0, true, false, true},
    {PromptId::Praise, langkey::kPraisePrompt, "PraisePromptControlName", 0, true, false, true},
    {PromptId::Feed, langkey::kFeedPrompt, "FeedPromptControlName", 0, false, false, true},
    {PromptId::Dismiss, langkey::kDismissPrompt, "DismissPromptControlName", 2, false, false, true},
    {PromptId::Follow, langkey::kFollowPrompt, "FollowPromptControlName", 0, false, false, true},
    {PromptId::Rename, langkey::kRenamePrompt, "RenamePromptControlName", 2, false, false, true},
    {PromptId::Track, langkey::kTrackPrompt, "TrackPromptControlName", 2, false, false, true},
    {PromptId::Revive, langkey::kRevivePrompt, "RevivePromptControlName", 2, false, false, true},
    // Offered on the player's horse, so made in no group.
    {PromptId::Retrieve, langkey::kRetrieveDogPrompt, "RetrievePromptControlName", 2, false, true,
     true},
    {PromptId::Attack, langkey::kAttackPrompt, "AttackPromptControlName", 2, true, true, false},
}};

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

// The most of a label the game is given, in bytes (a translation or a name
// may be any length); cut between UTF-8 characters.
constexpr std::size_t kLabelMaxBytes = 128;

}  // namespace

Prompt& CompanionPrompts::make(PromptId id, int32_t groupEntity, const char* name) {
  release(id);
  const PromptRow& row = kRows[index(id)];
  std::string label = langData->getText(row.labelKey);
  if (row.named) {
    label += ' ';
    label += name;
  }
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
  return *slot;
}

void CompanionPrompts::makeCompanionSet(int32_t companion, const char* name) {
  for (const PromptRow& row : kRows) {
    if (row.madeAtSetUp) {
      make(row.id, row.named ? kNoGroup : companion, name);
    }
  }
}

bool CompanionPrompts::isBuilt() const {
  for (const PromptRow& row : kRows) {
    if (row.madeAtSetUp && get(row.id) == nullptr) {
      return false;
    }
  }
  return true;
}

void CompanionPrompts::hideAll() {
  for (const auto& prompt : slots_) {
    if (prompt != nullptr) {
      prompt->hide();
    }
  }
}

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
  invoke(native::_UI_PROMPT_DELETE, slot->handle());
  slot.reset();
}

void CompanionPrompts::releaseAll() {
  for (const PromptRow& row : kRows) {
    release(row.id);
  }
}

}  // namespace bm
