/*
 * Exercises the INI read and write helpers on real files in a temporary folder, checking either
 * the value read back or the exact bytes on disk. The fixture redirects the global default path,
 * so a call without a file name lands on one file and a call with one lands on a second; the tests
 * tell which was used by asserting that the other does not exist. Content that must exist
 * beforehand is written as raw bytes with CRLF line ends, so the readers are also checked apart
 * from the writers.
 */
#include "wkUnits/wkIni.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Copies the list into a vector so that one EXPECT_EQ compares count, order and text together and
// prints both sides on a mismatch.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

// g_IniFile points into a fresh folder for each test.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path is a process-wide global, so the old value is kept and put back in TearDown;
    // otherwise later tests would use a path in this test's folder.
    savedIni_ = g_IniFile;
    g_IniFile = dir_ / "default.ini";
  }
  void TearDown() override { g_IniFile = savedIni_; }

  TempDir dir_;
  // Must stay declared after dir_: members are initialized in declaration order and this
  // initializer uses dir_.
  const std::string other_ = dir_ / "other.ini";

 private:
  std::string savedIni_;
};

TEST_F(IniTest, RoundTripWithExplicitFile) {
  WriteIniString("Main", "Name", "中文值", other_);
  WriteIniInteger("Main", "Count", -42, other_);
  WriteIniBool("Main", "On", true, other_);
  WriteIniBool("Main", "Off", false, other_);
  EXPECT_EQ(ReadIniString("Main", "Name", "def", other_), "中文值");
  EXPECT_EQ(ReadIniInteger("Main", "Count", 0, other_), -42);
  EXPECT_TRUE(ReadIniBool("Main", "On", false, other_));
  EXPECT_FALSE(ReadIniBool("Main", "Off", true, other_));
  EXPECT_FALSE(FileExists(g_IniFile));
}

TEST_F(IniTest, EmptyFileNameMeansDefaultIni) {
  WriteIniString("Main", "Name", "x");
  WriteIniInteger("Main", "Count", 7);
  WriteIniBool("Main", "On", true);
  // The byte comparison pins the layout: keys in the order written, no blanks around the equals
  // sign, CRLF after each line and true stored as 1.
  EXPECT_EQ(ReadBytes(g_IniFile), "[Main]\r\nName=x\r\nCount=7\r\nOn=1\r\n");
  EXPECT_FALSE(FileExists(other_));

  // The file is replaced without going through the helpers, so values remembered from the earlier
  // writes (x, 7, true) would show up as failures. Each default also differs from the stored
  // value, so falling back to it is noticed.
  WriteBytes(g_IniFile, "[Main]\r\nName=y\r\nCount=8\r\nOn=0\r\n");
  EXPECT_EQ(ReadIniString("Main", "Name", "def"), "y");
  EXPECT_EQ(ReadIniInteger("Main", "Count", 0), 8);
  EXPECT_FALSE(ReadIniBool("Main", "On", true));
}

TEST_F(IniTest, MissingFileOrKeyGivesDefault) {
  EXPECT_EQ(ReadIniString("Main", "Name", "def"), "def");
  EXPECT_EQ(ReadIniInteger("Main", "Count", 5), 5);
  EXPECT_TRUE(ReadIniBool("Main", "On", true));
  // Second stage: the file and the section now exist but the key does not. The "Else" lookup is
  // the reverse case, a key that is present only under another section.
  WriteBytes(g_IniFile, "[Main]\r\nOther=1\r\n");
  EXPECT_EQ(ReadIniString("Main", "Name", "def"), "def");
  EXPECT_EQ(ReadIniString("Else", "Other", "def"), "def");
  EXPECT_EQ(ReadIniInteger("Main", "Count", 5), 5);
  EXPECT_FALSE(ReadIniBool("Main", "On", false));
  EXPECT_FALSE(FileExists(other_));
}

TEST_F(IniTest, BlankKeyIsNeverReadOrWritten) {
  // A line with an empty name, which a blank key would otherwise find.
  const std::string content = "[Main]\r\n=1\r\n";
  WriteBytes(other_, content);
  // Blanks and tabs count as an empty key. A match on the "=1" line would give "1", 1 or true, and
  // each default below differs from that.
  for (const std::string& key : {std::string(), std::string(" "), std::string(" \t ")}) {
    SCOPED_TRACE("key \"" + key + "\"");
    EXPECT_EQ(ReadIniString("Main", key, "def", other_), "def");
    EXPECT_EQ(ReadIniInteger("Main", key, 5, other_), 5);
    EXPECT_FALSE(ReadIniBool("Main", key, false, other_));

    WriteIniString("Main", key, "x", other_);
    WriteIniInteger("Main", key, 9, other_);
    WriteIniBool("Main", key, false, other_);
    WriteIniValue("Main", key, "x", other_);
    EXPECT_EQ(ReadBytes(other_), content);

    // The default file does not exist at this point, so even one write that got through would
    // create it and fail the check below.
    WriteIniString("Main", key, "x");
    WriteIniInteger("Main", key, 9);
    WriteIniBool("Main", key, true);
    WriteIniValue("Main", key, "x", g_IniFile);
    EXPECT_FALSE(FileExists(g_IniFile));
  }
}

TEST_F(IniTest, BoolIsWrittenAsDigit) {
  WriteIniBool("Main", "On", true);
  WriteIniBool("Main", "Off", false);
  // Reading back as an integer with default -1 separates a stored 1 or 0 from a missing key or a
  // word such as "true", which would both give -1.
  EXPECT_EQ(ReadIniInteger("Main", "On", -1), 1);
  EXPECT_EQ(ReadIniInteger("Main", "Off", -1), 0);
}

TEST_F(IniTest, ReadIniIntegerForms) {
  struct Case {
    std::string value;
    int expected;
  };
  // Surrounding blanks are ignored, and both $ and 0x mark hexadecimal, so "$10" is 16. The whole
  // value must be a number: "12abc" gives the default -1, not 12.
  const std::vector<Case> cases = {
      {"42", 42}, {"-7", -7}, {" 42 ", 42}, {"$10", 16}, {"0x10", 16},
      {"abc", -1}, {"", -1}, {"12abc", -1}, {"1.5", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value \"" + c.value + "\"");
    WriteBytes(g_IniFile, "[Main]\r\nN=" + c.value + "\r\n");
    EXPECT_EQ(ReadIniInteger("Main", "N", -1), c.expected);
  }
}

TEST_F(IniTest, ReadIniBoolIsTrueForAnyNonZero) {
  struct Case {
    std::string value;
    bool def, expected;
  };
  // Values that are not integers yield the default, so "abc" and the empty value appear with both
  // defaults. The word "true" is such a value too: with default false it reads as false.
  const std::vector<Case> cases = {
      {"1", false, true},  {"5", false, true},   {"-1", false, true},   {"$10", false, true},
      {"0", true, false},  {"$0", true, false},  {"abc", true, true},   {"abc", false, false},
      {"", true, true},    {"", false, false},   {"true", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value \"" + c.value + "\" default " + std::to_string(c.def));
    WriteBytes(g_IniFile, "[Main]\r\nB=" + c.value + "\r\n");
    EXPECT_EQ(ReadIniBool("Main", "B", c.def), c.expected);
  }
}

TEST_F(IniTest, NamesCompareWithoutCase) {
  WriteBytes(g_IniFile, "[Main]\r\nName=x\r\n");
  EXPECT_EQ(ReadIniString("MAIN", "name", "def"), "x");
  EXPECT_EQ(ReadIniString("main", "NAME", "def"), "x");

  WriteIniString("mAiN", "nAmE", "y");
  EXPECT_EQ(ReadIniString("Main", "Name", "def"), "y");
  const std::string file = ReadBytes(g_IniFile);
  // The old value must be gone and no second section header added. Equal find and rfind results
  // rule out a duplicate line; the read above already proved that y is there.
  EXPECT_EQ(file.find("x"), std::string::npos) << file;
  EXPECT_EQ(file.find("[mAiN]"), std::string::npos) << file;
  EXPECT_EQ(file.find("=y\r\n"), file.rfind("=y\r\n")) << file;
}

TEST_F(IniTest, WritesKeepOtherLinesAndComments) {
  WriteBytes(g_IniFile,
             "; header comment\r\n"
             "[S]\r\n"
             "; inside\r\n"
             "A=1\r\n"
             "Other=keep\r\n"
             "\r\n"
             "[T]\r\n"
             "B=2\r\n");
  // The three writes cover a value replaced in place, a key appended to an existing section, and a
  // new section added at the end after a blank line.
  WriteIniString("S", "A", "9");
  WriteIniInteger("T", "C", 3);
  WriteIniBool("U", "D", true);
  EXPECT_EQ(ReadBytes(g_IniFile),
            "; header comment\r\n"
            "[S]\r\n"
            "; inside\r\n"
            "A=9\r\n"
            "Other=keep\r\n"
            "\r\n"
            "[T]\r\n"
            "B=2\r\n"
            "C=3\r\n"
            "\r\n"
            "[U]\r\n"
            "D=1\r\n");
}

TEST_F(IniTest, ReadIniSectionValuesListsKeyValueLines) {
  WriteBytes(other_,
             "[Before]\r\nZ=0\r\n"
             "[S]\r\n; comment\r\nA=1\r\nB=\r\n\r\n"
             "[T]\r\nC=3\r\n");
  TStringList list;
  // A leftover entry shows that the list is cleared before it is filled. Comments and blank lines
  // are dropped, but "B=" stays because an empty value is still a key line.
  list.Add("stale");
  ReadIniSectionValues("S", &list, other_);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"A=1", "B="}));

  ReadIniSectionValues("s", &list, other_);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"A=1", "B="}));

  // A section that is not found still empties the list, unlike the empty section name tested
  // further down.
  ReadIniSectionValues("Missing", &list, other_);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(IniTest, ReadIniSectionValuesUsesDefaultIni) {
  WriteBytes(g_IniFile, "[S]\r\nK=v\r\n");
  TStringList list;
  ReadIniSectionValues("S", &list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"K=v"}));
}

TEST_F(IniTest, ReadIniSectionValuesIgnoresEmptySectionOrNilList) {
  // The file really has a section with an empty name, so a lookup that went ahead would replace
  // "keep" with "A=1".
  WriteBytes(other_, "[]\r\nA=1\r\n[S]\r\nB=2\r\n");
  TStringList list;
  list.Add("keep");
  ReadIniSectionValues("", &list, other_);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"keep"}));
  EXPECT_NO_THROW(ReadIniSectionValues("S", nullptr, other_));
}

TEST_F(IniTest, WriteIniSectionValuesWritesInListOrderAndKeepsOtherKeys) {
  WriteBytes(other_, "[S]\r\nKeep=k\r\nA=old\r\n\r\n[T]\r\nA=t\r\n");
  TStringList list;
  list.Add("B=2");
  list.Add("a=new");
  list.Add("C=");
  WriteIniSectionValues("S", &list, other_);
  TStringList read;
  ReadIniSectionValues("S", &read, other_);
  // "a=new" takes over the place of "A=old" with the list's spelling, while B and C follow in list
  // order. Keys absent from the list, such as Keep, survive.
  EXPECT_EQ(Lines(read), (std::vector<std::string>{"Keep=k", "a=new", "B=2", "C="}));
  EXPECT_EQ(ReadIniString("T", "A", "", other_), "t");
  EXPECT_EQ(ReadIniString("S", "A", "", other_), "new");
}

TEST_F(IniTest, WriteIniSectionValuesCreatesSectionInDefaultIni) {
  TStringList list;
  list.Add("X=1");
  list.Add("Y=二");
  WriteIniSectionValues("New", &list);
  EXPECT_EQ(ReadBytes(g_IniFile), "[New]\r\nX=1\r\nY=二\r\n");
}

TEST_F(IniTest, WriteIniSectionValuesIgnoresEmptyInput) {
  const std::string content = "[S]\r\nA=1\r\n";
  WriteBytes(other_, content);
  TStringList empty, one;
  one.Add("B=2");
  WriteIniSectionValues("S", &empty, other_);
  WriteIniSectionValues("S", nullptr, other_);
  WriteIniSectionValues("", &one, other_);
  EXPECT_EQ(ReadBytes(other_), content);
  // An empty list must not create the file either, which only the default path can show here
  // because the other file already exists.
  WriteIniSectionValues("S", &empty);
  EXPECT_FALSE(FileExists(g_IniFile));
}

TEST_F(IniTest, WriteIniValueWritesNamedFile) {
  WriteIniValue("Main", "Key", "v1", other_);
  // Differs from the first write only in case, so it has to reach the same key; the read below
  // then gives v2.
  WriteIniValue("MAIN", "KEY", "v2", other_);
  WriteIniValue("Main", "Second", "中", other_);
  EXPECT_EQ(ReadIniString("Main", "Key", "", other_), "v2");
  EXPECT_EQ(ReadIniString("Main", "Second", "", other_), "中");
  EXPECT_FALSE(FileExists(g_IniFile));
}

}  // namespace
