// Number conversions, string helpers and path parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "tests/ScopedProcessState.h"

namespace {

// Pins number conversions, string helpers and path functions with tables of cases, where
// SCOPED_TRACE names the row that failed. Narrow literals are GBK bytes here, and the kTrail
// samples end in a byte that looks like a letter or a backslash, so a helper that works byte by
// byte instead of by character gives a wrong result. The first test proves those samples, on which
// the later tables rely. U8 goes the other way and gives a char8_t literal as UTF-8 bytes in a
// plain string, for comparison with GbkToUtf8.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// GBK characters whose trail byte is an ASCII letter or '\'.
const std::string kTrailLowerW = "體";  // F3 77 ('w')
const std::string kTrailUpperZ = "語";  // D5 5A ('Z')
const std::string kTrailBackslash = "誠";  // D5 5C ('\')

// With another execution charset the samples would lose their special trail bytes, and the tables
// below would pass without testing the double-byte rule.
TEST(SysUtilsTest, TrailByteSamplesAreRealGbkCharacters) {
  EXPECT_EQ(kTrailLowerW, "\xF3\x77");
  EXPECT_EQ(kTrailUpperZ, "\xD5\x5A");
  EXPECT_EQ(kTrailBackslash, "\xD5\x5C");
  EXPECT_EQ(GbkToUtf8(kTrailLowerW), U8(u8"體"));
  EXPECT_EQ(GbkToUtf8(kTrailUpperZ), U8(u8"語"));
  EXPECT_EQ(GbkToUtf8(kTrailBackslash), U8(u8"誠"));
}

// Shared by the 32-bit and 64-bit tables, hence the wide value. The value is not looked at when ok
// is false.
struct IntCase {
  std::string text;
  bool ok;
  int64_t value;
};

// Blanks may lead but not trail, and a sign comes before the hexadecimal prefix. Decimal text must
// fit the signed range, while hexadecimal text may fill all 32 bits and is taken as a bit pattern:
// "$FFFFFFFF" gives -1 and "$80000000" the lowest value, yet "2147483648" fails.
TEST(SysUtilsTest, StrToIntReadsDecimalSignsAndHexadecimal) {
  const std::vector<IntCase> cases = {
      {"0", true, 0},
      {"123", true, 123},
      {"-123", true, -123},
      {"+45", true, 45},
      {"   42", true, 42},
      {"  -7", true, -7},
      {"000000000000000000000012", true, 12},
      {"$FF", true, 255},
      {"$ff", true, 255},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"x1F", true, 31},
      {"X10", true, 16},
      {"-$10", true, -16},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"$7FFFFFFF", true, 2147483647},
      {"$80000000", true, -2147483647 - 1},
      {"$FFFFFFFF", true, -1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"12 ", false, 0},
      {"12a", false, 0},
      {"1 2", false, 0},
      {"1.5", false, 0},
      {"$FG", false, 0},
      {"--1", false, 0},
      {"１２", false, 0},  // full-width digits are no digits
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // Neither 12345 nor the default -99 occurs as a value in the table, so an untouched variable
    // or a fallback cannot pass for a conversion.
    int value = 12345;
    EXPECT_EQ(TryStrToInt(c.text, value), c.ok);
    EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(StrToInt(c.text), c.value);
    } else {
      // The three variants must agree on each text: where one reports false, another falls back to
      // its default and this one raises.
      EXPECT_THROW(StrToInt(c.text), EConvertError);
    }
  }
}

TEST(SysUtilsTest, StrToIntErrorNamesTheText) {
  try {
    StrToInt("12abc");
    // Reached only when StrToInt returns, so a missing exception cannot pass unnoticed.
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_NE(e.Message.find("'12abc'"), std::string::npos) << e.Message;
  }
}

// The same rules with 64 bits: "$FFFFFFFF" is now 4294967295 and only sixteen F digits give -1.
// The text 20000000000000000000 would wrap to 1553255926290448384, a positive number, so looking
// at the sign afterwards does not reveal the overflow; it has to be caught while the digits are
// added.
TEST(SysUtilsTest, Int64VariantsCoverTheWholeRange) {
  const std::vector<IntCase> cases = {
      {"2147483648", true, 2147483648LL},
      {"-2147483649", true, -2147483649LL},
      {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
      {"  $FFFFFFFF", true, 4294967295LL},
      {"$7FFFFFFFFFFFFFFF", true, std::numeric_limits<int64_t>::max()},
      {"$FFFFFFFFFFFFFFFF", true, -1},
      {"0x8000000000000000", true, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551615", false, 0},
      {"20000000000000000000", false, 0},  // wraps past 2^64 if multiplied unchecked
      {"99999999999999999999", false, 0},
      {"$10000000000000000", false, 0},
      {"$123456789ABCDEF01", false, 0},
      {"5 ", false, 0},
      {"", false, 0},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    int64_t value = 12345;
    EXPECT_EQ(TryStrToInt64(c.text, value), c.ok);
    EXPECT_EQ(StrToInt64Def(c.text, -99), c.ok ? c.value : -99);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// Unlike the integer readers this one accepts blanks at both ends, though not a tab. A digit is
// needed on at least one side of the point, and an exponent needs digits of its own. A value too
// large for a double, such as 1e400, fails instead of becoming infinity.
TEST(SysUtilsTest, TryStrToFloatAcceptsOnlyPlainDecimalText) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  };
  const std::vector<Case> cases = {
      {"1.5", true, 1.5},
      {"-2.25", true, -2.25},
      {"+3", true, 3},
      {"0", true, 0},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"1e3", true, 1000},
      {"1E-2", true, 0.01},
      {"2.5e+2", true, 250},
      {"  7.25  ", true, 7.25},
      {"1.7976931348623157e308", true, 1.7976931348623157e308},
      {"", false, 0},
      {"   ", false, 0},
      {"1,5", false, 0},
      {"1.5x", false, 0},
      {"1.2.3", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"- 1", false, 0},
      {"1 2", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x10", false, 0},
      {"1e400", false, 0},
      {"\t1", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // No row converts to -1, so a variable left untouched is noticed.
    double value = -1;
    EXPECT_EQ(TryStrToFloat(c.text, value), c.ok);
    EXPECT_DOUBLE_EQ(StrToFloatDef(c.text, -99.5), c.ok ? c.value : -99.5);
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
}

TEST(SysUtilsTest, FloatTextIgnoresTheDesktopLocale) {
  CommaLocale locale;
  // Without a comma locale in force the checks below would pass trivially, so the test is skipped
  // and not counted as passed.
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  double value = 0;
  EXPECT_TRUE(TryStrToFloat("1.5", value));
  EXPECT_DOUBLE_EQ(value, 1.5);
  EXPECT_FALSE(TryStrToFloat("1,5", value));
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  // Format must ignore the locale as well. %e writes 15 significant digits and an exponent of at
  // least three.
  EXPECT_EQ(Format("%.2f %e", {1.25, 1.5}), "1.25 1.50000000000000E+000");
}

// Rounding to 15 digits hides binary noise, so 0.1 + 0.2 gives "0.3", and trailing zeros are
// dropped. Plain notation holds while the whole part has at most 15 digits: 1e14 is written out,
// 1e15 is not. The choice follows the rounded value, so 999999999999999.9 becomes "1E15". On the
// small side 0.00001 is still plain and 1e-6 is not. Negative zero loses its sign.
TEST(SysUtilsTest, FloatToStrUsesFifteenSignificantDigits) {
  struct Case {
    double value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-1.5, "-1.5"},
      {100, "100"},
      {12345.678, "12345.678"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {-2.0 / 3, "-0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {999999999999999.9, "1E15"},  // rounding carries into a new digit
      {1e20, "1E20"},
      {-1e20, "-1E20"},
      {1.5e300, "1.5E300"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.00001, "0.00001"},
      {0.000123, "0.000123"},
      {1e-6, "1E-6"},
      {1.25e-7, "1.25E-7"},
      {4.9406564584124654e-324, "4.94065645841247E-324"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToStr(c.value), c.text);
  }
}

TEST(SysUtilsTest, FloatToStrReadsBackToTheSameTextAndNearlyTheSameValue) {
  for (double v : {3.14159265358979, -0.000321, 6.02214076e23, 42.0, 1e-300}) {
    SCOPED_TRACE(v);
    const std::string text = FloatToStr(v);
    double back = 0;
    ASSERT_TRUE(TryStrToFloat(text, back)) << text;
    // Fifteen digits do not identify every double, so the value may differ slightly. The tolerance
    // scales with the size of v, and fabs keeps it positive for the negative sample.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14);
    // The text, in contrast, must be stable: a second conversion changes nothing.
    EXPECT_EQ(FloatToStr(back), text);
  }
}

// The digit count is a minimum: 255 with 4 gives "00FF", while 0xABCDEF with 2 keeps its six
// digits. Negative values show all 64 bits, so -1 gives sixteen F digits even when 8 are asked
// for.
TEST(SysUtilsTest, IntToHexPadsButNeverCuts) {
  struct Case {
    int64_t value;
    int digits;
    std::string text;
  };
  const std::vector<Case> cases = {
      {255, 4, "00FF"}, {0x1F, 0, "1F"}, {0xABCDEF, 2, "ABCDEF"}, {0, 1, "0"}, {-1, 8, "FFFFFFFFFFFFFFFF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IntToHex(c.value, c.digits), c.text);
  }
  // The lowest value has no positive counterpart in 64 bits, so negating it before printing would
  // overflow.
  EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

// Zero bytes and other control bytes count as blanks at either end, while bytes from 0x80 up stay.
// The rows with a zero byte give their length, since a plain literal would end at the first zero.
TEST(SysUtilsTest, TrimRemovesControlBytesAndBlanksOnly) {
  struct Case {
    std::string text, both, left, right;
  };
  const std::vector<Case> cases = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\t\r\n x \x01", "x", "x \x01", "\t\r\n x"},
      {"", "", "", ""},
      {"   ", "", "", ""},
      {" 中文 ", "中文", "中文 ", " 中文"},
      {"　全角　", "　全角　", "　全角　", "　全角　"},  // the full-width blank is a character
      {"\xFF", "\xFF", "\xFF", "\xFF"},
      {std::string("\0a\0", 3), "a", std::string("a\0", 2), std::string("\0a", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.both);
    EXPECT_EQ(Trim(c.text), c.both);
    EXPECT_EQ(TrimLeft(c.text), c.left);
    EXPECT_EQ(TrimRight(c.text), c.right);
  }
}

// Folding has to skip whole GBK characters: treating the 0x77 of F3 77 as 'w' would turn it into
// 0x57 and so into another character. The signs @ [ ` { stand right beside the letters in ASCII
// and catch a range that is one too wide. The pair C0 E0 would be a case pair in Latin-1 but is
// left alone here.
TEST(SysUtilsTest, CaseFoldingTouchesAsciiLettersOnly) {
  struct Case {
    std::string text, upper, lower;
  };
  const std::vector<Case> cases = {
      {"abcXYZ123_@[`{", "ABCXYZ123_@[`{", "abcxyz123_@[`{"},
      {"中文abc", "中文ABC", "中文abc"},
      {"\xC0\xE0", "\xC0\xE0", "\xC0\xE0"},
      {kTrailLowerW + "w", kTrailLowerW + "W", kTrailLowerW + "w"},
      {kTrailUpperZ + "Z", kTrailUpperZ + "Z", kTrailUpperZ + "z"},
      {"a" + kTrailLowerW + kTrailUpperZ + "b", "A" + kTrailLowerW + kTrailUpperZ + "B",
       "a" + kTrailLowerW + kTrailUpperZ + "b"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.text));
    EXPECT_EQ(UpperCase(c.text), c.upper);
    EXPECT_EQ(LowerCase(c.text), c.lower);
  }
}

// Letters are folded to capitals before comparing, which decides the order of signs between the
// two cases: '_' (0x5F) sorts after "a" because that is compared as 0x41. Bytes count as unsigned,
// so the GBK lead byte 0xD6 sorts after any ASCII letter.
TEST(SysUtilsTest, CompareTextIgnoresAsciiCase) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const std::vector<Case> cases = {
      {"abc", "ABC", 0},
      {"", "", 0},
      {"a", "b", -1},
      {"B", "a", 1},
      {"abc", "abcd", -1},
      {"abcd", "ABC", 1},
      {"_", "a", 1},  // letters are compared as capitals
      {"中文", "中文", 0},
      {"中文a", "中文A", 0},
      {"a", "中", -1},  // bytes compare unsigned
      {kTrailLowerW, "\xF3\x57", 1},  // 體 is no other case of 骔
      {kTrailUpperZ, "\xD5\x7A", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.a) + " vs " + GbkToUtf8(c.b));
    const int r = CompareText(c.a, c.b);
    // Reduces the result to -1, 0 or 1, as only its sign is specified.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
    const int back = CompareText(c.b, c.a);
    // Swapping the arguments must flip the sign, which a sort relies on.
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    EXPECT_EQ(SameText(c.a, c.b), c.sign == 0);
  }
}

// Positions count bytes from 1, so the second character of a GBK text starts at 3. Zero means not
// found, and it is also the answer for an empty search text and for an offset below 1 or past the
// end.
TEST(SysUtilsTest, PosAndCopyUseOneBasedBytePositions) {
  struct PosCase {
    std::string sub, s;
    int offset, pos;
  };
  const std::vector<PosCase> posCases = {
      {"b", "abcb", 1, 2}, {"b", "abcb", 3, 4}, {"b", "abcb", 5, 0}, {"x", "abc", 1, 0},
      {"", "abc", 1, 0},   {"abc", "abc", 1, 1}, {"abcd", "abc", 1, 0}, {"b", "abc", 0, 0},
      {"文", "中文", 1, 3},
  };
  for (const PosCase& c : posCases) {
    SCOPED_TRACE(c.sub + " in " + c.s + " from " + std::to_string(c.offset));
    EXPECT_EQ(Pos(c.sub, c.s, c.offset), c.pos);
  }

  struct CopyCase {
    std::string s;
    int index, count;
    std::string result;
  };
  // An index below 1 is moved to 1 without shortening the count, so index -5 with count 2 still
  // gives "ab". A count past the end is cut, and a zero or negative one gives an empty text.
  const std::vector<CopyCase> copyCases = {
      {"abcdef", 2, 3, "bcd"}, {"abcdef", 1, 100, "abcdef"}, {"abcdef", 0, 2, "ab"},
      {"abcdef", -5, 2, "ab"}, {"abcdef", 6, 1, "f"},         {"abcdef", 7, 1, ""},
      {"abcdef", 2, 0, ""},    {"abcdef", 2, -1, ""},        {"中文", 3, 2, "文"},
  };
  for (const CopyCase& c : copyCases) {
    SCOPED_TRACE(c.s + " " + std::to_string(c.index) + "," + std::to_string(c.count));
    EXPECT_EQ(Copy(c.s, c.index, c.count), c.result);
  }
}

TEST(SysUtilsTest, QuotedStrAndStringOfChar) {
  // A quote inside the text is doubled, so the result can be read back without doubt about where
  // it ends.
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(QuotedStr("中文"), "'中文'");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', 0), "");
  // A negative count gives an empty text, just as zero does.
  EXPECT_EQ(StringOfChar('-', -2), "");
}

// The path keeps its final delimiter and the directory drops it, except for the root, where "/"
// remains. The extension starts at the last dot of the last name, so "dir.d/file" has none and
// ".profile" is all extension.
TEST(SysUtilsTest, PathPartsSplitAtEitherSlash) {
  struct Case {
    std::string name, path, dir, file, ext;
  };
  const std::vector<Case> cases = {
      {"/home/user/file.txt", "/home/user/", "/home/user", "file.txt", ".txt"},
      {"C:\\Skins\\Default.ini", "C:\\Skins\\", "C:\\Skins", "Default.ini", ".ini"},
      {"dir/sub\\name", "dir/sub\\", "dir/sub", "name", ""},
      {"file", "", "", "file", ""},
      {"/file", "/", "/", "file", ""},
      {"dir/", "dir/", "dir", "", ""},
      {"dir.d/file", "dir.d/", "dir.d", "file", ""},
      {"archive.tar.gz", "", "", "archive.tar.gz", ".gz"},
      {".profile", "", "", ".profile", ".profile"},
      {"皮肤/默认.ini", "皮肤/", "皮肤", "默认.ini", ".ini"},
      // The trail byte 0x5C of 誠 is no delimiter.
      {"dir\\" + kTrailBackslash, "dir\\", "dir", kTrailBackslash, ""},
      {kTrailBackslash, "", "", kTrailBackslash, ""},
      {kTrailBackslash + "\\x.txt", kTrailBackslash + "\\", kTrailBackslash, "x.txt", ".txt"},
      {kTrailBackslash + "x.ini", "", "", kTrailBackslash + "x.ini", ".ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.name));
    EXPECT_EQ(ExtractFilePath(c.name), c.path);
    EXPECT_EQ(ExtractFileDir(c.name), c.dir);
    EXPECT_EQ(ExtractFileName(c.name), c.file);
    EXPECT_EQ(ExtractFileExt(c.name), c.ext);
    // The two parts must always join to the original name, so no byte is lost or doubled at the
    // split.
    EXPECT_EQ(ExtractFilePath(c.name) + ExtractFileName(c.name), c.name);
  }
}

// The new extension brings its own dot, and an empty one removes the old: "a.tar.gz" becomes
// "a.tar". A dot in a folder name does not count, so "dir.d/a" gains an extension and its folder
// stays whole.
TEST(SysUtilsTest, ChangeFileExtReplacesOnlyTheLastNamesExtension) {
  struct Case {
    std::string name, ext, result;
  };
  const std::vector<Case> cases = {
      {"a.txt", ".ini", "a.ini"},
      {"a", ".ini", "a.ini"},
      {"dir.d/a", ".ini", "dir.d/a.ini"},
      {"dir.d\\a", ".ini", "dir.d\\a.ini"},
      {"a.tar.gz", "", "a.tar"},
      {"/x/y.bak", ".cfg", "/x/y.cfg"},
      {kTrailBackslash, ".txt", kTrailBackslash + ".txt"},
      {"目录\\" + kTrailBackslash + ".dat", ".ini", "目录\\" + kTrailBackslash + ".ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.name));
    EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.result);
  }
}

// An existing delimiter of either kind is kept, and a missing one is added as '/'. A name ending
// in 誠 still needs one, although its last byte is 0x5C. Removing the delimiter turns the root "/"
// into an empty text, whereas ExtractFileDir keeps the root.
TEST(SysUtilsTest, TrailingPathDelimiterIsAddedOrRemovedOnce) {
  struct Case {
    std::string path, included, excluded;
  };
  const std::vector<Case> cases = {
      {"dir", "dir/", "dir"},
      {"dir/", "dir/", "dir"},
      {"dir\\", "dir\\", "dir"},
      {"/", "/", ""},
      {kTrailBackslash, kTrailBackslash + "/", kTrailBackslash},
      {"dir\\" + kTrailBackslash, "dir\\" + kTrailBackslash + "/", "dir\\" + kTrailBackslash},
      {"dir\\" + kTrailBackslash + "\\", "dir\\" + kTrailBackslash + "\\", "dir\\" + kTrailBackslash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.path));
    EXPECT_EQ(IncludeTrailingPathDelimiter(c.path), c.included);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c.path), c.excluded);
  }
}

}  // namespace
