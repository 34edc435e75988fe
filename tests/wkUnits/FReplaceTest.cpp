#include "wkUnits/FReplace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Characters whose second byte is an ASCII letter: 丄 is 81 41 ('A'),
// 乲 is 81 6B ('k'). 啊 is B0 A1.
const std::string kTrailA = "丄";
const std::string kTrailK = "乲";

TEST(FReplaceTest, LiteralsAreGbk) {
  // The cases below rely on these bytes.
  ASSERT_EQ(kTrailA, "\x81\x41");
  ASSERT_EQ(kTrailK, "\x81\x6B");
  ASSERT_EQ(std::string("啊"), "\xB0\xA1");
  ASSERT_EQ(std::string("中文"), "\xD6\xD0\xCE\xC4");
}

struct PosCase {
  std::string s, sub;
  int lenS, lenSub, start;
  int expected;
};

// -1 as a length stands for the whole string.
int Len(int given, const std::string& s) { return given < 0 ? static_cast<int>(s.size()) : given; }

TEST(FReplaceTest, MbcsPosFindsFirstOccurrenceAtCharacterStart) {
  const std::vector<PosCase> cases = {
      {"abcabc", "bc", -1, -1, 1, 2},
      {"abcabc", "bc", -1, -1, 3, 5},
      {"abcabc", "bc", -1, -1, 5, 5},    // at Start itself
      {"abcabc", "bc", -1, -1, 6, 0},    // one byte left for two
      {"abcabc", "abc", -1, -1, 4, 4},   // exactly LenSub bytes left
      {"abc", "abc", -1, -1, 1, 1},
      {"abc", "abcd", -1, -1, 1, 0},     // LenSub > LenS
      {"abc", "", -1, -1, 1, 0},
      {"", "a", -1, -1, 1, 0},
      {"abc", "x", -1, -1, 1, 0},
      {"abc", "ABC", -1, -1, 1, 0},      // exact comparison
      {"abcabc", "bc", 3, -1, 1, 2},     // LenS limits the text searched
      {"abcabc", "c", 2, -1, 1, 0},      // two candidates: 'a', 'b'
      {"abcabc", "bc", 4, -1, 3, 0},     // C = 4 - 2 - 3 + 2 = 1 candidate: 'c'
      {"中文中文", "文", -1, -1, 1, 3},
      {"中文中文", "中", -1, -1, 3, 5},
      {"中a", "a", -1, -1, 1, 3},
      {"\xB0\xA1" "A", "\xA1\x41", -1, -1, 1, 0},  // would start on a second byte
      {"X" + kTrailA, "A", -1, -1, 1, 0},
      {kTrailA + "A", "A", -1, -1, 1, 3},
      {"x" + kTrailA + "y", kTrailA, -1, -1, 1, 2},
  };
  for (const PosCase& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" Sub=\"" + c.sub + "\" Start=" + std::to_string(c.start));
    EXPECT_EQ(MbcsPos(c.s, c.sub, Len(c.lenS, c.s), Len(c.lenSub, c.sub), c.start), c.expected);
  }
}

TEST(FReplaceTest, MbcsPosNoCaseFoldsOnlyLowerCaseLetters) {
  const std::vector<PosCase> cases = {
      {"Hello World", "WORLD", -1, -1, 1, 7},
      {"HELLO", "hello", -1, -1, 1, 1},
      {"aBcAbC", "abc", -1, -1, 2, 4},
      {"a1b2", "A1B2", -1, -1, 1, 1},
      {"abc", "abd", -1, -1, 1, 0},
      {"abc", "", -1, -1, 1, 0},
      {"ab", "abc", -1, -1, 1, 0},
      // Bytes outside 'a'..'z' differ only in bit 0x20 but are not folded.
      {"{", "[", -1, -1, 1, 0},
      {"[", "{", -1, -1, 1, 0},
      {"`", "@", -1, -1, 1, 0},
      {"\xE1\xA1", "\xC1\xA1", -1, -1, 1, 0},
      {"\xC1\xA1", "\xE1\xA1", -1, -1, 1, 0},
      // A trail byte that is a letter is folded like any other.
      {"x" + kTrailK, "\x81\x4B", -1, -1, 1, 2},
      {"x\x81\x4B", kTrailK, -1, -1, 1, 2},
      // But a match still never begins on it.
      {"\xB0\xA1" "A", "\xA1\x41", -1, -1, 1, 0},
      {"\xB0\xA1" "a", "\xA1\x41", -1, -1, 1, 0},
      {"X" + kTrailA, "a", -1, -1, 1, 0},
      {"X" + kTrailK, "K", -1, -1, 1, 0},
      {kTrailK + "K", "k", -1, -1, 1, 3},
  };
  for (const PosCase& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" Sub=\"" + c.sub + "\" Start=" + std::to_string(c.start));
    EXPECT_EQ(MbcsPosNoCase(c.s, c.sub, Len(c.lenS, c.s), Len(c.lenSub, c.sub), c.start), c.expected);
  }
}

TEST(FReplaceTest, MbcsPosIsExactWhereNoCaseMatches) {
  EXPECT_EQ(MbcsPos("x" + kTrailK, "\x81\x4B", 3, 2, 1), 0);
  EXPECT_EQ(MbcsPos("Hello", "hello", 5, 5, 1), 0);
  EXPECT_EQ(MbcsPosNoCase("Hello", "hello", 5, 5, 1), 1);
}

struct ReplaceCase {
  std::string s, find, replace;
  bool caseSensitive;
  std::string expected;
};

TEST(FReplaceTest, MbcsReplaceAllReplacesLeftToRightWithoutOverlap) {
  const std::vector<ReplaceCase> cases = {
      {"aXbx", "x", "-", false, "a-b-"},
      {"aXbx", "x", "-", true, "aXb-"},
      {"aaa", "aa", "b", true, "ba"},
      {"aaaa", "aa", "b", true, "bb"},
      {"abc", "b", "", true, "ac"},
      {"abc", "b", "bb", true, "abbc"},  // the replacement is not searched again
      {"abab", "ab", "xyz", true, "xyzxyz"},
      {"abc", "x", "y", true, "abc"},
      {"abc", "", "z", true, "abc"},
      {"", "a", "z", true, ""},
      {"中文中文", "文", "字", true, "中字中字"},
      {"\xB0\xA1" "A", "\xA1\x41", "-", true, "\xB0\xA1" "A"},
      {kTrailA + "A" + kTrailA, "A", "-", true, kTrailA + "-" + kTrailA},
      {kTrailA + "a" + kTrailA, "A", "-", false, kTrailA + "-" + kTrailA},
      {kTrailK + "k", "K", "-", false, kTrailK + "-"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" Find=\"" + c.find + "\" CaseSensitive=" + std::to_string(c.caseSensitive));
    EXPECT_EQ(MbcsReplaceAll(c.s, c.find, c.replace, c.caseSensitive), c.expected);
  }
}

struct OccurrenceCase {
  std::string s, sub;
  int n;
  bool caseSensitive;
  int expected;
};

TEST(FReplaceTest, PosOfOccurrenceCountsOverlappingHits) {
  const std::vector<OccurrenceCase> cases = {
      {"aaa", "aa", 1, true, 1},
      {"aaa", "aa", 2, true, 2},
      {"aaa", "aa", 3, true, 0},
      {"abab", "ab", 2, true, 3},
      {"abc", "a", 0, true, 0},
      {"abc", "a", -1, true, 0},
      {"abc", "", 1, true, 0},
      {"", "a", 1, true, 0},
      {"aXax", "X", 2, false, 4},
      {"aXax", "X", 2, true, 0},
      {"aXax", "x", 1, true, 4},
      {"中文中文", "中", 2, true, 5},
      {"啊啊啊", "啊", 3, true, 5},
      {"\xA1\xA1\xA1\xA1", "\xA1\xA1", 2, true, 3},  // "　　": never the trail byte at 2
      {"\xA1\xA1\xA1\xA1", "\xA1\xA1", 3, true, 0},
      {kTrailA + "A", "A", 1, true, 3},
      {kTrailA + "A", "A", 2, true, 0},
      {kTrailA + kTrailA, kTrailA, 2, true, 3},
  };
  for (const OccurrenceCase& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" Sub=\"" + c.sub + "\" N=" + std::to_string(c.n));
    EXPECT_EQ(PosOfOccurrence(c.s, c.sub, c.n, c.caseSensitive), c.expected);
  }
}

}  // namespace
