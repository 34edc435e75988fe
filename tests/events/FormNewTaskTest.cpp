/*
 * Exercises the task editor in layers: the functions that build, adjust and check a task record,
 * the modal dialog driven against a real store, and the dialog's texts in the shipped languages.
 * The dialog tests pass two callables to Answer, one that opens the editor and one that works its
 * controls while it is up. They then compare the returned bool with what reached the store, which
 * warnings were recorded and which main window hooks ran. A test that expects a save calls Open
 * first, because the editor refuses to appear without a store.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "events/FormNewTask.h"
#include "events/uEventHooks.h"
#include "platform/rtl/Text.h"
#include "tests/LanguageFixture.h"
#include "tests/events/EventsTestSupport.h"

namespace {

// Texts for the message keys, which the tests see again in recorded warnings joined as title and
// text, for example "Warning|Invalid char". CheckTask reports the bare key instead.
const std::vector<std::string> kMessages = {
    "rsWarning=Warning",
    "rsInvalidChar=Invalid char",
    "rsPleaseInputTaskCaption=Please input task caption!",
    "rsSaveTaskFailed=Saving the task failed!",
    "rsNewTask=New task",
    "rsEditTask=Edit task",
    "rsNewTaskCaption=Untitled task",
};

// In this format "mm" is the month and "nn" the minutes. Comparing text hides any difference below
// one second.
std::string Stamp(TDateTime t) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", t); }

// Flattens a task into one string, so a single comparison covers all the fields and a failure
// prints the whole record. A line break in Desc goes in as it is.
std::string Fields(const TTodoRec& t) {
  return "ID=" + t.ID + " Caption=" + t.Caption + " Desc=" + t.Desc + " Priority=" + std::to_string(t.Priority) +
         " Status=" + std::to_string(t.Status) + " Create=" + Stamp(t.CreateDate) + " Plan=" + Stamp(t.PlanDate) +
         " Finally=" + Stamp(t.FinallyDate);
}

// Priority 2 and status 1 differ from the 1 and 0 of a new task, so an editor that fell back to
// its defaults would be noticed. ID and Desc are left for the caller to set.
TTodoRec Task(const std::string& caption, TDateTime create, TDateTime plan, TDateTime finally) {
  TTodoRec t;
  t.Caption = caption;
  t.Priority = 2;
  t.Status = 1;
  t.CreateDate = create;
  t.PlanDate = plan;
  t.FinallyDate = finally;
  return t;
}

// A store on a stopped clock, the main window's hooks as calls.
class TaskEditorTest : public StoreTest {
 protected:
  // The hooks are global and capture this fixture, so they must not outlive it. The destructor
  // resets the whole set.
  TaskEditorTest() {
    g_EventHooks.FillTaskList = [this] { calls.push_back("FillTaskList"); };
    g_EventHooks.ShowCalendarDate = [this](TDateTime d) { calls.push_back("ShowCalendarDate " + Stamp(d)); };
  }
  ~TaskEditorTest() override { g_EventHooks = {}; }

  // Returns what the open call returned: true after a save, false after a cancel, a failed save or
  // a refusal to open. If no dialog appears, act does not run.
  bool Answer(const std::function<bool()>& open, const std::function<void(TFrmNewTask&)>& act) {
    return AnswerDialog(open, act);
  }

  // The index is a position counted from 0, not the task's ID: the first saved task has ID 1 and
  // index 0.
  TTodoRec Stored(int index = 0) const {
    TTodoRec t;
    store->GetTodoByIndex(index, t);
    return t;
  }

  TRecordedWarnings warnings{kMessages};
  // Hook calls in the order they happen, so a test can check the sequence as well as the number.
  std::vector<std::string> calls;
};

TEST_F(TaskEditorTest, ANewTaskIsCommonNotStartedAndDueTheNextDay) {
  const TTodoRec todo = NewTaskRecord(DT(2024, 5, 20, 14, 3, 7));
  EXPECT_EQ(Fields(todo),
            "ID= Caption=Untitled task Desc= Priority=1 Status=0 Create=2024-05-20 14:03:07 "
            "Plan=2024-05-21 14:03:07 Finally=2024-05-21 14:03:07");
  // The dialog is built but not opened. Its record can equal the one above only because DT names
  // the same moment as the fixture's stopped clock.
  TFrmNewTask dialog;
  EXPECT_EQ(FromQ(dialog.cbbPriority->currentText()), "Common");
  EXPECT_EQ(FromQ(dialog.cbbStatus->currentText()), "No Start");
  EXPECT_EQ(FromQ(dialog.edtCaption->text()), "Untitled task");
  EXPECT_EQ(Fields(dialog.Task()), Fields(todo)) << "the pickers hold the time of day";
}

TEST(TaskShown, ACreateDateAfterAPlannedOrFinishedDateShowsInBoth) {
  struct Case {
    TDateTime create, plan, finally, shownPlan, shownFinally;
  };
  const TDateTime d1 = DT(2024, 5, 1, 8), d2 = DT(2024, 5, 2, 9), d3 = DT(2024, 5, 3, 10);
  // If either date lies before the create date, both become the create date, even one that was
  // later. In the second case the task is created on May 2 and planned for May 1, so the finish
  // date of May 3 is pulled back to May 2 as well.
  for (const Case& c : {Case{d1, d2, d3, d2, d3}, Case{d2, d1, d3, d2, d2}, Case{d2, d3, d1, d2, d2},
                        Case{d3, d1, d2, d3, d3}, Case{d2, d2, d2, d2, d2}}) {
    SCOPED_TRACE(Stamp(c.create) + " " + Stamp(c.plan) + " " + Stamp(c.finally));
    const TTodoRec shown = TaskAsShown(Task("t", c.create, c.plan, c.finally));
    EXPECT_EQ(Stamp(shown.CreateDate), Stamp(c.create));
    EXPECT_EQ(Stamp(shown.PlanDate), Stamp(c.shownPlan));
    EXPECT_EQ(Stamp(shown.FinallyDate), Stamp(c.shownFinally));
  }
}

TEST(TaskCheck, BlankCaptionsAndAngleBracketsAreRefused) {
  struct Case {
    const char* caption;
    const char* desc;
    const char* message;
    TTaskField field;
  };
  // The caption is checked before the description: the second case breaks both rules and reports
  // the caption. Tabs and spaces count as blank, while ampersands and quotes pass. An accepted
  // task gives an empty message and the field None.
  for (const Case& c :
       {Case{"", "", "rsPleaseInputTaskCaption", TTaskField::Caption},
        Case{" \t ", "<", "rsPleaseInputTaskCaption", TTaskField::Caption},
        Case{"a>b", "", "rsInvalidChar", TTaskField::Caption}, Case{"<b", "", "rsInvalidChar", TTaskField::Caption},
        Case{"ok", "x > y", "rsInvalidChar", TTaskField::Desc}, Case{"ok", "a & b \"c\"", "", TTaskField::None}}) {
    SCOPED_TRACE(std::string(c.caption) + " / " + c.desc);
    TTodoRec t;
    t.Caption = c.caption;
    t.Desc = c.desc;
    const TTaskProblem problem = CheckTask(t);
    EXPECT_EQ(problem.Message, c.message);
    EXPECT_EQ(problem.Field, c.field);
  }
}

TEST_F(TaskEditorTest, NewTaskSavesTheControlsAndRefillsTheList) {
  Open();
  std::string title;
  EXPECT_TRUE(Answer(NewTask, [&](TFrmNewTask& d) {
    title = FromQ(d.windowTitle());
    d.edtCaption->setText(QStringLiteral("Write report"));
    d.cbbPriority->setCurrentIndex(0);
    d.cbbStatus->setCurrentIndex(1);
    d.DateTimePicker1->setDateTime(QDateTime(QDate(2024, 5, 24), QTime(18, 30)));
    d.mmoDesc->setPlainText(QStringLiteral("two pages\nand a table"));
    d.btnOK->click();
  }));
  EXPECT_EQ(title, "New task");
  ASSERT_EQ(store->TodoCount(), 1);
  // The finish picker was not touched, so it keeps its starting value of one day after the clock,
  // seconds included. Priority and status are stored as the combo box indexes.
  EXPECT_EQ(Fields(Stored()),
            "ID=1 Caption=Write report Desc=two pages\nand a table Priority=0 Status=1 Create=2024-05-20 14:03:07 "
            "Plan=2024-05-24 18:30:00 Finally=2024-05-21 14:03:07");
  EXPECT_EQ(calls, std::vector<std::string>{"FillTaskList"});
  EXPECT_TRUE(warnings.Shown.empty());
}

TEST_F(TaskEditorTest, ARefusedTaskWarnsKeepsTheDialogAndSavesNothing) {
  Open();
  std::vector<bool> stillOpen;
  EXPECT_FALSE(Answer(NewTask, [&](TFrmNewTask& d) {
    d.edtCaption->setText(QStringLiteral("a > b"));
    d.btnOK->click();
    stillOpen.push_back(d.isVisible());
    d.edtCaption->setText(QStringLiteral("  "));
    d.btnOK->click();
    stillOpen.push_back(d.isVisible());
    d.edtCaption->setText(QStringLiteral("fine"));
    d.mmoDesc->setPlainText(QStringLiteral("<script>"));
    d.btnOK->click();
    stillOpen.push_back(d.isVisible());
    // Three refusals leave the dialog open, so Cancel is what ends it and makes the call return
    // false.
    d.btnCancel->click();
  }));
  EXPECT_EQ(stillOpen, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(warnings.Shown, (std::vector<std::string>{"Warning|Invalid char", "Warning|Please input task caption!",
                                                      "Warning|Invalid char"}));
  EXPECT_EQ(store->TodoCount(), 0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TaskEditorTest, EditTaskShowsTheTaskAndUpdatesIt) {
  TEventDB& db = Open();
  // Planned for May 8 but created on May 10 at 09:00, so the editor moves both later dates to the
  // create date. Pressing OK without touching the pickers then stores the moved dates.
  TTodoRec todo = Task("Plan trip", DT(2024, 5, 10, 9), DT(2024, 5, 8), DT(2024, 5, 12));
  todo.Desc = "tickets";
  // EditTask finds the stored task by its ID, so the number from AddTodo has to go back into the
  // record.
  todo.ID = std::to_string(db.AddTodo(todo));
  std::string title, plan, finally;
  EXPECT_TRUE(Answer([&] { return EditTask(todo); },
                     [&](TFrmNewTask& d) {
                       title = FromQ(d.windowTitle());
                       plan = FromQ(d.DateTimePicker1->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
                       finally = FromQ(d.DateTimePicker2->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
                       EXPECT_EQ(FromQ(d.mmoDesc->toPlainText()), "tickets");
                       EXPECT_EQ(FromQ(d.cbbPriority->currentText()), "Low");
                       d.cbbStatus->setCurrentIndex(2);
                       d.btnOK->click();
                     }));
  EXPECT_EQ(title, "Edit task");
  EXPECT_EQ(plan, "2024-05-10 09:00") << "the create date lies after the planned date";
  EXPECT_EQ(finally, "2024-05-10 09:00");
  ASSERT_EQ(db.TodoCount(), 1);
  EXPECT_EQ(Fields(Stored()), "ID=" + todo.ID +
                                  " Caption=Plan trip Desc=tickets Priority=2 Status=2 Create=2024-05-10 09:00:00 "
                                  "Plan=2024-05-10 09:00:00 Finally=2024-05-10 09:00:00");
  EXPECT_EQ(calls, std::vector<std::string>{"FillTaskList"});
}

TEST_F(TaskEditorTest, AFailedSaveWarnsAndClosesAsCancelled) {
  TEventDB& db = Open();
  TTodoRec gone = Task("Gone", DT(2024, 5, 1), DT(2024, 5, 2), DT(2024, 5, 3));
  gone.ID = "7";  // no such task
  bool closed = false;
  EXPECT_FALSE(Answer([&] { return EditTask(gone); },
                      [&](TFrmNewTask& d) {
                        // Unlike a refused task, a failed save closes the dialog, so nothing else
                        // has to be clicked.
                        d.btnOK->click();
                        closed = !d.isVisible();
                      }));
  EXPECT_TRUE(closed);
  EXPECT_EQ(warnings.Shown, std::vector<std::string>{"Warning|Saving the task failed!"});

  // The store's folder is gone: the new task cannot be written.
  const std::string folder = dir.Path().substr(0, dir.Path().size() - 1);
  std::filesystem::rename(folder, folder + "-away");
  FailABackgroundWrite();
  // The untouched default caption passes the check, so OK gets as far as the save.
  EXPECT_FALSE(Answer(NewTask, [](TFrmNewTask& d) { d.btnOK->click(); }));
  std::filesystem::rename(folder + "-away", folder);
  EXPECT_EQ(db.TodoCount(), 0);
  // One warning comes from the edit above and two from the steps taken while the folder was away.
  EXPECT_EQ(warnings.Shown.size(), 3u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(TaskEditorTest, WithoutAStoreNothingOpens) {
  g_EventDB = nullptr;
  // A cancelled dialog would return false too, so this flag is what shows that none appeared.
  bool opened = false;
  EXPECT_FALSE(Answer(NewTask, [&](TFrmNewTask& d) {
    opened = true;
    d.btnCancel->click();
  }));
  EXPECT_FALSE(opened);
}

TEST_F(TaskEditorTest, ASecondRequestRaisesTheOpenEditor) {
  Open();
  // The first three start as true, so a false afterwards must come from the refused calls.
  bool second = true, onDate = true, edit = true, stillOpen = false;
  EXPECT_TRUE(Answer(NewTask, [&](TFrmNewTask& d) {
    second = NewTask();
    onDate = NewTaskOnDate(2024, 6, 1);
    edit = EditTask(Task("x", DT(2024, 5, 1), DT(2024, 5, 2), DT(2024, 5, 3)));
    // Checking the active modal widget as well shows that no second dialog was put on top of this
    // one.
    stillOpen = d.isVisible() && QApplication::activeModalWidget() == &d;
    d.btnOK->click();
  }));
  EXPECT_FALSE(second);
  EXPECT_FALSE(onDate);
  EXPECT_FALSE(edit);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(store->TodoCount(), 1);
  // The refused NewTaskOnDate must not leave its June date behind for the open editor, either in
  // the saved record or as a calendar call afterwards.
  EXPECT_EQ(Stamp(Stored().CreateDate), "2024-05-20 14:03:07") << "the refused request changed nothing";
  EXPECT_EQ(calls, std::vector<std::string>{"FillTaskList"});
  bool again = false;
  EXPECT_FALSE(Answer(NewTask, [&](TFrmNewTask& d) {
    again = true;
    d.btnCancel->click();
  }));
  EXPECT_TRUE(again) << "the editor opens again once the first is closed";
}

TEST_F(TaskEditorTest, OnDateStartsOnThatDayShowsItAfterwardsAndEndsWithItsDialog) {
  Open();
  std::string create;
  EXPECT_TRUE(Answer([] { return NewTaskOnDate(2024, 6, 1); },
                     [&](TFrmNewTask& d) {
                       create = FromQ(d.dtpCreateDate->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
                       d.btnOK->click();
                     }));
  EXPECT_EQ(create, "2024-06-01 00:00");
  EXPECT_EQ(Stamp(Stored().PlanDate), "2024-06-02 00:00:00");
  // The list is refilled before the calendar moves to the day. Only a task begun through
  // NewTaskOnDate moves the calendar.
  EXPECT_EQ(calls, (std::vector<std::string>{"FillTaskList", "ShowCalendarDate 2024-06-01 00:00:00"}));

  calls.clear();
  // A plain new task straight after must start from the clock again, which shows that the
  // requested day is not carried over.
  EXPECT_TRUE(Answer(NewTask, [&](TFrmNewTask& d) {
    create = FromQ(d.dtpCreateDate->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    d.btnOK->click();
  }));
  EXPECT_EQ(create, "2024-05-20 14:03");
  EXPECT_EQ(calls, std::vector<std::string>{"FillTaskList"});

  calls.clear();
  EXPECT_TRUE(Answer([] { return NewTaskOnDate(2024, 2, 30); }, [](TFrmNewTask& d) { d.btnOK->click(); }));
  EXPECT_EQ(Stamp(Stored(2).CreateDate), "2024-05-20 14:03:07") << "no such date: now";
  // An impossible date still counts as a request for a day, so the calendar is sent to the
  // fallback moment.
  EXPECT_EQ(calls, (std::vector<std::string>{"FillTaskList", "ShowCalendarDate 2024-05-20 14:03:07"}));
}

TEST(TaskEditorLanguage, TheDialogTakesTheMainWindowsLanguageFileAndItsTextsFit) {
  struct Case {
    const char* language;
    const char* status;
    const char* plan;
  };
  for (const Case& c : {Case{"Chinese", "已推迟", "计划完成："}, Case{"Chinese Traditional", "已延後", "計劃完成："},
                        Case{"English", "Suspend", "Plan Date:"}}) {
    SCOPED_TRACE(c.language);
    // Must come before the dialog, which takes its texts while it is being built. Both are created
    // anew in each round, so no language carries over into the next.
    const TLanguageFixture language(ShippedLanguage(c.language));
    TFrmNewTask dialog;
    EXPECT_EQ(FromQ(dialog.cbbStatus->itemText(3)), c.status);
    EXPECT_EQ(FromQ(dialog.lblPlanDate->text()), c.plan);
    // A label whose preferred width exceeds its actual width would cut its text off, so a longer
    // translation fails here.
    for (QLabel* label : {dialog.lblCaption, dialog.lblPriority, dialog.lblStatus, dialog.lblCreateDate,
                          dialog.lblPlanDate, dialog.lblFinallyDate, dialog.lblDesc})
      EXPECT_LE(label->sizeHint().width(), label->width()) << FromQ(label->text());
  }
}

}  // namespace
