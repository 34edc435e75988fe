// The editors as the main window offers them: the tray's new task, the
// scheduled shutdown of the Tools menu, the panels' hooks.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <memory>

#include "events/FormNewTask.h"
#include "events/uFormClosePC.h"
#include "events/uXml.h"
#include "panels/uPanelHooks.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "shell/PubLib.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkGlobals.h"

namespace {

class EditorsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPubLibVariables();
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    setenv("LANG", "en_US.UTF-8", 1);
    InstallClock(&clock);
    form = std::make_unique<RecordingFrmMain>();
    FrmMain = form.get();
    form->FormCreate();
  }
  void TearDown() override {
    form.reset();
    FrmMain = nullptr;
    InstallClock(nullptr);
    ResetPubLibVariables();
  }
  QAction* Action(const char* name) { return form->findChild<QAction*>(QString::fromLatin1(name)); }

  TempDir dir;
  TOfflineMachine machine{dir / "proc/"};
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
  EXPECT_EQ(FromQ(form->a1->text()), "自动关机");
  EXPECT_TRUE(g_PanelHooks.NewRemindAt && g_PanelHooks.EditRemindFromPanel && g_PanelHooks.EditTaskFromPanel &&
              g_PanelHooks.RefreshEventPanels);
  form.reset();
  FrmMain = nullptr;
  EXPECT_FALSE(g_PanelHooks.NewRemindAt || g_PanelHooks.EditTaskFromPanel || g_PanelHooks.RefreshEventPanels);
}

TEST_F(EditorsTest, TheToolsEntrySetsTheScheduleAndShowsItsNextTime) {
  const bool shown = AnswerDialog<TFormClosePC>(
      [&] {
        form->a1->trigger();
        return true;
      },
      [](TFormClosePC& dialog) {
        dialog.chkFinished->setChecked(false);
        dialog.sfdtpStartDate->SetDate(EncodeDate(2024, 5, 20));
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

}  // namespace
