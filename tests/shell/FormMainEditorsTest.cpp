// The editors as the main window offers them: the tray's new task, the
// scheduled shutdown of the Tools menu, the panels' hooks.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <cmath>
#include <memory>

#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "events/uFormClosePC.h"
#include "events/uXml.h"
#include "panels/FormSkin.h"
#include "panels/uPanelHooks.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "shell/PubLib.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/FormSelDate.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMonthCalendar.h"

namespace {

// Runs the real start of the main window in a temporary folder, at a fixed time. The tests then
// trigger its actions, answer the dialogs these open, and read the results back from the event
// database or the globals.
class EditorsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Comes before the paths are set, so that they aren't reset again and nothing is left from an
    // earlier test.
    ResetPubLibVariables();
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    setenv("LANG", "en_US.UTF-8", 1);
    InstallClock(&clock);
    form = std::make_unique<RecordingFrmMain>();
    // Set before FormCreate(), so that code reaching the window through the global finds it during
    // the start.
    FrmMain = form.get();
    form->FormCreate();
  }
  void TearDown() override {
    // The window goes while the global and the clock are still in place. The clock is uninstalled
    // before the member it points to is destroyed. A test may have destroyed the window itself;
    // resetting again does nothing.
    form.reset();
    FrmMain = nullptr;
    InstallClock(nullptr);
    ResetPubLibVariables();
  }
  QAction* Action(const char* name) { return form->findChild<QAction*>(QString::fromLatin1(name)); }

  TempDir dir;
  // Built from the folder's path, so it has to be declared after it.
  TOfflineMachine machine{dir / "proc/"};
  // A date is a count of days and a time is a fraction of one, so the sum is 2024-05-20 08:05.
  TFakeClock clock{EncodeDate(2024, 5, 20) + EncodeTime(8, 5, 0, 0)};
  std::unique_ptr<RecordingFrmMain> form;
};

TEST_F(EditorsTest, TheStartMakesTheShutdownScheduleAndInstallsThePanelsHooks) {
  ASSERT_NE(g_EventDB, nullptr);
  TRemindRec schedule;
  g_EventDB->GetRemind(AutoShutdownRemindID, schedule);
  EXPECT_EQ(schedule.ID, AutoShutdownRemindID);
  EXPECT_TRUE(schedule.isFinished) << "a new schedule is cancelled until the user sets it";
  EXPECT_TRUE(form->a1->isEnabled());
  // A cancelled schedule has no time to show, so the caption stands alone.
  EXPECT_EQ(FromQ(form->a1->text()), "自动关机");
  EXPECT_TRUE(g_PanelHooks.NewRemindAt && g_PanelHooks.EditRemindFromPanel && g_PanelHooks.EditTaskFromPanel &&
              g_PanelHooks.RefreshEventPanels);
  // Destroying the window has to empty the hooks, or the panels would call into a window that is
  // gone.
  form.reset();
  FrmMain = nullptr;
  EXPECT_FALSE(g_PanelHooks.NewRemindAt || g_PanelHooks.EditTaskFromPanel || g_PanelHooks.RefreshEventPanels);
}

TEST_F(EditorsTest, TheToolsEntrySetsTheScheduleAndShowsItsNextTime) {
  // The first callback opens the dialog; the second fills it in and accepts it.
  const bool shown = AnswerDialog<TFormClosePC>(
      [&] {
        form->a1->trigger();
        return true;
      },
      [](TFormClosePC& dialog) {
        // The schedule starts out cancelled, so this box has to be cleared for it to take effect.
        dialog.chkFinished->setChecked(false);
        dialog.sfdtpStartDate->SetDate(EncodeDate(2024, 5, 20));
        // 23:00 is still ahead of the clock's 08:05, so the next shutdown falls on the same day.
        dialog.dtpStartTime->setTime(QTime(23, 0));
        dialog.btnOK->click();
      });
  ASSERT_TRUE(shown);
  TRemindRec schedule;
  g_EventDB->GetRemind(AutoShutdownRemindID, schedule);
  EXPECT_FALSE(schedule.isFinished);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", schedule.RemindTime), "2024-05-20 23:00:00");
  EXPECT_EQ(FromQ(form->a1->text()), "2024-05-20 23:00:00自动关机");
}

TEST_F(EditorsTest, TheTraysNewTaskSavesTheTask) {
  QAction* newTask = Action("actEdit_NewTask");
  ASSERT_NE(newTask, nullptr);
  ASSERT_TRUE(newTask->isEnabled());
  // Indexes start at zero, so the old count is also the index of the task added last.
  const int before = g_EventDB->TodoCount();
  AnswerDialog<TFrmNewTask>(
      [&] {
        newTask->trigger();
        return true;
      },
      [](TFrmNewTask& dialog) {
        dialog.edtCaption->setText(QStringLiteral("Water the plants"));
        dialog.btnOK->click();
      });
  ASSERT_EQ(g_EventDB->TodoCount(), before + 1);
  TTodoRec task;
  g_EventDB->GetTodoByIndex(before, task);
  EXPECT_EQ(task.Caption, "Water the plants");
}

// The entry of the menu or its submenus with that object name.
QAction* MenuEntry(const QMenu* Menu, const char* Name) {
  for (QAction* entry : Menu->actions()) {
    // An entry is compared before its submenu is searched, so the first match in menu order wins;
    // null when there is none.
    if (entry->objectName() == QLatin1String(Name)) return entry;
    if (entry->menu())
      if (QAction* found = MenuEntry(entry->menu(), Name)) return found;
  }
  return nullptr;
}

TEST_F(EditorsTest, ThePanelMenusNewRemindNewTaskAndDateEntriesRunTheMainWindowsCommands) {
  ForceDirectories(dir / "skins/m");
  // The size makes the panel large enough for the click at (2, 2) to land on it.
  WriteBytes(dir / "skins/m/m.ini", "[system]\r\nWidth=40\r\nHeight=20\r\n");
  ASSERT_TRUE(OpenSkin("m\\m.ini", false));
  TFrmSkin* panel = nullptr;
  // The panel is listed under the same text it was opened with, backslash included.
  for (int i = 0; i < g_SkinsList->Count(); ++i)
    if (g_SkinsList->GetKey(i) == "m\\m.ini") panel = g_SkinsList->GetItem(i);
  ASSERT_NE(panel, nullptr);
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), panel->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(panel, &click);
  ASSERT_TRUE(panel->pm->isVisible());
  // Closes the popup before any dialog opens; its actions can still be triggered.
  panel->pm->hide();
  const auto entry = [&](const char* name) {
    QAction* found = MenuEntry(panel->pm, name);
    EXPECT_NE(found, nullptr) << name;
    EXPECT_TRUE(found && found->isEnabled()) << name;
    return found;
  };

  const int reminders = g_EventDB->RemindCount();
  EXPECT_TRUE(AnswerDialog<TFrmNewRemind>(
      [&] {
        entry("miNewRemind")->trigger();
        return true;
      },
      [](TFrmNewRemind& editor) {
        editor.edtCaption->setText(QStringLiteral("Dentist"));
        editor.btnOK->click();
      }));
  ASSERT_EQ(g_EventDB->RemindCount(), reminders + 1);
  const int tasks = g_EventDB->TodoCount();
  AnswerDialog<TFrmNewTask>(
      [&] {
        entry("miNewTask")->trigger();
        return true;
      },
      [](TFrmNewTask& editor) {
        editor.edtCaption->setText(QStringLiteral("Water the plants"));
        editor.btnOK->click();
      });
  EXPECT_EQ(g_EventDB->TodoCount(), tasks + 1);

  // The panel date, from 2024-05-20 on.
  const struct {
    const char* entry;
    TDateTime day;
  } steps[] = {{"miGoto_NextWeek", EncodeDate(2024, 5, 27)},  {"miGoto_NextMonth", EncodeDate(2024, 6, 27)},
               {"miGoto_NextYear", EncodeDate(2025, 6, 27)},  {"miGoto_PrevWeek", EncodeDate(2025, 6, 20)},
               {"miGoto_PrevMonth", EncodeDate(2025, 5, 20)}, {"miGoto_PrevYear", EncodeDate(2024, 5, 20)}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.entry);
    entry(step.entry)->trigger();
    // Rounding down drops the time of day, so only the dates are compared.
    EXPECT_EQ(std::floor(g_CurDate), step.day);
  }
  AnswerDialog<TFrmSelDate>(
      [&] {
        entry("miGoto_Date")->trigger();
        return true;
      },
      [](TFrmSelDate& dialog) {
        dialog.wkMonthCal->SetDate(EncodeDate(2024, 9, 3));
        dialog.btnOK->click();
      });
  EXPECT_EQ(std::floor(g_CurDate), EncodeDate(2024, 9, 3));
  // The panel date is in September by now, so coming back to May 20 shows that today is taken from
  // the clock.
  entry("miGoto_Today")->trigger();
  EXPECT_EQ(std::floor(g_CurDate), EncodeDate(2024, 5, 20));
}

}  // namespace
