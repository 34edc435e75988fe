// The main loop on a stepped clock: the day, reminders firing at their
// second, periodic jobs, the time signal and the start-up pass. Ticks are
// called directly; nothing waits for the real second.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "events/FormAct_Win_Note.h"
#include "events/uEventTime.h"
#include "events/uRemindList.h"
#include "online/uWebService.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "platform/win/SystemRoots.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/RecordingSoundDevice.h"
#include "tests/TestSupport.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/shell/ShellTestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// The captions of the open note windows, sorted.
std::vector<std::string> OpenNotes() {
  // Qt gives no order for topLevelWidgets(), so the captions are sorted before a comparison. The
  // tests compare them with reminder IDs, since a note's caption holds the ID of its reminder. The
  // expected lists must therefore be written in sorted order too. Hidden notes are left out.
  std::vector<std::string> captions;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* note = qobject_cast<TFrmAct_Win_Note*>(w); note && note->isVisible()) captions.push_back(note->Caption);
  std::sort(captions.begin(), captions.end());
  return captions;
}

// The clock starts at 09:59:58, so a reminder at 10:00:00 is still pending when it is added and
// two one-second steps reach it. The form is declared after the sound device, so it is built later
// and destroyed first, while the device still exists.
class MainLoopTest : public MainLoopStoresTest {
 protected:
  MainLoopTest() : MainLoopStoresTest(DT(2024, 5, 20, 9, 59, 58)) {}
  void SetUp() override {
    MainLoopStoresTest::SetUp();
    // These are globals that outlive a test. The day marks are emptied and both time signals
    // switched off, so that a tick in a reminder test does not chime as well; the chime tests
    // switch on what they need.
    RemindDayList.Clear();
    PlayVoiceTime = PlayVoiceTimeHalf = false;
    AutoCleanUpMem = false;
  }

  // Stores a reminder and rebuilds today's pending list, as a start does.
  TRemindRec Add(TRemindRec r) {
    // The rebuild works from the clock as it stands, so a test that needs another start time must
    // set the clock before it calls Add.
    g_EventDB->AddRemind(r);
    g_RemindList->Rebuild(0);
    return r;
  }
  // The clock has to be set before the handler runs, because the handler works on the time it
  // finds there. A jump between two calls therefore looks to the main loop like a late tick.
  void TickAt(TDateTime moment) {
    clock.Set(moment);
    form.tmrTimeTimer();
  }
  // Reads the record from the store again. The copies that the tests hold from Add do not follow
  // what firing changes, such as isFinished or the next RemindTime.
  TRemindRec Stored(const std::string& id) {
    TRemindRec r;
    g_EventDB->GetRemind(id, r);
    return r;
  }

  TRecordingSoundDevice sound;
  PagedFrmMain form;  // frees the stores at the end
};

// Two reminders share 10:00:00 and must open two windows, not one that replaces the other. The
// third, five seconds later, shows that firing stops at the tick's own second.
TEST_F(MainLoopTest, RemindersFireAtTheirSecondEachWithItsOwnNote) {
  const TRemindRec a = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 0), "first"));
  const TRemindRec b = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 0), "second"));
  const TRemindRec c = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 5), "third"));
  TickAt(DT(2024, 5, 20, 9, 59, 59));
  EXPECT_TRUE(OpenNotes().empty());
  TickAt(DT(2024, 5, 20, 10, 0, 0));
  EXPECT_EQ(OpenNotes(), (std::vector<std::string>{a.ID, b.ID}));
  EXPECT_EQ(FindNoteWindow(a.ID)->Title, "[10:00] first");
  EXPECT_EQ(FindNoteWindow(b.ID)->Title, "[10:00] second");
  EXPECT_TRUE(Stored(a.ID).isFinished);
  EXPECT_TRUE(Stored(b.ID).isFinished);
  EXPECT_FALSE(Stored(c.ID).isFinished);
  TickAt(DT(2024, 5, 20, 10, 0, 1));
  EXPECT_EQ(OpenNotes().size(), 2u) << "a second tick fires nothing again";
}

// A tick covers the span since the one before it, not just its own second. The step from 10:00:00
// to 10:00:04 takes in :01 and :02, while :09 stays pending until its own tick.
TEST_F(MainLoopTest, ALateTickFiresEverySkippedSecondOnce) {
  const TRemindRec a = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 1), "a"));
  const TRemindRec b = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 2), "b"));
  const TRemindRec c = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 9), "c"));
  TickAt(DT(2024, 5, 20, 10, 0, 0));
  TickAt(DT(2024, 5, 20, 10, 0, 4));  // the GUI thread was busy for four seconds
  EXPECT_EQ(OpenNotes(), (std::vector<std::string>{a.ID, b.ID}));
  TickAt(DT(2024, 5, 20, 10, 0, 5));
  EXPECT_EQ(OpenNotes().size(), 2u);
  TickAt(DT(2024, 5, 20, 10, 0, 9));
  EXPECT_EQ(OpenNotes(), (std::vector<std::string>{a.ID, b.ID, c.ID}));
}

// Firing stores the next alarm in the record, but the pending list holds today's alarms. After
// 10:00 the half-hourly one moves to 10:30 today and is listed again; the daily one moves to 10:00
// on May 21 and drops out, so the count goes from 2 to 1.
TEST_F(MainLoopTest, ARecurringReminderReentersTheListOnlyWhileItsNextAlarmIsToday) {
  const TRemindRec halfHourly = Add(MakeRemind(srkMinute, 30, DT(2024, 5, 20, 8, 0), "every 30 minutes"));
  const TRemindRec daily = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 10, 0), "daily"));
  ASSERT_EQ(g_RemindList->Count(), 2) << "08:00..09:30 have passed: both next alarms are 10:00";
  TickAt(DT(2024, 5, 20, 9, 59, 59));
  TickAt(DT(2024, 5, 20, 10, 0, 0));
  EXPECT_EQ(OpenNotes(), (std::vector<std::string>{halfHourly.ID, daily.ID}));
  EXPECT_EQ(Stored(halfHourly.ID).RemindTime, DT(2024, 5, 20, 10, 30));
  EXPECT_EQ(Stored(daily.ID).RemindTime, DT(2024, 5, 21, 10, 0));
  ASSERT_EQ(g_RemindList->Count(), 1);
  TRemindRec listed;
  g_RemindList->GetRemind(0, listed);
  EXPECT_EQ(listed.ID, halfHourly.ID);
  EXPECT_EQ(g_RemindList->NextTime, DT(2024, 5, 20, 10, 30));
}

TEST_F(MainLoopTest, ASeriesThatEndsIsMarkedFinishedAfterItsLastAlarm) {
  TRemindRec r = MakeRemind(srkDaily, 1, DT(2024, 5, 1, 10, 0), "ends today");
  r.isHaveFinishTime = true;
  // The end is a bare date, midnight at the start of May 20, yet the 10:00 alarm of that day still
  // belongs to the series. The next one would be May 21, past the end, so the record is marked
  // finished instead of moved on.
  r.EndTime = DT(2024, 5, 20);
  r = Add(r);
  TickAt(DT(2024, 5, 20, 10, 0, 0));
  EXPECT_EQ(OpenNotes(), std::vector<std::string>{r.ID});
  EXPECT_TRUE(Stored(r.ID).isFinished);
}

// The day hook gets the signed difference in days between the old and the new date: 20 to 23 gives
// 3, and 23 to 22 gives -1. The reminder of May 23 enters the pending list on that day and leaves
// it when the clock goes back.
TEST_F(MainLoopTest, DayChangesMoveTheWeatherRebuildTheListsAndArmTheWeatherDelay) {
  std::vector<int> moved;
  int refreshes = 0;
  g_ShellHooks.WeatherDayChange = [&](int days) { moved.push_back(days); };
  g_ShellHooks.RefreshAllPanels = [&] { ++refreshes; };
  const TRemindRec tomorrow = Add(MakeRemind(srkNone, 1, DT(2024, 5, 23, 9, 0), "in three days"));
  EXPECT_EQ(g_RemindList->Count(), 0);

  TickAt(DT(2024, 5, 23, 8, 0, 0));  // the clock moved forward three days
  EXPECT_EQ(moved, std::vector<int>{3});
  EXPECT_EQ(g_TodayDate, DT(2024, 5, 23));
  EXPECT_EQ(DateTimeToSeconds(g_CurDate), DateTimeToSeconds(DT(2024, 5, 23, 8, 0, 0)));
  EXPECT_EQ(g_RemindList->Count(), 1);
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(form.tmrWeatherStartDelay->Enabled());
  // The day marks cover the month, while the pending list covers the day; the one reminder counts
  // in both here.
  EXPECT_EQ(RemindDayList.Count(), 1);

  TickAt(DT(2024, 5, 22, 8, 0, 0));  // and back by one
  EXPECT_EQ(moved, (std::vector<int>{3, -1}));
  EXPECT_EQ(g_TodayDate, DT(2024, 5, 22));
  EXPECT_EQ(g_RemindList->Count(), 0);
  TickAt(DT(2024, 5, 22, 8, 0, 1));
  EXPECT_EQ(moved.size(), 2u) << "the same day changes nothing";
  // Its alarm is at 09:00 and the clock got no further than 08:00 on May 23, so neither jump may
  // fire it or finish it.
  EXPECT_FALSE(Stored(tomorrow.ID).isFinished);
}

// The alarm lies at 00:00:00 of May 21 and is not in a list built for May 20. The midnight tick
// therefore has to rebuild the list for the new day before it fires what is due; in the other
// order this second would be passed over.
TEST_F(MainLoopTest, TheMidnightTickFiresTheNewDaysFirstAlarms) {
  clock.Set(DT(2024, 5, 20, 23, 59, 58));
  g_TodayDate = Date();
  const TRemindRec allDay = Add(MakeRemind(srkNone, 1, DT(2024, 5, 21), "all day tomorrow"));
  TickAt(DT(2024, 5, 20, 23, 59, 59));
  TickAt(DT(2024, 5, 21, 0, 0, 0));
  EXPECT_EQ(OpenNotes(), std::vector<std::string>{allDay.ID});
}

// The calendar page shown over midnight moves to the new day, its year and
// month selectors with it, and takes the holiday lists as they are then.
TEST_F(MainLoopTest, AtMidnightTheCalendarPageShowsTheNewDay) {
  // The holiday list is a global shared with other tests, so its text is put back at the end. It
  // is changed only after the ASSERT below, so a test that ends there leaves it as it was.
  const std::string savedSolar = SolarHolidayList.Text();
  TickAt(DT(2024, 12, 31, 23, 59, 58));
  // The page is opened before midnight, so that the day change has to move it and not the opening
  // of the page.
  form.SelectPage(11);
  ASSERT_EQ(FormatDateTime("yyyy-mm-dd", form.wkCal->CalDate()), "2024-12-31");
  // Added while the page is already shown. The comparison after midnight holds only if the page
  // takes the list again at the day change.
  SolarHolidayList.Add("1.1=caption=New Year");
  TickAt(DT(2024, 12, 31, 23, 59, 59));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", form.wkCal->CalDate()), "2024-12-31");
  TickAt(DT(2025, 1, 1, 0, 0, 0));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", form.wkCal->CalDate()), "2025-01-01");
  EXPECT_EQ(form.seYear->value(), 2025);
  // The month selector counts from zero, so index 0 is January.
  EXPECT_EQ(form.cbbMonth->currentIndex(), 0);
  EXPECT_EQ(form.wkCal->Holiday_Solar.Text(), SolarHolidayList.Text());
  SolarHolidayList.SetText(savedSolar);
}

TEST_F(MainLoopTest, TheMonthShownByThePanelsKeepsItsMarksWhileTodaysRemindersFire) {
  const TRemindRec today = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0), "today"));
  Add(MakeRemind(srkNone, 1, DT(2024, 6, 12, 10, 0), "next month"));
  // g_CurDate is the date the panels show and can differ from the clock's day. Here the panels
  // stand on June 20 while the clock is on May 20. Setting the variable does not renew the marks,
  // hence the explicit rebuild after it.
  g_CurDate = DT(2024, 6, 20, 9, 59, 59);  // the "Go to" actions moved the panels a month on
  form.RebuildDayEvents();
  ASSERT_EQ(RemindDayList.Count(), 1);
  // The names in the day marks are month and day without leading zeros.
  EXPECT_EQ(RemindDayList.Names(0), "6.12");
  TickAt(DT(2024, 5, 20, 10, 0, 0));
  // Firing goes by the clock's day, so the May 20 reminder opens its note although the panels show
  // June. The same tick moves g_CurDate from 09:59:59 to 10:00:00 on June 20.
  EXPECT_EQ(OpenNotes(), std::vector<std::string>{today.ID});
  EXPECT_EQ(DateTimeToSeconds(g_CurDate), DateTimeToSeconds(DT(2024, 6, 20, 10, 0, 0)))
      << "the panel date keeps its day and follows the time";
}

// With the clock on May 20 and the panels on June 20, the marks must come from g_CurDate: June 12
// is marked and May 21 is not.
TEST_F(MainLoopTest, ARebuildAfterTheDesktopRestartedMarksTheMonthThePanelsShow) {
  Add(MakeRemind(srkNone, 1, DT(2024, 5, 21, 10, 0), "this month"));
  Add(MakeRemind(srkNone, 1, DT(2024, 6, 12, 10, 0), "next month"));
  g_CurDate = DT(2024, 6, 20, 9, 0, 0);
  form.RebuildAfterShellRestart();
  ASSERT_EQ(RemindDayList.Count(), 1);
  EXPECT_EQ(RemindDayList.Names(0), "6.12");
}

// In a wake-up of the aligned timers the main loop runs before the panels'
// timers, also when it was started again after them, and takes the second of
// the wake-up, also from a wake-up that came late.
TEST_F(MainLoopTest, APanelsTimerSeesTheMainLoopsSecondOfItsWakeUp) {
  const TDateTime start = DT(2024, 5, 20, 10, 0, 0);
  std::vector<int64_t> seen;  // g_CurDate in the panel's handler, seconds after start
  vcl::TTimer panel(nullptr, 1000, false);
  panel.SetAlignedToSecond(true);
  panel.OnTimer = [&] { seen.push_back(DateTimeToSeconds(g_CurDate) - DateTimeToSeconds(start)); };
  // Both timers are started half a second into a second, so the wake-ups that follow have to be
  // matched to whole seconds and not to the moment of starting.
  clock.Set(start + 0.5 / SecsPerDay);
  panel.SetEnabled(true);
  // Switching the main loop's timer off and on starts it after the panel's timer. If the order of
  // starting decided who runs first, the panel would see the previous second, for example 1 in the
  // second wake-up.
  form.tmrTime->SetEnabled(false);
  form.tmrTime->SetEnabled(true);
  for (int second = 1; second <= 3; ++second) {
    // The second wake-up comes at 2.7 seconds and must still count as second 2; rounding to the
    // nearest second would give 3.
    const double late = second == 2 ? 0.7 : 0.003;
    clock.Set(start + (second + late) / SecsPerDay);
    vcl::TSecondTicker::Instance().Tick();
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
}

// The periods are in seconds and are compared with the tick count, so a three-hour period is due
// at 10800, 21600 and 32400. Nine hours from 09:59:58 end at 18:59:58 on the same day, which
// matters because a day change also refreshes the panels and would spoil the count.
TEST_F(MainLoopTest, PeriodicJobsRunAtPositiveMultiplesOfTheirPeriods) {
  int refreshes = 0;
  g_ShellHooks.RefreshAllPanels = [&] { ++refreshes; };
  AutoRefreshAllSkins = true;
  AutoRefreshAllSkinsValues = 3 * 3600;
  NetWeatherEnable = true;
  AutoRefreshNetWeatherTimes = 3600;
  std::vector<int64_t> refreshedAt;
  for (int64_t tick = 1; tick <= 9 * 3600; ++tick) {
    clock.StepSeconds(1);
    form.tmrTimeTimer();
    // One entry is added per tick at most. A second refresh within one tick would be noted at the
    // next tick, at a count that is no multiple of the period, and the final comparison would
    // fail.
    if (refreshes > static_cast<int>(refreshedAt.size())) refreshedAt.push_back(g_TickCount);
    if (tick == 3600) {
      EXPECT_TRUE(form.tmrWeather->Enabled());
      form.tmrWeather->SetEnabled(false);
    }
  }
  EXPECT_EQ(refreshedAt, (std::vector<int64_t>{3 * 3600, 6 * 3600, 9 * 3600}));
}

// PlaySelectClock chooses chimes over speech. The hour's chime begins 15 seconds early, at
// 11:59:45, with the melody and then one stroke for each hour; the half hour is a single stroke on
// its second. The jumps between cases pass over chime seconds such as 11:30, and none of those is
// made up for, unlike reminders.
TEST_F(MainLoopTest, ChimesAtTheirSecondsInsideTheWindow) {
  PlayVoiceTime = PlayVoiceTimeHalf = PlaySelectClock = true;
  PlayVoiceTimePath = dir / "voice/";
  ForceDirectories(PlayVoiceTimePath);
  // The device records which files are played, so a few bytes are enough for content; the files
  // have to exist under the expected names.
  for (const char* name : {"westminster", "toll"}) WriteBytes(PlayVoiceTimePath + name + ".wav", "RIFF");
  ReportsTimeRangeLow = EncodeTime(8, 0, 0, 0);
  ReportsTimeRangeHigh = EncodeTime(22, 0, 0, 0);
  struct Case {
    TDateTime at;
    std::vector<std::string> played;
  };
  const std::vector<std::string> hourChime = {"westminster", "toll", "toll", "toll", "toll", "toll", "toll",
                                              "toll",        "toll", "toll", "toll", "toll", "toll"};
  const std::vector<Case> cases = {
      {DT(2024, 5, 20, 11, 59, 45), hourChime},  // twelve strokes for noon
      {DT(2024, 5, 20, 11, 59, 44), {}},
      {DT(2024, 5, 20, 10, 30, 0), {"toll"}},
      {DT(2024, 5, 20, 10, 30, 1), {}},
      {DT(2024, 5, 20, 22, 59, 45), {}},  // after the window's end
      {DT(2024, 5, 20, 7, 30, 0), {}},    // before its start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime("hh:nn:ss", c.at));
    // The record of plays grows over all cases, so each case compares only the part added after
    // this point.
    const size_t before = sound.SyncPlayed().size();
    TickAt(c.at);
    // The plays can arrive after the tick has returned, so the test waits for the expected number.
    // For a silent case there is nothing to wait for, and the pause below does the check.
    if (!c.played.empty()) {
      ASSERT_TRUE(sound.WaitForSyncPlays(before + c.played.size()));
    }
    // The condition is constantly false, so events are processed for the full 50 milliseconds.
    ProcessEventsUntil([] { return false; }, 50);  // room for a wrong announcement
    const std::vector<std::string> names = sound.SyncPlayedNames();
    EXPECT_EQ(std::vector<std::string>(names.begin() + before, names.end()), c.played);
  }
}

// Ticks at 10:30:00.0 and 10:30:00.4 lie in the same second, so the second one must not strike
// again. The window spans the whole day here to keep it out of the result.
TEST_F(MainLoopTest, TwoTicksOfOneSecondChimeOnce) {
  PlayVoiceTime = PlayVoiceTimeHalf = PlaySelectClock = true;
  PlayVoiceTimePath = dir / "voice/";
  ForceDirectories(PlayVoiceTimePath);
  WriteBytes(PlayVoiceTimePath + "toll.wav", "RIFF");
  ReportsTimeRangeLow = 0;
  ReportsTimeRangeHigh = EncodeTime(23, 59, 59, 0);
  TickAt(DT(2024, 5, 20, 10, 29, 59));
  TickAt(DT(2024, 5, 20, 10, 30, 0));
  ASSERT_TRUE(sound.WaitForSyncPlays(1));
  // A TDateTime counts in days, so seconds are divided by SecsPerDay before they are added.
  TickAt(DT(2024, 5, 20, 10, 30, 0) + 0.4 / SecsPerDay);  // a late tick of the same second
  ProcessEventsUntil([] { return false; }, 50);
  EXPECT_EQ(sound.SyncPlayedNames(), (std::vector<std::string>{"toll"}));
}

// The full hour and the half hour have separate switches. PlayVoiceTime is still off from SetUp,
// so 11:00 stays silent; 10:30 is spoken as a sequence of six files, in this order.
TEST_F(MainLoopTest, SpokenTimeOnlyAtTheSwitchedHalfHour) {
  PlayVoiceTimeHalf = true;
  PlaySelectClock = false;
  PlayVoiceTimePath = dir / "voice/";
  ForceDirectories(PlayVoiceTimePath);
  for (const char* name : {"timenow", "am1", "t10", "point", "t30", "min"})
    WriteBytes(PlayVoiceTimePath + name + ".wav", "RIFF");
  ReportsTimeRangeLow = 0;
  ReportsTimeRangeHigh = EncodeTime(23, 59, 59, 0);
  TickAt(DT(2024, 5, 20, 11, 0, 0));
  ProcessEventsUntil([] { return false; }, 50);
  EXPECT_TRUE(sound.SyncPlayedNames().empty());
  TickAt(DT(2024, 5, 20, 10, 30, 0));
  ASSERT_TRUE(sound.WaitForSyncPlays(6));
  EXPECT_EQ(sound.SyncPlayedNames(), (std::vector<std::string>{"timenow", "am1", "t10", "point", "t30", "min"}));
}

TEST_F(MainLoopTest, OverdueRemindersShowAtStartOnlyWhenTheyAskForIt) {
  // Set before the reminders are added, so that 07:30 is already half an hour past when the list
  // is built.
  clock.Set(DT(2024, 5, 20, 8, 0, 0));
  TRemindRec asks = MakeRemind(srkNone, 1, DT(2024, 5, 20, 7, 30), "asks");
  asks.isOverdueRemind = true;
  asks = Add(asks);
  const TRemindRec silent = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 7, 30), "silent"));
  // The count is taken after both reminders are stored and before the pass, so the last check sees
  // a change made by the pass alone.
  const int listed = g_RemindList->Count();
  form.FireMissedReminders();
  EXPECT_EQ(OpenNotes(), std::vector<std::string>{asks.ID});
  EXPECT_TRUE(Stored(asks.ID).isFinished);
  EXPECT_FALSE(Stored(silent.ID).isFinished);
  EXPECT_EQ(g_RemindList->Count(), listed) << "the pass leaves the pending list as it is";
}

// The alarm falls exactly on the moment of the start, so it is due and not overdue: it shows
// without isOverdueRemind being set. No tick is needed, and the daily series moves on from May 20
// to May 21.
TEST_F(MainLoopTest, AStartAtMidnightShowsTheDaysAllDayReminders) {
  clock.Set(DT(2024, 5, 20));
  const TRemindRec allDay = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1), "all day"));
  form.FireMissedReminders();
  EXPECT_EQ(OpenNotes(), std::vector<std::string>{allDay.ID});
  EXPECT_EQ(Stored(allDay.ID).RemindTime, DT(2024, 5, 21));
}

TEST_F(MainLoopTest, AFiredRemindersSoundLoopsUntilItsNoteIsClosed) {
  ForceDirectories(g_ResPath + "Sounds");
  WriteBytes(g_ResPath + "Sounds/Chime.wav", "RIFF");
  const std::string chime = NativePath(g_ResPath + "Sounds/Chime.wav");
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0), "with sound");
  // The parameters are name=value pairs separated by the character 1. A hex escape in C++ takes in
  // every hex digit that follows, so it ends here because "i" is none; a name beginning with a
  // digit or a to f would need the string split after the escape.
  r.Params = "PlaySound=Chime.wav\x01isAutoClose=0";
  r = Add(r);
  TickAt(DT(2024, 5, 20, 10, 0, 0));
  TFrmAct_Win_Note* note = FindNoteWindow(r.ID);
  // An ASSERT, because the pointer is used further down to send the click.
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(sound.PlayerCalls(), (std::vector<std::string>{"open " + chime, "play " + chime}));
  // Each end of playback adds a rewind and a play on the file that is already open; there is no
  // second "open".
  sound.FinishPlayback();  // the file played to its end: it starts again
  sound.FinishPlayback();
  EXPECT_EQ(sound.PlayerCalls(),
            (std::vector<std::string>{"open " + chime, "play " + chime, "rewind " + chime, "play " + chime,
                                      "rewind " + chime, "play " + chime}));
  // A double click closes the note. After it the window is looked up by ID again, and the old
  // pointer is no longer used.
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), note->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(note, &click);
  EXPECT_EQ(FindNoteWindow(r.ID), nullptr);
  EXPECT_EQ(sound.PlayerCalls().back(), "stop " + chime);
  sound.FinishPlayback();
  EXPECT_EQ(sound.PlayerCalls().back(), "stop " + chime) << "a stopped sound does not start again";
}

// Runs without the fixture, so no event store is open. The ASSERT makes sure of that: with a store
// left over from an earlier test, the tick would take its normal path.
TEST(MainLoopWithoutStore, TheFirstTickStopsTheTimer) {
  PagedFrmMain form;
  ASSERT_EQ(g_EventDB, nullptr);
  form.tmrTimeTimer();
  EXPECT_FALSE(form.tmrTime->Enabled());
}

// ServiceLogin returns only when the answer is there, but timers must keep running meanwhile. The
// login is held back, and the handler of a polling timer steps the clock and releases it once the
// note is open.
TEST_F(MainLoopTest, AReminderFiresWhileAServiceRequestWaits) {
  fake::TFakeService service(dir.Path());
  service.AddUser("li", "pw", "7");
  service.Hold("login.action");
  service.Start();
  const std::string savedWebURL = g_WebURL;
  // A guard restores the address however the test ends.
  const auto restore = qScopeGuard([&] { g_WebURL = savedWebURL; });
  g_WebURL = service.Address();
  const TRemindRec due = Add(MakeRemind(srkNone, 1, DT(2024, 5, 20, 10, 0, 3), "due"));
  // Once the login waits, the clock runs from 10:00:00 at the real pace and
  // reaches the reminder's second after the loop's first ticks; the
  // program's own timer fires it, and only then is the login answered.
  bool firedWhileWaiting = false;
  QElapsedTimer waiting;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (service.Requests("login.action").empty()) return;
    // The stopwatch is not valid until the first login request is seen, so waiting starts there
    // and not at the start of the test. After three real seconds the clock reads 10:00:03 and the
    // reminder is due.
    if (!waiting.isValid()) waiting.start();
    clock.Set(DT(2024, 5, 20, 10, 0, 0) + static_cast<double>(waiting.elapsed()) / 1000 / SecsPerDay);
    if (!FindNoteWindow(due.ID)) return;
    look.stop();
    // Set before the release, so that the flag is already true when ServiceLogin can return. This
    // is the only place where the held request is let go.
    firedWhileWaiting = true;
    service.Release();
  });
  look.start(10);
  EXPECT_TRUE(ServiceLogin("li", "pw"));
  EXPECT_TRUE(firedWhileWaiting);
}

TEST_F(MainLoopTest, TheAddressReportGoesOnceADayAndTheAutomaticLoginFollowsIt) {
  fake::TFakeService service(dir.Path());
  service.AddUser("li", "pw", "7");
  service.Start();
  const std::string savedWebURL = g_WebURL;
  g_WebURL = service.Address();
  g_IniFile = dir / "Tandrel.ini";
  ForceDirectories(dir / "sys/class/net/eth0");
  WriteBytes(dir / "sys/class/net/eth0/address", "08:00:27:aa:bb:cc\n");
  WriteBytes(dir / "sys/class/net/eth0/flags", "0x1003\n");
  win::SetSysRoot(dir / "sys/");
  g_NickName = "li";
  g_Password = "pw";
  // The steps build on each other: the reports and logins are totals since the start, and the day
  // of the last report carries over from step to step. In the third step the service is
  // unreachable, so May 21 stays unreported and the fourth step, a minute later, still sends.
  const struct {
    TDateTime day;
    bool reachable, autoLogin, loggedIn;  // before the timer
    std::vector<std::string> reported;    // all reports so far
    size_t logins;                        // all logins so far
  } steps[] = {
      {DT(2024, 5, 20, 10, 5, 0), true, true, false, {"08-00-27-AA-BB-CC"}, 1},
      {DT(2024, 5, 20, 18, 0, 0), true, false, false, {"08-00-27-AA-BB-CC"}, 1},  // the same day; no automatic login
      {DT(2024, 5, 21, 10, 5, 0), false, true, true, {"08-00-27-AA-BB-CC"}, 1},   // unreachable; signed in already
      {DT(2024, 5, 21, 10, 6, 0), true, true, false, {"08-00-27-AA-BB-CC", "08-00-27-AA-BB-CC"}, 2},
  };
  int i = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(i++);
    clock.Set(step.day);
    g_ServiceReachable = step.reachable;
    g_AutoLogin = step.autoLogin;
    g_IsLogin = step.loggedIn;
    // Switched on before each call so that the check after it means something: the handler turns
    // its timer off in every step, also when the service is unreachable.
    form.tmr_SendMAC->SetEnabled(true);
    form.tmr_SendMACTimer();
    EXPECT_FALSE(form.tmr_SendMAC->Enabled());
    EXPECT_EQ(service.ReportedAddresses(), step.reported);
    EXPECT_EQ(service.Requests("login.action").size(), step.logins);
    // Reads as: if the automatic login is on, the user is signed in afterwards, whether by this
    // step or already before it.
    EXPECT_TRUE(g_IsLogin || !step.autoLogin);
  }
  // The day of the last report is kept both in memory and in the settings file, so a later start
  // can read it there.
  EXPECT_EQ(SendClientMACAddressTime, "2024-05-21");
  EXPECT_EQ(win::TIniFile(g_IniFile).ReadString("system", "SendClientMACAddressTime", ""), "2024-05-21");
  win::SetSysRoot("");
  g_WebURL = savedWebURL;
}

}  // namespace
