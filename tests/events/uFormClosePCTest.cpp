// The scheduled shutdown: the reserved reminder as the dialog builds,
// checks and stores it, its layout, and its entry point.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <string>
#include <vector>

#include "events/uFormClosePC.h"
#include "events/uRecurrencePanel.h"
#include "platform/rtl/Text.h"
#include "tests/ScopedProcessState.h"
#include "tests/events/EventsTestSupport.h"
#include "wkUnits/wkDatePicker.h"
#include "wkUnits/wkDateUtils.h"

namespace {

// The tests drive the shutdown dialog against a store that already holds one reserved record. A
// typical test loads that record into a TFormClosePC with LoadRemind, sets the widgets through
// SetStart and SetRecurring, confirms, and reads the outcome back with Stored. LoadRemind has to
// come first, since it fills the widgets that the test then changes. The fixed clock decides which
// alarms are past, and the warnings recorder collects the messages that a refused or failed save
// shows. The last tests go through EditShutdownSchedule, which hands the record in and out by
// reference.
const std::string kFixedParams =
    "SkinFile=default\x01"
    "Action=Action_Sys_Shutdown";

// The clock at 2024-05-20 14:03:07 (a Monday) and a store holding the
// reserved reminder as the main window creates it.
class ShutdownScheduleTest : public StoreTest {
 protected:
  // The check is an EXPECT because ASSERT returns from the function, which a constructor does not
  // allow. The record starts out finished, so no shutdown is scheduled until a test unchecks
  // chkFinished.
  ShutdownScheduleTest() {
    Open();
    TRemindRec reserved;
    reserved.Caption = "自动关机";
    // The constant is split into two literals because a hex escape takes in every hex digit after
    // it: written in one piece, \x01 would swallow the A of Action.
    reserved.Params = kFixedParams;
    reserved.isFinished = true;
    EXPECT_EQ(store->AddRemindWithId(reserved, AutoShutdownRemindID), 32766);
  }
  // Reads a new copy on each call, so a check sees what the store holds at that moment and not
  // what the dialog or the test keeps.
  TRemindRec Stored() const {
    TRemindRec r;
    store->GetRemind(AutoShutdownRemindID, r);
    return r;
  }
  // Day and time sit in two widgets that the dialog joins on saving. Seconds are zero, so 23 and 0
  // come back as exactly 23:00:00.
  static void SetStart(TFormClosePC& dialog, TDateTime day, int hour, int minute) {
    dialog.sfdtpStartDate->SetDate(day);
    dialog.dtpStartTime->setTime(QTime(hour, minute));
  }
  // setChecked emits no clicked signal, so the click handler is called by hand to bring the panels
  // and the height in line. In these tests unit tag 1 is daily, 2 weekly, 3 monthly and 5 minutes.
  static void SetRecurring(TFormClosePC& dialog, bool on, int unitTag = 1) {
    dialog.Recurrence->rbRecurring->setChecked(on);
    dialog.Recurrence->rbRecurringClick();
    if (on) dialog.Recurrence->SetUnitTag(unitTag);
  }

  // As a member it is ready before the constructor body adds the record. The rscbbRecurring lines
  // are the titles that the layout test compares with lblReccTitle.
  TRecordedWarnings warnings{{"rsWarning=Warning", "rscbbRecurring[1]=每         天", "rscbbRecurring[2]=每         周",
                              "rscbbRecurring[5]=每         分钟"}};
};

TEST_F(ShutdownScheduleTest, TodayAt2300OnceIsStoredAndShownOnTheNextOpening) {
  {
    TFormClosePC dialog;
    dialog.LoadRemind(Stored());
    dialog.chkFinished->setChecked(false);
    SetStart(dialog, DT(2024, 5, 20), 23, 0);
    ASSERT_TRUE(dialog.btnOKClick());
  }
  const TRemindRec r = Stored();
  EXPECT_EQ(r.ID, "32766");
  EXPECT_EQ(r.Caption, "自动关机");
  EXPECT_EQ(r.StartTime, DT(2024, 5, 20, 23, 0));
  // 23:00 is still ahead of 14:03:07 and nothing recurs, so the alarm equals the start.
  EXPECT_EQ(r.RemindTime, DT(2024, 5, 20, 23, 0));
  EXPECT_EQ(r.RecurringType, srkNone);
  EXPECT_EQ(r.RecurringNum, 1);
  EXPECT_FALSE(r.isFinished);
  EXPECT_EQ(r.Params, kFixedParams);
  EXPECT_EQ(r.LastModifiedTime, DT(2024, 5, 20, 14, 3, 7));

  TFormClosePC again;
  again.LoadRemind(r);
  EXPECT_TRUE(again.bsSlblRemindTime->isVisibleTo(&again));
  EXPECT_EQ(FromQ(again.bsSlblRemindTime->text()), "下次关机时间：2024-05-20 23:00:00");
  EXPECT_EQ(again.dtpStartTime->time(), QTime(23, 0));
  EXPECT_EQ(again.sfdtpStartDate->Date(), DT(2024, 5, 20));
  // The same record is loaded again and only the clock has moved: at 23:00:01 the alarm lies one
  // second back, and the label keeps just its prefix.
  clock.Set(DT(2024, 5, 20, 23, 0, 1));
  again.LoadRemind(r);
  EXPECT_EQ(FromQ(again.bsSlblRemindTime->text()), "下次关机时间：") << "a time gone by is not shown";
}

TEST_F(ShutdownScheduleTest, DailyAt2230ConfirmedAt2300FiresTomorrow) {
  clock.Set(DT(2024, 5, 20, 23, 0));
  TFormClosePC dialog;
  dialog.LoadRemind(Stored());
  dialog.chkFinished->setChecked(false);
  // At 23:00 today's 22:30 is half an hour gone, so the daily series has its first alarm on the
  // 21st.
  SetStart(dialog, DT(2024, 5, 20), 22, 30);
  SetRecurring(dialog, true, 1);
  ASSERT_TRUE(dialog.btnOKClick());
  EXPECT_EQ(Stored().RecurringType, srkDaily);
  EXPECT_EQ(Stored().RemindTime, DT(2024, 5, 21, 22, 30));
}

TEST_F(ShutdownScheduleTest, CancellingStoresItFinishedAndHidesTheNextTime) {
  TFormClosePC dialog;
  dialog.LoadRemind(Stored());
  SetStart(dialog, DT(2024, 5, 20), 23, 0);
  dialog.chkFinished->setChecked(true);
  ASSERT_TRUE(dialog.btnOKClick());
  EXPECT_TRUE(Stored().isFinished);
  EXPECT_EQ(Stored().StartTime, DT(2024, 5, 20, 23, 0)) << "its times stay stored";
  // The stored 23:00 is still ahead of the clock, so it is the finished flag alone that keeps the
  // record out of today's list.
  pending.Rebuild(0);
  EXPECT_EQ(pending.Count(), 0);
  TFormClosePC again;
  again.LoadRemind(Stored());
  EXPECT_TRUE(again.chkFinished->isChecked());
  EXPECT_FALSE(again.bsSlblRemindTime->isVisibleTo(&again));
}

TEST_F(ShutdownScheduleTest, WeeklyOnSaturdayAndSundayListsZeroAndSix) {
  TFormClosePC dialog;
  dialog.LoadRemind(Stored());
  SetStart(dialog, DT(2024, 5, 20), 21, 0);
  SetRecurring(dialog, true, 2);
  EXPECT_EQ(dialog.Recurrence->WeekdayList(), "") << "this dialog checks no weekday by itself";
  EXPECT_EQ(FromQ(dialog.Recurrence->chkCycWeek[5]->text()), "星期六");
  // The boxes start at Monday while WeekN counts from Sunday as 0: box 5, Saturday, gives 6, and
  // box 6, Sunday, gives 0. The list comes out in ascending order, hence "0,6" although Saturday
  // was clicked first.
  dialog.Recurrence->chkCycWeek[5]->click();
  dialog.Recurrence->chkCycWeek[6]->click();
  ASSERT_TRUE(dialog.btnOKClick());
  EXPECT_EQ(Stored().WeekN, "0,6");
  EXPECT_EQ(Stored().RecurringType, srkWeekly);
  // Counted from Monday the 20th, Saturday the 25th comes before Sunday the 26th, so it carries
  // the first alarm.
  EXPECT_EQ(Stored().RemindTime, DT(2024, 5, 25, 21, 0));
  TFormClosePC again;
  again.LoadRemind(Stored());
  EXPECT_TRUE(again.Recurrence->rbTypeWeek->isChecked());
  EXPECT_EQ(again.Recurrence->WeekdayList(), "0,6");
}

TEST_F(ShutdownScheduleTest, AWeeklyScheduleWithoutAWeekdayIsRefused) {
  const TRemindRec before = Stored();
  TFormClosePC dialog;
  dialog.LoadRemind(before);
  SetRecurring(dialog, true, 2);
  // The dialog is shown so that isVisible can tell a refused OK from an accepted one, and the real
  // button is clicked to cover its connection as well.
  dialog.show();
  dialog.btnOK->click();
  EXPECT_EQ(warnings.Shown, (std::vector<std::string>{"Warning|请至少选择一个星期几！"}));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Fields(Stored()), Fields(before));
}

TEST_F(ShutdownScheduleTest, MonthlyByTheLunarCalendarStepsByLunarMonths) {
  TFormClosePC dialog;
  dialog.LoadRemind(Stored());
  dialog.chkFinished->setChecked(false);
  SetStart(dialog, DT(2024, 5, 20), 8, 0);  // lunar 4-13
  SetRecurring(dialog, true, 3);
  EXPECT_TRUE(dialog.Recurrence->PnlLunar->isVisibleTo(&dialog));
  EXPECT_TRUE(dialog.Recurrence->rbsolar->isChecked());
  dialog.Recurrence->rblunar->setChecked(true);
  ASSERT_TRUE(dialog.btnOKClick());
  EXPECT_TRUE(Stored().isLunar);
  EXPECT_EQ(Stored().RecurringType, srkMonthly);
  // 08:00 on the 20th has passed, so the alarm moves on by one lunar month, from 4-13 to 5-13,
  // which is 18 June; a solar month would have given 20 June.
  EXPECT_EQ(Stored().RemindTime, IncLunarMonths(DT(2024, 5, 20, 8, 0), 1));
}

TEST_F(ShutdownScheduleTest, TheUnitsShowTheirPanelsAndTheBoxSizesTheDialog) {
  TFormClosePC dialog;
  dialog.LoadRemind(Stored());
  EXPECT_EQ(dialog.height(), 155);
  EXPECT_EQ(dialog.bsSkinPanel3->y(), 71);
  EXPECT_FALSE(dialog.Recurrence->Panel1->isVisibleTo(&dialog));
  SetRecurring(dialog, true, 5);
  // Opening the recurrence box adds 215 to the height, from 155 to 370, and pushes the button
  // panel down by the same 215, from 71 to 286.
  EXPECT_EQ(dialog.height(), 370);
  EXPECT_EQ(dialog.bsSkinPanel3->y(), 286);
  EXPECT_EQ(FromQ(dialog.Recurrence->lblReccTitle->text()), "每         分钟");
  EXPECT_FALSE(dialog.Recurrence->pnlCycWeek->isVisibleTo(&dialog));
  dialog.Recurrence->rbTypeWeek->click();
  EXPECT_TRUE(dialog.Recurrence->pnlCycWeek->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.Recurrence->PnlLunar->isVisibleTo(&dialog));
  EXPECT_EQ(FromQ(dialog.Recurrence->lblReccTitle->text()), "每         周");
  dialog.Recurrence->rbTypeMinute->click();
  EXPECT_FALSE(dialog.Recurrence->pnlCycWeek->isVisibleTo(&dialog));
  dialog.Recurrence->seRecurring->setValue(7);
  // A click on the button while it is checked switches recurrence off again and folds the dialog
  // back to 155.
  dialog.Recurrence->rbRecurring->click();
  EXPECT_EQ(dialog.height(), 155);
  SetStart(dialog, DT(2024, 5, 21), 6, 0);
  ASSERT_TRUE(dialog.btnOKClick());
  EXPECT_EQ(Stored().RecurringType, srkNone);
  EXPECT_EQ(Stored().RecurringNum, 7) << "the interval is kept";
  EXPECT_EQ(Stored().WeekN, "");
}

TEST_F(ShutdownScheduleTest, TheFixedFieldsReplaceWhatWasStored) {
  // Each fixed field gets a value the dialog would not write, so a field that was merely left
  // alone shows up in the checks below. The end date and the interval belong to the user and have
  // to survive.
  TRemindRec odd = Stored();
  odd.Desc = "x";
  odd.Params = "Action=/bin/other";
  odd.isEmail = odd.isSMS = odd.isOverdueRemind = true;
  odd.isNoSyncData = false;
  odd.AheadMinutes = 5;
  odd.AheadType = 2;
  odd.isHaveFinishTime = true;
  odd.EndTime = DT(2024, 12, 31);
  odd.RecurringType = srkDaily;
  odd.RecurringNum = 2;
  ASSERT_TRUE(store->UpdateRemind(odd, 0));
  TFormClosePC dialog;
  dialog.LoadRemind(Stored());
  EXPECT_TRUE(dialog.Recurrence->rbCycWeek->isChecked());
  EXPECT_TRUE(dialog.Recurrence->sfdtpCycWeek->isEnabled());
  EXPECT_EQ(dialog.Recurrence->sfdtpCycWeek->Date(), DT(2024, 12, 31));
  ASSERT_TRUE(dialog.btnOKClick());
  const TRemindRec r = Stored();
  EXPECT_EQ(r.Caption, "自动关机");
  EXPECT_EQ(r.Desc, "");
  EXPECT_EQ(r.Params, kFixedParams);
  EXPECT_FALSE(r.isEmail || r.isSMS || r.isOverdueRemind);
  EXPECT_TRUE(r.isNoSyncData);
  // Both lead fields are checked in one sum: 5 and 2 went in, and 0 must come out.
  EXPECT_EQ(r.AheadMinutes + r.AheadType, 0);
  EXPECT_TRUE(r.isHaveFinishTime);
  EXPECT_EQ(r.EndTime, DT(2024, 12, 31));
  EXPECT_EQ(r.RecurringNum, 2);
}

TEST_F(ShutdownScheduleTest, AFailedSaveWarnsAndKeepsTheDialogOpen) {
  const TRemindRec before = Stored();
  TFormClosePC dialog;
  dialog.LoadRemind(before);
  SetStart(dialog, DT(2024, 5, 20), 23, 0);
  dialog.show();
  {
    // The inner block ends the limit's lifetime before the checks, so it covers just the failing
    // write and the click.
    FileSizeLimit limit(64);
    FailABackgroundWrite();
    dialog.btnOK->click();
  }
  // The order counts too: the general message comes first and the dialog's own second.
  EXPECT_EQ(warnings.Shown,
            (std::vector<std::string>{"Warning|Saving the reminder failed!", "Warning|自动关机的设置保存失败！"}));
  EXPECT_TRUE(dialog.isVisible());
  // Stored asks the running store, so a failed save must leave the record in memory as it was, not
  // just the file.
  EXPECT_EQ(Fields(Stored()), Fields(before));
}

TEST_F(ShutdownScheduleTest, TheEntryPointGivesTheSavedRecordOnOkAndNothingOnCancel) {
  TRemindRec r = Stored();
  // The second function works on the dialog while EditShutdownSchedule is still waiting for its
  // answer; the value returned is that of the first.
  ASSERT_TRUE(AnswerDialog<TFormClosePC>([&] { return EditShutdownSchedule(r); },
                                         [](TFormClosePC& dialog) {
                                           EXPECT_EQ(FromQ(dialog.windowTitle()), "自动关机");
                                           dialog.chkFinished->setChecked(false);
                                           SetStart(dialog, DT(2024, 5, 20), 22, 0);
                                           dialog.btnOK->click();
                                         }));
  EXPECT_EQ(Fields(r), Fields(Stored()));
  EXPECT_EQ(r.RemindTime, DT(2024, 5, 20, 22, 0));

  // The record saved above is the starting point here, so a cancelled change to 01:00 on the 21st
  // would show both in r and in the store.
  const TRemindRec before = r;
  EXPECT_FALSE(AnswerDialog<TFormClosePC>([&] { return EditShutdownSchedule(r); },
                                          [](TFormClosePC& dialog) {
                                            SetStart(dialog, DT(2024, 5, 21), 1, 0);
                                            dialog.btnCancel->click();
                                          }));
  EXPECT_EQ(Fields(r), Fields(before));
  EXPECT_EQ(Fields(Stored()), Fields(before));
}

TEST_F(ShutdownScheduleTest, AnOpenDialogComesToTheFrontAndASecondRequestChangesNothing) {
  TRemindRec r = Stored(), second = Stored();
  const TRemindRec before = second;
  // Starts as true so that the false checked below can only have come from the second call.
  bool secondResult = true;
  int dialogs = 0;
  EXPECT_FALSE(AnswerDialog<TFormClosePC>([&] { return EditShutdownSchedule(r); },
                                          [&](TFormClosePC& dialog) {
                                            // This call is made from inside the first one, while
                                            // its dialog is open, and returns at once without
                                            // opening another.
                                            secondResult = EditShutdownSchedule(second);
                                            for (QWidget* w : QApplication::topLevelWidgets())
                                              if (qobject_cast<TFormClosePC*>(w) && w->isVisible()) ++dialogs;
                                            // Closing the window counts as cancelling, so the
                                            // outer call gives false as well.
                                            dialog.close();
                                          }));
  EXPECT_FALSE(secondResult);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Fields(second), Fields(before));
}

TEST_F(ShutdownScheduleTest, WithoutAStoreNothingOpens) {
  // The entry point finds the store through this global. Without one it returns false and leaves
  // the record passed in untouched.
  g_EventDB = nullptr;
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 5, 20, 23, 0), "x");
  const std::string before = Fields(r);
  EXPECT_FALSE(EditShutdownSchedule(r));
  EXPECT_EQ(Fields(r), before);
}

}  // namespace
