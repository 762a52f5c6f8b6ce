// Texts read out of the records the plug-in hands over. This file is built
// optimised in every build type (see cmake/linux.cmake): the fault it guards
// against, a text's length bounded by the size of the local copy of the
// record, only shows once the optimiser runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/native_table.h"

namespace sim {
namespace {

uint64_t slotOf(const char* text) {
  return reinterpret_cast<uintptr_t>(text);
}

std::string textOr(const char* text) {
  return text == nullptr ? std::string() : text;
}

struct Texts {
  std::string second;
  std::string third;
  std::string fourth;
};

// Reads the text slots the way the handlers do: a snapshot of the record in
// a local array, then each slot by value into a string.
[[gnu::noinline]] Texts textsOf(const void* record) {
  uint64_t copy[4];
  std::memcpy(copy, record, sizeof copy);
  const auto text = [](uint64_t slot) { return textOr(textInSlot(slot)); };
  Texts texts;
  texts.second = text(copy[1]);
  texts.third = text(copy[2]);
  texts.fourth = text(copy[3]);
  return texts;
}

TEST(RecordTextTest, TextsLongerThanWhatIsLeftOfTheRecordComeThroughWhole) {
  // Lengths about a string's inline buffer (15) and about the bytes left in
  // the record after each slot read (24, 16, 8).
  const char* const texts[] = {"",
                               "seven__",
                               "fifteen_chars__",
                               "sixteen_chars___",
                               "Transaction_Negative",
                               "Transaction_Feed_Sounds",
                               "a text well past the end of any record, kept whole"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const uint64_t record[4] = {0, slotOf(text), slotOf(text), slotOf(text)};
    const Texts read = textsOf(record);
    EXPECT_EQ(read.second, text);
    EXPECT_EQ(read.third, text);
    EXPECT_EQ(read.fourth, text);
  }
}

TEST(RecordTextTest, AnEmptySlotIsNoText) {
  const uint64_t record[4] = {};
  const Texts read = textsOf(record);
  EXPECT_EQ(read.third, "");
}

}  // namespace
}  // namespace sim
