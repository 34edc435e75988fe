// The main window's reminder and task pages on a store in a fresh folder:
// the lists' rows, pictures and counts, sorting by a header, the actions
// following the selection, deleting after the confirmation, the File menu's
// export and import, and what leaving a page rebuilds. The file dialogs are
// answered by the test; message boxes by a queued answerer.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QStackedWidget>
#include <QStatusBar>
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/RowListView.h"
#include "shell/FormMainPages.h"
#include "shell/PubLib.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

namespace {

// A system text as the message boxes hand it on.
std::string Shown(const std::string& text) { return ToQ(text).toStdString(); }

// A main window whose event file dialogs record what they offered and answer
// the queued file name ('' cancels).
class EventFileFrmMain : public PagedFrmMain {
 public:
  // FileName works in both directions: the caller passes in the suggested name, and an accepted
  // dialog overwrites it with the chosen one. On a cancel it is left as it came.
  bool ExecuteEventFileDialog(bool Save, const std::string& Title, const std::string& Filter,
                              std::string& FileName) override {
    // The entry is made before the cancel check, so cancelled dialogs are counted too. Its parts
    // are mode, title, filter and suggested name; the filter brings a bar of its own, so an entry
    // can read "open|title|文本文件|*.TXT|" with nothing after the last bar when no name was
    // suggested.
    dialogs.push_back(std::string(Save ? "save|" : "open|") + Title + "|" + Filter + "|" + FileName);
    if (answer.empty()) return false;
    FileName = answer;
    return true;
  }
  // Not used up by a dialog: the same name answers each one until the test sets another, which
  // lets an export and the following import share one file.
  std::string answer;
  std::vector<std::string> dialogs;
};

// Runs the window against the store, clock and folder of StoreTest and points the program's
// globals at them for one test. The globals are shared by the whole test process, so what a test
// changes here has to be put back in the destructor or it leaks into the next test.
class EventPagesFormTest : public StoreTest {
 protected:
  // The resource path is set before the page images are loaded. The day list is emptied so that a
  // test can take a count of zero as "not rebuilt yet", and the current date comes from the
  // fixture's clock, which keeps expected dates fixed.
  EventPagesFormTest() {
    Open();
    g_ResPath = ResourceFile("Res/");
    form.LoadEventPageImages();
    RemindDayList.Clear();
    g_CurDate = clock.Now();
  }
  // A destructor's body runs before the members and the base are destroyed, so the window still
  // exists here and goes afterwards, when it finds the globals below already cleared.
  ~EventPagesFormTest() override {
    // The store, logs and pending list are the fixture's, not the window's to free.
    g_EventDB = nullptr;
    g_RemindList = nullptr;
    g_RemindItemMgr = g_TodoItemMgr = nullptr;
    g_DefaultApplicationFor = savedDefaultApplication_;
    g_AskSaveFileName = savedAskSaveFileName_;
    g_ResPath = savedResPath_;
    // The sign-in tests set this, some through the action under test, so it is reset here for all
    // of them.
    g_IsLogin = false;
    RemindDayList.Clear();
  }

  // Stores a reminder due at the given moment and hands back the record. A failed add is reported
  // as a test failure but does not stop the test, so later row checks may fail along with it.
  TRemindRec AddRemind(const std::string& caption, TDateTime at, TRecurringType type = srkNone, bool finished = false) {
    TRemindRec r = MakeRemind(type, 1, at, caption);
    r.RemindTime = at;
    r.isFinished = finished;
    EXPECT_GT(store->AddRemind(r), 0);
    return r;
  }
  // All three dates are set to the same day, so tasks differ just by caption and status. The tests
  // use status 0 for waiting, 1 for started and 2 for finished. The number the store returns is
  // kept in the record as text.
  TTodoRec AddTodo(const std::string& caption, int status) {
    TTodoRec t;
    t.Caption = caption;
    t.Priority = 1;
    t.Status = status;
    t.CreateDate = t.PlanDate = t.FinallyDate = DT(2024, 5, 20);
    t.ID = IntToStr(store->AddTodo(t));
    return t;
  }
  // Reads the texts from the list itself in display order, not from the store, so comparing the
  // result with a vector checks content, row count and sort order in one step.
  static std::vector<std::string> Column(vcl::TRowListView* list, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->RowCount(); ++i) texts.push_back(FromQ(list->CellText(i, column)));
    return texts;
  }
  static void Select(vcl::TRowListView* list, const std::vector<int>& rows) { list->SelectRows(rows); }
  std::string Status(int panel) {
    auto* label = form.statusBar()->findChild<QLabel*>(QStringLiteral("bsSkinStatusPanel%1").arg(panel));
    return label ? FromQ(label->text()) : "<none>";
  }
  // Compares pixels, because an icon made from an image list keeps no index to ask for. Both sides
  // are brought to ARGB32 first, so a difference in storage format alone does not count. A null
  // icon matches nothing, which keeps a missing picture from passing.
  static bool SameImage(const QIcon& icon, const vcl::TImageList& images, int index) {
    return !icon.isNull() &&
           icon.pixmap(images.Width(), images.Height()).toImage().convertToFormat(QImage::Format_ARGB32) ==
               images.Image(index).convertToFormat(QImage::Format_ARGB32);
  }

  EventFileFrmMain form;

 private:
  // The saved values are member initialisers, so they are taken before the constructor's body
  // replaces the resource path. Moving them into the body after that assignment would save the
  // test's own path.
  const std::string savedResPath_ = g_ResPath;
  const decltype(g_DefaultApplicationFor) savedDefaultApplication_ = g_DefaultApplicationFor;
  const decltype(g_AskSaveFileName) savedAskSaveFileName_ = g_AskSaveFileName;
};

// The record is really in the store, as the assertion on its ID shows, yet the page must neither
// list nor count it. A count taken straight from the store would show 1 here.
TEST_F(EventPagesFormTest, AStoreHoldingOnlyTheShutdownScheduleListsNothingAndCountsZero) {
  TRemindRec schedule = MakeRemind(srkNone, 1, clock.Now(), "自动关机");
  // Two name=value parts separated by the character 1. The literal is split after \x01 because a
  // hex escape takes every hex digit that follows: written in one piece, the "Ac" of "Action"
  // would be read as part of the escape.
  schedule.Params =
      "SkinFile=default\x01"
      "Action=Action_Sys_Shutdown";
  ASSERT_EQ(store->AddRemindWithId(schedule, "32766"), 32766);
  form.SelectPage(2);
  EXPECT_EQ(form.lvRemind->RowCount(), 0);
  EXPECT_EQ(Status(1), "Records:");
  EXPECT_EQ(Status(2), "0");
  EXPECT_FALSE(form.actEdit->isEnabled());
  EXPECT_FALSE(form.actDel->isEnabled());
}

// Walks through both lists in one window: three reminders that differ in state, then three tasks
// that differ in status, with the switch between the pages checked at the end.
TEST_F(EventPagesFormTest, RowsShowTheirTextsStatePicturesAndTaskColours) {
  const TRemindRec open = AddRemind("Open", DT(2024, 5, 21, 8, 30));
  AddRemind("Finished", DT(2024, 5, 1), srkNone, true);
  AddRemind("Daily", DT(2024, 5, 21, 9, 0), srkDaily);
  form.SelectPage(2);
  ASSERT_EQ(form.lvRemind->RowCount(), 3);
  EXPECT_EQ(Column(form.lvRemind, 0), (std::vector<std::string>{"Open", "Finished", "Daily"}));
  // A time of midnight is not printed: the second reminder, due on 2024-05-01 at 0:00, shows its
  // date alone, while 8:30 and 9:00 appear with seconds.
  EXPECT_EQ(Column(form.lvRemind, 1),
            (std::vector<std::string>{"2024-05-21 08:30:00", "2024-05-01", "2024-05-21 09:00:00"}));
  // Picture indexes by row: 0 for the open single reminder, 1 for the finished one and 3 for the
  // daily one.
  const int states[] = {0, 1, 3};
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(SameImage(form.lvRemind->CellIcon(row, 0), form.ilStatus, states[row])) << row;
  EXPECT_EQ(Status(2), "3");
  // The legend has a picture for each of the indexes 0 to 3, including 2, which none of the three
  // rows above uses.
  for (int state = 0; state < 4; ++state) {
    auto* picture = form.pnlLegend->findChild<QLabel*>(QStringLiteral("imgLegend%1").arg(state));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull()) << state;
  }

  AddTodo("Started", 1);
  AddTodo("Done", 2);
  AddTodo("Waiting", 0);
  form.SelectPage(3);
  ASSERT_EQ(form.lvTask->RowCount(), 3);
  EXPECT_EQ(form.lvTask->ColumnCount(), 6);
  EXPECT_EQ(Status(2), "3");
  // Rows keep the order in which the tasks were added, so row 0 is the started task in green, row
  // 1 the finished one in blue and row 2 the waiting one without a colour of its own.
  EXPECT_EQ(form.lvTask->CellColour(0), QColor(0, 128, 0));
  EXPECT_EQ(form.lvTask->CellColour(1), QColor(0, 0, 255));
  EXPECT_EQ(form.lvTask->CellColour(2), std::nullopt) << "waiting tasks keep the list's colour";
  EXPECT_TRUE(SameImage(form.lvTask->CellIcon(1, 0), form.il1, 0));
  EXPECT_FALSE(SameImage(form.lvTask->CellIcon(0, 0), form.il1, 0)) << "only finished tasks are marked";
  EXPECT_EQ(form.lvRemind->RowCount(), 0) << "leaving the reminder page freed its rows";
}

// The clicks build on each other: what a click does depends on the column and direction left by
// the one before, so the cases cannot be reordered or run alone.
TEST_F(EventPagesFormTest, HeaderClicksSortAscendingDescendingAscendingAndMoveTheMark) {
  AddRemind("beta", DT(2024, 5, 22));
  AddRemind("Alpha", DT(2024, 5, 23));
  AddRemind("gamma", DT(2024, 5, 21));
  form.SelectPage(2);
  struct Case {
    int column;
    std::vector<std::string> captions;
    int mark0, mark1;  // the header pictures of columns 0 and 1
  };
  // Three clicks on column 0 give ascending with picture 7, descending with picture 6, then
  // ascending again. The click on column 1 starts ascending by date, 21, 22, 23 May, which is
  // gamma, beta, Alpha, and takes the picture away from column 0.
  for (const Case& c : {Case{0, {"Alpha", "beta", "gamma"}, 7, -1}, Case{0, {"gamma", "beta", "Alpha"}, 6, -1},
                        Case{0, {"Alpha", "beta", "gamma"}, 7, -1}, Case{1, {"gamma", "beta", "Alpha"}, -1, 7}}) {
    form.lvRemindColumnClick(c.column);
    EXPECT_EQ(Column(form.lvRemind, 0), c.captions);
    // A mark of -1 stands for a header without a picture; other values are indexes into ilStatus.
    const int marks[] = {c.mark0, c.mark1};
    for (int column = 0; column < 2; ++column) {
      const QIcon icon = form.lvRemind->ColumnIcon(column);
      if (marks[column] < 0)
        EXPECT_TRUE(icon.isNull()) << column;
      else
        EXPECT_TRUE(SameImage(icon, form.ilStatus, marks[column])) << column;
    }
  }
  // The selected reminder stays selected where the sort moves it.
  Select(form.lvRemind, {0});
  // Row 0 is "gamma" after the date sort. Returning to column 0 starts ascending again, although
  // ascending was also its last direction, so "gamma" moves to row 2 and the selection has to go
  // with it.
  form.lvRemindColumnClick(0);
  EXPECT_EQ(Column(form.lvRemind, 0), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(form.lvRemind->SelectedRows(), std::vector<int>{2});
  EXPECT_TRUE(form.actEdit->isEnabled());
}

// Editing needs exactly one selected row, deleting at least one. Both pages are checked because
// each has its own pair of actions.
TEST_F(EventPagesFormTest, EditAndDeleteFollowTheSelection) {
  AddRemind("a", DT(2024, 5, 21));
  AddRemind("b", DT(2024, 5, 22));
  AddTodo("t1", 0);
  AddTodo("t2", 0);
  form.SelectPage(2);
  struct Case {
    std::vector<int> rows;
    bool edit, del;
  };
  // The empty selection comes first and shows that both actions are off before anything is chosen;
  // two rows then turn editing off again while deleting stays on.
  for (const Case& c : {Case{{}, false, false}, Case{{0}, true, true}, Case{{0, 1}, false, true}}) {
    Select(form.lvRemind, c.rows);
    EXPECT_EQ(form.actEdit->isEnabled(), c.edit) << c.rows.size();
    EXPECT_EQ(form.actDel->isEnabled(), c.del) << c.rows.size();
  }
  form.SelectPage(3);
  for (const Case& c : {Case{{}, false, false}, Case{{1}, true, true}, Case{{0, 1}, false, true}}) {
    Select(form.lvTask, c.rows);
    EXPECT_EQ(form.actEditTask->isEnabled(), c.edit) << c.rows.size();
    EXPECT_EQ(form.actDelTask->isEnabled(), c.del) << c.rows.size();
  }
}

// The same selection is used for the cancelled and the confirmed attempt, so the test also shows
// that a cancel leaves the selected rows as they were.
TEST_F(EventPagesFormTest, DeleteAsksAndOnlyOkDeletes) {
  AddRemind("a", DT(2024, 5, 21));
  AddRemind("b", DT(2024, 5, 22));
  AddRemind("c", DT(2024, 5, 23));
  form.SelectPage(2);
  // Two rows that are not neighbours: if the deletion removed index 0 and then index 2 without
  // allowing for the shift, "b" would not be the one left.
  Select(form.lvRemind, {0, 2});
  {
    // The block ends this answerer before the next one is made, so each attempt has its own answer
    // and its own record of texts.
    BoxAnswerer cancel(QMessageBox::RejectRole);
    form.actDelExecute();
    EXPECT_EQ(cancel.texts, std::vector<std::string>{"Are you sure delete this reminder?"});
  }
  EXPECT_EQ(store->RemindCount(), 3);
  {
    BoxAnswerer ok(QMessageBox::AcceptRole);
    form.actDelExecute();
    // Two reminders, one question.
    EXPECT_EQ(ok.count, 1);
  }
  ASSERT_EQ(store->RemindCount(), 1);
  EXPECT_EQ(Column(form.lvRemind, 0), std::vector<std::string>{"b"});
  EXPECT_EQ(Status(2), "1");

  AddTodo("t1", 0);
  AddTodo("t2", 0);
  form.SelectPage(3);
  Select(form.lvTask, {1});
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form.actDelTaskExecute();
  EXPECT_EQ(ok.texts, std::vector<std::string>{"Are you sure delete this task?"});
  EXPECT_EQ(Column(form.lvTask, 0), std::vector<std::string>{"t1"});
  EXPECT_EQ(store->TodoCount(), 1);
}

// The file name is ready although no dialog is expected: if the export went on without a
// selection, it would leave both a dialog entry and a file for the checks below to find.
TEST_F(EventPagesFormTest, ExportWithoutSelectionAsksForOneAndShowsThePage) {
  AddTodo("t", 0);
  form.SelectPage(1);
  form.answer = dir / "never.TXT";
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form.N23Click();
  EXPECT_EQ(ok.texts, std::vector<std::string>{Shown("请选择要导出的任务记录！")});
  EXPECT_TRUE(form.dialogs.empty());
  // Sheet indexes are one below the page numbers given to SelectPage, so the task page, number 3,
  // is index 2. The test started on page 1, so the click itself made the switch.
  EXPECT_EQ(form.RzPManager->currentIndex(), 2);
  EXPECT_EQ(form.lvTask->RowCount(), 1) << "the task page was filled";
  EXPECT_FALSE(FileExists(dir / "never.TXT"));
}

// A round trip: two of three reminders go out to a file and come back as additional records beside
// their originals.
TEST_F(EventPagesFormTest, SelectedRemindersExportAndImportBackUnderNewIds) {
  const TRemindRec a = AddRemind("first", DT(2024, 5, 21, 9, 0));
  AddRemind("left out", DT(2024, 5, 22));
  const TRemindRec c = AddRemind("third", DT(2024, 5, 23));
  form.SelectPage(2);
  Select(form.lvRemind, {0, 2});
  const std::string file = dir / "export.TXT";
  // The one answer serves the save dialog now and the open dialog later.
  form.answer = file;
  form.N22Click();
  ASSERT_EQ(form.dialogs.size(), 1u);
  EXPECT_EQ(form.dialogs[0], "save|提醒记录导出为|文本文件|*.TXT|Remind_20240520.TXT");
  ASSERT_TRUE(FileExists(file));
  // The first line names the kind of file: 14 characters and the line end make the 16 compared
  // here. The import goes by this line when it refuses a file of the other kind.
  EXPECT_EQ(ReadBytes(file).substr(0, 16), "vellora_remind\r\n");

  BoxAnswerer ok(QMessageBox::AcceptRole);
  form.N21Click();
  EXPECT_EQ(ok.texts, std::vector<std::string>{Shown("导入提醒记录成功，共导入2条记录")});
  EXPECT_EQ(form.dialogs.back(), "open|打开备份的提醒记录文件|文本文件|*.TXT|");
  // Three originals and the two imported ones, which are appended after them.
  ASSERT_EQ(store->RemindCount(), 5);
  EXPECT_EQ(Column(form.lvRemind, 0), (std::vector<std::string>{"first", "left out", "third", "first", "third"}));
  // Rows 3 and 4 are the imported copies. Reusing an exported ID would make two records share one
  // identity.
  for (int row : {3, 4}) {
    TRemindRec imported;
    store->GetRemindByIndex(row, imported);
    EXPECT_TRUE(!imported.ID.empty() && imported.ID != a.ID && imported.ID != c.ID) << imported.ID;
  }
  EXPECT_EQ(Status(2), "5");
  EXPECT_EQ(form.RzPManager->currentIndex(), 1);
}

// The first dialog returns a file with the task heading and is refused with a message; the later
// two are cancelled and stay silent.
TEST_F(EventPagesFormTest, AFileOfTheOtherKindIsRefusedAndACancelledDialogDoesNothing) {
  const std::string file = dir / "tasks.TXT";
  WriteBytes(file, "vellora_task\r\n");
  form.answer = file;
  {
    BoxAnswerer ok(QMessageBox::AcceptRole);
    form.N21Click();
    EXPECT_EQ(ok.texts, std::vector<std::string>{Shown("你选择的不是有效的提醒记录文件，请重新选择！")});
  }
  EXPECT_EQ(store->RemindCount(), 0);
  form.answer.clear();
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form.N24Click();
  form.N21Click();
  // One refused and two cancelled dialogs, since cancelled ones are recorded too.
  EXPECT_EQ(form.dialogs.size(), 3u);
  EXPECT_EQ(ok.count, 0);
}

TEST_F(EventPagesFormTest, TheLegacyImportNeedsTheLoginAndListsWhatItAdded) {
  const std::string file = dir / "old.txt";
  WriteBytes(file, LegacyLine("one") + "\r\n" + LegacyLine("two") + "\r\n");
  form.answer = file;
  // Called directly, not through the disabled menu item, which shows that the action checks the
  // sign-in itself. A file is ready, so a missing check would open a dialog and add two records.
  form.actInputRemindListsExecute();
  EXPECT_TRUE(form.dialogs.empty());
  EXPECT_FALSE(form.N18->isEnabled());
  EXPECT_EQ(store->RemindCount(), 0);

  g_IsLogin = true;
  form.SelectPage(2);
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form.actInputRemindListsExecute();
  ASSERT_EQ(form.dialogs.size(), 1u);
  EXPECT_EQ(form.dialogs[0], "open|打开旧版提醒记录文件|文本文件|*.txt|");
  EXPECT_EQ(ok.texts, std::vector<std::string>{Shown("导入提醒记录成功，共导入2条记录")});
  EXPECT_EQ(Column(form.lvRemind, 0), (std::vector<std::string>{"one", "two"}));
}

// The month marks are rebuilt on leaving a page after a change made through that page. A reminder
// put straight into the store does not count as such a change.
TEST_F(EventPagesFormTest, LeavingAPageRebuildsOnlyWhatChanged) {
  AddRemind("a", DT(2024, 5, 21));
  form.SelectPage(2);
  AddRemind("behind the page", DT(2024, 5, 25));
  form.SelectPage(3);
  EXPECT_EQ(RemindDayList.Count(), 0) << "nothing changed on the page";
  EXPECT_EQ(form.lvRemind->RowCount(), 0);

  form.SelectPage(2);
  Select(form.lvRemind, {0});
  {
    BoxAnswerer ok(QMessageBox::AcceptRole);
    // Deleting "a" through the page marks it as changed. On leaving, the rebuild reads the store
    // and so also picks up the reminder added earlier behind the page.
    form.actDelExecute();
  }
  form.SelectPage(4);
  ASSERT_EQ(RemindDayList.Count(), 1) << "the month marks were rebuilt";
  EXPECT_NE(RemindDayList[0].find("behind the page"), std::string::npos) << RemindDayList[0];
}

TEST_F(EventPagesFormTest, ANewReminderFromTheEditorIsListed) {
  form.SelectPage(2);
  // The first function opens the editor and does not return until it closes; the second gets the
  // open editor and ends it. Its type argument selects the dialog that is answered.
  ASSERT_TRUE(AnswerDialog<TFrmNewRemind>(
      [&] {
        form.actNewExecute();
        return true;
      },
      [](TFrmNewRemind& editor) {
        editor.edtCaption->setText(QStringLiteral("From the editor"));
        editor.btnOK->click();
      }));
  EXPECT_EQ(Column(form.lvRemind, 0), std::vector<std::string>{"From the editor"});
  EXPECT_EQ(Status(2), "1");

  form.SelectPage(3);
  ASSERT_TRUE(AnswerDialog<TFrmNewTask>(
      [&] {
        form.actNewTaskExecute();
        return true;
      },
      [](TFrmNewTask& editor) {
        editor.edtCaption->setText(QStringLiteral("A task"));
        editor.btnOK->click();
      }));
  EXPECT_EQ(Column(form.lvTask, 0), std::vector<std::string>{"A task"});
}

// Both menus ask for a name through the same global function and write to the same file, one after
// the other.
TEST_F(EventPagesFormTest, ThePopUpMenusExportTheShownRowsAsText) {
  AddRemind("Dentist", DT(2024, 5, 22, 15, 0));
  AddTodo("Report", 1);
  const std::string file = dir / "shown.TXT";
  g_DefaultApplicationFor = [](const std::string&) { return std::string(); };  // no spreadsheet application
  // The function holds a reference to the local file name, so it is valid just within this test;
  // the fixture's destructor puts the earlier function back.
  g_AskSaveFileName = [&](const TSaveDialogRequest&) { return file; };
  struct Case {
    int page;
    QMenu* menu;
    const char* item;
    const char* row;
  };
  // Columns are joined by three underscores. For the task, the caption and the first separator are
  // enough to recognise the row.
  for (const Case& c : {Case{2, form.PmOut_Remind, "N30", "Dentist___2024-05-22 15:00:00"},
                        Case{3, form.PmOut_Task, "d2", "Report___"}}) {
    SCOPED_TRACE(c.item);
    form.SelectPage(c.page);
    const QList<QAction*> items = c.menu->actions();
    // Looked up by object name, so the position of the item in the menu may change without
    // breaking the test.
    const auto found =
        std::find_if(items.begin(), items.end(), [&](QAction* a) { return a->objectName() == QLatin1String(c.item); });
    ASSERT_NE(found, items.end());
    QAction* item = *found;
    item->trigger();
    ASSERT_TRUE(FileExists(file));
    EXPECT_NE(ReadBytes(file).find(c.row), std::string::npos) << ReadBytes(file);
    // Removed so that the second case finds a file only if its own export wrote one.
    DeleteFile(file);
  }
}

// The account's reminders on the fake service, the account signed in by the
// action itself with the stored name and password.
class EventPagesSyncTest : public EventPagesFormTest {
 protected:
  // Both data sets are loaded before the service starts, and its address is read after the start.
  EventPagesSyncTest() {
    service.LoadFixture(TestDataFile("service/demo.sql"));
    service.LoadFixture(TestDataFile("service/sync.sql"));
    service.Start();
    g_WebURL = service.Address();
    g_DataPath = dir.Path();
    g_NickName = "demo";
    g_Password = "demo-pass";
  }
  // Runs before the base class's destructor, which resets the sign-in flag. The order of the names
  // in the tie must match the order in which saved_ took them.
  ~EventPagesSyncTest() override {
    std::tie(g_WebURL, g_DataPath, g_NickName, g_Password, g_UserID, g_IsVIP) = saved_;
  }

  // Declared before the service, which takes its path, and therefore removed after it.
  TempDir serviceDir;
  fake::TFakeService service{serviceDir.Path()};

 private:
  const std::tuple<std::string, std::string, std::string, std::string, std::string, bool> saved_{
      g_WebURL, g_DataPath, g_NickName, g_Password, g_UserID, g_IsVIP};
};

// The gauge is visible just while the synchronisation runs, and the call returns when that is
// over. One request is therefore held back, and a timer inspects the window in the meantime.
TEST_F(EventPagesSyncTest, TheSynchronisationSignsInShowsItsGaugeAndListsTheAccountsReminders) {
  AddRemind("Dentist", DT(2024, 5, 22, 15, 0));
  form.resize(900, 600);
  form.show();
  form.SelectPage(2);
  // The add of the local reminder waits while the test looks at the window.
  const char* const add = "EVEN.pr.synchronizationAddCalendar.do";
  service.Hold(add);
  // Starting values that fail the checks below if the timer never gets to look.
  bool shownWhileHeld = false;
  int maxWhileHeld = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    // Until the held request has reached the service there is nothing to see; the timer simply
    // tries again 5 ms later. Once it has, the timer stops before the release, so the window is
    // inspected once.
    if (service.Requests(add).empty()) return;
    look.stop();
    shownWhileHeld = form.ProgressBar->isVisible();
    maxWhileHeld = form.ProgressBar->maximum();
    service.Release();
  });
  look.start(5);
  form.actSyncRemind->trigger();
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(g_UserID, "1001");
  EXPECT_TRUE(shownWhileHeld);
  EXPECT_EQ(maxWhileHeld, 1 + 3 + 1);  // the local reminder, the service's three and its deletion
  EXPECT_FALSE(form.ProgressBar->isVisible());
  EXPECT_EQ(service.Requests(add).at(0).Param("d/SUBJECT"), "Dentist");
  std::vector<std::string> captions = Column(form.lvRemind, 0);
  // Sorted because the order of the merged rows is not what is tested. Strings compare by bytes,
  // which puts the Latin captions before the Chinese ones.
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Backup", "Dentist", "吃药", "周会"}));
  EXPECT_EQ(Status(2), "4");
}

// The sign-in itself succeeds for this account; the refusal comes after it, before the service is
// asked for its reminders. The names set here replace the ones from the fixture's constructor.
TEST_F(EventPagesSyncTest, AnAccountThatIsNotVIPGetsTheNoticeAndNothingIsSent) {
  g_NickName = "guest";
  g_Password = "guest-pass";
  AddRemind("Dentist", DT(2024, 5, 22, 15, 0));
  form.SelectPage(2);
  BoxAnswerer ok(QMessageBox::AcceptRole);
  form.actSyncRemind->trigger();
  EXPECT_TRUE(g_IsLogin);
  EXPECT_EQ(ok.count, 1);
  EXPECT_TRUE(service.Requests("calendarSynchronization/seleUserAllCalendar.action").empty());
  EXPECT_EQ(Column(form.lvRemind, 0), (std::vector<std::string>{"Dentist"}));
}

}  // namespace
