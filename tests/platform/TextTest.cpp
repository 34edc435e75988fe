// GBK <-> UTF-8/UTF-16 conversions and the double-byte rule.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"

namespace {

// Checks the conversions between GBK, UTF-8, UTF-16 and QString, first on chosen texts and then
// over whole code ranges with glibc's iconv as the judge. The later tests fix what happens to
// malformed input: a replacement character when reading GBK, a question mark when writing it. All
// of it depends on narrow literals being GBK bytes, which the first test confirms. U8 supplies the
// UTF-8 side from char8_t literals, ending at the first zero byte.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(TextTest, NarrowLiteralsAreGbkBytes) {
  // Everything else in these tests relies on the build's execution charset.
  EXPECT_EQ(std::string("中文"), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(std::string("體"), "\xF3\x77");
  EXPECT_EQ(std::string("誠"), "\xD5\x5C");
}

// One row holds the same text in three encodings and is converted in both directions. The row with
// a zero byte gives explicit lengths, so it shows that conversions go by length and do not stop at
// a zero.
TEST(TextTest, RoundTripsBetweenGbkUtf8AndUtf16) {
  struct Case {
    std::string gbk;
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {"", "", u""},
      {"Plain ASCII 0-9 ~!@#", "Plain ASCII 0-9 ~!@#", u"Plain ASCII 0-9 ~!@#"},
      {std::string("a\0b", 3), std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"中文", U8(u8"中文"), u"中文"},
      {"简体字：汉语", U8(u8"简体字：汉语"), u"简体字：汉语"},
      {"繁體中文，說話", U8(u8"繁體中文，說話"), u"繁體中文，說話"},
      {"誠實 亂 語 臘", U8(u8"誠實 亂 語 臘"), u"誠實 亂 語 臘"},
      {"Skin 皮肤 v4.1", U8(u8"Skin 皮肤 v4.1"), u"Skin 皮肤 v4.1"},
      {"　全角空格　", U8(u8"　全角空格　"), u"　全角空格　"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
    EXPECT_EQ(GbkToUtf16(c.gbk), c.utf16);
    EXPECT_EQ(Utf16ToGbk(c.utf16), c.gbk);
    const QString q = QString::fromUtf16(c.utf16.data(), static_cast<qsizetype>(c.utf16.size()));
    EXPECT_EQ(ToQ(c.gbk), q);
    EXPECT_EQ(FromQ(q), c.gbk);
  }
}

TEST(TextTest, QtStringsCrossBothWays) {
  EXPECT_EQ(ToQ("皮肤"), QStringLiteral("皮肤"));
  EXPECT_EQ(FromQ(QStringLiteral("今天 體")), "今天 體");
  // The trail byte 0x5C must come through as it is, not escaped or taken for a backslash.
  EXPECT_EQ(FromQ(QString::fromUtf8(U8(u8"誠").c_str())), "\xD5\x5C");
  EXPECT_TRUE(ToQ("").isEmpty());
  EXPECT_EQ(FromQ(QString()), "");
}

TEST(TextTest, LongTextSurvivesTheRoundTrip) {
  std::string gbk;
  // Each "a" is followed by two double-byte characters, a group of 5 bytes, so characters start at
  // odd and even offsets alike. The text comes to 66666 bytes in GBK and 93332 in UTF-8, which
  // would expose a split at a buffer edge.
  for (int i = 0; i < 40000; ++i) gbk += i % 3 ? "中" : "a";
  const std::string utf8 = GbkToUtf8(gbk);
  EXPECT_GT(utf8.size(), gbk.size());
  EXPECT_EQ(Utf8ToGbk(utf8), gbk);
  EXPECT_EQ(Utf16ToGbk(GbkToUtf16(gbk)), gbk);
}

// Text as glibc's iconv converts it, the reference; nothing when iconv
// cannot convert it all.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& text) {
  const iconv_t cd = iconv_open(to, from);
  // Four bytes for each input byte, plus some spare, leave enough room for the conversions used
  // here, so a failure means bad input and not a full buffer.
  std::string out(text.size() * 4 + 16, '\0');
  // iconv asks for a non-const pointer but does not write to the input.
  char* in = const_cast<char*>(text.data());
  char* at = out.data();
  size_t inLeft = text.size(), outLeft = out.size();
  const size_t converted = iconv(cd, &in, &inLeft, &at, &outLeft);
  iconv_close(cd);
  // Covers invalid and incomplete input alike; whatever was converted up to that point is dropped.
  if (converted == size_t(-1)) return std::nullopt;
  return out.substr(0, out.size() - outLeft);
}

std::optional<std::string> IconvGb18030(const std::string& utf8) { return Iconv("GB18030", "UTF-8", utf8); }

// Each character below U+10000, alone and all in one text: as iconv writes
// it, or a "?" for each of its bytes when iconv cannot.
TEST(TextTest, EveryCharacterOfTheBasicPlaneCrossesFromUtf8AsIconvWritesIt) {
  std::string all, expected;
  int mismatches = 0, unwritable = 0;
  // The counter wraps from 0xFFFF to 0, which ends the loop; a test for c <= 0xFFFF would hold
  // forever.
  for (char16_t c = 1; c != 0; ++c) {
    // Surrogates are halves of pairs and have no UTF-8 form of their own.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string utf8 = QString(QChar(c)).toUtf8().toStdString();
    const std::optional<std::string> reference = IconvGb18030(utf8);
    unwritable += !reference;
    const std::string want = reference ? *reference : std::string(utf8.size(), '?');
    // The increment runs for each mismatch, but only the first four are reported, so a broken
    // table does not flood the output.
    if (Utf8ToGbk(utf8) != want && ++mismatches < 5) ADD_FAILURE() << "U+" << std::hex << int(c);
    all += utf8;
    expected += want;
  }
  EXPECT_EQ(mismatches, 0);
  // Keeps the question-mark fallback an exception; otherwise a failing iconv could turn most of
  // the comparison into question marks.
  EXPECT_LT(unwritable, 100);
  // Compared inside EXPECT_TRUE, so a failure does not print both huge texts.
  EXPECT_TRUE(Utf8ToGbk(all) == expected);
  // The lone 0xE4 announces two more bytes but meets the start of another character. It must cost
  // one question mark and leave 文 intact.
  EXPECT_EQ(Utf8ToGbk(U8(u8"中😀") + "\xE4" + U8(u8"文\u00A9")),
            *IconvGb18030(U8(u8"中😀")) + "?" + *IconvGb18030(U8(u8"文\u00A9")));
}

std::u16string IconvUtf16(const std::string& gbk) {
  const std::optional<std::string> bytes = Iconv("UTF-16LE", "GB18030", gbk);
  EXPECT_TRUE(bytes);
  std::u16string utf16(bytes ? bytes->size() / 2 : 0, u'\0');
  // The bytes are copied as they are, which fits char16_t on a little-endian machine; naming
  // UTF-16LE also keeps iconv from adding a byte order mark.
  if (bytes) std::memcpy(utf16.data(), bytes->data(), utf16.size() * 2);
  return utf16;
}

// Every two-byte code, alone and all in one text with four-byte codes
// among them: as iconv reads it.
TEST(TextTest, EveryTwoByteCodeCrossesToUtf16AsIconvReadsIt) {
  std::string all;
  int mismatches = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      // 0x7F is no trail byte in GBK.
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      if (GbkToUtf16(code) != IconvUtf16(code) && ++mismatches < 5) ADD_FAILURE() << std::hex << lead << trail;
      all += code;
      // Happens twelve times per lead byte. The final "a" adds a single byte, so the codes after
      // it start at the other parity.
      if (trail % 16 == 0) all += Utf8ToGbk(U8(u8"😀\u0080a"));
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(GbkToUtf16(all) == IconvUtf16(all));
}

// A bad byte yields one U+FFFD and reading resumes at the very next byte, so the blank or digit
// after a stray lead byte survives. The cut code 81 30 81 thus gives U+FFFD, "0", U+FFFD. Some
// literals are split because a hexadecimal escape would swallow a following letter or digit such
// as "b".
TEST(TextTest, InvalidGbkBytesBecomeReplacementCharacters) {
  struct Case {
    const char* name;
    std::string gbk;
    std::string utf8;
    std::u16string utf16;
  };
  const std::vector<Case> cases = {
      {"stray 0xFF", "a\xFF" "b", U8(u8"a\uFFFDb"), u"a\uFFFDb"},
      {"0x80 alone", "\x80", U8(u8"\uFFFD"), u"\uFFFD"},
      {"lead byte at the end", "ok\x81", U8(u8"ok\uFFFD"), u"ok\uFFFD"},
      {"lead byte before a blank", "\x81 x", U8(u8"\uFFFD x"), u"\uFFFD x"},
      {"two bad bytes", "\xFF\xFF", U8(u8"\uFFFD\uFFFD"), u"\uFFFD\uFFFD"},
      {"good text around", "中\xFF文", U8(u8"中\uFFFD文"), u"中\uFFFD文"},
      {"lead byte before a digit", "\x81" "1a", U8(u8"\uFFFD1a"), u"\uFFFD1a"},
      {"four-byte code cut short", "\x81\x30\x81" " 中", U8(u8"\uFFFD0\uFFFD 中"), u"\uFFFD0\uFFFD 中"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
    EXPECT_EQ(GbkToUtf16(c.gbk), c.utf16);
    EXPECT_EQ(ToQ(c.gbk), QString::fromUtf16(c.utf16.data(), static_cast<qsizetype>(c.utf16.size())));
  }
}

// Going to GBK, each invalid UTF-8 byte costs one question mark, so the overlong C0 AF gives two.
// In UTF-16 it is one for each lone surrogate, and the valid character beside it is kept.
TEST(TextTest, InvalidUtf8AndUtf16BecomeQuestionMarks) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string gbk;
  };
  const std::vector<Case> utf8Cases = {
      {"stray continuation byte", "a\x80" "b", "a?b"},
      {"0xFF", "x\xFFy", "x?y"},
      {"truncated sequence at the end", U8(u8"中") + "\xE4", "中?"},
      {"overlong slash", "\xC0\xAF", "??"},
  };
  for (const Case& c : utf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
  }

  EXPECT_EQ(Utf16ToGbk(std::u16string{0xD800, u'a'}), "?a");  // lone high surrogate
  EXPECT_EQ(Utf16ToGbk(std::u16string{u'a', 0xDC00}), "a?");  // lone low surrogate
  EXPECT_EQ(FromQ(QString(QChar(0xDC00)) + QStringLiteral("中")), "?中");
}

TEST(TextTest, CharactersBeyondGbkKeepTheirGb18030Form) {
  const std::string emoji = U8(u8"😀");
  const std::string gbk = Utf8ToGbk(emoji);
  // Asserted, because the next check reads the first byte.
  ASSERT_EQ(gbk.size(), 4u);
  EXPECT_TRUE(IsLeadByte(gbk[0]));
  EXPECT_EQ(GbkToUtf8(gbk), emoji);
  EXPECT_EQ(GbkToUtf16(gbk), u"😀");
  EXPECT_EQ(Utf16ToGbk(u"a😀b"), "a" + gbk + "b");
  EXPECT_EQ(FromQ(QStringLiteral("😀")), gbk);
}

// The answer depends on the byte's value alone and does not promise a valid character: 0x80 and
// 0xFF count as lead bytes here, though the conversions replace them when they stand alone.
TEST(TextTest, LeadByteIsAnyByteFrom0x80) {
  struct Case {
    unsigned char byte;
    bool lead;
  };
  const std::vector<Case> cases = {{0x00, false}, {'A', false}, {'\\', false}, {0x7F, false},
                                   {0x80, true},  {0x81, true}, {0xD6, true},  {0xFE, true},
                                   {0xFF, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(IsLeadByte(static_cast<char>(c.byte)), c.lead);
  }
  EXPECT_TRUE(IsLeadByte(std::string("中")[0]));
  // A trail byte from 0x80 up would answer true, so a text has to be walked from its start and not
  // tested at a random byte.
  EXPECT_FALSE(IsLeadByte(std::string("誠")[1]));  // trail 0x5C
}

}  // namespace
