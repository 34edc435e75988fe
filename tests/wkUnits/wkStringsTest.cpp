/*
 * Runs the string helpers over small tables of inputs and expected results, many of them with
 * double-byte Chinese text. A typical test loops over its rows, names the row with SCOPED_TRACE so
 * that a failure can be placed, and compares the result of one call. Lists go in through ListOf
 * and come out through Lines, so a whole list is compared at once. SplitCases feeds the tests of
 * both splitting functions, which must agree on those rows. The rows with Chinese text count GBK
 * bytes, so they depend on the encoding that TrailLettersAreGbk asserts.
 */
#include "wkUnits/wkStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 丄 is 81 41: its second byte is 'A'. 發 is B0 6C: its second byte is 'l'.
const std::string kTrailA = "丄";
const std::string kTrailL = "發";

// Copies the list to a vector, so that one comparison covers both the number of lines and their
// text.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

// Also gives a list old content before a call, which shows whether the function clears, refills or
// keeps it.
TStringList ListOf(const std::vector<std::string>& lines) {
  TStringList list;
  for (const std::string& s : lines) list.Add(s);
  return list;
}

// Guards the rows built on these two constants. If the compiler stored the literals as UTF-8,
// neither would hold an ASCII letter as a byte, and the trail byte rows would no longer test
// anything.
TEST(wkStringsTest, TrailLettersAreGbk) {
  ASSERT_EQ(kTrailA, "\x81\x41");
  ASSERT_EQ(kTrailL, "\xB0\x6C");
}

// index is the occurrence wanted, counted from 1. expected is a byte position, also counted from
// 1, with 0 for not found.
struct WkPosCase {
  std::string sub, s;
  int index;
  bool caseSensitive;
  int expected;
};

TEST(wkStringsTest, WkPosFindsTheNthOccurrence) {
  // Occurrences may overlap: "aa" is in "aaa" at 1 and at 2, and there is no third. A letter that
  // is the second byte of a character is no match: 發 followed by "l" is B0 6C 6C, so the first "l"
  // is at 3, not at 2. Positions count bytes, so the second 中 of "中文中" is at 5. An empty sub or an
  // index of 0 finds nothing.
  const std::vector<WkPosCase> cases = {
      {"a", "aaa", 2, false, 2},
      {"aa", "aaa", 2, false, 2},
      {"aa", "aaa", 3, false, 0},
      {"b", "abc", 0, false, 0},
      {"", "abc", 1, false, 0},
      {"B", "abc", 1, false, 2},
      {"B", "abc", 1, true, 0},
      {"l", kTrailL + "l", 1, false, 3},
      {"L", kTrailL + "xl", 1, false, 4},
      {"a", kTrailA + kTrailA, 1, false, 0},
      {"A", "x" + kTrailA + "A", 1, true, 4},
      {"A", "x" + kTrailA + "A", 2, true, 0},
      {"中", "中文中", 2, false, 5},
      {"文", "文文文", 3, false, 5},
  };
  for (const WkPosCase& c : cases) {
    SCOPED_TRACE("Sub=\"" + c.sub + "\" S=\"" + c.s + "\" Index=" + std::to_string(c.index));
    EXPECT_EQ(wkPos(c.sub, c.s, c.index, c.caseSensitive), c.expected);
  }
}

TEST(wkStringsTest, WkPosDefaultsToFirstOccurrenceWithoutCase) {
  EXPECT_EQ(wkPos("X", "abxcx"), 3);
  EXPECT_EQ(wkPos("c", "ABC"), 3);
}

struct WkReplaceCase {
  std::string s, find, replace;
  bool caseSensitive;
  std::string expected;
};

// Unlike the search in wkPos, replacing goes on after the text just replaced: "aaa" with "aa" to
// "b" gives "ba", as the second overlapping "aa" is not taken. An empty find leaves the text as it
// is, and second bytes of characters are kept, or 發 would be torn apart.
TEST(wkStringsTest, WkReplaceReplacesEveryOccurrence) {
  const std::vector<WkReplaceCase> cases = {
      {"aXbx", "x", "-", false, "a-b-"},
      {"aXbx", "x", "-", true, "aXb-"},
      {"aaa", "aa", "b", false, "ba"},
      {"abc", "", "-", false, "abc"},
      {"", "a", "-", false, ""},
      {"中文", "文", "字", false, "中字"},
      {kTrailL + "l" + kTrailL, "L", "-", false, kTrailL + "-" + kTrailL},
      {kTrailL + kTrailL, "l", "-", false, kTrailL + kTrailL},
      {"A" + kTrailA + "A", "A", "-", true, "-" + kTrailA + "-"},
  };
  for (const WkReplaceCase& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" Find=\"" + c.find + "\"");
    const std::string original = c.s;
    EXPECT_EQ(wkReplace(original, c.find, c.replace, c.caseSensitive), c.expected);
    // The result is a new string; a replacement made in the caller's own text would fail here.
    EXPECT_EQ(original, c.s);
  }
}

TEST(wkStringsTest, WkReplaceIgnoresCaseByDefault) { EXPECT_EQ(wkReplace("aXbx", "x", "-"), "a-b-"); }

TEST(wkStringsTest, CheckSeparatorRejectsOnlyEmpty) {
  // EXPECT_THROW cannot look into the exception, so the message is caught and compared word for
  // word here. Changing its text breaks this test.
  try {
    CheckSeparator("");
    FAIL() << "no exception";
  } catch (const EwkError& e) {
    EXPECT_EQ(e.Message, "Interval Char can't is null");
  }
  EXPECT_NO_THROW(CheckSeparator(";"));
  EXPECT_NO_THROW(CheckSeparator("<>"));
  EXPECT_NO_THROW(CheckSeparator(" "));
}

// expected holds the lines in order, empty ones included.
struct SplitCase {
  std::string s, sep;
  std::vector<std::string> expected;
};

// A separator at the start or in the middle leaves an empty line, but one at the very end adds
// none: ";a" gives "" and "a", "a;b;" gives just "a" and "b", and ";" alone gives one empty line.
// Spaces around the parts are kept.
const std::vector<SplitCase>& SplitCases() {
  static const std::vector<SplitCase> cases = {
      {"a;;b", ";", {"a", "", "b"}},
      {"a;b;", ";", {"a", "b"}},
      {";a", ";", {"", "a"}},
      {";", ";", {""}},
      {" a ; b ", ";", {" a ", " b "}},
      {"abc", ";", {"abc"}},
      {"a<>b<>c", "<>", {"a", "b", "c"}},
      {"a,b", ";", {"a,b"}},
      {"中;文", ";", {"中", "文"}},
  };
  return cases;
}

TEST(wkStringsTest, SplitToStringListSplitsAtEverySeparator) {
  for (const SplitCase& c : SplitCases()) {
    SCOPED_TRACE("S=\"" + c.s + "\" Sep=\"" + c.sep + "\"");
    // The old lines must be gone afterwards; appending to them would fail the comparison.
    TStringList list = ListOf({"old1", "old2"});
    SplitToStringList(c.s, c.sep, &list);
    EXPECT_EQ(Lines(list), c.expected);
  }
}

// Text of nothing but white space empties the list, where StrToStrings leaves it alone. Callers
// cannot swap one function for the other without minding this.
TEST(wkStringsTest, SplitToStringListClearsForBlankText) {
  for (const std::string& blank : {std::string(), std::string("  "), std::string(" \t\r\n")}) {
    SCOPED_TRACE("S=\"" + blank + "\"");
    TStringList list = ListOf({"old"});
    // The separator is not looked at for a blank text.
    EXPECT_NO_THROW(SplitToStringList(blank, "", &list));
    EXPECT_EQ(list.Count(), 0);
  }
}

// A null list and an empty separator raise different exception types. The text must not be blank
// for the second, as a blank one returns before the separator matters.
TEST(wkStringsTest, SplitToStringListErrors) {
  EXPECT_THROW(SplitToStringList("a;b", ";", nullptr), EAssertionFailed);
  TStringList list = ListOf({"old"});
  EXPECT_THROW(SplitToStringList("a;b", "", &list), EwkError);
}

// Takes the same rows as SplitToStringList, but the list comes before the separator in the
// arguments.
TEST(wkStringsTest, StrToStringsRefillsTheList) {
  for (const SplitCase& c : SplitCases()) {
    SCOPED_TRACE("S=\"" + c.s + "\" Sep=\"" + c.sep + "\"");
    TStringList list = ListOf({"old1", "old2"});
    StrToStrings(c.s, &list, c.sep);
    EXPECT_EQ(Lines(list), c.expected);
  }
  TStringList list;
  StrToStrings("x;y", &list);  // ';' by default
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"x", "y"}));
}

// Blank text is no request to clear: the lines already there stay, in their order.
TEST(wkStringsTest, StrToStringsLeavesListForBlankText) {
  for (const std::string& blank : {std::string(), std::string(" \t ")}) {
    SCOPED_TRACE("S=\"" + blank + "\"");
    TStringList list = ListOf({"keep", "these"});
    StrToStrings(blank, &list, ";");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"keep", "these"}));
  }
}

TEST(wkStringsTest, StrToStringsErrors) {
  EXPECT_THROW(StrToStrings("a;b", nullptr), EAssertionFailed);
  TStringList list = ListOf({"keep"});
  // The separator is checked before the text.
  EXPECT_THROW(StrToStrings("", &list, ""), EwkError);
  EXPECT_THROW(StrToStrings("a;b", &list, ""), EwkError);
  // Both failed calls must leave the old line in place, so the check comes before the list is
  // touched.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"keep"}));
}

// The separator stands between lines and not after the last, so two empty lines give a single ";".
// An empty list and a null one both give an empty string, so the result does not tell them apart.
TEST(wkStringsTest, StringsToStrJoinsLines) {
  struct Case {
    std::vector<std::string> lines;
    std::string sep, expected;
  };
  const std::vector<Case> cases = {
      {{}, ";", ""},
      {{"a"}, ";", "a"},
      {{"a", "b"}, ",", "a,b"},
      {{"a", "", "b"}, ";", "a;;b"},
      {{"a", "b", "c"}, "<>", "a<>b<>c"},
      {{"", ""}, ";", ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("expected \"" + c.expected + "\"");
    const TStringList list = ListOf(c.lines);
    EXPECT_EQ(StringsToStr(&list, c.sep), c.expected);
  }
  const TStringList list = ListOf({"x", "y"});
  EXPECT_EQ(StringsToStr(&list), "x;y");
  EXPECT_EQ(StringsToStr(nullptr), "");
  EXPECT_THROW(StringsToStr(&list, ""), EwkError);
}

// The round trip holds for these texts because none ends with the separator. "a;b;" would come
// back as "a;b", since splitting drops the empty part at the end.
TEST(wkStringsTest, StringsToStrUndoesSplit) {
  for (const std::string& s : {std::string("a;;b"), std::string(" x ;y"), std::string(";a;b")}) {
    SCOPED_TRACE(s);
    TStringList list;
    SplitToStringList(s, ";", &list);
    EXPECT_EQ(StringsToStr(&list, ";"), s);
  }
}

// Names match without regard to case, and the value runs from the first '=' to the next separator,
// so "b=x=y" gives "x=y". A missing name gives an empty string, the same as an empty value would.
TEST(wkStringsTest, GetDelimitedValue) {
  struct Case {
    std::string s, name, sep, expected;
  };
  const std::vector<Case> cases = {
      {"City=X;Code=1", "code", ";", "1"},
      {"City=X;Code=1", "City", ";", "X"},
      {"City=X;Code=1", "Zip", ";", ""},
      {"City=X;Code=1", "X", ";", ""},  // values are not names
      {"", "City", ";", ""},
      {"a=1,b=2", "b", ",", "2"},
      {"a=1;b=x=y", "b", ";", "x=y"},
      {"城市=北京;a=1", "城市", ";", "北京"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" Name=\"" + c.name + "\"");
    EXPECT_EQ(GetDelimitedValue(c.s, c.name, c.sep), c.expected);
  }
  EXPECT_THROW(GetDelimitedValue("a=1", "a", ""), EwkError);
}

// A name found in another case is rewritten in the caller's spelling: setting "A" in "a=1;b=2"
// gives "A=9;b=2". An unknown name is added at the end, and an empty value keeps the entry as "a="
// instead of removing it.
TEST(wkStringsTest, SetDelimitedValue) {
  struct Case {
    std::string s, name, value, sep, expected;
  };
  const std::vector<Case> cases = {
      {"a=1;b=2", "A", "9", ";", "A=9;b=2"},
      {"a=1;b=2", "b", "9", ";", "a=1;b=9"},
      {"a=1;b=2", "c", "9", ";", "a=1;b=2;c=9"},
      {"a=1;b=2", "a", "", ";", "a=;b=2"},
      {"", "a", "1", ";", "a=1"},
      {"a=1,b=2", "b", "3", ",", "a=1,b=3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" Name=\"" + c.name + "\"");
    EXPECT_EQ(SetDelimitedValue(c.s, c.name, c.value, c.sep), c.expected);
  }
  EXPECT_THROW(SetDelimitedValue("a=1", "a", "2", ""), EwkError);
}

// The separator argument has no effect on the result, and even an empty one raises nothing, unlike
// in SetDelimitedValue.
TEST(wkStringsTest, SetDelimitedIntValueAlwaysSeparatesWithCharacterOne) {
  struct Case {
    std::string s, name;
    int value;
    std::string sep, expected;
  };
  // The literals are split after \x01 because a hex escape takes in every hex digit that follows:
  // "\x01b" would be the one character 1B.
  const std::vector<Case> cases = {
      {"a=1\x01" "b=2", "b", 5, ";", "a=1\x01" "b=5"},
      {"a=1\x01" "b=2", "B", 5, ",", "a=1\x01" "B=5"},
      {"a=1", "c", -3, ";", "a=1\x01" "c=-3"},
      {"", "a", 7, "", "a=7"},
      // ';' is no separator here: the whole text is one line named "a".
      {"a=1;b=2", "b", 7, ";", "a=1;b=2\x01" "b=7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Name=\"" + c.name + "\" Sep=\"" + c.sep + "\"");
    EXPECT_EQ(SetDelimitedIntValue(c.s, c.name, c.value, c.sep), c.expected);
  }
}

// Text without '=' comes back whole, so it looks the same as a value; just the first '=' splits.
TEST(wkStringsTest, ValueAfterEquals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a=b", "b"}, {"a=b=c", "b=c"}, {"a=", ""}, {"=x", "x"}, {"abc", "abc"}, {"", ""},
  };
  for (const auto& [s, expected] : cases) {
    SCOPED_TRACE(s);
    EXPECT_EQ(ValueAfterEquals(s), expected);
  }
}

// The width is a minimum: 1234 at width 2 keeps all four digits.
TEST(wkStringsTest, IntToStrZeroPad) {
  struct Case {
    int n, width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {7, 3, "007"}, {1234, 2, "1234"}, {123, 3, "123"}, {0, 2, "00"}, {5, 0, "5"}, {42, 1, "42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " width " + std::to_string(c.width));
    EXPECT_EQ(IntToStrZeroPad(c.n, c.width), c.expected);
  }
}

// The default of -1 marks refusal. Both "$10" and "0x10" are read as hexadecimal 16, a number with
// letters after it is refused as a whole, and 2147483648, one above the largest int, gives the
// default instead of wrapping round.
TEST(wkStringsTest, StrToIntDefault) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"42", 42}, {"-3", -3}, {"$10", 16}, {"0x10", 16}, {"", -1}, {"abc", -1}, {"12a", -1}, {"2147483648", -1},
  };
  for (const auto& [s, expected] : cases) {
    SCOPED_TRACE(s);
    EXPECT_EQ(StrToIntDefault(s, -1), expected);
  }
}

TEST(wkStringsTest, StrToFloatDefault) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"1.5", 1.5}, {"-2e3", -2000.0}, {"7", 7.0}, {"", -1.0}, {"x", -1.0}, {"1.5x", -1.0},
  };
  for (const auto& [s, expected] : cases) {
    SCOPED_TRACE(s);
    EXPECT_DOUBLE_EQ(StrToFloatDefault(s, -1.0), expected);
  }
}

TEST(wkStringsTest, TextBeforeAndTextAfterSplitAtFirstOccurrence) {
  struct Case {
    std::string sub, s, before, after;
  };
  const std::vector<Case> cases = {
      {"=", "a=b", "a", "b"},
      {"=", "a=b=c", "a", "b=c"},
      {"=", "=b", "", "b"},
      {"=", "a=", "a", ""},
      {"::", "x::y", "x", "y"},
      {"#", "abc", "abc", ""},  // missing: all before, nothing after
      {"#", "", "", ""},
      {"文", "中文字", "中", "字"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Sub=\"" + c.sub + "\" S=\"" + c.s + "\"");
    EXPECT_EQ(TextBefore(c.sub, c.s), c.before);
    EXPECT_EQ(TextAfter(c.sub, c.s), c.after);
  }
}

TEST(wkStringsTest, TextBeforeAndTextAfterInLongText) {
  // The lengths lie around 65535, the largest 16-bit number, and well beyond it, so a position or
  // length cut to 16 bits would show. The tail holds a second "<sep>", which TextAfter must keep
  // and StrBetween must stop at.
  for (size_t lead : {size_t{65534}, size_t{65535}, size_t{65536}, size_t{70000}, size_t{200000}}) {
    SCOPED_TRACE("first occurrence after " + std::to_string(lead) + " bytes");
    const std::string head(lead, 'x');
    const std::string tail = "tail<sep>more" + std::string(100, 'y');
    const std::string s = head + "<sep>" + tail;
    EXPECT_EQ(TextBefore("<sep>", s), head);
    EXPECT_EQ(TextAfter("<sep>", s), tail);
    EXPECT_EQ(StrBetween(s, "<sep>", "<sep>"), "tail");
  }
  const std::string longText(70000, 'z');
  EXPECT_EQ(TextBefore("#", longText), longText);
  EXPECT_EQ(TextAfter("#", longText), "");
}

TEST(wkStringsTest, StrBetween) {
  struct Case {
    std::string s, start, end, expected;
  };
  // In "]a[b]y]" the search for "]" has to start behind the whole "[b]", since both the leading
  // "]" and the one inside the start mark would otherwise match too early.
  const std::vector<Case> cases = {
      {"[b]x[/b]", "[b]", "[/b]", "x"},
      {"pre[b]x[/b]post", "[b]", "[/b]", "x"},
      {"[b][/b]", "[b]", "[/b]", ""},
      {"x[/b]", "[b]", "[/b]", ""},      // missing start
      {"[b]xyz", "[b]", "[/b]", "xyz"},  // missing end: the rest
      {"]a[b]y]", "[b]", "]", "y"},      // the end is looked for after the start
      {"[b]1[/b][b]2[/b]", "[b]", "[/b]", "1"},
      {"<名>值</名>", "<名>", "</名>", "值"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\"");
    EXPECT_EQ(StrBetween(c.s, c.start, c.end), c.expected);
  }
}

TEST(wkStringsTest, BoolToDigit) {
  EXPECT_EQ(BoolToDigit(true), "1");
  EXPECT_EQ(BoolToDigit(false), "0");
}

// The count is in bytes: 2 takes one Chinese character. Zero or less gives an empty string, and a
// count past the end gives the whole text.
TEST(wkStringsTest, LeftChars) {
  struct Case {
    std::string s;
    int n;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"abcdef", 3, "abc"}, {"abcdef", 0, ""}, {"abcdef", -1, ""}, {"ab", 5, "ab"}, {"", 2, ""}, {"中文", 2, "中"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("S=\"" + c.s + "\" N=" + std::to_string(c.n));
    EXPECT_EQ(LeftChars(c.s, c.n), c.expected);
  }
}

}  // namespace
