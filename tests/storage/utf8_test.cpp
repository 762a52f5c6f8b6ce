/*
 * Checks that utf8Cut shortens text to a byte limit without leaving part of a character at the
 * end, running each table row as its own test through one shared body.
 */
#include "storage/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace bm {
namespace {

struct CutCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters and digits.
  const char* name;
  std::string text;
  // Counts bytes, not characters: in "Br\xC3\xBCno" a limit of 3 falls between \xC3 and \xBC, so
  // only "Br" stays, while 4 keeps the pair.
  std::size_t limit;
  // Can be shorter than the text even below the limit: "Rex\xE2\x82" has 5 bytes of 20 allowed,
  // yet loses its unfinished last character.
  std::string kept;
};

class Utf8CutTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(Utf8CutTest, KeepsWholeCharactersOnly) {
  const CutCase& c = GetParam();
  EXPECT_EQ(std::string(utf8Cut(c.text, c.limit)), c.kept);
}

// "\xC3\xBC" is a two-byte character, "\xE2\x82\xAC" three, "\xF0\x9F\x90\x95" four.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8CutTest,
    ::testing::Values(CutCase{"AsciiAtTheLimit", "abcdef", 4, "abcd"},
                      CutCase{"ShortTextUntouched", "Br\xC3\xBCno", 20, "Br\xC3\xBCno"},
                      CutCase{"CutAfterTheLeadByte", "Br\xC3\xBCno", 3, "Br"},
                      CutCase{"CutAfterTheWholeCharacter", "Br\xC3\xBCno", 4, "Br\xC3\xBC"},
                      // 0xC2 leads "«", "»", "°" and the no-break space.
                      CutCase{"InsideAGuillemet", "\xC2\xABRex\xC2\xBB", 6, "\xC2\xABRex"},
                      CutCase{"InsideAThreeByteCharacter", "a\xE2\x82\xAC", 3, "a"},
                      CutCase{"InsideAFourByteCharacter", "a\xF0\x9F\x90\x95", 4, "a"},
                      CutCase{"WholeFourByteCharacter", "a\xF0\x9F\x90\x95", 5,
                              "a\xF0\x9F\x90\x95"},
                      CutCase{"IncompleteEndOfAShortText", "Rex\xE2\x82", 20, "Rex"},
                      // Bytes that start no character are not this cut's business.
                      CutCase{"StrayBytesKept", "x\xFF\xFE\x80", 20, "x\xFF\xFE\x80"},
                      CutCase{"Empty", "", 5, ""}),
    [](const ::testing::TestParamInfo<CutCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace bm
