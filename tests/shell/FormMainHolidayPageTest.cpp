// The holiday page over a holiday file in a fresh folder: the filter, the
// rows' texts, check marks written to the file at once, holidays told apart
// by their line, the editors and the delete confirmation answered from queued
// calls, select all and invert, and the file written when the run ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>
#include <string>
#include <vector>

#include "events/FormNewHoliday.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "shell/uEventPages.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

namespace {

// Six lines but five holidays: the blank line at index 1 gives no row, so from row 1 on a row's
// line index is one higher than its row. The two Twins share a caption and differ in date and
// mark, and the last entry is given by week and weekday, not by a day number.
const char* const kFile =
    "1.1=Caption=New Year\r\n"
    "\r\n"
    "8.15=Caption=Moon,isLunar=1\r\n"
    "5.1=Caption=Twin,Enabled=0\r\n"
    "6.1=Caption=Twin\r\n"
    "10=Caption=Last Sunday,Week=5,Day=7\r\n";

// The program's folders point at the test's folder while it lives; declared
// before the window, so the window's last save still lands there.
struct TFolders {
  // The variables are reset first, since a reset after the assignments would undo the paths. The
  // holiday file is written last and is in place before a window built after this object reads it.
  explicit TFolders(const TempDir& dir) {
    ResetPubLibVariables();
    ResetSettingVariables();
    g_PageHooks = {};
    g_AppPath = dir.Path();
    g_DataPath = dir.Path();
    g_ResPath = dir / "Res/";
    WriteBytes(dir / "Holidays.dat", kFile);
  }
  // The holiday lists are global and are reloaded by the page, so the contents from before the
  // test are put back.
  ~TFolders() {
    SolarHolidayList.Assign(solar);
    LunarHolidayList.Assign(lunar);
    g_PageHooks = {};
    ResetPubLibVariables();
    ResetSettingVariables();
  }
  // Copies taken before the constructor's body runs, and so before a window of the test can reload
  // the lists.
  TStringList solar = SolarHolidayList, lunar = LunarHolidayList;
};

class HolidayPageTest : public testing::Test {
 protected:
  // Runs the delayed part of the startup by hand, then opens the holiday page, so each test begins
  // with the list filled from the file.
  HolidayPageTest() {
    form.DeferredStartup();
    form.SelectPage(4);
  }

  std::string File() { return ReadBytes(dir / "Holidays.dat"); }
  int Rows() { return form.lvHolidays->topLevelItemCount(); }
  // The row must exist: the tree answers null for an index outside its rows. Row numbers follow
  // the current filter, so the same number can mean another holiday after a filter change.
  QTreeWidgetItem* Row(int i) { return form.lvHolidays->topLevelItem(i); }
  // Captions and their marks: "New Year+ Twin- ".
  std::string Shown() {
    std::string s;
    // Every entry ends with a space, the last one too, so the expected strings do as well.
    for (int i = 0; i < Rows(); ++i) s += FromQ(Row(i)->text(0)) + (Row(i)->checkState(0) == Qt::Checked ? "+ " : "- ");
    return s;
  }
  std::string Status(int panel) {
    return FromQ(form.statusBar()->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel%1").arg(panel))->text());
  }
  // Replaces the selection, it does not add to it; an empty list clears it.
  void Select(std::initializer_list<int> rows) {
    form.lvHolidays->clearSelection();
    for (int i : rows) Row(i)->setSelected(true);
  }
  bool AnswerEditor(const std::function<void()>& action, const std::function<void(TFrmNewHoliday&)>& act) {
    return AnswerDialog<TFrmNewHoliday>(
        [&] {
          action();
          return true;
        },
        act);
  }

  // The order matters: the window goes first and may still save, then the program's variables are
  // reset, and the folder goes last.
  TempDir dir;
  TFolders folders{dir};
  PagedFrmMain form;
};

TEST_F(HolidayPageTest, ThePageListsEveryDefinitionWithItsTextsAndCountsTheRows) {
  ASSERT_EQ(form.RzPManager->currentWidget()->findChild<vcl::TListView*>(QStringLiteral("lvHolidays")),
            form.lvHolidays);
  EXPECT_EQ(Shown(), "New Year+ Moon+ Twin- Twin+ Last Sunday+ ");
  EXPECT_EQ(Status(1), "Records:");
  EXPECT_EQ(Status(2), "5");
  struct Case {
    int row;
    const char *date, *startYear, *lunar;
  };
  // One row of each kind: a fixed solar date, a lunar date, and a weekday rule, where month 10
  // with Week=5 and Day=7 reads as the last Sunday of October.
  for (const Case& c :
       {Case{0, "January 1", "", ""}, Case{1, "August 15", "", "Lunar"}, Case{4, "October Last星期日", "", ""}}) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(FromQ(Row(c.row)->text(1)), c.date);
    EXPECT_EQ(FromQ(Row(c.row)->text(2)), c.startYear);
    EXPECT_EQ(FromQ(Row(c.row)->text(3)), c.lunar);
  }
}

// With a filter on, row numbers and file lines no longer correspond, so a change made in the
// filtered list has to find its own line.
TEST_F(HolidayPageTest, TheFilterListsOnlyLunarOrSolarLinesAndBlankLinesAreSavedAgain) {
  form.miLunarHoliday->trigger();
  EXPECT_EQ(form.HolidayFilter, 2);
  EXPECT_EQ(Shown(), "Moon+ ");
  EXPECT_EQ(Status(2), "1");
  EXPECT_TRUE(form.miLunarHoliday->isChecked());
  EXPECT_FALSE(form.miAllHoliday->isChecked());

  // Row 0 is now Moon, the third line of the file. Taking the row number as the line would have
  // disabled New Year. The lines the filter hides, and the blank one, must be written back
  // unchanged.
  Row(0)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(File(),
            "1.1=Caption=New Year\r\n\r\n8.15=Caption=Moon,isLunar=1,Enabled=0\r\n5.1=Caption=Twin,Enabled=0\r\n"
            "6.1=Caption=Twin\r\n10=Caption=Last Sunday,Week=5,Day=7\r\n");

  form.miSolarHoliday->trigger();
  EXPECT_EQ(Shown(), "New Year+ Twin- Twin+ Last Sunday+ ");
  form.miAllHoliday->trigger();
  EXPECT_EQ(Rows(), 5);
}

TEST_F(HolidayPageTest, ACheckMarkIsInTheFileAtOnceAndTheHolidayListsFollow) {
  // Emptied so that finding Moon in it later proves a reload and is not a leftover.
  LunarHolidayList.Clear();
  Row(0)->setCheckState(0, Qt::Unchecked);
  // The first line with its line end is exactly 32 characters long.
  EXPECT_EQ(File().substr(0, 32), "1.1=Caption=New Year,Enabled=0\r\n");
  EXPECT_EQ((*g_HolidayEnabled)[0], "New Year=0");
  // A disabled holiday leaves the list altogether, so neither spelling of its line may be found.
  EXPECT_EQ(SolarHolidayList.IndexOf("1.1=Caption=New Year,Enabled=0"), -1);
  EXPECT_EQ(SolarHolidayList.IndexOf("1.1=Caption=New Year"), -1);
  EXPECT_EQ(LunarHolidayList.IndexOf("8.15=Caption=Moon,isLunar=1"), 0) << "reloaded from the file";

  Row(0)->setCheckState(0, Qt::Checked);
  // Checking the row again removes the Enabled part and does not write Enabled=1, so the file is
  // back to its first contents byte for byte.
  EXPECT_EQ(File(), kFile);
  EXPECT_EQ((*g_HolidayEnabled)[0], "New Year=1");
  EXPECT_GE(SolarHolidayList.IndexOf("1.1=Caption=New Year"), 0);
}

// The marks of the two Twins are swapped, then the second is deleted. A search by caption would
// hit the first Twin, dated 5.1, both times.
TEST_F(HolidayPageTest, TwoHolidaysWithOneCaptionAreToldApartByTheirLine) {
  Row(3)->setCheckState(0, Qt::Unchecked);
  Row(2)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(File(),
            "1.1=Caption=New Year\r\n\r\n8.15=Caption=Moon,isLunar=1\r\n5.1=Caption=Twin\r\n"
            "6.1=Caption=Twin,Enabled=0\r\n10=Caption=Last Sunday,Week=5,Day=7\r\n");

  BoxAnswerer ok(QMessageBox::AcceptRole);
  Select({3});
  form.actHoliday_DelExecute();
  EXPECT_EQ(ok.texts, std::vector<std::string>{"Are you sure delete this holiday?"});
  EXPECT_EQ(File(),
            "1.1=Caption=New Year\r\n\r\n8.15=Caption=Moon,isLunar=1\r\n5.1=Caption=Twin\r\n"
            "10=Caption=Last Sunday,Week=5,Day=7\r\n");
  EXPECT_EQ(Shown(), "New Year+ Moon+ Twin+ Last Sunday+ ");
  // This list runs parallel to the file's lines, so the blank line has the entry "=1", and the
  // deleted line's entry is gone as well.
  EXPECT_EQ(g_HolidayEnabled->Text(), "New Year=1\r\n=1\r\nMoon=1\r\nTwin=1\r\nLast Sunday=1\r\n");
}

// A cancelled editor, a new holiday and an edited one in turn; the file is compared as a whole
// each time, so an unintended change to another line would show.
TEST_F(HolidayPageTest, NewAndEditGoThroughTheEditorAndReachTheFile) {
  AnswerEditor([&] { form.actHoliday_NewExecute(); }, [](TFrmNewHoliday& d) { d.btnCancel->click(); });
  EXPECT_EQ(File(), kFile);
  EXPECT_EQ(Rows(), 5);

  AnswerEditor([&] { form.actHoliday_NewExecute(); },
               [](TFrmNewHoliday& d) {
                 d.edtCaption->setText(QStringLiteral("Kite"));
                 // The month box counts from 0, so index 3 is April and the new line starts with
                 // 4.5. It is added at the end, with Enabled=1 written out.
                 d.cbbMonth->setCurrentIndex(3);
                 d.seDay->setValue(5);
                 d.btnOK->click();
               });
  EXPECT_EQ(File(), std::string(kFile) + "4.5=Caption=Kite,Enabled=1\r\n");
  EXPECT_EQ(Shown(), "New Year+ Moon+ Twin- Twin+ Last Sunday+ Kite+ ");
  EXPECT_EQ(Status(2), "6");
  EXPECT_GE(SolarHolidayList.IndexOf("4.5=Caption=Kite,Enabled=1"), 0);

  // The second of the two Twins: only its line changes.
  Select({3});
  EXPECT_TRUE(form.actHoliday_Edit->isEnabled());
  bool shownEnabled = false;
  AnswerEditor([&] { form.actHoliday_EditExecute(); },
               [&](TFrmNewHoliday& d) {
                 // Read while the editor is open and before the box is changed below. It shows
                 // that the editor was filled from the second Twin, since the first one is
                 // disabled.
                 shownEnabled = d.chkEnabled->isChecked();
                 d.edtCaption->setText(QStringLiteral("Kin"));
                 d.chkEnabled->setChecked(false);
                 d.btnOK->click();
               });
  EXPECT_TRUE(shownEnabled);
  EXPECT_EQ(Shown(), "New Year+ Moon+ Twin- Kin- Last Sunday+ Kite+ ");
  EXPECT_EQ(File(),
            "1.1=Caption=New Year\r\n\r\n8.15=Caption=Moon,isLunar=1\r\n5.1=Caption=Twin,Enabled=0\r\n"
            "6.1=Caption=Kin,Enabled=0\r\n10=Caption=Last Sunday,Week=5,Day=7\r\n4.5=Caption=Kite,Enabled=1\r\n");
  // Index 4 counts lines, not rows: New Year, the blank line, Moon, the first Twin, then the
  // edited one.
  EXPECT_EQ((*g_HolidayEnabled)[4], "Kin=0");
}

TEST_F(HolidayPageTest, EditingALineThatCannotBeReadWarnsAndChangesNothing) {
  // The line and its enabled entry are added together, because the two lists must stay the same
  // length and order. The line goes into memory alone, so the file can show whether the refused
  // edit saved anything.
  g_HolidayLines->Add("garbage");
  g_HolidayEnabled->Add("=1");
  form.FillHolidayList();
  ASSERT_EQ(Rows(), 6);
  Select({5});
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form.actHoliday_EditExecute();
  EXPECT_EQ(ok.texts, std::vector<std::string>{"This holiday's line cannot be read."});
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ((*g_HolidayLines)[6], "garbage");
  EXPECT_EQ(File(), kFile);
}

// The wording of the question depends on the selection: several rows ask about the selected
// holidays, a single row about this holiday.
TEST_F(HolidayPageTest, DeleteAsksFirstAndOnlyOkDeletes) {
  form.actHoliday_DelExecute();  // nothing selected: no question
  Select({0, 2});
  EXPECT_FALSE(form.actHoliday_Edit->isEnabled());
  EXPECT_TRUE(form.actHoliday_Del->isEnabled());
  {
    BoxAnswerer cancel(QMessageBox::RejectRole);
    form.actHoliday_DelExecute();
    EXPECT_EQ(cancel.texts, std::vector<std::string>{"Are you sure delete the selected holidays?"});
  }
  EXPECT_EQ(Rows(), 5);
  EXPECT_EQ(File(), kFile);
  BoxAnswerer ok(QMessageBox::AcceptRole);
  // The selection has outlived the cancel: rows 0 and 2, New Year and the first Twin, go now. The
  // blank line stays and becomes the first line of the file.
  form.actHoliday_DelExecute();
  EXPECT_EQ(ok.count, 1);
  EXPECT_EQ(Shown(), "Moon+ Twin+ Last Sunday+ ");
  EXPECT_EQ(File(), "\r\n8.15=Caption=Moon,isLunar=1\r\n6.1=Caption=Twin\r\n10=Caption=Last Sunday,Week=5,Day=7\r\n");
}

// With two or more rows selected the actions are limited to them; with none or one they take the
// whole list. The steps carry on from each other's marks.
TEST_F(HolidayPageTest, SelectAllAndInvertTakeTheSelectedRowsWhenMoreThanOneIsSelected) {
  Select({0});
  form.actInvertSelectExecute();  // one selected row: every row
  EXPECT_EQ(Shown(), "New Year- Moon- Twin+ Twin- Last Sunday- ");
  Select({1, 2});
  form.actInvertSelectExecute();
  EXPECT_EQ(Shown(), "New Year- Moon+ Twin- Twin- Last Sunday- ");
  // Rows 1 and 2 are still selected, so just Moon and the first Twin are set and the other rows
  // stay unchecked.
  form.actSelectAll->trigger();
  EXPECT_EQ(Shown(), "New Year- Moon+ Twin+ Twin- Last Sunday- ");
  EXPECT_EQ(File(),
            "1.1=Caption=New Year,Enabled=0\r\n\r\n8.15=Caption=Moon,isLunar=1\r\n5.1=Caption=Twin\r\n"
            "6.1=Caption=Twin,Enabled=0\r\n10=Caption=Last Sunday,Week=5,Day=7,Enabled=0\r\n");
  form.lvHolidays->clearSelection();
  form.actSelectAllExecute();
  EXPECT_EQ(Shown(), "New Year+ Moon+ Twin+ Twin+ Last Sunday+ ");
}

// The file as the page's marks write it after row 3 (the second "Twin") is
// unchecked.
const char* const kFileWithoutSecondTwin =
    "1.1=Caption=New Year\r\n\r\n8.15=Caption=Moon,isLunar=1\r\n5.1=Caption=Twin,Enabled=0\r\n"
    "6.1=Caption=Twin,Enabled=0\r\n10=Caption=Last Sunday,Week=5,Day=7\r\n";

// Runs End inside an event loop, which the end of the run quits; false when
// the loop had to be ended by the guard.
bool EndsTheLoop(const std::function<void()>& End) {
  // Queued so that the function starts once the loop runs; a quit asked for before that would have
  // no effect.
  QTimer::singleShot(0, End);
  QTimer guard;
  guard.setSingleShot(true);
  // Ends a loop that nothing else has quit, with a code other than 0, so the caller gets false and
  // the test does not hang.
  QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
  guard.start(5000);
  return QApplication::exec() == 0;
}

TEST_F(HolidayPageTest, TheCheckMarksAreWrittenAtExitAndAtTheSessionsEnd) {
  ifClosePause = false;
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  // Both ways of ending use the same window in turn, so the window is shown again and the mark
  // restored for the second one.
  for (const Case& c : {Case{"Exit", [this] { form.actFile_ExitExecute(); }},
                        Case{"session end", [this] { form.WMQueryEndSession(); }}}) {
    SCOPED_TRACE(c.name);
    form.show();
    Row(3)->setCheckState(0, Qt::Unchecked);
    // Unchecking has already written the file. Putting the old contents back means that only a
    // further write at the end can produce the expected text.
    WriteBytes(dir / "Holidays.dat", kFile);  // changed behind the page since
    ASSERT_TRUE(EndsTheLoop(c.end));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(File(), kFileWithoutSecondTwin);
    Row(3)->setCheckState(0, Qt::Checked);
  }
}

// Written without the fixture, whose window lives until after the test body. Here the window goes
// at the end of the inner block while the folder is still there to be read.
TEST(HolidayPageEndTest, TheCheckMarksAreWrittenWhenTheWindowGoes) {
  TempDir dir;
  TFolders folders{dir};
  {
    PagedFrmMain form;
    form.DeferredStartup();
    form.SelectPage(4);
    form.lvHolidays->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    // Undoes the write made by unchecking, so the mark can come back only from the window's own
    // save as it is destroyed.
    WriteBytes(dir / "Holidays.dat", kFile);
  }
  EXPECT_EQ(ReadBytes(dir / "Holidays.dat"), kFileWithoutSecondTwin);
}

}  // namespace
