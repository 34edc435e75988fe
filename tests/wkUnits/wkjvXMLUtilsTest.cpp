/*
 * Checks how typed values are kept as text in named child elements, and what comes back when they
 * can't be read. Two outcomes are kept apart: a nil element or a missing child gives the caller's
 * default, while a child whose text is no number gives a fixed value. The table tests build a
 * fresh element for each text, so no case sees another's child. Written values are compared as
 * stored text too, since reading back alone would miss an error that both directions share.
 */
#include "wkUnits/wkjvXMLUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/ScopedProcessState.h"

using xml::TXmlElem;

namespace {

// An element with one child "v" holding text.
struct OneChild {
  explicit OneChild(const std::string& text) { elem.Items().AddStr("v", text); }
  TXmlElem elem{"r"};
};

// Joins names and values in child order, as in "v=1;", so one comparison catches a change in
// order, spelling, count or text.
std::string Children(const TXmlElem& elem) {
  std::string r;
  for (int i = 0; i < elem.ChildsCount(); ++i)
    r += elem.Items().Item(i)->Name() + "=" + elem.Items().Item(i)->Value() + ";";
  return r;
}

TEST(wkjvXMLUtilsTest, NilElementGivesDefaultsAndWritesNothing) {
  EXPECT_EQ(ReadXmlString(nullptr, "v", "def"), "def");
  EXPECT_EQ(ReadXmlInteger(nullptr, "v", 7), 7);
  EXPECT_EQ(ReadXmlFloat(nullptr, "v", 2.5), 2.5);
  // Both defaults are tried, since a constant result would pass one of them.
  EXPECT_TRUE(ReadXmlBool(nullptr, "v", true));
  EXPECT_FALSE(ReadXmlBool(nullptr, "v", false));
  EXPECT_FALSE(WriteXmlString(nullptr, "v", "x"));
  EXPECT_FALSE(WriteXmlInteger(nullptr, "v", 1));
  EXPECT_FALSE(WriteXmlBool(nullptr, "v", true));
  EXPECT_FALSE(WriteXmlFloat(nullptr, "v", 1.5));
}

TEST(wkjvXMLUtilsTest, MissingChildGivesDefaults) {
  OneChild e("1");
  EXPECT_EQ(ReadXmlString(&e.elem, "w", "def"), "def");
  EXPECT_EQ(ReadXmlInteger(&e.elem, "w", 7), 7);
  EXPECT_EQ(ReadXmlFloat(&e.elem, "w", 2.5), 2.5);
  EXPECT_TRUE(ReadXmlBool(&e.elem, "w", true));
  EXPECT_FALSE(ReadXmlBool(&e.elem, "w", false));
  // Names match without regard to case: "V" finds "v", so its text comes back and not the default.
  EXPECT_EQ(ReadXmlString(&e.elem, "V", "def"), "1");
}

// A document that appends an element at a lookup that finds none: a read
// still finds none and changes nothing.
TEST(wkjvXMLUtilsTest, ReadsNeverAddAChild) {
  xml::TXmlDocument doc;
  doc.Options.AutoCreate = true;
  doc.LoadFromString("<r><v>1</v></r>");
  TXmlElem* root = doc.Root();
  EXPECT_EQ(ReadXmlString(root, "w", "def"), "def");
  EXPECT_EQ(ReadXmlInteger(root, "w", 7), 7);
  EXPECT_EQ(ReadXmlFloat(root, "w", 2.5), 2.5);
  EXPECT_TRUE(ReadXmlBool(root, "w", true));
  EXPECT_EQ(ReadXmlInteger(root, "V", 7), 1);
  EXPECT_EQ(Children(*root), "v=1;");
}

TEST(wkjvXMLUtilsTest, IntegerTexts) {
  struct Case {
    std::string text;
    int value;
  };
  // Unreadable text gives -1, not the default 99. A space may lead but not trail, and "$" starts a
  // hexadecimal number. Values past 32 bits keep their low 32 bits: 4294967297 is 2^32 + 1 and
  // gives 1, while 2147483648 becomes the lowest int. The twenty nines exceed 64 bits as well and
  // count as unreadable.
  const std::vector<Case> cases = {
      {"42", 42},
      {"-7", -7},
      {"007", 7},
      {" 5", 5},
      {"abc", -1},
      {"", -1},
      {"1.5", -1},
      {"5 ", -1},
      {"$10", 16},
      {"2147483647", 2147483647},
      {"2147483648", -2147483647 - 1},
      {"4294967297", 1},
      {"-4294967295", 1},
      {"99999999999999999999", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OneChild e(c.text);
    EXPECT_EQ(ReadXmlInteger(&e.elem, "v", 99), c.value);
  }
}

TEST(wkjvXMLUtilsTest, FloatTexts) {
  struct Case {
    std::string text;
    double value;
  };
  // Text that is no number gives 0 and not the default 99; a decimal comma and "NAN" count as
  // such.
  const std::vector<Case> cases = {
      {"1.5", 1.5},   {"-0.25", -0.25}, {"45000.4166666667", 45000.4166666667},
      {"1E20", 1e20}, {"1e-6", 1e-6},   {"12", 12},
      {"abc", 0},     {"", 0},          {"1,5", 0},
      {"NAN", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OneChild e(c.text);
    EXPECT_DOUBLE_EQ(ReadXmlFloat(&e.elem, "v", 99), c.value);
  }
}

TEST(wkjvXMLUtilsTest, FlagIsTrueExactlyForTheIntegerOne) {
  struct Case {
    std::string text;
    bool value;
  };
  // "01" and " 1" count as one, but the wrap of ReadXmlInteger does not apply: 4294967297 gives 1
  // there and false here.
  const std::vector<Case> cases = {
      {"1", true}, {"01", true},    {" 1", true},    {"2", false},   {"0", false},          {"-1", false},
      {"", false}, {"True", false}, {"true", false}, {"1.0", false}, {"4294967297", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OneChild e(c.text);
    // The default is the opposite of the expected value, so falling back on it would fail.
    EXPECT_EQ(ReadXmlBool(&e.elem, "v", !c.value), c.value);
  }
}

TEST(wkjvXMLUtilsTest, WritesReplaceInPlaceOrAppendInWriteOrder) {
  TXmlElem elem("r");
  EXPECT_TRUE(WriteXmlString(&elem, "Caption", "标题"));
  EXPECT_TRUE(WriteXmlInteger(&elem, "Priority", -5));
  EXPECT_TRUE(WriteXmlBool(&elem, "isLunar", true));
  EXPECT_TRUE(WriteXmlFloat(&elem, "StartTime", 45000.5));
  EXPECT_TRUE(WriteXmlBool(&elem, "isSMS", false));
  EXPECT_EQ(Children(elem), "Caption=标题;Priority=-5;isLunar=1;StartTime=45000.5;isSMS=0;");

  // A name in other case replaces the value where it stands and keeps the first spelling:
  // "CAPTION" changes "Caption", still at the front.
  EXPECT_TRUE(WriteXmlString(&elem, "CAPTION", "新"));
  EXPECT_TRUE(WriteXmlBool(&elem, "islunar", false));
  // An empty text still adds a child; it does not remove or skip one.
  EXPECT_TRUE(WriteXmlString(&elem, "Desc", ""));
  EXPECT_EQ(Children(elem), "Caption=新;Priority=-5;isLunar=0;StartTime=45000.5;isSMS=0;Desc=;");

  EXPECT_EQ(ReadXmlString(&elem, "caption", ""), "新");
  EXPECT_EQ(ReadXmlInteger(&elem, "priority", 0), -5);
  EXPECT_FALSE(ReadXmlBool(&elem, "isLunar", true));
  EXPECT_DOUBLE_EQ(ReadXmlFloat(&elem, "starttime", 0), 45000.5);
}

TEST(wkjvXMLUtilsTest, FloatsAreWrittenInTheGeneralFormat) {
  struct Case {
    double value;
    std::string text;
  };
  // At most 15 significant digits are kept: 45000 + 10/24 has five before the point and ten after.
  // 1e15 needs a sixteenth digit and so turns to an exponent, as does 1e-6, while 0.00001 stays in
  // plain form.
  const std::vector<Case> cases = {
      {0, "0"},
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {45000, "45000"},
      {45000.0 + 10.0 / 24, "45000.4166666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {0.00001, "0.00001"},
      {1e-6, "1E-6"},
      {1.0 / 3, "0.333333333333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TXmlElem elem("r");
    ASSERT_TRUE(WriteXmlFloat(&elem, "v", c.value));
    EXPECT_EQ(elem.Items().Value("v"), c.text);
  }
}

TEST(wkjvXMLUtilsTest, NumbersIgnoreTheDesktopLocale) {
  CommaLocale locale;
  // Without a decimal comma in force the checks below would pass and prove nothing.
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  TXmlElem elem("r");
  ASSERT_TRUE(WriteXmlFloat(&elem, "v", 1.5));
  EXPECT_EQ(elem.Items().Value("v"), "1.5");
  EXPECT_DOUBLE_EQ(ReadXmlFloat(&elem, "v", 0), 1.5);
}

TEST(wkjvXMLUtilsTest, AFailingWriteGivesFalseAndChangesNothing) {
  TXmlElem elem("r");
  for (const std::string name : {"", "a b", "a<b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(WriteXmlString(&elem, name, "x"));
    EXPECT_FALSE(WriteXmlInteger(&elem, name, 1));
    EXPECT_EQ(ReadXmlString(&elem, name, "def"), "def");
  }
  // The refused names must leave no half-made child behind.
  EXPECT_EQ(elem.ChildsCount(), 0);
}

}  // namespace
