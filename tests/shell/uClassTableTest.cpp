// The class timetable file: the days' lists, titles and descriptions, the
// settings read and refused, and a document written with its other nodes kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xml/SimpleXml.h"
#include "shell/uClassTable.h"
#include "tests/TestSupport.h"

namespace {

// A timetable with an unknown node in each place the page does not write.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
    "<!-- kept -->\r\n"
    "<rss version=\"2.0\">\r\n"
    "  <Options ClassTable=\"A;B\" AMs=\"2\" PMs=\"1\" NMs=\"1\" SWidth=\"40\" Color=\"red\"/>\r\n"
    "  <ColRowValue Week1=\"A;B;C;—\" Week2=\"x\" Extra=\"1\"/>\r\n"
    "  <mine a=\"1\">text &amp; more</mine>\r\n"
    "  <channel>\r\n"
    "    <title>课程表</title>\r\n"
    "    <item>\r\n"
    "      <title>old</title>\r\n"
    "      <guid>g1</guid>\r\n"
    "      <description>old</description>\r\n"
    "    </item>\r\n"
    "    <item>\r\n"
    "      <description>only a description</description>\r\n"
    "    </item>\r\n"
    "  </channel>\r\n"
    "</rss>\r\n";

// Prepares the document before parsing, as the test of the shipped file does too, and returns the
// caller's own object so that the call can be nested in a read or a write.
xml::TXmlDocument& Load(xml::TXmlDocument& doc, const std::string& text) {
  PrepareClassTableDocument(doc);
  doc.LoadFromString(text);
  return doc;
}

// Monday has one entry for each of the 2 + 1 + 1 periods, the last one blank. The other six days
// stay empty lists, which the writer must fill with dashes.
TClassTable Example() {
  TClassTable table;
  table.Courses = {"A", "B", "C"};
  table.AMs = 2;
  table.PMs = 1;
  table.NMs = 1;
  table.SWidth = 40;
  table.Days[0] = {"A", "B", "C", ""};
  return table;
}

// The counts cut the day's list into parts: AMs = 2 takes A and B, PMs = 1 takes C, and NMs = 1
// takes the blank, shown as a dash. A space follows every period; the title puts "|" between the
// parts, the description a CR before each.
TEST(ClassTableTest, MondaysListTitleAndDescriptionOfTheExample) {
  const TClassDayText monday = ClassDayText(Example(), 0);
  EXPECT_EQ(monday.Week, "A;B;C;—");
  EXPECT_EQ(monday.Title, "周一：A B |C |— ");
  EXPECT_EQ(monday.Description, "周一：\r上午:A B \r下午:C \r晚上:— ");
  // A day without courses has "—" in every period, each part still closed.
  const TClassDayText sunday = ClassDayText(Example(), 6);
  EXPECT_EQ(sunday.Week, "—;—;—;—");
  EXPECT_EQ(sunday.Title, "周日：— — |— |— ");
  EXPECT_EQ(sunday.Description, "周日：\r上午:— — \r下午:— \r晚上:— ");
}

// The stored lists use ";" as their separator, so one inside a name has to become the full-width
// form. Blank means nothing but white space: " A " keeps its spaces. ClassText makes the same
// replacement but leaves an empty text empty.
TEST(ClassTableTest, PeriodsAreDashesWhenBlankAndSemicolonsBecomeFullWidth) {
  struct Case {
    std::string cell, period;
  };
  for (const Case& c : {Case{"", "—"}, Case{"  ", "—"}, Case{"\t", "—"}, Case{"数学", "数学"}, Case{" A ", " A "},
                        Case{"A;B", "A；B"}, Case{";", "；"}, Case{"语;文;", "语；文；"}}) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(PeriodText(c.cell), c.period);
  }
  EXPECT_EQ(ClassText(""), "");
  EXPECT_EQ(ClassText("体育;课"), "体育；课");
}

// Written with a plain semicolon, "R;D" would read back as two periods and push B, C and E one
// place on. With the full-width one, Monday is stored as four entries and reads back as four; the
// name keeps the full-width sign.
TEST(ClassTableTest, ACourseWithASemicolonKeepsTheLaterPeriodsInPlace) {
  TClassTable table = Example();
  table.Courses = {"R;D", "E"};
  table.Days[0] = {"R;D", "B", "C", "E"};
  xml::TXmlDocument doc;
  WriteClassTable(Load(doc, kDocument), table);
  const TClassTable back = ReadClassTable(doc);
  EXPECT_EQ(back.Courses, (std::vector<std::string>{"R；D", "E"}));
  EXPECT_EQ(back.Days[0], (std::vector<std::string>{"R；D", "B", "C", "E"}));
}

// Reading does not tidy the lists: a stored dash stays a dash instead of turning blank, Tuesday's
// single "x" is not padded to four periods, and a missing Week3 gives an empty list.
TEST(ClassTableTest, ReadingGivesTheSettingsAndTheDaysListsAsStored) {
  xml::TXmlDocument doc;
  const TClassTable table = ReadClassTable(Load(doc, kDocument));
  EXPECT_EQ(table.Courses, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(table.AMs, 2);
  EXPECT_EQ(table.PMs, 1);
  EXPECT_EQ(table.NMs, 1);
  EXPECT_EQ(table.SWidth, 40);
  EXPECT_EQ(table.Days[0], (std::vector<std::string>{"A", "B", "C", "—"}));
  EXPECT_EQ(table.Days[1], std::vector<std::string>{"x"});
  EXPECT_TRUE(table.Days[2].empty());
}

TEST(ClassTableTest, DocumentsWithoutTheirNodesOrWithBadCountsAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    bool nodesMissing = false;  // nothing can be written either
  };
  const std::string weeks = "<ColRowValue Week1=\"a\"/>";
  // The first three lack a node the page needs, or have both under a root other than rss. The rest
  // have their nodes but a setting that is missing, no whole number, or out of range, such as 11
  // or -1 periods.
  const std::vector<Case> cases = {
      {"no Options", "<rss>" + weeks + "</rss>", true},
      {"no ColRowValue", "<rss><Options ClassTable=\"a\" AMs=\"1\" PMs=\"1\" NMs=\"1\" SWidth=\"4\"/></rss>", true},
      {"another root", "<feed><Options AMs=\"1\" PMs=\"1\" NMs=\"1\" SWidth=\"4\"/>" + weeks + "</feed>", true},
      {"AMs no number", "<rss><Options AMs=\"two\" PMs=\"1\" NMs=\"1\" SWidth=\"4\"/>" + weeks + "</rss>"},
      {"PMs missing", "<rss><Options AMs=\"1\" NMs=\"1\" SWidth=\"4\"/>" + weeks + "</rss>"},
      {"NMs too many", "<rss><Options AMs=\"1\" PMs=\"1\" NMs=\"11\" SWidth=\"4\"/>" + weeks + "</rss>"},
      {"AMs negative", "<rss><Options AMs=\"-1\" PMs=\"1\" NMs=\"1\" SWidth=\"4\"/>" + weeks + "</rss>"},
      {"SWidth no number", "<rss><Options AMs=\"1\" PMs=\"1\" NMs=\"1\" SWidth=\"4.5\"/>" + weeks + "</rss>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    xml::TXmlDocument doc;
    Load(doc, c.text);
    // Taken before the calls, to show that a refused write has not changed part of the document
    // before it threw.
    const std::string before = doc.SaveToString();
    EXPECT_THROW(ReadClassTable(doc), EClassTable);
    if (c.nodesMissing) {
      EXPECT_THROW(WriteClassTable(doc, Example()), EClassTable);
      EXPECT_EQ(doc.SaveToString(), before);
    }
  }
}

TEST(ClassTableTest, WritingChangesOnlyThePagesNodesAndWritesCarriageReturnsAsReferences) {
  xml::TXmlDocument doc;
  WriteClassTable(Load(doc, kDocument), Example());
  const std::string text = doc.SaveToString();
  // Attributes already there keep their places, so Week3 to Week7 come after Extra. The second
  // item had no title and gets none, and no items are added for the five days without one. The CRs
  // must be written as references, since an XML parser turns a literal CR into a line feed.
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
      "<!-- kept -->\r\n"
      "<rss version=\"2.0\">\r\n"
      "  <Options ClassTable=\"A;B;C\" AMs=\"2\" PMs=\"1\" NMs=\"1\" SWidth=\"40\" Color=\"red\"/>\r\n"
      "  <ColRowValue Week1=\"A;B;C;—\" Week2=\"—;—;—;—\" Extra=\"1\" Week3=\"—;—;—;—\" Week4=\"—;—;—;—\" "
      "Week5=\"—;—;—;—\" Week6=\"—;—;—;—\" Week7=\"—;—;—;—\"/>\r\n"
      "  <mine a=\"1\">text &amp; more</mine>\r\n"
      "  <channel>\r\n"
      "    <title>课程表</title>\r\n"
      "    <item>\r\n"
      "      <title>周一：A B |C |— </title>\r\n"
      "      <guid>g1</guid>\r\n"
      "      <description>周一：&#13;上午:A B &#13;下午:C &#13;晚上:— </description>\r\n"
      "    </item>\r\n"
      "    <item>\r\n"
      "      <description>周二：&#13;上午:— — &#13;下午:— &#13;晚上:— </description>\r\n"
      "    </item>\r\n"
      "  </channel>\r\n"
      "</rss>\r\n";
  EXPECT_EQ(text, expected);
  // Read back, the descriptions hold their CRs again.
  xml::TXmlDocument back;
  Load(back, text);
  xml::TXmlElem* item = back.Root()->Items().ItemNamed("channel")->Items().ItemNamed("item");
  EXPECT_EQ(item->Items().ItemNamed("description")->Value(), "周一：\r上午:A B \r下午:C \r晚上:— ");
}

TEST(ClassTableTest, ItemsAfterTheSeventhStayAsTheyAre) {
  std::string items;
  for (int i = 1; i <= 8; ++i)
    items += "<item><title>t" + std::to_string(i) + "</title><description>d</description></item>";
  xml::TXmlDocument doc;
  // The document's own counts differ from the table's, and the table's win: Sunday's title below
  // has two morning dashes although AMs was 0 here.
  Load(doc, "<rss><Options AMs=\"0\" PMs=\"1\" NMs=\"0\" SWidth=\"4\"/><ColRowValue/><channel>" + items +
                "</channel></rss>");
  WriteClassTable(doc, Example());
  const xml::TXmlElems& channel = doc.Root()->Items().ItemNamed("channel")->Items();
  ASSERT_EQ(channel.Count(), 8);
  // Index 6 is Sunday, the last day written; index 7 has no day and keeps its texts.
  EXPECT_EQ(channel.Item(6)->Items().Value("title"), "周日：— — |— |— ");
  EXPECT_EQ(channel.Item(7)->Items().Value("title"), "t8");
  EXPECT_EQ(channel.Item(7)->Items().Value("description"), "d");
}

TEST(ClassTableTest, TheShippedTimetableReadsWithAWeekOfItems) {
  xml::TXmlDocument doc;
  PrepareClassTableDocument(doc);
  doc.LoadFromFile(ResourceFile("Res/ClassTable.xml"));
  const TClassTable table = ReadClassTable(doc);
  ASSERT_FALSE(table.Courses.empty());
  const int periods = table.AMs + table.PMs + table.NMs;
  EXPECT_GT(periods, 0);
  const xml::TXmlElems& channel = doc.Root()->Items().ItemNamed("channel")->Items();
  int item = 0;
  for (int i = 0; i < channel.Count(); ++i) {
    // The channel has other children, such as its own title, so the days are counted by item and
    // not by i.
    if (channel.Item(i)->Name() != "item") continue;
    // Stops the test before an eighth item could index past the end of Days.
    ASSERT_LT(item, ClassDays);
    // The shipped texts are those the page writes for the shipped days.
    SCOPED_TRACE(item);
    EXPECT_EQ(int(table.Days[size_t(item)].size()), periods);
    const TClassDayText text = ClassDayText(table, item);
    // Joins the stored periods with ";" again, to compare them with the list the page would write.
    // The separator goes before every period but the first.
    EXPECT_EQ(text.Week, [&] {
      std::string week;
      for (const std::string& p : table.Days[size_t(item)]) week += (week.empty() ? "" : ";") + p;
      return week;
    }());
    EXPECT_EQ(channel.Item(i)->Items().Value("title"), text.Title);
    EXPECT_EQ(channel.Item(i)->Items().Value("description"), text.Description);
    ++item;
  }
  // With the limit in the loop this means exactly one item for each day; fewer would otherwise
  // pass unnoticed.
  EXPECT_EQ(item, ClassDays);
}

}  // namespace
