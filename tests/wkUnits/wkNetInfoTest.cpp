#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "wkUnits/wkNetInfo.h"

namespace {

class ScramblerTest : public testing::Test {
 protected:
  void SetUp() override { saved = g_ScramblerKey; }
  void TearDown() override { g_ScramblerKey = saved; }
  std::string saved;
};

TEST_F(ScramblerTest, EachByteBecomesThreeHexDigitsAgainstTheKeyInTurn) {
  g_ScramblerKey = "ABCDEFGHIJKLMN";
  EXPECT_EQ(ScrambleString(""), "");
  // 'a' (0x61) with 'A' (0x41) is 0x20; the 15th byte meets the first key character again.
  const std::string text = "aaaaaaaaaaaaaaa";
  std::string expected;
  for (int i = 0; i < 15; ++i) {
    char group[4];
    std::snprintf(group, sizeof group, "%03X", 'a' ^ ("ABCDEFGHIJKLMN"[i % 14]));
    expected += group;
  }
  EXPECT_EQ(ScrambleString(text), expected);
  EXPECT_EQ(expected.substr(0, 3), "020");
  EXPECT_EQ(expected.substr(42, 3), "020");
}

TEST_F(ScramblerTest, UnscramblingGivesBackEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const std::string& text : {all, std::string("用户名 Ann"), std::string("x")}) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(UnscrambleString(ScrambleString(text)), text);
  }
  g_ScramblerKey = "0123456789abcd";
  const std::string other = ScrambleString("name");
  g_ScramblerKey = saved;
  EXPECT_NE(UnscrambleString(other), "name") << "another key reads another text";
}

TEST_F(ScramblerTest, AnIncompleteGroupIsDroppedAndJunkRaises) {
  const std::string s = ScrambleString("abc");
  EXPECT_EQ(UnscrambleString(s + "0"), "abc");
  EXPECT_EQ(UnscrambleString(s + "0F"), "abc");
  EXPECT_EQ(UnscrambleString(s.substr(0, 7)), "ab");
  EXPECT_THROW(UnscrambleString("0G1"), EConvertError);
  EXPECT_THROW(UnscrambleString(s + "XYZ"), EConvertError);
}

}  // namespace
