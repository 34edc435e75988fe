// The options page of the class timetable: the page from the file and into it,
// laying the grids out anew, the courses' menus, and the errors of a missing
// or damaged file.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/xml/SimpleXml.h"
#include "shell/FormMainMessages.h"
#include "shell/FormPrefClassTable.h"
#include "shell/PubLib.h"
#include "shell/uClassTable.h"
#include "tests/LanguageFixture.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// Application services that record the message boxes asked for.
class TRecordingMessages : public TAppServices {
 public:
  // Installs itself for its own lifetime, so the code under test reaches this object through the
  // global services. Only one can be in place at a time, because the destructor installs none
  // rather than the one before.
  TRecordingMessages() { InstallAppServices(this); }
  ~TRecordingMessages() override { InstallAppServices(nullptr); }
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  // Answers 1 at once, so no real box holds up the test, and keeps the message without its
  // caption.
  int MessageBox(const std::string& Msg, const std::string&, bool) override {
    Shown.push_back(Msg);
    return 1;
  }
  std::vector<std::string> Shown;
};

// The main window's message table with its built-in texts, for its lifetime.
class TBuiltInMessages {
 public:
  TBuiltInMessages() { InstallMessageTable(&table_); }
  ~TBuiltInMessages() { InstallMessageTable(nullptr); }

 private:
  // Declared before the table, which takes its address and so must be destroyed first.
  QWidget owner_;
  TwkMsgLangRes table_{&owner_, true, BuiltInMessages()};
};

// Two morning periods, one afternoon and one evening period, Monday holding
// A, B, C and an empty evening, an unknown node and an item with a link.
const std::string kTable =
    "<rss>\r\n"
    "  <Options ClassTable=\"A;B;C\" AMs=\"2\" PMs=\"1\" NMs=\"1\" SWidth=\"40\"/>\r\n"
    "  <ColRowValue Week1=\"A;B;C;—\" Week2=\"B;—;A;C\" Week3=\"—;—;—;—\" Week4=\"—;—;—;—\" Week5=\"—;—;—;—\" "
    "Week6=\"—;—;—;—\" Week7=\"—;—;—;—\"/>\r\n"
    "  <mine>kept</mine>\r\n"
    "  <channel>\r\n"
    "    <item>\r\n"
    "      <title>old</title>\r\n"
    "      <link>http://example.invalid/</link>\r\n"
    "      <description>old</description>\r\n"
    "    </item>\r\n"
    "  </channel>\r\n"
    "</rss>\r\n";

// A cell without an item reads as empty text, and so does one outside the grid, for which
// QTableWidget gives a null item. Checks on columns that do not exist depend on this.
std::string Cell(const QTableWidget* grid, int row, int col) {
  const QTableWidgetItem* item = grid->item(row, col);
  return item ? FromQ(item->text()) : std::string();
}

void SetCell(QTableWidget* grid, int row, int col, const std::string& text) {
  // The grid takes ownership of the new item and deletes the one it replaces.
  grid->setItem(row, col, new QTableWidgetItem(ToQ(text)));
}

std::vector<std::string> MenuCaptions(const QMenu* menu) {
  std::vector<std::string> captions;
  // Reads the entry's data, which holds the course name as typed; the visible text has its
  // ampersands doubled.
  for (const QAction* entry : menu->actions()) captions.push_back(FromQ(entry->data().toString()));
  return captions;
}

class PrefClassTableTest : public testing::Test {
 protected:
  // The page is already built when these paths are set, so it has to read them on loading and
  // saving. The Res folder is only named, not created: no shipped file exists until a test writes
  // one.
  void SetUp() override {
    g_ResPath = dir / "Res/";
    g_ClassTableFile = dir / "Data/ClassTable.xml";
    ForceDirectories(dir / "Data");
  }
  void TearDown() override { ResetPubLibVariables(); }

  // The file's first Options or ColRowValue attribute, or an item's child.
  static std::string Attribute(const std::string& file, const char* node, const char* name) {
    // Reads the saved file back from disk with the document prepared by the same helper,
    // independently of what the page holds in memory.
    xml::TXmlDocument doc;
    PrepareClassTableDocument(doc);
    doc.LoadFromFile(file);
    return doc.Root()->Items().ItemNamed(node)->Properties().Value(name);
  }
  static std::string ItemText(const std::string& file, int index, const char* child) {
    xml::TXmlDocument doc;
    PrepareClassTableDocument(doc);
    doc.LoadFromFile(file);
    xml::TXmlElem* channel = doc.Root()->Items().ItemNamed("channel");
    return channel->Items().Item(index)->Items().Value(child);
  }

  // The order matters: the texts and the message recorder are in place before the page is built
  // and are removed after it is destroyed.
  TempDir dir;
  TBuiltInMessages texts;
  TRecordingMessages messages;
  TPrefClassTable page;
};

TEST_F(PrefClassTableTest, LoadingFillsTheSpinsTheMemoAndTheGrids) {
  WriteBytes(g_ClassTableFile, kTable);
  page.LoadPage();
  EXPECT_TRUE(messages.Shown.empty());
  EXPECT_EQ(page.se1->value(), 2);
  EXPECT_EQ(page.se2->value(), 1);
  EXPECT_EQ(page.se3->value(), 1);
  EXPECT_EQ(page.se4->value(), 40);
  EXPECT_EQ(FromQ(page.bsmo->toPlainText()), "A\nB\nC");
  // One column more than the periods, 2 + 1 = 3 for the morning, because column 0 is a hidden one.
  // Period n of a grid thus stands in column n.
  EXPECT_EQ(page.bslv2->columnCount(), 3);
  EXPECT_EQ(page.bslv3->columnCount(), 2);
  EXPECT_EQ(page.bslv4->columnCount(), 2);
  for (QTableWidget* grid : {page.bslv2, page.bslv3, page.bslv4}) {
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->columnWidth(1), 40);
  }
  // Periods times the column width plus 5: 85 for the two mornings, 45 for the single afternoon.
  EXPECT_EQ(page.pnlAM->width(), 2 * 40 + 5);
  EXPECT_EQ(page.pnlPM->width(), 40 + 5);
  // Rows are weekdays from Monday and a day's entries run on through the three grids. Monday's
  // "A;B;C;—" puts A and B in morning columns 1 and 2, C in the afternoon and the dash in the
  // evening.
  EXPECT_EQ(Cell(page.bslv2, 0, 1), "A");
  EXPECT_EQ(Cell(page.bslv2, 0, 2), "B");
  EXPECT_EQ(Cell(page.bslv3, 0, 1), "C");
  EXPECT_EQ(Cell(page.bslv4, 0, 1), "—");
  EXPECT_EQ(Cell(page.bslv3, 1, 1), "A");
  EXPECT_EQ(Cell(page.bslv4, 1, 1), "C");
  std::vector<std::string> days;
  for (int row = 0; row < 7; ++row) days.push_back(Cell(page.bslv1, row, 0));
  EXPECT_EQ(days, (std::vector<std::string>{"周一", "周二", "周三", "周四", "周五", "周六", "周日"}));
}

TEST_F(PrefClassTableTest, SavingTheExampleWritesItsListTitleAndDescriptionAndKeepsTheRest) {
  WriteBytes(g_ClassTableFile, kTable);
  page.LoadPage();
  // An emptied cell must come back as a dash, so that the day still lists four entries.
  SetCell(page.bslv4, 0, 1, "");
  ASSERT_TRUE(page.SavePage());
  EXPECT_EQ(Attribute(g_ClassTableFile, "ColRowValue", "Week1"), "A;B;C;—");
  // Each course is followed by a space and the three parts of the day are parted by bars: A and B,
  // then C, then the dash of the empty evening.
  EXPECT_EQ(ItemText(g_ClassTableFile, 0, "title"), "周一：A B |C |— ");
  EXPECT_EQ(ItemText(g_ClassTableFile, 0, "description"), "周一：\r上午:A B \r下午:C \r晚上:— ");
  EXPECT_EQ(ItemText(g_ClassTableFile, 0, "link"), "http://example.invalid/");
  const std::string bytes = ReadBytes(g_ClassTableFile);
  // The line breaks are written as character references, because an XML parser turns a bare
  // carriage return into a line feed on reading.
  EXPECT_NE(bytes.find("<description>周一：&#13;上午:A B &#13;下午:C &#13;晚上:— </description>"), std::string::npos);
  EXPECT_EQ(bytes.find('\r' + std::string("上午")), std::string::npos) << "no bare CR in the file";
  EXPECT_NE(bytes.find("<mine>kept</mine>"), std::string::npos);
  EXPECT_EQ(Attribute(g_ClassTableFile, "Options", "ClassTable"), "A;B;C");
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(PrefClassTableTest, AThirdMorningPeriodAddsAnEmptyColumnWrittenAsADashOnEveryDay) {
  WriteBytes(g_ClassTableFile, kTable);
  page.LoadPage();
  // The spin box alone changes nothing; the grids are laid out anew when the button is clicked.
  page.se1->setValue(3);
  page.btn2->click();
  EXPECT_EQ(page.bslv2->columnCount(), 4);
  EXPECT_EQ(page.pnlAM->width(), 3 * 40 + 5);
  EXPECT_EQ(Cell(page.bslv2, 0, 1), "A") << "covered cells keep their text";
  EXPECT_EQ(Cell(page.bslv2, 0, 3), "");
  ASSERT_TRUE(page.SavePage());
  EXPECT_EQ(Attribute(g_ClassTableFile, "Options", "AMs"), "3");
  // The new dash goes in at the end of the morning, third of five entries, and pushes C and the
  // evening one place on.
  EXPECT_EQ(Attribute(g_ClassTableFile, "ColRowValue", "Week1"), "A;B;—;C;—");
  EXPECT_EQ(Attribute(g_ClassTableFile, "ColRowValue", "Week2"), "B;—;—;A;C");
  for (int day = 3; day <= 7; ++day)
    EXPECT_EQ(Attribute(g_ClassTableFile, "ColRowValue", ("Week" + std::to_string(day)).c_str()), "—;—;—;—;—");
  // Fewer periods again: the cells the grid no longer covers are left out.
  page.se1->setValue(1);
  page.btn2->click();
  ASSERT_TRUE(page.SavePage());
  // One period in each part leaves three entries: A, C and the dash. B stood in morning column 2,
  // which is no longer covered.
  EXPECT_EQ(Attribute(g_ClassTableFile, "ColRowValue", "Week1"), "A;C;—");
}

TEST_F(PrefClassTableTest, ACourseFromAnyMenuGoesIntoItsGridAtTheCellSelectedLastInAnyGrid) {
  WriteBytes(g_ClassTableFile, kTable);
  page.LoadPage();
  // Fills the three menus from the course list, so that the indexes used below stand for A, B and
  // C.
  page.actAddClassMenuExecute();
  // The three grids share one remembered cell. Row 3, column 2 is chosen in the morning grid, but
  // the afternoon menu writes to its own grid, which ends at column 1, so nothing is entered.
  page.bslv2->setCurrentCell(3, 2);
  page.bsSkinPMClassTable2->actions().at(1)->trigger();
  EXPECT_EQ(Cell(page.bslv3, 3, 2), "") << "the afternoon grid has no column 2";
  page.bslv4->setCurrentCell(4, 1);
  page.bsSkinPMClassTable2->actions().at(1)->trigger();
  EXPECT_EQ(Cell(page.bslv3, 4, 1), "B");
  EXPECT_EQ(Cell(page.bslv4, 4, 1), "—") << "only the menu's own grid changes";
  // The handler takes the column first and then the row, the reverse of setCurrentCell: this
  // selects row 5, column 2.
  page.bslv2SelectCell(2, 5);
  page.bsSkinPMClassTable->actions().at(2)->trigger();
  page.bsSkinPMClassTable3->actions().at(0)->trigger();
  EXPECT_EQ(Cell(page.bslv2, 5, 2), "C");
  EXPECT_EQ(Cell(page.bslv4, 5, 2), "") << "the evening grid has no column 2";
}

TEST_F(PrefClassTableTest, CoursesTypedIntoTheMemoReachTheMenusOnTheButtonOrWhenShownAgain) {
  // The line break at the end must not produce an empty third entry.
  page.bsmo->setPlainText(QStringLiteral("Maths\nR&D\n"));
  page.bsSkinButton1->click();
  for (const QMenu* menu : {page.bsSkinPMClassTable, page.bsSkinPMClassTable2, page.bsSkinPMClassTable3})
    EXPECT_EQ(MenuCaptions(menu), (std::vector<std::string>{"Maths", "R&D"}));
  // Qt takes a single ampersand in an action's text as the mark of a shortcut letter, so it is
  // doubled for display.
  EXPECT_EQ(page.bsSkinPMClassTable->actions().at(1)->text(), QStringLiteral("R&&D")) << "no accelerator";
  page.bsmo->setPlainText(QStringLiteral("Art"));
  page.show();
  page.hide();
  // Typed while the page is hidden, the new course stays out of the menus until the page is shown
  // again.
  page.bsmo->appendPlainText(QStringLiteral("Music"));
  EXPECT_EQ(MenuCaptions(page.bsSkinPMClassTable3), std::vector<std::string>{"Art"});
  page.show();
  EXPECT_EQ(MenuCaptions(page.bsSkinPMClassTable3), (std::vector<std::string>{"Art", "Music"}));
}

TEST_F(PrefClassTableTest, SemicolonsInCoursesAndCellsBecomeFullWidthSoNoPeriodShifts) {
  WriteBytes(g_ClassTableFile, kTable);
  page.LoadPage();
  page.bsmo->setPlainText(ToQ("A;1\nB"));
  // The semicolon separates entries in the file. Left as it is, Monday would read A, 1, B, C and a
  // dash: B would slip into the afternoon and C into the evening.
  SetCell(page.bslv2, 0, 1, "A;1");
  ASSERT_TRUE(page.SavePage());
  EXPECT_EQ(Attribute(g_ClassTableFile, "Options", "ClassTable"), "A；1;B");
  EXPECT_EQ(Attribute(g_ClassTableFile, "ColRowValue", "Week1"), "A；1;B;C;—");
  // A second page reads the file again, to show that the replaced character survives and C is
  // still in the afternoon.
  TPrefClassTable again;
  again.LoadPage();
  EXPECT_EQ(Cell(again.bslv2, 0, 1), "A；1");
  EXPECT_EQ(Cell(again.bslv3, 0, 1), "C");
  EXPECT_EQ(FromQ(again.bsmo->toPlainText()), "A；1\nB");
}

TEST_F(PrefClassTableTest, SavingWithoutTheDataFileStartsFromTheShippedOne) {
  ForceDirectories(g_ResPath);
  WriteBytes(g_ResPath + "ClassTable.xml", kTable);
  // The page is not loaded first, so the layout is set by hand: one morning period and none later,
  // which makes a day a single entry.
  page.se1->setValue(1);
  page.se2->setValue(0);
  page.se3->setValue(0);
  page.btn2->click();
  SetCell(page.bslv2, 0, 1, "Mine");
  ASSERT_TRUE(page.SavePage());
  EXPECT_EQ(Attribute(g_ClassTableFile, "ColRowValue", "Week1"), "Mine");
  // The bars stay even when the afternoon and evening have no periods.
  EXPECT_EQ(ItemText(g_ClassTableFile, 0, "title"), "周一：Mine ||");
  EXPECT_NE(ReadBytes(g_ClassTableFile).find("<mine>kept</mine>"), std::string::npos);
  EXPECT_EQ(ReadBytes(g_ResPath + "ClassTable.xml"), kTable) << "the shipped file stays";
  EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(PrefClassTableTest, AMissingOrDamagedFileLeavesThePageAndWritesNothing) {
  struct Case {
    const char* name;
    std::string bytes;  // "-": no file at all, and none shipped
  };
  const std::vector<Case> cases = {
      {"missing", "-"},
      {"not XML", "<rss><Options"},
      {"no ColRowValue", "<rss><Options ClassTable=\"A\" AMs=\"1\" PMs=\"0\" NMs=\"0\" SWidth=\"9\"/></rss>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what the case before wrote, so that the first kind of case really has no file.
    DeleteFile(g_ClassTableFile);
    if (c.bytes != "-") WriteBytes(g_ClassTableFile, c.bytes);
    messages.Shown.clear();
    // A new page for each case; its spin values are compared with the fixture's page, which this
    // test never loads.
    TPrefClassTable fresh;
    fresh.bsmo->setPlainText(QStringLiteral("Designed"));
    fresh.LoadPage();
    ASSERT_EQ(messages.Shown.size(), 1u);
    // Searching backwards from position 0 tests for a prefix, so details of the error may follow
    // the fixed sentence.
    EXPECT_EQ(messages.Shown[0].rfind("The class timetable could not be read.", 0), 0u) << messages.Shown[0];
    EXPECT_EQ(fresh.se1->value(), page.se1->value()) << "the page stays as designed";
    EXPECT_EQ(FromQ(fresh.bsmo->toPlainText()), "Designed");
    // Saving builds on the existing file to keep its other nodes. One that cannot be read
    // therefore makes it fail, and the damaged bytes must stay as they were.
    EXPECT_FALSE(fresh.SavePage());
    ASSERT_EQ(messages.Shown.size(), 2u);
    EXPECT_EQ(messages.Shown[1].rfind("The class timetable could not be saved.", 0), 0u) << messages.Shown[1];
    if (c.bytes == "-")
      EXPECT_FALSE(FileExists(g_ClassTableFile));
    else
      EXPECT_EQ(ReadBytes(g_ClassTableFile), c.bytes);
  }
}

TEST_F(PrefClassTableTest, ADayListingTooFewPeriodsEndsTheLoadingThere) {
  std::string table = kTable;
  // Tuesday now lists two entries where the layout asks for 2 + 1 + 1 = 4.
  table.replace(table.find("B;—;A;C"), std::string("B;—;A;C").size(), "B;—");
  WriteBytes(g_ClassTableFile, table);
  EXPECT_FALSE(page.LoadClassTable(g_ClassTableFile));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_NE(messages.Shown[0].find("Week2"), std::string::npos) << messages.Shown[0];
  // Days are filled in order and nothing is rolled back: Monday is complete, Tuesday's two entries
  // cover its mornings, and loading ends when the afternoon asks for a third.
  EXPECT_EQ(Cell(page.bslv2, 0, 1), "A") << "Monday was filled";
  EXPECT_EQ(Cell(page.bslv2, 1, 2), "—") << "Tuesday's mornings were filled";
  EXPECT_EQ(Cell(page.bslv3, 1, 1), "") << "Tuesday's afternoon was not";
  EXPECT_EQ(page.se1->value(), 2);
}

TEST(PrefClassTableLanguage, ThePageTakesTheMainWindowsLanguageFile) {
  struct Case {
    const char* language;
    const char* group;
    const char* button;
    const char* hint;
    const char* saveFailed;
  };
  for (const Case& c : {Case{"Chinese", "课程名称", "保存课程名", "右键选择课程名", "课程表无法保存。"},
                        Case{"Chinese Traditional", "課程名稱", "保存課程名", "右鍵選擇課程名", "課程表無法保存。"},
                        Case{"English", "Course names", "Save course names", "Right-click to choose a course",
                             "The class timetable could not be saved."}}) {
    SCOPED_TRACE(c.language);
    // The language and its messages must be in place before the page is constructed, since its
    // captions are checked without any further call to it.
    TLanguageFixture language(ShippedLanguage(c.language));
    language.ReadMessages();
    TPrefClassTable page;
    EXPECT_EQ(GetLangString("rsClassTableSaveFailed"), c.saveFailed);
    EXPECT_EQ(FromQ(page.grpCourses->title()), c.group);
    EXPECT_EQ(FromQ(page.bsSkinButton1->text()), c.button);
    EXPECT_EQ(FromQ(page.bslv3->toolTip()), c.hint);
    // The page is never shown, so isVisible() would be false for each of its controls; isHidden()
    // tells that this button was hidden on purpose.
    EXPECT_TRUE(page.bsSkinButton2->isHidden());
  }
}

}  // namespace
