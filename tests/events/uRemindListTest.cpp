// Today's pending reminders, the next one to fire, the month lists and the
// list icons.
#include "events/uRemindList.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "events/uRemindTime.h"
#include "platform/rtl/SysUtils.h"
#include "tests/events/EventsTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// The tests fill a store with reminders under a fixed clock and compare the lists it derives from
// them as plain lines of text. Most go through pending: Rebuild makes a day's list, ApplyRemind
// works a single changed record into it, and NextIndex and NextTime follow along to the next alarm
// ahead. BuildPendingList also moves stale recurring alarms forward and saves them, which is
// checked by opening the store again. The month marks and links come from the store directly and
// need no pending list. The closing test covers the icon state and uses only a clock.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

// The clock stands at 2024-05-20 14:03:07; "today" is 2024-05-20.
class RemindListTest : public StoreTest {
 protected:
  // The table supplies the word in the "[Overdue]" prefix and is installed before the store opens.
  RemindListTest() {
    TStringList messages;
    messages.Add("rsOverdue=Overdue");
    table = std::make_unique<TwkMsgLangRes>(&owner, false, messages);
    InstallMessageTable(table.get());
    Open();
  }
  // The body of a destructor runs before the members are destroyed, so the global pointer is
  // cleared while the table still exists.
  ~RemindListTest() override { InstallMessageTable(nullptr); }

  // A reminder added to the store with its alarm as the store would compute it.
  TRemindRec Add(TRemindRec r) {
    // AddRemind writes the new ID into r, which is this helper's own copy, so a test that needs
    // the ID has to take the returned record.
    EXPECT_GT(store->AddRemind(r), 0);
    return r;
  }
  TRemindRec AddOneOff(const std::string& caption, TDateTime at) {
    TRemindRec r = MakeRemind(srkNone, 1, at, caption);
    // The alarm is set by hand, so a one-off can also be placed before the clock's time.
    r.RemindTime = at;
    return Add(r);
  }

  // Declared before table and so destroyed after it, since the table was built with this widget's
  // address.
  QWidget owner;  // the message table's form
  std::unique_ptr<TwkMsgLangRes> table;
};

TEST_F(RemindListTest, TodaysAlarmsInTimeOrderAfterTheOverdueOnes) {
  // Added out of order to show the sorting: midnight counts as all day, has no time prefix and
  // comes before 09:00.
  AddOneOff("ten", DT(2024, 5, 20, 10, 0));
  AddOneOff("nine", DT(2024, 5, 20, 9, 0));
  AddOneOff("all day", DT(2024, 5, 20));
  AddOneOff("tomorrow", DT(2024, 5, 21, 9, 0));
  TRemindRec missed = MakeRemind(srkNone, 1, DT(2024, 5, 19, 18, 0), "missed");
  // This flag alone separates the two reminders of 18:00 yesterday: "missed" is listed, "missed
  // quietly" is not.
  missed.isOverdueRemind = true;
  Add(missed);
  AddOneOff("missed quietly", DT(2024, 5, 19, 18, 0));
  TRemindRec done = MakeRemind(srkNone, 1, DT(2024, 5, 20, 16, 0), "done");
  done.isFinished = true;
  Add(done);

  pending.Rebuild(0);
  EXPECT_EQ(Lines(pending.List),
            (std::vector<std::string>{"[Overdue] missed", "all day", "[09:00] nine", "[10:00] ten"}));
  EXPECT_EQ(pending.NextIndex, -1);  // all of them lie before 14:03:07
  EXPECT_EQ(pending.NextTime, 0);

  // The next entry must lie strictly after the given time: "nine" at exactly 09:00 is passed over
  // and "ten", at index 3, is taken.
  pending.FindNext(DT(2024, 5, 20, 9, 0));
  EXPECT_EQ(pending.NextIndex, 3);
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 10, 0));

  pending.Rebuild(DT(2024, 5, 21));  // another day's list
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[Overdue] missed", "[09:00] tomorrow"}));
  // Index 0 is the overdue entry, whose alarm is past, so the next one is tomorrow's 09:00 at
  // index 1.
  EXPECT_EQ(pending.NextIndex, 1);
}

TEST_F(RemindListTest, TheLastSecondOfADayBelongsToThatDay) {
  TRemindRec late = AddOneOff("late", DT(2024, 5, 20, 23, 59, 59));
  AddOneOff("tomorrow", DT(2024, 5, 21, 9, 0));
  // 0.6 seconds past 23:59:59. Rounded to whole seconds this would be midnight of the 21st, and
  // the list would show "tomorrow" instead of "late".
  const TDateTime lastMoment = DT(2024, 5, 20, 23, 59, 59) + 0.6 / SecsPerDay;
  pending.Rebuild(lastMoment);
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[23:59] late"}));
  late.RemindTime = DT(2024, 5, 20, 23, 30);
  EXPECT_TRUE(pending.ApplyRemind(late, lastMoment));
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[23:30] late"}));
}

TEST_F(RemindListTest, TheShownTimeIsTheAlarmLessTheLead) {
  TRemindRec r = MakeRemind(srkDaily, 1, DT(2024, 5, 1, 18, 0), "dinner");
  r.AheadType = 0;
  r.AheadMinutes = 30;
  Add(r);
  pending.Rebuild(0);
  ASSERT_EQ(pending.Count(), 1);
  EXPECT_EQ(pending.List[0], "[17:30] dinner");
  // The next time takes off the lead as well: 18:00 less 30 minutes is 17:30, which is still ahead
  // of 14:03:07.
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 17, 30));
}

TEST_F(RemindListTest, MovedAlarmsAreStoredWithOneSave) {
  TRemindRec r = MakeRemind(srkDaily, 1, DT(2024, 5, 1, 18, 0), "stale");
  // A stale alarm: the series has to be brought from 2 May to 18:00 today, while "fine" already
  // has its right alarm and stays.
  r.RemindTime = DT(2024, 5, 2, 18, 0);
  r = Add(r);
  TRemindRec fine = MakeRemind(srkDaily, 1, DT(2024, 5, 1, 19, 0), "fine");
  fine.RemindTime = DT(2024, 5, 20, 19, 0);
  Add(fine);
  // Saving runs in the background, so the file is read only after the writes have finished;
  // otherwise the two contents could not be compared.
  ASSERT_TRUE(store->WaitForWrites());
  const std::string before = ReadBytes(DataFile());
  TStringList list;
  store->BuildPendingList(list, 0);
  ASSERT_TRUE(store->WaitForWrites());
  EXPECT_NE(ReadBytes(DataFile()), before);
  TRemindRec got;
  // Open loads the file again, so the moved alarm is shown to be on disk and not just in memory.
  Open().GetRemind(r.ID, got);
  EXPECT_EQ(got.RemindTime, DT(2024, 5, 20, 18, 0));
  FreeListObjects(list);

  // Nothing moved: nothing is written.
  const std::string after = ReadBytes(DataFile());
  store->BuildPendingList(list, 0);
  EXPECT_EQ(ReadBytes(DataFile()), after);
  EXPECT_EQ(list.Count(), 2);
  // The entries carry objects that the caller has to free; this also empties the list.
  FreeListObjects(list);
  EXPECT_EQ(list.Count(), 0);
}

// The running store holds each moved alarm as the file does, with the rest
// of the record as it was.
TEST_F(RemindListTest, AMovedAlarmReadsAsTheStoreReadsItAgain) {
  // 18:00 is 0.75 of a day, which a binary fraction holds exactly, while 18:30 is not exact. A
  // difference between the value kept in memory and the one read back would show in the second
  // case.
  const struct {
    const char* caption;
    TDateTime start;
  } cases[] = {{"at six", DT(2024, 5, 1, 18, 0)}, {"at half past six", DT(2024, 5, 1, 18, 30)}};
  std::vector<TRemindRec> added;
  for (const auto& c : cases) {
    TRemindRec r = MakeRemind(srkDaily, 1, c.start, c.caption);
    // One day after the start, so 2 May and long past: both alarms have to move.
    r.RemindTime = c.start + 1;
    r.AheadMinutes = 5;
    added.push_back(Add(r));
  }
  TStringList list;
  store->BuildPendingList(list, 0);
  FreeListObjects(list);
  // In store order, as the lists and the calendar read them.
  std::vector<TRemindRec> running(added.size());
  // These copies must be taken before Open below, which replaces the running store with one read
  // from the file.
  for (size_t i = 0; i < added.size(); ++i) store->GetRemindByIndex(int(i), running[i]);
  TEventDB& reloaded = Open();
  for (size_t i = 0; i < added.size(); ++i) {
    SCOPED_TRACE(cases[i].caption);
    TRemindRec stored;
    reloaded.GetRemindByIndex(int(i), stored);
    EXPECT_EQ(stored.ID, added[i].ID);
    EXPECT_GT(stored.RemindTime, DT(2024, 5, 20)) << "moved";
    EXPECT_EQ(running[i].RemindTime, stored.RemindTime);
    EXPECT_EQ(running[i].Caption, stored.Caption);
    EXPECT_EQ(running[i].AheadMinutes, stored.AheadMinutes);
    EXPECT_EQ(running[i].StartTime, stored.StartTime);
  }
}

TEST_F(RemindListTest, ADayChangeListsTheOverdueNewestFirstAndEqualAlarmsInStoreOrder) {
  // The overdue entries come out in reverse store order, not by alarm: o3 has the oldest alarm, 10
  // May, and still stands first.
  for (auto [caption, at] : {std::pair{"o1", DT(2024, 5, 18, 9, 0)}, {"o2", DT(2024, 5, 19, 8, 0)},
                             {"o3", DT(2024, 5, 10, 7, 0)}}) {
    TRemindRec r = MakeRemind(srkNone, 1, at, caption);
    r.RemindTime = at;
    r.isOverdueRemind = true;
    Add(r);
  }
  const TRemindRec d1 = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 9, 0), "d1"));
  const TRemindRec gone = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 9, 0), "gone"));
  const TRemindRec d2 = Add(MakeRemind(srkDaily, 1, DT(2024, 5, 1, 9, 0), "d2"));
  // Every six hours from 00:30 gives 06:30, 12:30, 18:30 and then 00:30. After 14:03:07 the next
  // is 18:30, and after midnight it is 00:30 on the 21st.
  const TRemindRec hourly = Add(MakeRemind(srkHourly, 6, DT(2024, 5, 20, 0, 30), "h"));
  AddOneOff("tie", DT(2024, 5, 21, 9, 0));
  pending.Rebuild(0);
  // Today's 09:00 has passed: the daily alarms lie tomorrow.
  EXPECT_EQ(Lines(pending.List),
            (std::vector<std::string>{"[Overdue] o3", "[Overdue] o2", "[Overdue] o1", "[18:30] h"}));
  // Deleted between two entries with the same alarm, to show that the remaining ones keep their
  // order and that it does not come back with the new day.
  ASSERT_TRUE(store->DeleteRemind(gone.ID));

  clock.Set(DT(2024, 5, 21, 0, 0, 1));
  // The new day has four alarms: 00:30 comes first by time, and the three at 09:00 keep the order
  // in which they were added.
  pending.Rebuild(0, DT(2024, 5, 21));
  EXPECT_EQ(Lines(pending.List),
            (std::vector<std::string>{"[Overdue] o3", "[Overdue] o2", "[Overdue] o1", "[00:30] h", "[09:00] d1",
                                      "[09:00] d2", "[09:00] tie"}));
  TEventDB& reopened = Open();
  for (auto [id, alarm] : {std::pair{d1.ID, DT(2024, 5, 21, 9, 0)}, {d2.ID, DT(2024, 5, 21, 9, 0)},
                           {hourly.ID, DT(2024, 5, 21, 0, 30)}}) {
    TRemindRec got;
    reopened.GetRemind(id, got);
    EXPECT_EQ(got.RemindTime, alarm) << got.Caption;
  }
  EXPECT_FALSE(reopened.RemindExists(gone.ID));
}

TEST_F(RemindListTest, AppliedChangesKeepTheOrderAndTheNextEntry) {
  clock.Set(DT(2024, 5, 20, 7, 0));
  AddOneOff("nine", DT(2024, 5, 20, 9, 0));
  TRemindRec ten = AddOneOff("ten", DT(2024, 5, 20, 10, 0));
  pending.Rebuild(0);
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 9, 0));

  // Moving "ten" ahead of "nine" changes both its place and the next entry, without a rebuild.
  ten.RemindTime = DT(2024, 5, 20, 8, 0);
  EXPECT_TRUE(pending.ApplyRemind(ten, 0));
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[08:00] ten", "[09:00] nine"}));
  EXPECT_EQ(pending.NextIndex, 0);
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 8, 0));

  ten.RemindTime = DT(2024, 5, 20, 9, 30);
  // Caption and time both change, yet the old entry is replaced and no second one appears, so
  // neither of them identifies an entry.
  ten.Caption = "half past";
  EXPECT_TRUE(pending.ApplyRemind(ten, 0));
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[09:00] nine", "[09:30] half past"}));
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 9, 0));
  TRemindRec copy;
  pending.GetRemind(1, copy);
  EXPECT_EQ(copy.Caption, "half past");

  ten.RemindTime = DT(2024, 5, 21, 9, 30);  // moved to tomorrow
  // True means that the list changed: taking the entry out counts, and the same call repeated
  // gives false.
  EXPECT_TRUE(pending.ApplyRemind(ten, 0));
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[09:00] nine"}));
  EXPECT_FALSE(pending.ApplyRemind(ten, 0));  // not listed, not today

  // The clock stands exactly on the alarm, which counts as fired. A reminder finished before its
  // alarm is dropped instead, as the next test shows.
  clock.Set(DT(2024, 5, 20, 9, 0));
  TRemindRec fired;
  pending.GetRemind(0, fired);
  fired.isFinished = true;  // a one-off that has fired stays listed for the day
  EXPECT_TRUE(pending.ApplyRemind(fired, 0));
  EXPECT_EQ(pending.Count(), 1);
}

TEST_F(RemindListTest, AReminderFinishedBeforeItsAlarmLeavesTheList) {
  clock.Set(DT(2024, 5, 20, 7, 0));
  TRemindRec nine = AddOneOff("nine", DT(2024, 5, 20, 9, 0));
  AddOneOff("ten", DT(2024, 5, 20, 10, 0));
  pending.Rebuild(0);
  ASSERT_EQ(pending.NextTime, DT(2024, 5, 20, 9, 0));

  nine.isFinished = true;
  EXPECT_TRUE(pending.ApplyRemind(nine, 0));
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[10:00] ten"}));
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 10, 0));
  EXPECT_FALSE(pending.ApplyRemind(nine, 0));  // not listed, and it stays out

  nine.isFinished = false;  // taken up again
  // The reminder is no longer listed, so ApplyRemind adds it again, and at 09:00 it becomes next
  // ahead of "ten".
  EXPECT_TRUE(pending.ApplyRemind(nine, 0));
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 9, 0));
}

TEST_F(RemindListTest, ChangesAreLoggedWhenLoggingIsOn) {
  clock.Set(DT(2024, 5, 20, 7, 0));
  TRemindRec nine = AddOneOff("nine", DT(2024, 5, 20, 9, 0));
  g_AutoLog = true;
  g_LogFile = dir / "Tandrel.log";
  pending.Rebuild(0);
  nine.RemindTime = DT(2024, 5, 20, 8, 0);
  pending.ApplyRemind(nine, 0);
  nine.RemindTime = DT(2024, 5, 21, 8, 0);
  pending.ApplyRemind(nine, 0);
  // Logging is switched off and the path cleared before the checks, so later tests do not write to
  // this file; the contents are read before the path is lost.
  g_AutoLog = false;
  const std::string log = ReadBytes(g_LogFile);
  g_LogFile.clear();
  // Each line is looked for on its own, so neither their order nor the text before " : " is
  // checked.
  for (const char* line : {" : Refresh Reminds count:1\r\n",
                           " : RemindTime List Index:0, 2024-05-20 09:00:00  : [09:00] nine\r\n",
                           " : Set RemindTime:2024-05-20 09:00:00; Index:0\r\n",
                           " : delete remind from list for add new:[09:00] nine\r\n",
                           " : add remind to list first:[08:00] nine\r\n",
                           " : delete remind from list:[08:00] nine\r\n", " : Refresh Reminds count:0\r\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(RemindListTest, DeletingTheNextReminderMakesTheFollowingOneNext) {
  clock.Set(DT(2024, 5, 20, 7, 0));
  TRemindRec nine = AddOneOff("nine", DT(2024, 5, 20, 9, 0));
  AddOneOff("ten", DT(2024, 5, 20, 10, 0));
  pending.Rebuild(0);
  ASSERT_EQ(pending.NextTime, DT(2024, 5, 20, 9, 0));
  // Deleting from the store also takes the entry out of the pending list and picks the next alarm,
  // with no rebuild in between.
  EXPECT_TRUE(store->DeleteRemind(nine.ID));
  EXPECT_EQ(Lines(pending.List), (std::vector<std::string>{"[10:00] ten"}));
  EXPECT_EQ(pending.NextIndex, 0);
  EXPECT_EQ(pending.NextTime, DT(2024, 5, 20, 10, 0));
  // Gives false when nothing was dropped, here for an ID already gone and for a blank one.
  EXPECT_FALSE(store->DropFromPendingList(nine.ID));
  EXPECT_FALSE(store->DropFromPendingList(" "));
}

TEST_F(RemindListTest, AnEmptyStoreGivesAnEmptyList) {
  pending.Rebuild(0);
  EXPECT_EQ(pending.Count(), 0);
  EXPECT_EQ(pending.NextIndex, -1);
  EXPECT_EQ(pending.NextTime, 0);
  TRemindRec r;
  // Filled in beforehand to show that an index out of range empties the result and does not leave
  // the old content.
  r.Caption = "x";
  pending.GetRemind(0, r);
  EXPECT_EQ(r.Caption, "");
  std::string caption = "x";
  pending.GetCaption(-1, caption);
  EXPECT_EQ(caption, "");
  pending.SetRemind(0, r);  // out of range: nothing
  EXPECT_EQ(pending.Count(), 0);
}

TEST_F(RemindListTest, MonthMarksAndLinks) {
  TRemindRec daily = MakeRemind(srkDaily, 1, DT(2024, 5, 28, 7, 30), "run");
  daily = Add(daily);
  // From 31 January the series clamps to 29 February and keeps the 29th from then on, so May has
  // it on the 29th, not the 31st.
  TRemindRec allDay = MakeRemind(srkMonthly, 1, DT(2024, 1, 31), "rent");
  allDay = Add(allDay);
  // One second past midnight is not all day: the mark gets a time prefix, although that reads
  // "[00:00]".
  TRemindRec early = MakeRemind(srkNone, 1, DT(2024, 5, 3, 0, 0, 1), "at one second");
  early.RemindTime = early.StartTime;
  Add(early);
  TRemindRec done = MakeRemind(srkDaily, 1, DT(2024, 5, 1), "done");
  done.isFinished = true;
  Add(done);

  TStringList marks;
  marks.Add("stale line");
  // The day given only selects the month. The old line is cleared, and the marks follow store
  // order and not the calendar: 5.29 comes after 5.31, and 5.3 is last.
  store->BuildMonthMarks(marks, DT(2024, 5, 10));
  EXPECT_EQ(Lines(marks), (std::vector<std::string>{"5.28=[07:30] run", "5.29=[07:30] run", "5.30=[07:30] run",
                                                    "5.31=[07:30] run", "5.29=rent", "5.3=[00:00] at one second"}));
  std::vector<TCalendarLink> links{{1, 1, "stale", ""}};
  store->MonthRemindLinks(links, DT(2024, 5, 10));
  // An ASSERT, because links[0] and links[4] are read below. The six links match the six marks.
  ASSERT_EQ(links.size(), 6u);
  const auto text = [](const TCalendarLink& link) {
    return IntToStr(link.Month) + "." + IntToStr(link.Day) + " " + link.Caption + " " + link.Url;
  };
  EXPECT_EQ(text(links[0]), "5.28 run ID=" + daily.ID);
  EXPECT_EQ(text(links[4]), "5.29 rent ID=" + allDay.ID);  // the day clamped in February stays

  store->BuildMonthMarks(marks, DT(2024, 6, 1));
  EXPECT_EQ(marks.Count(), 30 + 1);  // every day of June, and the rent on the 29th

  TTodoRec t{"", "plan", "", 0, 0, DT(2024, 5, 7, 15, 0), 0, 0};
  store->AddTodo(t);
  // The second task lies in June and must be missing when May is asked for, even by its last day.
  t.CreateDate = DT(2024, 6, 7);
  store->AddTodo(t);
  TStringList tasks;
  store->MonthTodoLinks(tasks, DT(2024, 5, 31));
  EXPECT_EQ(Lines(tasks), (std::vector<std::string>{"5.7=Caption=plan,Url=TaskID=1"}));
}

TEST_F(RemindListTest, MarksAreThoseOfAskingDayByDay) {
  // Reminders of every kind, with leads before and after, ends and weekdays;
  // the marks must be what asking for each day of the month one by one gives.
  int n = 0;
  for (TRecurringType type : {srkNone, srkMinute, srkHourly, srkDaily, srkWeekly, srkMonthly, srkYearly})
    for (int lead : {0, 90, 2 * 1440, -300}) {
      // The multiplication binds first: minute series run every 1, 301 or 601 minutes, the others
      // every 1, 2 or 3 units. With n = 4 the minute series gets 1 + 1 * 300 = 301 and starts on 5
      // January at 04:28.
      const int every = 1 + n % 3 * (type == srkMinute ? 300 : 1);
      TRemindRec r = MakeRemind(type, every, DT(2024, 1, 1 + n % 28, n % 24, n * 7 % 60), "r" + std::to_string(n));
      // For the daily series this holds at n = 12 and n = 15, which start at midnight on 13 and 16
      // March.
      if (type == srkDaily && n % 3 == 0) r.StartTime = DT(2024, 3, 1 + n % 28);  // all day
      r.AheadMinutes = lead;
      r.WeekN = n % 2 ? "2,4" : "0";
      r.isHaveFinishTime = n % 5 < 2;
      r.EndTime = DT(2024, 3, 10 + n % 20);
      r.RemindTime = DT(2024, 3, 1 + n % 30, 12, 0);
      Add(r);
      ++n;
    }
  // Monthly and yearly series on days that clamp, also of the lunar calendar.
  for (bool lunar : {false, true})
    for (int day : {1, 29, 30, 31})
      for (TRecurringType type : {srkMonthly, srkYearly}) {
        TRemindRec r = MakeRemind(type, 1, DT(2023, lunar ? 1 : 12, day, 9, 0), "c" + std::to_string(n++));
        r.isLunar = lunar;
        Add(r);
      }
  TStringList marks;
  store->BuildMonthMarks(marks, DT(2024, 3, 15));
  std::vector<std::string> expected;
  TRemindRec r;
  for (int i = 0; i < store->RemindCount(); ++i) {
    store->GetRemindByIndex(i, r);
    for (int day = 1; day <= 31; ++day) {
      // Asks for the next alarm from midnight of that day on. It counts only if it falls before
      // the next midnight, so a series with many alarms a day gives one mark, for the first.
      const TDateTime alarm = NextRemindTime(r, true, DT(2024, 3, day));
      if (alarm >= DT(2024, 3, day) && alarm < DT(2024, 3, day) + 1)
        expected.push_back("3." + std::to_string(day) + "=" +
                           (alarm == DT(2024, 3, day) ? "" : FormatDateTime("[hh:nn] ", alarm)) + r.Caption);
    }
  }
  // Guards the comparison below, which two nearly empty lists would also pass.
  EXPECT_GT(expected.size(), 150u);
  EXPECT_EQ(Lines(marks), expected);
}

TEST_F(RemindListTest, MarksOfTodaysMonthByDefault) {
  Add(MakeRemind(srkYearly, 1, DT(2000, 5, 1, 12, 0), "may day"));
  TStringList marks;
  // Zero stands for the clock's month. The mark is made although noon on 1 May has passed by the
  // 20th.
  store->BuildMonthMarks(marks, 0);
  EXPECT_EQ(Lines(marks), (std::vector<std::string>{"5.1=[12:00] may day"}));
}

TEST(RemindStateTest, ShowsFinishedOverdueRecurringOrPlain) {
  TFakeClock clock(DT(2024, 5, 20, 14, 3, 7));
  InstallClock(&clock);
  // Finished comes first, even with an alarm ahead. The daily cases go by day: 23:00 yesterday is
  // overdue, 01:00 today is not. The one-offs go by time: 14:03:00 is seven seconds gone and
  // overdue, while 14:04 is still plain.
  struct {
    TRecurringType type;
    bool finished;
    TDateTime alarm;
    int state;
  } cases[] = {{srkNone, true, DT(2024, 5, 21), 1},          {srkDaily, true, DT(2024, 5, 21), 1},
               {srkDaily, false, DT(2024, 5, 19, 23, 0), 2}, {srkDaily, false, DT(2024, 5, 20, 1, 0), 3},
               {srkNone, false, DT(2024, 5, 20, 14, 3), 2},  {srkNone, false, DT(2024, 5, 20, 14, 4), 0}};
  for (const auto& c : cases) {
    TRemindRec r = MakeRemind(c.type, 1, DT(2024, 1, 1));
    r.isFinished = c.finished;
    r.RemindTime = c.alarm;
    EXPECT_EQ(RemindState(r), c.state) << c.type << " " << c.finished << " " << FormatDateTime("c", c.alarm);
  }
  // The clock is a local variable, so the global pointer to it has to be cleared before the test
  // returns. The EXPECT checks above do not leave the test, so a mismatch still reaches this line.
  InstallClock(nullptr);
}

}  // namespace
