/*
 * Drives the main window's calendar without a user: the tray commands that move the shared panel
 * date, and page 11 with its month grid, day label and date calculators. One fixture installs a
 * fake clock and counts the repaints of the panels; the other puts a window on an event store in a
 * temporary folder. AnswerDialog gets through modal dialogs, taking one function that opens the
 * dialog and one that fills it in and closes it. The results are then read from the grid's cell
 * texts, the shown date or the store.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "events/uFormClosePC.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Shell.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/panels/PanelTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/FormSelDate.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMonthCalendar.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// Has a window, a clock standing at 2024-05-20 08:05 and a counter in place of the real repaint of
// the panels. Tests set g_CurDate themselves and compare it after an action.
class PanelDateTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    InstallClock(&clock);
    // The hook captures this object and the clock is one of its members, so TearDown has to take
    // both out before the fixture is destroyed.
    g_ShellHooks.RefreshAllPanels = [this] { ++refreshes; };
  }
  void TearDown() override {
    g_ShellHooks.RefreshAllPanels = nullptr;
    InstallClock(nullptr);
    ResetPubLibVariables();
  }
  // Runs an action by its object name, as choosing it in the menu would. A failed ASSERT here
  // leaves only this helper; the calling test goes on and fails at its own checks.
  void Trigger(const char* name) {
    QAction* action = form.findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
  }

  TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(8, 5, 0, 0)};
  PagedFrmMain form;
  int refreshes = 0;
};

// The tray's Go to entries move the panel date, keeping its time of day,
// and every move repaints the panels.
TEST_F(PanelDateTest, GoToEntriesMoveThePanelDate) {
  struct Case {
    const char* action;
    TDateTime from, to;
  };
  const TDateTime time = EncodeTime(10, 30, 0, 0);
  // The starting days have no counterpart in the target month or lie near its edge. 31 January
  // goes to 29 February 2024, the leap day, and 29 February to 28 February 2025. A week on from 28
  // December is 4 January of the next year; a week back from 3 March is 25 February, as that
  // February has 29 days.
  const Case cases[] = {
      {"actGoto_NextYear", EncodeDate(2024, 2, 29), EncodeDate(2025, 2, 28)},
      {"actGoto_PrevYear", EncodeDate(2024, 2, 29), EncodeDate(2023, 2, 28)},
      {"actGoto_NextMonth", EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29)},
      {"actGoto_PrevMonth", EncodeDate(2024, 3, 31), EncodeDate(2024, 2, 29)},
      {"actGoto_NextWeek", EncodeDate(2024, 12, 28), EncodeDate(2025, 1, 4)},
      {"actGoto_PrevWeek", EncodeDate(2024, 3, 3), EncodeDate(2024, 2, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    g_CurDate = c.from + time;
    refreshes = 0;
    Trigger(c.action);
    // Compared as text down to the minute, so that rounding in the sum of a date and a time cannot
    // matter.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", g_CurDate), FormatDateTime("yyyy-mm-dd hh:nn", c.to + time));
    EXPECT_EQ(refreshes, 1);
  }
}

TEST_F(PanelDateTest, GoingToTodayActsOnlyOnAnotherDay) {
  // The same day as the clock's but another hour, 23:00 against 08:05: only the day decides, and
  // the time is left as it was.
  g_CurDate = EncodeDate(2024, 5, 20) + EncodeTime(23, 0, 0, 0);
  Trigger("actGoto_Today");
  EXPECT_EQ(refreshes, 0) << "the panels already show today";
  EXPECT_EQ(g_CurDate, EncodeDate(2024, 5, 20) + EncodeTime(23, 0, 0, 0));

  g_CurDate = EncodeDate(2023, 1, 1);
  Trigger("actGoto_Today");
  EXPECT_EQ(refreshes, 1);
  // Coming from another day, the panel date takes the clock's whole moment, so here the old time
  // of day is not kept as it is by the other commands.
  EXPECT_EQ(g_CurDate, Now());
}

// The date dialog moves the panel date to the chosen day at its time of day;
// choosing the shown day changes nothing.
TEST_F(PanelDateTest, GoingToADateKeepsTheTimeOfDay) {
  g_CurDate = EncodeDate(2024, 5, 20) + EncodeTime(10, 30, 0, 0);
  // Opens the dialog through the tray command, picks the day and confirms. The preset is expected
  // to be 20 May in both calls, which holds because the first call leaves the panel date
  // unchanged.
  auto choose = [this](TDateTime day) {
    return AnswerDialog<TFrmSelDate>(
        [this] {
          Trigger("actGoto_Date");
          return true;
        },
        [day](TFrmSelDate& dialog) {
          EXPECT_EQ(dialog.wkMonthCal->Date(), EncodeDate(2024, 5, 20)) << "preset with the panel day";
          dialog.wkMonthCal->SetDate(day);
          dialog.btnOK->click();
        });
  };
  choose(EncodeDate(2024, 5, 20));
  EXPECT_EQ(refreshes, 0);
  choose(EncodeDate(2025, 1, 3));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", g_CurDate), "2025-01-03 10:30");
}

// The fields are parted by the byte 1. The literal is split after it because a hex escape takes in
// every hex digit that follows: written in one piece, \x01 and the A of Action would be read as
// \x01A.
const std::string ShutdownParams =
    "SkinFile=default\x01"
    "Action=Action_Sys_Shutdown";

// The save dialog answered with a set file name ('' cancels).
class CalendarFrmMain : public PagedFrmMain {
 public:
  bool ExecuteSaveHtmlDialog(std::string& FileName) override {
    // An empty saveAs plays the cancelled dialog: the result is then false.
    FileName = saveAs;
    return !saveAs.empty();
  }
  std::string saveAs;
};

// Page 11 of a main window on a store in a fresh folder, the clock on
// 2024-05-20.
class CalendarPageTest : public StoreTest {
 protected:
  CalendarPageTest() {
    savedResPath_ = g_ResPath;
    g_ResPath = dir / "Res/";
    for (const char* file : {"WinRemind/default.ini", "Sounds/bell.wav"}) {
      QDir().mkpath(QString::fromStdString(std::filesystem::path(g_ResPath + file).parent_path().string()));
      WriteBytes(g_ResPath + file, "x");
    }
    // Records what would be handed to the desktop and reports success. It captures this object, so
    // the destructor uninstalls it.
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
    // The settings and the store must be in place before the page is shown, because showing it
    // fills the grid from them.
    ShowRemindListAtcaf = ShowTaskListAtcaf = true;
    Open();
    form.ShowCalendarPage();
  }
  // The body runs before the form member is destroyed, so the window's own destructor finds these
  // globals already null and leaves the fixture's objects alone.
  ~CalendarPageTest() override {
    // The store and lists are the fixture's, not the window's to free.
    g_EventDB = nullptr;
    g_RemindList = nullptr;
    g_RemindItemMgr = g_TodoItemMgr = nullptr;
    win::InstallShellOpener(nullptr);
    ShowRemindListAtcaf = ShowTaskListAtcaf = false;
    g_ResPath = savedResPath_;
  }

  TRemindRec AddRemind(TDateTime start, const std::string& caption) {
    TRemindRec r = MakeRemind(srkNone, 1, start, caption);
    r.RemindTime = start;
    // The number given by the store is returned as text in the record, ready for the "ID=" links
    // that the tests build.
    r.ID = IntToStr(store->AddRemind(r));
    return r;
  }
  // A reminder Caption added by a double click on 27 May 2024 of the page,
  // whose editor opens on that day.
  void AddOnThePage(const QString& Caption) {
    form.ShowCalendarDate(DT(2024, 5, 27));
    AnswerDialog<TFrmNewRemind>(
        [&] {
          // 1 May 2024 is a Wednesday, so with Sunday in column 1 the first row holds the days 1
          // to 4 and the fifth begins with the 26th. Column 2 of that row is Monday the 27th.
          form.wkCal->OnDblClickCell(2, 5);
          return true;
        },
        [&](TFrmNewRemind& editor) {
          EXPECT_EQ(editor.sfdpkStartDate->Date(), DT(2024, 5, 27));
          editor.edtCaption->setText(Caption);
          editor.btnOK->click();
        });
  }
  // The text of the grid's cell of Day of the shown month.
  std::string DayText(int day) {
    for (int row = 1; row < form.wkCal->rowCount(); ++row)
      for (int col = 1; col < form.wkCal->columnCount(); ++col)
        if (form.wkCal->DayOfCell(col, row) == day) return form.wkCal->Cells(col, row);
    ADD_FAILURE() << "no cell for day " << day;
    return {};
  }
  std::string Shown() { return FormatDateTime("yyyy-mm-dd", form.wkCal->CalDate()); }
  bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  CalendarFrmMain form;
  std::vector<std::string> opened;

 private:
  std::string savedResPath_;
};

TEST_F(CalendarPageTest, TheGridShowsRemindersOnlyWhenTheSettingIsOn) {
  AddRemind(DT(2024, 5, 25, 9, 0), "Dentist");
  ShowRemindListAtcaf = false;
  // Given 0 instead of a date, the page fills its grid afresh and shows the clock's day, as the
  // last check confirms. The changed setting takes effect only with such a refill.
  form.ShowCalendarDate(0);
  EXPECT_EQ(form.wkCal->OtherLinks().size(), 0);
  EXPECT_FALSE(Contains(DayText(25), "Dentist"));
  ShowRemindListAtcaf = true;
  form.ShowCalendarDate(0);
  EXPECT_EQ(form.wkCal->OtherLinks().size(), 1);
  EXPECT_TRUE(Contains(DayText(25), "Dentist"));
  EXPECT_EQ(Shown(), "2024-05-20");
}

// The month's links are made again only when the store has changed.
TEST_F(CalendarPageTest, TheGridFollowsTheStoreEachTimeThePageIsShown) {
  form.ShowCalendarPage();
  EXPECT_FALSE(Contains(DayText(25), "Dentist"));
  const TRemindRec r = AddRemind(DT(2024, 5, 25, 9, 0), "Dentist");
  form.ShowCalendarPage();
  EXPECT_TRUE(Contains(DayText(25), "Dentist"));
  // A second showing with an unchanged store must not add the link again, so the count stays at
  // one.
  form.ShowCalendarPage();
  EXPECT_EQ(form.wkCal->OtherLinks().size(), 1);
  store->DeleteRemind(r.ID);
  form.ShowCalendarPage();
  EXPECT_FALSE(Contains(DayText(25), "Dentist"));
  EXPECT_EQ(form.wkCal->OtherLinks().size(), 0);
}

// Day by day, what the grid shows of a month's reminders and tasks, on the
// page and after its next-month button: each day's entries in store order
// (a deleted reminder gone, a series on every day it has an alarm on either
// side of the month's end), the crowded day's tip and its first link.
TEST_F(CalendarPageTest, EachDayShowsItsRemindersInStoreOrderAsLinks) {
  form.resize(900, 600);
  form.show();
  form.SelectPage(11);
  // Cells are cut at their first <BR> below; with the holiday and lunar texts off, that is where
  // the entries begin.
  form.wkCal->ShowHolidayLunarTerm = false;
  // The characters <, > and & must be escaped in the cell's markup but appear plainly in the tip,
  // and both are checked below.
  const TRemindRec call = AddRemind(DT(2024, 5, 25, 14, 30), "Call <Ann> & Bo");
  const TRemindRec gone = AddRemind(DT(2024, 5, 25, 10, 0), "Gone");
  // Starts in April and repeats every three days: 28 April, 1 May, 4 May and so on to 25, 28 and
  // 31 May, then 3 June to 30 June. Both loops that build the expected days step through these.
  TRemindRec series = MakeRemind(srkDaily, 3, DT(2024, 4, 28, 7, 0), "Every third day");
  series.ID = IntToStr(store->AddRemind(series));
  const TRemindRec dentist = AddRemind(DT(2024, 5, 25, 9, 0), "Dentist, 2nd floor");
  const TRemindRec june = AddRemind(DT(2024, 6, 3, 12, 0), "June");
  ASSERT_TRUE(store->DeleteRemind(gone.ID));
  TTodoRec task;
  task.Caption = "Tax return";
  task.CreateDate = DT(2024, 5, 25);
  const std::string taskId = IntToStr(store->AddTodo(task));

  const auto link = [](const std::string& url, const std::string& color, const std::string& caption) {
    return "<BR><A href=\"" + url + "\"><FONT color=\"" + color + "\">" + caption + "</FONT></A>";
  };
  const std::string third = link("ID=" + series.ID, "#0066CC", "Every third day");
  // The entries' part of each day's cell that has any.
  const auto shown = [&] {
    std::map<int, std::string> days;
    // Days without entries get no key, so comparing whole maps also proves that no other day shows
    // anything.
    for (int day = 1; day <= form.wkCal->DaysInCurrentMonth(); ++day) {
      const std::string text = DayText(day);
      const size_t entries = text.find("<BR>");
      if (entries != std::string::npos) days[day] = text.substr(entries);
    }
    return days;
  };
  form.ShowCalendarDate(DT(2024, 5, 20));
  std::map<int, std::string> may;
  for (int day = 1; day <= 31; day += 3) may[day] = third;
  // The order is that of adding, not of the hour: the 14:30 call stands before the 7:00 series and
  // the 9:00 dentist. The task comes after the reminders, in its own colour.
  may[25] = link("ID=" + call.ID, "#0066CC", "Call &lt;Ann&gt; &amp; Bo") + third +
            link("ID=" + dentist.ID, "#0066CC", "Dentist, 2nd floor") + link("TaskID=" + taskId, "#FF6FFC", "Tax return");
  EXPECT_EQ(shown(), may);

  TwkCalendar& grid = *form.wkCal;
  QWidget* view = grid.viewport();
  // Places inside a cell mean something only once the grid has been laid out, so the test waits
  // for the view to get its width.
  ASSERT_TRUE(vcl::WaitUntil([&] { return view->width() > 300; }, std::chrono::seconds(2)));
  int crowdedCol = -1, crowdedRow = -1;
  for (int row = 1; row < grid.rowCount(); ++row)
    for (int c = 1; c < grid.columnCount(); ++c)
      if (grid.DayOfCell(c, row) == 25) crowdedCol = c, crowdedRow = row;
  EXPECT_EQ(grid.CellComment(crowdedCol, crowdedRow),
            "Call <Ann> & Bo\r\nEvery third day\r\nDentist, 2nd floor\r\nTax return\r\n");
  const QRect cell = grid.visualRect(grid.model()->index(crowdedRow, crowdedCol));
  bool found = false;
  // The link's exact place depends on the font, so every second pixel of the cell is tried until
  // one lies on the first reminder's link.
  for (int y = cell.top(); y < cell.bottom() && !found; y += 2)
    for (int x = cell.left(); x < cell.right() && !found; x += 2) found = grid.AnchorAt({x, y}) == "ID=" + call.ID;
  EXPECT_TRUE(found);

  form.btnNextMonthClick();
  EXPECT_EQ(Shown(), "2024-06-20");
  std::map<int, std::string> nextMonth;
  for (int day = 3; day <= 30; day += 3) nextMonth[day] = third;
  // The series was added before this reminder, so its link comes first on 3 June.
  nextMonth[3] += link("ID=" + june.ID, "#0066CC", "June");
  EXPECT_EQ(shown(), nextMonth);
}

TEST_F(CalendarPageTest, AReminderLinkOpensTheEditorAndTheGridShowsItsNewDay) {
  const TRemindRec r = AddRemind(DT(2024, 5, 25, 9, 0), "Dentist");
  form.ShowCalendarDate(0);
  // Starts as true so that the handler's change is visible: false tells the grid that the link has
  // been dealt with.
  bool autoHandle = true;
  EXPECT_TRUE(AnswerDialog<TFrmNewRemind>(
      [&] {
        form.wkCalAnchorClick(3, 4, "ID=" + r.ID, autoHandle);
        return true;
      },
      [](TFrmNewRemind& editor) {
        EXPECT_EQ(FromQ(editor.edtCaption->text()), "Dentist");
        editor.sfdpkStartDate->SetDate(DT(2024, 5, 28));
        editor.btnOK->click();
      }));
  EXPECT_FALSE(autoHandle);
  // The test does not refill the grid itself, so the move from the 25th to the 28th shows that the
  // handler did so after the editor was confirmed.
  EXPECT_FALSE(Contains(DayText(25), "Dentist"));
  EXPECT_TRUE(Contains(DayText(28), "Dentist"));
}

TEST_F(CalendarPageTest, ATaskLinkOpensTheTaskEditor) {
  TTodoRec t;
  t.Caption = "Tax return";
  // The two dates differ on purpose: the task is looked for on the 14th, the day it was created,
  // and not on its planned day.
  t.CreateDate = DT(2024, 5, 14);
  t.PlanDate = DT(2024, 5, 31);
  const std::string id = IntToStr(store->AddTodo(t));
  form.ShowCalendarDate(0);
  EXPECT_TRUE(Contains(DayText(14), "Tax return"));
  bool autoHandle = true;
  std::string caption;
  AnswerDialog<TFrmNewTask>(
      [&] {
        form.wkCalAnchorClick(3, 3, "TaskID=" + id, autoHandle);
        return true;
      },
      [&](TFrmNewTask& editor) {
        caption = FromQ(editor.edtCaption->text());
        editor.btnCancel->click();
      });
  // Checked outside the dialog function, where it would still be empty had the editor not opened.
  EXPECT_EQ(caption, "Tax return");
  EXPECT_FALSE(autoHandle);
}

TEST_F(CalendarPageTest, TheShutdownScheduleLinkOpensTheShutdownDialog) {
  TRemindRec schedule = MakeRemind(srkNone, 1, DT(2024, 5, 22, 23, 0), "自动关机");
  schedule.Params = ShutdownParams;
  // The schedule has a fixed number, not one handed out by the store, so the link below can be
  // written out as ID=32766.
  ASSERT_EQ(store->AddRemindWithId(schedule, AutoShutdownRemindID), 32766);
  bool autoHandle = true, shown = false;
  AnswerDialog<TFormClosePC>(
      [&] {
        form.wkCalAnchorClick(1, 1, "ID=32766", autoHandle);
        return true;
      },
      [&](TFormClosePC& dialog) {
        shown = true;
        dialog.btnCancel->click();
      });
  EXPECT_TRUE(shown);
  EXPECT_FALSE(autoHandle);
}

// Links other than a reminder's or task's are the grid's, which opens only
// web and mail addresses.
TEST_F(CalendarPageTest, OnlyWebAndMailLinksOfTheGridOpen) {
  form.resize(900, 600);
  form.show();
  form.SelectPage(11);
  const char* urls[] = {"file:///etc/passwd", "javascript:alert(1)", "https://example.org/day"};
  int day = 10;
  for (const char* url : urls) {
    // Puts one link on each of three May days, the first being "5.10=Caption=Link10" with its
    // address. They are holidays of the grid and not events of the store, so the grid itself
    // handles a click on them.
    form.wkCal->Holiday_Solar.Add(Format("5.%d=Caption=Link%d,Url=%s", {day, day, url}));
    ++day;
  }
  // The cells already hold their texts, so the added holidays show only after a rebuild.
  form.wkCal->RebuildCells();
  TwkCalendar& grid = *form.wkCal;
  QWidget* view = grid.viewport();
  ASSERT_TRUE(vcl::WaitUntil([&] { return view->width() > 300; }, std::chrono::seconds(2)));
  for (const char* url : urls) {
    SCOPED_TRACE(url);
    QPoint at(-1, -1);
    // A negative x means not found yet. Scanning the view finds the place where a user would
    // click, whatever the font.
    for (int y = 0; y < view->height() && at.x() < 0; y += 2)
      for (int x = 0; x < view->width() && at.x() < 0; x += 2)
        if (grid.AnchorAt({x, y}) == url) at = {x, y};
    ASSERT_GE(at.x(), 0);
    // The release reports no button as held, since the left one has just gone up.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view, &event);
    }
  }
  // All three links were clicked, so the single entry shows that the other two were turned down.
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/day"});
}

TEST_F(CalendarPageTest, TheYearSpinAndTheMonthComboMoveTheGrid) {
  form.ShowCalendarDate(DT(2024, 2, 29));
  form.seYear->stepUp();
  EXPECT_EQ(Shown(), "2025-02-28");
  EXPECT_EQ(form.seYear->value(), 2025);
  form.seYear->stepDown();
  // The day cut to 28 for 2025 is not remembered, so going back to the leap year gives the 28th
  // and not the 29th.
  EXPECT_EQ(Shown(), "2024-02-28");

  form.seYear->setReadOnly(true);
  form.seYear->stepUp();
  EXPECT_EQ(Shown(), "2024-02-28") << "a read-only spin moves nothing";
  form.seYear->setReadOnly(false);

  ASSERT_EQ(form.cbbMonth->itemText(2), QStringLiteral("March"));
  // Sends the signal of a user's choice. The index counts from 0, so 2 is March, and the grid goes
  // to the first day of that month.
  form.cbbMonth->activated(2);
  EXPECT_EQ(Shown(), "2024-03-01");

  form.ShowCalendarDate(DT(2024, 3, 31));
  form.seYear->setValue(2023);
  // 13 is the code of the Enter key, which confirms the year put into the box.
  form.CalYearKeyDown(13);
  EXPECT_EQ(Shown(), "2023-03-31");
  form.btnNextMonthClick();
  // April has no 31st, so the day is cut to the 30th, and the month box follows to index 3.
  EXPECT_EQ(Shown(), "2023-04-30");
  EXPECT_EQ(form.cbbMonth->currentIndex(), 3);
  form.btnGotoTodayClick();
  EXPECT_EQ(Shown(), "2024-05-20");
}

TEST_F(CalendarPageTest, TheDayLabelNamesTheLunarDay) {
  // The lunar year began on 10 February 2024, so the 11th is the second day of its first month.
  form.ShowCalendarDate(DT(2024, 2, 11));
  const std::string text = FromQ(form.pnlnow2->text());
  EXPECT_TRUE(Contains(text, " 农历甲辰年(龙) ")) << form.pnlnow2->text().toStdString();
  EXPECT_TRUE(Contains(text, "正月初二")) << form.pnlnow2->text().toStdString();
}

TEST_F(CalendarPageTest, TheCalculatorAnswersAndRefusesAnImpossibleDate) {
  // Fills in both dates and the number of days, picks the question and returns the answer's text.
  // The days are set after their year and month, because those set the highest day a box accepts
  // and a larger value would be cut.
  auto ask = [this](int question, int y1, int m1, int d1, int y2, int m2, int d2, int days) {
    for (auto [edit, value] : {std::pair{form.bsSkinSpinEdit1, y1},
                               {form.bsSkinSpinEdit2, m1},
                               {form.bsSkinSpinEdit3, d1},
                               {form.bsSkinSpinEdit4, y2},
                               {form.bsSkinSpinEdit5, m2},
                               {form.bsSkinSpinEdit6, d2},
                               {form.bsSkinSpinEdit14, days}})
      edit->setValue(value);
    form.bsSkinRadioGroup1->button(question)->setChecked(true);
    form.bsSkinButton1->click();
    return FromQ(form.bsSkinStdLabel4->text());
  };
  // Minus ten days is worded as ten days before: 1 January 2008 less 10 is 22 December 2007.
  EXPECT_EQ(ask(0, 2008, 1, 1, 2008, 1, 1, -10), "10天前的日期为2007-12-22");
  // The later date stands first and the gap is still positive: 31 days of January and 29 of
  // February make 60.
  EXPECT_EQ(ask(1, 2008, 3, 1, 2008, 1, 1, 1), "2008-01-01跟2008-03-01间隔60天");

  form.bsSkinSpinEdit1->setValue(2023);
  form.bsSkinSpinEdit2->setValue(2);
  EXPECT_EQ(form.bsSkinSpinEdit3->maximum(), 28);
  form.bsSkinSpinEdit1->setValue(2024);
  EXPECT_EQ(form.bsSkinSpinEdit3->maximum(), 29);
  form.bsSkinSpinEdit5->setValue(4);
  EXPECT_EQ(form.bsSkinSpinEdit6->maximum(), 30);

  BoxAnswerer boxes(QMessageBox::AcceptRole);
  // One day past the last date the conversion accepts. It answers with a box and leaves the result
  // empty.
  form.bsSkinSpinEdit7->setValue(3798);
  form.bsSkinSpinEdit8->setValue(12);
  form.bsSkinSpinEdit9->setValue(29);
  form.bsSkinButton2->click();
  EXPECT_EQ(boxes.texts, std::vector<std::string>{ToQ("不能大于3798-12-28").toStdString()});
  EXPECT_TRUE(form.bsSkinEdit1->text().isEmpty());
  form.bsSkinSpinEdit7->setValue(1900);
  form.bsSkinSpinEdit8->setValue(1);
  form.bsSkinSpinEdit9->setValue(1);
  form.bsSkinButton2->click();
  EXPECT_TRUE(Contains(FromQ(form.bsSkinEdit1->text()), "初一")) << FromQ(form.bsSkinEdit1->text());
  // 1 January 1900 lies before that year's lunar new year, so it still bears the name of the lunar
  // year begun in 1899.
  EXPECT_TRUE(Contains(FromQ(form.bsSkinEdit2->text()), "己亥")) << FromQ(form.bsSkinEdit2->text());
  EXPECT_EQ(boxes.count, 1);
}

TEST_F(CalendarPageTest, ADoubleClickAddsAReminderOnTheDayAndTheMenuAddsATask) {
  int refills = 0;
  // The hook counts in a local variable, so it is cleared again before the test can end.
  g_FillRemindList = [&] { ++refills; };
  AddOnThePage(QStringLiteral("Haircut"));
  g_FillRemindList = nullptr;
  EXPECT_EQ(store->RemindCount(), 1);
  EXPECT_EQ(refills, 1);
  EXPECT_TRUE(Contains(DayText(27), "Haircut"));

  AnswerDialog<QDialog>(
      [&] {
        form.N17->trigger();
        return true;
      },
      [](QDialog& editor) { editor.reject(); });
  EXPECT_EQ(store->TodoCount(), 0) << "a cancelled task adds nothing";
}

// What the page adds is rebuilt as what the reminder and task pages add:
// when those pages are left, the month marks and the event panels.
TEST_F(CalendarPageTest, WhatThePageAddsIsRebuiltWhenTheReminderAndTaskPagesAreLeft) {
  TPanelFixture panels;
  panels.WriteSkin("e/e.ini",
                   "[system]\r\nWidth=100\r\nHeight=100\r\n[Item1]\r\nType=event\r\nRect=0/0/100/50\r\n"
                   "[Item2]\r\nType=fill\r\nRect=0/50/100/50\r\n");
  ASSERT_TRUE(OpenSkin("e/e.ini", false));
  g_CurDate = Now();
  RemindDayList.Clear();
  AddOnThePage(QStringLiteral("Haircut"));
  // Leaving page 2 is what rebuilds the month marks, so it is opened only to be left again; the
  // reminder on 27 May then gives the mark "5.27".
  form.SelectPage(2);
  form.SelectPage(11);
  ASSERT_EQ(RemindDayList.Count(), 1);
  EXPECT_EQ(RemindDayList.Names(0), "5.27");

  AnswerDialog<TFrmNewTask>(
      [&] {
        form.N17->trigger();
        return true;
      },
      [](TFrmNewTask& editor) {
        editor.edtCaption->setText(QStringLiteral("Tickets"));
        editor.btnOK->click();
      });
  EXPECT_EQ(store->TodoCount(), 1);
  // Emptied so that only the calls made by opening and leaving page 3 are searched.
  g_FillCalls.clear();
  form.SelectPage(3);
  form.SelectPage(11);
  // Item2 is a plain fill and not the event item, so its loading shows that the panel as a whole
  // was built again.
  EXPECT_NE(std::find(g_FillCalls.begin(), g_FillCalls.end(), "Load Item2"), g_FillCalls.end())
      << "the event panels were not refreshed";
}

TEST_F(CalendarPageTest, TheGridIsSavedAsAWebPageWhereTheDialogSays) {
  AddRemind(DT(2024, 5, 25, 9, 0), "Dentist");
  form.ShowCalendarDate(0);
  // saveAs is still empty here, so the dialog counts as cancelled and no file may appear.
  form.N32->trigger();  // cancelled
  EXPECT_FALSE(FileExists(dir / "may.htm"));
  form.saveAs = dir / "may.htm";
  form.N32->trigger();
  EXPECT_TRUE(Contains(ReadBytes(dir / "may.htm"), "Dentist"));
}

TEST_F(CalendarPageTest, ALunarDateConvertsAndADayPastItsMonthIsItsLastDay) {
  BoxAnswerer boxes(QMessageBox::AcceptRole);
  form.bsSkinSpinEdit10->setValue(2024);
  form.bsSkinSpinEdit11->setValue(1);
  // Day 1 is 10 February 2024. Day 30 is taken as the 29th, which is 28 days later: 9 March, as
  // February has 29 days that year. The cut is made without a message, hence the count of 0 below.
  for (auto [day, solar] : {std::pair{1, "2024年2月10日"}, {30, "2024年3月9日"}}) {  // the month has 29 days
    form.bsSkinSpinEdit12->setValue(day);
    form.bsSkinButton3->click();
    EXPECT_TRUE(Contains(FromQ(form.bsSkinEdit3->text()), solar)) << form.bsSkinEdit3->text().toStdString();
    EXPECT_TRUE(Contains(FromQ(form.bsSkinEdit4->text()), "甲辰")) << form.bsSkinEdit4->text().toStdString();
  }
  EXPECT_EQ(boxes.count, 0);
}

}  // namespace
