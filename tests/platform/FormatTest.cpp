// Format and the floating-point texts behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Format.h"

namespace {

// One row of a table. In the wrong-kind test expected is not the result but a piece the
// exception's message has to contain, and in the malformed-item test it is not used.
struct Case {
  std::string format;
  std::vector<TVarRec> args;
  std::string expected;
};

// Builds the span explicitly because the arguments sit in a vector; elsewhere they are passed to
// Format as a braced list.
std::string FormatCase(const Case& c) { return Format(c.format, std::span<const TVarRec>(c.args)); }

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatCase(c), c.expected);
  }
}

// Precision is a minimum number of digits without the sign, so -42 with .5 gives -00042, and width
// pads the finished text. The argument's type decides how %u and %x show -1: as 32 bits for int,
// as 64 for long long.
TEST(FormatTest, IntegersWithWidthPrecisionAndAlignment) {
  ExpectAll({
      {"%d", {42}, "42"},
      {"%d", {-42}, "-42"},
      {"%d", {0}, "0"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%2d", {12345}, "12345"},  // width never cuts
      {"%.5d", {42}, "00042"},
      {"%.5d", {-42}, "-00042"},
      {"%8.3d|", {7}, "     007|"},
      {"%-8.3d|", {-7}, "-007    |"},
      {"%d", {std::numeric_limits<int>::min()}, "-2147483648"},
      {"%d", {9000000000LL}, "9000000000"},
      {"%d", {std::numeric_limits<long long>::min()}, "-9223372036854775808"},
      {"%d", {static_cast<short>(-5)}, "-5"},
      {"%d", {static_cast<unsigned char>(200)}, "200"},
      {"%u", {42u}, "42"},
      {"%u", {-1}, "4294967295"},
      {"%u", {-1LL}, "18446744073709551615"},
      {"%x", {255}, "FF"},
      {"%x", {0xabcdef}, "ABCDEF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%x", {-1LL}, "FFFFFFFFFFFFFFFF"},
      {"%.4x", {255}, "00FF"},
      {"%6x|", {255}, "    FF|"},
      {"%D %U %X", {1, 2, 10}, "1 2 A"},
  });
}

// Precision cuts first and width pads afterwards: %-6.3s turns abcdef into abc and then adds three
// spaces. The bar in many rows makes trailing blanks visible.
TEST(FormatTest, StringsWithTruncationAndPadding) {
  ExpectAll({
      {"%s", {"abc"}, "abc"},
      {"%s", {std::string("中文")}, "中文"},
      {"%s", {'c'}, "c"},
      {"%s|%s", {"", "x"}, "|x"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%.10s", {"abc"}, "abc"},
      {"%.0s|", {"abc"}, "|"},
      {"%6s|", {"ab"}, "    ab|"},
      {"%-6s|", {"ab"}, "ab    |"},
      {"%-6.3s|", {"abcdef"}, "abc   |"},
      {"%6s|", {"中文"}, "  中文|"},  // width counts bytes
      {"前缀%s后缀", {"誠"}, "前缀誠后缀"},
      {"%S", {"Upper"}, "Upper"},
  });
}

// Each star takes an argument of its own ahead of the value, so %*.*f uses three: 7, 3 and
// 3.14159. Indexes count from 0 and may use an argument again, and a surplus argument is no error.
TEST(FormatTest, StarWidthIndexAndPercent) {
  ExpectAll({
      {"%*d|", {5, 42}, "   42|"},
      {"%-*d|", {5, 42}, "42   |"},
      {"%*s|", {3, "a"}, "  a|"},
      {"%.*f", {1, 2.25}, "2.3"},
      {"%*.*f|", {7, 3, 3.14159}, "  3.142|"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%1:s %s", {"a", "b", "c"}, "b c"},  // the next item reads after the indexed one
      {"%0:s%0:s%0:s", {"x"}, "xxx"},
      {"%1:-4d|", {0, 7}, "7   |"},
      {"%%", {}, "%"},
      {"100%%", {}, "100%"},
      {"%d%%", {5}, "5%"},
      {"%%d", {}, "%d"},
      {"no items at all", {}, "no items at all"},
      {"", {}, ""},
      {"unused args", {1, "x"}, "unused args"},
  });
}

// Halves go away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3, where printf with its
// usual ties-to-even gives 2 and -2.
TEST(FormatTest, FixedRoundsHalfAwayFromZero) {
  // Rounding works on the value's 18 significant decimal digits: 9.995 is
  // 9.99499999999999957... and 1.005 is 1.00499999999999989..., so neither
  // rounds up; 0.125, 2.5 and 123456789.125 are exact halves.
  ExpectAll({
      {"%f", {1.0}, "1.00"},
      {"%f", {0.5f}, "0.50"},
      {"%.2f", {0.125}, "0.13"},
      {"%.2f", {-0.125}, "-0.13"},
      {"%.0f", {2.5}, "3"},
      {"%.0f", {-2.5}, "-3"},
      {"%.0f", {0.5}, "1"},
      {"%.0f", {0.4}, "0"},
      {"%.0f", {1.5}, "2"},
      {"%.1f", {0.05}, "0.1"},
      {"%.2f", {9.995}, "9.99"},
      {"%.2f", {1.005}, "1.00"},
      {"%.2f", {123456789.125}, "123456789.13"},
      {"%.3f", {0.0005}, "0.001"},
      {"%.2f", {0.004}, "0.00"},
      {"%.2f", {0.005}, "0.01"},
      {"%.2f", {-0.001}, "0.00"},  // no sign on a zero result
      {"%.2f", {-0.0}, "0.00"},
      {"%.2f", {0.0}, "0.00"},
      {"%.3f", {-1.5}, "-1.500"},
      {"%8.2f|", {3.14159}, "    3.14|"},
      {"%-8.2f|", {-3.14159}, "-3.14   |"},
      {"%.5f", {1e-10}, "0.00000"},
      {"%.12f", {1e-10}, "0.000000000100"},
  });
}

// 9.996 is 999.6 hundredths, which rounds to 1000, so the carry runs through all digits and the
// text grows by one place in front of the point.
TEST(FormatTest, FixedCarriesIntoANewDigit) {
  ExpectAll({
      {"%.2f", {9.996}, "10.00"},
      {"%.2f", {-9.996}, "-10.00"},
      {"%.2f", {99.999}, "100.00"},
      {"%.1f", {0.96}, "1.0"},
      {"%.0f", {9.5}, "10"},
      {"%.0f", {0.99}, "1"},
      {"%.3f", {999.9999}, "1000.000"},
  });
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal itself already becomes
// ...992, and that is what must be printed.
TEST(FormatTest, FixedKeepsEveryDigitOfLargeValues) {
  ExpectAll({
      {"%.2f", {1e20}, "100000000000000000000.00"},
      {"%.0f", {1e22}, "10000000000000000000000"},
      {"%.2f", {-12345678901.5}, "-12345678901.50"},
      {"%.1f", {9007199254740993.0}, "9007199254740992.0"},
  });
  const std::string max = Format("%.2f", {std::numeric_limits<double>::max()});
  // The largest double has 309 digits before the point, and ".00" adds 3. Its first 18 digits are
  // kept, rounded, and the 291 places left up to the point are filled with zeros.
  EXPECT_EQ(max.size(), 309u + 3u);
  EXPECT_EQ(max.substr(0, 18), "179769313486231571");
  EXPECT_EQ(max.substr(18, 291), std::string(291, '0'));
  EXPECT_EQ(max.substr(309), ".00");
}

// Rounding comes before grouping, so 999.999 gains its separator as 1,000.00. The separators count
// towards the width: 1,234.50 is 8 characters and gets 4 blanks to reach 12.
TEST(FormatTest, NumberGroupsThousands) {
  ExpectAll({
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%n", {-1234.5}, "-1,234.50"},
      {"%n", {999.999}, "1,000.00"},
      {"%n", {0.5}, "0.50"},
      {"%.0n", {1234.5}, "1,235"},
      {"%n", {123.0}, "123.00"},
      {"%n", {100000.0}, "100,000.00"},
      {"%12n|", {1234.5}, "    1,234.50|"},
  });
}

// Precision counts all digits, not those after the point: %.3e gives 1.23, and %.1e has no point
// at all. Without a precision there are 15 digits, too few for the double just below 10, which
// therefore rounds up to 1E+001.
TEST(FormatTest, ExponentLayout) {
  ExpectAll({
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%e", {-0.00012}, "-1.20000000000000E-004"},
      {"%e", {0.0}, "0.00000000000000E+000"},
      {"%e", {1e300}, "1.00000000000000E+300"},
      {"%e", {1.5e-300}, "1.50000000000000E-300"},
      {"%.3e", {1234.5}, "1.23E+003"},
      {"%.4e", {1234.5}, "1.235E+003"},
      {"%.4e", {-1234.5}, "-1.235E+003"},
      {"%.1e", {7.0}, "7E+000"},
      {"%.2e", {9.999}, "1.0E+001"},  // carry: the exponent grows, the digits stay two
      {"%.3e", {-9.9996}, "-1.00E+001"},
      {"%e", {std::nextafter(10.0, 0.0)}, "1.00000000000000E+001"},
      {"%12.2e|", {5.0}, "    5.0E+000|"},
  });
}

// Trailing zeros are dropped, and the exponent has neither plus sign nor padding. 0.1 + 0.2 is
// 0.30000000000000004 and shows as 0.3. With three digits 1234.5 needs an exponent, since it has
// four before the point.
TEST(FormatTest, GeneralUsesTheShortestForm) {
  ExpectAll({
      {"%g", {1.5}, "1.5"},
      {"%g", {0.1 + 0.2}, "0.3"},
      {"%g", {100.0}, "100"},
      {"%g", {1e20}, "1E20"},
      {"%g", {-1e-6}, "-1E-6"},
      {"%g", {0.0}, "0"},
      {"%.3g", {1234.5}, "1.23E3"},
      {"%.3g", {12.345}, "12.3"},
      {"%.2g", {0.996}, "1"},
  });
}

// The precision has no effect on these texts, but the width still pads them.
TEST(FormatTest, NonFiniteValues) {
  const double inf = std::numeric_limits<double>::infinity();
  ExpectAll({
      {"%f", {inf}, "INF"},
      {"%.2f", {std::nan("")}, "NAN"},
      {"%e", {-inf}, "-INF"},
      {"%g", {inf}, "INF"},
      {"%n", {-inf}, "-INF"},
      {"%5f|", {inf}, "  INF|"},
  });
}

// At least eight digits, filled with zeros on the left. The cast gives the null pointer the type
// const void*.
TEST(FormatTest, PointerIsUpperCaseHex) {
  ExpectAll({
      {"%p", {static_cast<const void*>(nullptr)}, "00000000"},
      {"%p", {reinterpret_cast<const void*>(uintptr_t{0x1234ABCD})}, "1234ABCD"},
      {"%p", {reinterpret_cast<const void*>(uintptr_t{0xff})}, "000000FF"},
  });
}

TEST(FormatTest, WrongArgumentKindRaisesEConvertError) {
  // No kind is converted to another: an integer is refused by %f, a floating-point value by %d,
  // and a bool by %d, %s and %n. A character is text, fit for %s only. The message has to name the
  // failing item, or "%*" when the star's own argument is wrong.
  const std::vector<Case> cases = {
      {"%d", {"x"}, "%d"},
      {"%d", {1.5}, "%d"},
      {"%d", {true}, "%d"},
      {"%d", {'c'}, "%d"},
      {"%u", {"1"}, "%u"},
      {"%x", {2.0}, "%x"},
      {"%s", {1}, "%s"},
      {"%s", {1.5}, "%s"},
      {"%s", {false}, "%s"},
      {"%f", {1}, "%f"},
      {"%e", {1LL}, "%e"},
      {"%g", {"1.5"}, "%g"},
      {"%n", {true}, "%n"},
      {"%p", {1}, "%p"},
      {"%*d", {"5", 1}, "%*"},
      {"ok %d then %s", {1, 2}, "%s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    try {
      FormatCase(c);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_NE(e.Message.find(c.expected), std::string::npos) << e.Message;
    }
  }
}

TEST(FormatTest, MissingArgumentOrMalformedItemRaisesEConvertError) {
  // The item may end early, have an unknown letter or ask for an argument that is not there: index
  // 2 of two arguments is one past the end, and in %*d with one argument the star has already used
  // it up.
  const std::vector<Case> cases = {
      {"%s", {}, ""},
      {"%d %d", {1}, ""},
      {"%2:s", {"a", "b"}, ""},
      {"%*d", {}, ""},
      {"%*d", {5}, ""},
      {"%", {1}, ""},
      {"abc%", {1}, ""},
      {"%q", {1}, ""},
      {"%5", {1}, ""},
      {"%-", {1}, ""},
      {"%.", {1.0}, ""},
      {"%1:", {1, 2}, ""},
      {"% d", {1}, ""},
      {"%1000000d", {1}, ""},
      {"%.1000000f", {1.0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_THROW(FormatCase(c), EConvertError);
  }
}

// A width from an argument has to meet the same limit as one written in the format; otherwise the
// first call would have to build two thousand million characters.
TEST(FormatTest, StarWidthOrPrecisionBeyondTheLimitRaises) {
  EXPECT_THROW(Format("%*d", {2000000000, 1}), EConvertError);
  EXPECT_THROW(Format("%.*f", {2000000000, 1.5}), EConvertError);
  EXPECT_EQ(Format("%*d", {5, 1}), "    1");
}

}  // namespace

TEST(FormatTest, FormatFloatByPicture) {
  // In a picture 0 forces a digit and # shows one only if needed, so 0.5 under #.## is .5.
  // Sections split by semicolons serve positive, negative and zero values, and a negative section
  // brings its own sign or brackets. 1.005 rounds up here, where Format's %.2f gives 1.00.
  const struct {
    const char* format;
    double value;
    const char* expected;
  } cases[] = {
      {"0.00", 3.14159, "3.14"},         {"#,##0.0", 1234567.891, "1,234,567.9"},
      {"000", 7, "007"},                 {"#.##", 0.5, ".5"},
      {"0.0", -2.25, "-2.3"},            {"0.###", 2.1, "2.1"},
      {"0", 2.5, "3"},                   {"00.00", 1.005, "01.01"},
      {"#0.0#", 12.345, "12.35"},        {"#0.0#", 12, "12.0"},
      {"0.00;(0.00)", -4.5, "(4.50)"},   {"0.0;-0.0;zero", 0, "zero"},
      {"'T'0", 3, "T3"},                 {"#,##0", 999999.5, "1,000,000"},
      {"0.00E+00", 12345, "1.23E+04"},   {"0.0E-0", 0.00123, "1.2E-3"},
      {"", 1.5, "1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(FormatFloat(c.format, c.value), c.expected);
  }
}
