// Alarms the main loop missed: a sleep of the machine, a clock moved, a
// power countdown holding the loop. The main window's own 1-second timer
// wakes on a stepped clock; the power calls go to a recording login manager.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "events/FormAct_Sys_Shutdown.h"
#include "events/FormAct_Win_Note.h"
#include "events/uEventTime.h"
#include "events/uFormClosePC.h"
#include "events/uRemindList.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Power.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/RecordingLoginManager.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace missed_alarms {

// Installed before the main window, which watches the sleep signal of the
// manager it finds.
struct TMachine {
  TMachine() { win::InstallLoginManager(&Manager); }
  ~TMachine() { win::InstallLoginManager(nullptr); }
  TRecordingLoginManager Manager;
};

class MissedAlarmsTest : public MainLoopStoresTest {
 protected:
  MissedAlarmsTest() : MainLoopStoresTest(DT(2024, 5, 20, 21, 59, 58)) {}
  void SetUp() override {
    MainLoopStoresTest::SetUp();
    PlayVoiceTime = PlayVoiceTimeHalf = false;
    AutoCleanUpMem = false;
    // A countdown is modal: it is counted and cancelled as soon as it shows.
    QObject::connect(&countdownWatch_, &QTimer::timeout, [this] {
      auto* countdown = qobject_cast<TFrmAct_Sys_Shutdown*>(QApplication::activeModalWidget());
      if (!countdown || countdown == seen_) return;
      seen_ = countdown;
      ++countdowns;
      if (OnCountdown) OnCountdown();
      countdown->btnCancel->click();
    });
    countdownWatch_.start(5);
    // The loop's timer takes its schedule from the clock it starts on.
    form->tmrTime->SetEnabled(false);
    form->tmrTime->SetEnabled(true);
  }
  void TearDown() override {
    countdownWatch_.stop();
    CloseNotes();
    form.reset();
    MainLoopStoresTest::TearDown();
  }

  TRemindRec Add(TRemindRec r) {
    g_EventDB->AddRemind(r);
    g_RemindList->Rebuild(0);
    return r;
  }
  // The scheduled shutdown, daily at Time from Start's day.
  TRemindRec AddShutdownSchedule(TDateTime Start) {
    TRemindRec r = MakeRemind(srkDaily, 1, Start, "");
    SetShutdownFixedFields(r);
    g_EventDB->AddRemindWithId(r, AutoShutdownRemindID);
    g_RemindList->Rebuild(0);
    return r;
  }
  // A wake-up of the aligned timers just after Moment's second began.
  void WakeAt(TDateTime Moment) {
    clock.Set(Moment + 0.003 / SecsPerDay);
    vcl::TSecondTicker::Instance().Tick();
  }
  TRemindRec Stored(const std::string& id) {
    TRemindRec r;
    g_EventDB->GetRemind(id, r);
    return r;
  }
  // The text of each open note, by reminder id.
  static std::map<std::string, std::string> Notes() {
    std::map<std::string, std::string> notes;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* note = qobject_cast<TFrmAct_Win_Note*>(w); note && note->isVisible()) notes[note->Caption] = note->Text;
    return notes;
  }

  TRecordingSoundDevice sound;
  TMachine machine;
  std::unique_ptr<PagedFrmMain> form = std::make_unique<PagedFrmMain>();
  int countdowns = 0;
  std::function<void()> OnCountdown;  // inside the countdown's modal loop

 private:
  QTimer countdownWatch_;
  QPointer<QWidget> seen_;
};

TEST_F(MissedAlarmsTest, ASleepOfTenHoursFiresEachMissedReminderOnceLateAndNoShutdown) {
  TRemindRec note = MakeRemind(srkNone, 1, DT(2024, 5, 20, 23, 0), "call back");
  note.Desc = "Ann, about the lease";
  note = Add(note);
  TRemindRec reboot = MakeRemind(srkNone, 1, DT(2024, 5, 20, 23, 15), "restart");
  reboot.Params = "SkinFile=default\x01"
                  "Action=Action_Sys_Reboot";
  reboot = Add(reboot);
  const TRemindRec daily = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 7, 0), "daily"));
  const TRemindRec shutdown = AddShutdownSchedule(DT(2024, 5, 1, 23, 30));
  ASSERT_NE(machine.Manager.PrepareForSleep, nullptr) << "the main window watches the sleep signal";

  WakeAt(DT(2024, 5, 20, 21, 59, 59));
  machine.Manager.PrepareForSleep(true);
  clock.Set(DT(2024, 5, 21, 8, 0, 0));  // the lid opens ten hours later
  machine.Manager.PrepareForSleep(false);
  WakeAt(DT(2024, 5, 21, 8, 0, 1));

  const std::map<std::string, std::string> notes = Notes();
  EXPECT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes.count(shutdown.ID), 0u);
  EXPECT_EQ(notes.at(note.ID), "This reminder was due at 2024-05-20 23:00.\r\n" + note.Desc);
  EXPECT_EQ(notes.at(reboot.ID).rfind("This reminder was due at 2024-05-20 23:15.", 0), 0u);
  EXPECT_EQ(notes.at(daily.ID).rfind("This reminder was due at 2024-05-21 07:00.", 0), 0u);
  EXPECT_EQ(countdowns, 0) << "neither the schedule nor the restart runs hours late";
  EXPECT_TRUE(machine.Manager.Calls.empty());
  EXPECT_TRUE(Stored(note.ID).isFinished);
  EXPECT_EQ(Stored(daily.ID).RemindTime, DT(2024, 5, 22, 7, 0));
  EXPECT_EQ(Stored(shutdown.ID).RemindTime, DT(2024, 5, 21, 23, 30)) << "tonight's shutdown stays";

  WakeAt(DT(2024, 5, 21, 8, 0, 2));
  EXPECT_EQ(Notes().size(), 3u) << "each fired once";
}

TEST_F(MissedAlarmsTest, ASleepOfThreeDaysFiresTheRemindersOfTheDaysBetweenOnce) {
  const TRemindRec middle = Add(MakeRemind(srkNone, 1, DT(2024, 5, 22, 12, 0), "on the middle day"));
  const TRemindRec daily = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 7, 0), "daily"));
  WakeAt(DT(2024, 5, 20, 21, 59, 59));
  WakeAt(DT(2024, 5, 23, 8, 0, 0));  // no sleep signal: the clock jumped
  const std::map<std::string, std::string> notes = Notes();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes.at(middle.ID).rfind("This reminder was due at 2024-05-22 12:00.", 0), 0u);
  EXPECT_EQ(notes.at(daily.ID).rfind("This reminder was due at 2024-05-21 07:00.", 0), 0u) << "its first missed day";
  EXPECT_EQ(Stored(daily.ID).RemindTime, DT(2024, 5, 24, 7, 0));
  WakeAt(DT(2024, 5, 23, 8, 0, 1));
  EXPECT_EQ(Notes().size(), 2u);
}

TEST_F(MissedAlarmsTest, AMachineActionRunsUpToAMinuteLateTheScheduledShutdownNever) {
  struct Case {
    int lateSeconds;
    bool schedule;  // the scheduled shutdown, else a reminder that logs off
    int countdowns;
    bool noteSaysDue;
  };
  const Case cases[] = {
      {2, false, 1, false}, {30, false, 1, true}, {90, false, 0, true},
      {2, true, 1, false},  {30, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lateSeconds) + (c.schedule ? " schedule" : " log off"));
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("TFrmAct_Win_Note")) delete w;
    countdowns = 0;
    g_EventDB->DeleteRemind(AutoShutdownRemindID);
    const TDateTime due = DT(2024, 5, 20, 22, 0, 0);
    WakeAt(due - 1.0 / SecsPerDay);
    TRemindRec r;
    if (c.schedule) {
      r = AddShutdownSchedule(due);
    } else {
      r = MakeRemind(srkNone, 1, due, "log off");
      r.Params = "SkinFile=default\x01"
                 "Action=Action_Sys_Logoff";
      r = Add(r);
    }
    // The loop was held up: its next wake-up comes late.
    WakeAt(due + c.lateSeconds / SecsPerDay);
    EXPECT_EQ(countdowns, c.countdowns);
    const std::map<std::string, std::string> notes = Notes();
    if (c.schedule && c.lateSeconds > 5) {
      EXPECT_TRUE(notes.empty());
    } else {
      ASSERT_EQ(notes.count(r.ID), 1u);
      EXPECT_EQ(notes.at(r.ID).rfind("This reminder was due at 2024-05-20 22:00.", 0) == 0, c.noteSaysDue);
    }
    g_EventDB->DeleteRemind(r.ID);
    clock.Set(DT(2024, 5, 20, 21, 0, 0));
    form->tmrTime->SetEnabled(false);
    form->tmrTime->SetEnabled(true);
  }
}

TEST_F(MissedAlarmsTest, AClockSetBackAnHourFiresNothingTwice) {
  std::map<std::string, int> fired;  // firings by reminder id
  const auto wakeAndCount = [&](TDateTime moment) {
    WakeAt(moment);
    for (const auto& [id, text] : Notes()) ++fired[id];
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("TFrmAct_Win_Note")) delete w;
  };
  clock.Set(DT(2024, 5, 20, 8, 59, 59));
  g_TodayDate = Date();
  form->tmrTime->SetEnabled(false);
  form->tmrTime->SetEnabled(true);
  const TRemindRec once = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 9, 30), "once"));
  const TRemindRec every20 = Add(MakeRemind(srkMinute, 20, DT(2024, 5, 20, 9, 0), "every 20 minutes"));
  const TRemindRec daily = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 9, 45), "daily"));
  for (int second = 0; second <= 3600; ++second) wakeAndCount(DT(2024, 5, 20, 9, 0, 0) + second / SecsPerDay);
  EXPECT_EQ(fired, (std::map<std::string, int>{{once.ID, 1}, {every20.ID, 4}, {daily.ID, 1}}));

  // Back to 09:00: the hour passes again.
  for (int second = 0; second <= 3600; ++second) wakeAndCount(DT(2024, 5, 20, 9, 0, 0) + second / SecsPerDay);
  EXPECT_EQ(fired, (std::map<std::string, int>{{once.ID, 1}, {every20.ID, 4}, {daily.ID, 1}}));
  EXPECT_EQ(Stored(every20.ID).RemindTime, DT(2024, 5, 20, 10, 20));
  for (int second = 1; second <= 20 * 60; ++second) wakeAndCount(DT(2024, 5, 20, 10, 0, 0) + second / SecsPerDay);
  EXPECT_EQ(fired[every20.ID], 5) << "its next alarm comes at its time";
}

// The countdown of an alarm of the old day runs the event loop across
// midnight: the loop's timer wakes inside it, and the day changes once.
TEST_F(MissedAlarmsTest, ADayChangeDuringAPowerCountdownMovesTheDayOnce) {
  std::vector<int> moved;
  int rebuilds = 0;
  g_ShellHooks.WeatherDayChange = [&](int days) { moved.push_back(days); };
  g_ShellHooks.RefreshAllPanels = [&] { ++rebuilds; };
  clock.Set(DT(2024, 5, 20, 23, 59, 57));
  g_TodayDate = Date();
  form->tmrTime->SetEnabled(false);
  form->tmrTime->SetEnabled(true);
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 5, 20, 23, 59, 59), "shut down at midnight");
  r.Params = "SkinFile=default\x01"
             "Action=Action_Sys_Shutdown";
  r = Add(r);
  OnCountdown = [&] {
    // The countdown's seconds pass; the loop's timer wakes inside it.
    WakeAt(DT(2024, 5, 21, 0, 0, 1));
    WakeAt(DT(2024, 5, 21, 0, 0, 2));
  };
  WakeAt(DT(2024, 5, 20, 23, 59, 58));
  WakeAt(DT(2024, 5, 21, 0, 0, 0));  // the 23:59:59 wake-up came a second late
  EXPECT_EQ(countdowns, 1);
  EXPECT_EQ(moved, std::vector<int>{1});
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(g_TodayDate, DT(2024, 5, 21));
  EXPECT_TRUE(machine.Manager.Calls.empty()) << "the countdown was cancelled";
  WakeAt(DT(2024, 5, 21, 0, 0, 3));
  EXPECT_EQ(moved, std::vector<int>{1});
}

}  // namespace missed_alarms
