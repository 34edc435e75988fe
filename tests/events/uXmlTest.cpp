// The event store: the file's text, ids, tolerant reading, escaping, and
// what becomes of unreadable files and failed saves.
#include "events/uXml.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "tests/ScopedProcessState.h"
#include "tests/events/EventsTestSupport.h"

namespace {

// A store file's text with one reminder element, written the way older
// files were: texts verbatim, children in any order and letter case.
std::string DocumentWithRemind(const std::string& remindElement) {
  return "<?xml version=\"1.0\" encoding=\"UNICODE\"?>\r\n<Data ver=\"1.0\">\r\n<ToDo/>\r\n<Remind>\r\n" +
         remindElement + "\r\n</Remind>\r\n</Data>\r\n";
}

// The ids come in document order, so tests that compare this list also check the place of each
// record.
std::vector<std::string> RemindIds(const TEventDB& db) {
  std::vector<std::string> ids;
  TRemindRec r;
  for (int i = 0; i < db.RemindCount(); ++i) {
    db.GetRemindByIndex(i, r);
    ids.push_back(r.ID);
  }
  return ids;
}

// The file's numbers do not follow the order of the enumeration: daily is 1, while minutes are 5.
// The tables must be kept, or existing files would change their meaning. An unknown number reads
// as a one-off, and an unknown unit is written as 0.
TEST(RecurringCodingTest, ConvertsBothWaysAndMapsStrangersToOneOff) {
  const std::pair<TRecurringType, int> table[] = {{srkNone, 0},    {srkMinute, 5},  {srkHourly, 6}, {srkDaily, 1},
                                                  {srkWeekly, 2},  {srkMonthly, 3}, {srkYearly, 4}};
  for (const auto& [unit, code] : table) {
    EXPECT_EQ(RecurringToFile(unit), code);
    EXPECT_EQ(RecurringFromFile(code), unit);
  }
  for (int stranger : {-1, 7, 100}) EXPECT_EQ(RecurringFromFile(stranger), srkNone);
  EXPECT_EQ(RecurringToFile(static_cast<TRecurringType>(9)), 0);
}

TEST(ClearRecordTest, ResetsAsTheEmptyRecords) {
  // ClearRemind stamps LastModifiedTime with the current time, so the test needs a clock that
  // stands still.
  TFakeClock clock(DT(2024, 5, 20, 14, 3, 7));
  InstallClock(&clock);
  TRemindRec r = MakeRemind(srkDaily, 3, DT(2024, 1, 1));
  r.ID = "5";
  r.isOverdueRemind = true;
  r.isLunar = r.isFinished = r.isHaveFinishTime = true;
  r.AheadMinutes = 4;
  ClearRemind(r);
  // The clock is a local variable installed by pointer, so it has to be taken out before the test
  // returns.
  InstallClock(nullptr);
  EXPECT_EQ(r.ID, "");
  EXPECT_EQ(r.Caption, "");
  EXPECT_EQ(r.StartTime, 0);
  EXPECT_EQ(r.RecurringType, srkNone);
  EXPECT_EQ(r.RecurringNum, 0);
  EXPECT_FALSE(r.isLunar || r.isFinished || r.isHaveFinishTime);
  EXPECT_EQ(r.AheadMinutes, 0);
  EXPECT_EQ(r.LastModifiedTime, DT(2024, 5, 20, 14, 3, 7));
  EXPECT_TRUE(r.isOverdueRemind);  // left as it was

  TTodoRec t{"3", "c", "d", 2, 1, 1.5, 2.5, 3.5};
  ClearTodo(t);
  EXPECT_EQ(t.ID + t.Caption + t.Desc, "");
  EXPECT_EQ(t.Priority, 0);
  // An empty task has status -1, not 0, which a stored task may carry.
  EXPECT_EQ(t.Status, -1);
  EXPECT_EQ(t.CreateDate, 1.5);  // the dates stay
}

using EventDBTest = StoreTest;

TEST_F(EventDBTest, WithoutAFileStartsEmptyAndTheFirstAddWritesTheGoldenText) {
  TEventDB& db = Open();
  EXPECT_EQ(db.TodoCount(), 0);
  EXPECT_EQ(db.RemindCount(), 0);
  EXPECT_EQ(db.LoadError(), "");
  // Opening does not create the file; the first change does.
  EXPECT_FALSE(FileExists(DataFile()));

  TTodoRec task{"", "Buy <b>milk</b> & bread", "first line\r\nsecond line", 1, 0, DT(2024, 5, 20),
                DT(2024, 5, 21, 12, 0), 0};
  EXPECT_EQ(db.AddTodo(task), 1);
  TRemindRec r = MakeRemind(srkWeekly, 2, DT(2024, 5, 20, 9, 30), "会议 \"A\"");
  r.WeekN = "1,3,5";
  r.RemindTime = DT(2024, 5, 22, 9, 15);
  r.AheadMinutes = 15;
  // The literal is split because a hex escape takes in as many hex digits as follow: the A and c
  // of "Action" would otherwise become part of \x01.
  r.Params = "SkinFile=default\x01" "Action=Action_Sys_VoiceTime";
  r.isOverdueRemind = true;
  EXPECT_EQ(db.AddRemind(r), 1);
  // AddRemind also writes the new id into the caller's record.
  EXPECT_EQ(r.ID, "1");
  // Changes are written in the background, so the file may be read only after this wait.
  ASSERT_TRUE(db.WaitForWrites());
  EXPECT_EQ(StoreText(DataFile()), ReadBytes(TestDataFile("events/data.txt")));
}

TEST_F(EventDBTest, RecordsReadBackAsWritten) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkMonthly, 1, DT(2024, 1, 31, 8, 0), "<b>bold</b> & \"quoted\" 'x' > y");
  r.Desc = "line 1\r\nline 2 &amp; <i>";
  r.RemindTime = DT(2024, 2, 29, 7, 45);
  r.EndTime = DT(2025, 1, 1);
  r.LastModifiedTime = DT(2024, 1, 2, 3, 4, 5);
  r.WeekN = "0";
  // No split is needed here, since P is not a hex digit.
  r.Params = "SkinFile=a\x01PlaySound=b.wav";
  r.isLunar = r.isOverdueRemind = r.isEmail = r.isSMS = r.isHaveFinishTime = r.isNoSyncData = true;
  r.AheadMinutes = 2;
  r.AheadType = 1;
  ASSERT_EQ(db.AddRemind(r), 1);
  TTodoRec t{"", "a<b", "x\r\ny", 2, 3, DT(2024, 5, 1), DT(2024, 5, 2), DT(2024, 5, 3, 4, 5, 6)};
  ASSERT_EQ(db.AddTodo(t), 1);

  r.ID = "1";
  t.ID = "1";
  // Used on the open store and again on a reopened one, so a value that is right in memory but
  // lost in the file shows up at the second call.
  auto check = [&](const TEventDB& from) {
    TRemindRec got;
    from.GetRemind("1", got);
    EXPECT_EQ(Fields(got), Fields(r));
    TTodoRec task;
    from.GetTodo("1", task);
    EXPECT_EQ(task.ID, "1");
    EXPECT_EQ(task.Caption, t.Caption);
    EXPECT_EQ(task.Desc, t.Desc);
    EXPECT_EQ(task.Priority, 2);
    EXPECT_EQ(task.Status, 3);
    EXPECT_EQ(task.CreateDate, t.CreateDate);
    EXPECT_EQ(task.PlanDate, t.PlanDate);
    EXPECT_EQ(task.FinallyDate, t.FinallyDate);
  };
  check(db);
  // Reopening comes without a wait, here and in later tests, and is still expected to find the
  // last change in the file.
  check(Open());  // from the file
  const std::string text = StoreText(DataFile());
  // Markup characters are escaped on writing. An "&amp;" that was part of the text becomes
  // "&amp;amp;", so it comes back as typed and not as a bare ampersand.
  EXPECT_NE(text.find("<Caption>&lt;b&gt;bold&lt;/b&gt; &amp;"), std::string::npos);
  EXPECT_NE(text.find("<Desc>line 1\r\nline 2 &amp;amp; &lt;i&gt;</Desc>"), std::string::npos);
}

TEST_F(EventDBTest, DateTimesAreKeptToTheSecond) {
  TEventDB& db = Open();
  const TDateTime start = DT(2024, 3, 1, 9, 0, 0) + 0.4 / SecsPerDay;
  const TDateTime late = DT(2024, 3, 1, 9, 0, 0) + 0.6 / SecsPerDay;
  TRemindRec r = MakeRemind(srkNone, 1, start);
  r.RemindTime = late;
  ASSERT_EQ(db.AddRemind(r), 1);
  TRemindRec got;
  db.GetRemind("1", got);
  EXPECT_EQ(got.StartTime, DT(2024, 3, 1, 9, 0, 0));
  EXPECT_EQ(got.RemindTime, DT(2024, 3, 1, 9, 0, 1));
  // What was read writes back as the same text and reads as the same value.
  ASSERT_TRUE(db.WaitForWrites());
  const std::string before = StoreText(DataFile());
  // The second argument becomes the stored LastModifiedTime. Passing the record's own value leaves
  // nothing different, so the text must stay the same.
  ASSERT_TRUE(db.UpdateRemind(got, got.LastModifiedTime));
  ASSERT_TRUE(db.WaitForWrites());
  EXPECT_EQ(StoreText(DataFile()), before);
  TRemindRec again;
  Open().GetRemind("1", again);
  EXPECT_EQ(again.StartTime, got.StartTime);
  EXPECT_EQ(again.RemindTime, got.RemindTime);
  EXPECT_EQ(again.LastModifiedTime, got.LastModifiedTime);
}

// Within a run a deleted id is not handed out again: after 1, 2, 3 and the deletion of 2 comes 4.
// After a reopening the lowest free id is used, which is 2.
TEST_F(EventDBTest, IdsRunOnWithinARunAndFillGapsAfterARestart) {
  TEventDB* db = &Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1, 9, 0));
  for (int expected : {1, 2, 3}) EXPECT_EQ(db->AddRemind(r), expected);
  EXPECT_TRUE(db->DeleteRemind("2"));
  EXPECT_EQ(db->AddRemind(r), 4);
  db = &Open();
  EXPECT_EQ(db->AddRemind(r), 2);
  // A new record goes to the end, whatever its id.
  EXPECT_EQ(RemindIds(*db), (std::vector<std::string>{"1", "3", "4", "2"}));
  // The counter elements are written, never read.
  ASSERT_TRUE(db->WaitForWrites());
  EXPECT_NE(StoreText(DataFile()).find("<Remind_AutoID>3</Remind_AutoID>"), std::string::npos);

  TTodoRec t{"99", "t", "", 0, 0, DT(2024, 1, 1), 0, 0};
  // AddTodo disregards the id in the record; "99" has no influence on the number given.
  EXPECT_EQ(db->AddTodo(t), 1);
  EXPECT_EQ(db->AddTodo(t), 2);
  EXPECT_EQ(db->NextFreeTodoId(0), 3);
  EXPECT_EQ(db->NextFreeTodoId(1), 3);
  EXPECT_EQ(db->NextFreeRemindId(0), 5);
  // The search begins at the argument and passes over ids in use: from 3, both 3 and 4 are taken,
  // which leaves 5.
  EXPECT_EQ(db->NextFreeRemindId(3), 5);
  // Section names match without regard to letter case, and an unknown section holds no ids.
  EXPECT_TRUE(db->IdExists("todo", 2));
  EXPECT_FALSE(db->IdExists("Remind", 5));
  EXPECT_FALSE(db->IdExists("Other", 1));
}

TEST_F(EventDBTest, AnAddUnderAGivenIdMovesTheCounterPastIt) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1, 9, 0));
  EXPECT_EQ(db.AddRemindWithId(r, "32766"), 32766);
  EXPECT_EQ(r.ID, "");  // the record is not changed
  EXPECT_EQ(db.AddRemind(r), 32767);
  EXPECT_TRUE(db.RemindExists("32766"));
}

// Rows run against the same store and build on each other. An empty id or "0" asks for the next
// number, 8 and then 9, while "12" is taken as given. "007" reads as 7, which exists by then.
// Signs, spaces, exponents, markup and numbers beyond 32 bits are refused. The id serves as an
// element's name in the file.
TEST_F(EventDBTest, IdsFromOutsideMustBePlainFreeNumbers) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1, 9, 0));
  ASSERT_EQ(db.AddRemindWithId(r, "7"), 7);
  const struct {
    const char* id;
    int result;
  } cases[] = {{"", 8},      {"0", 9},     {"12", 12},   {"007", 0} /* 7 is taken */,
               {"abc", 0},   {"-5", 0},    {" 13", 0},   {"13 ", 0},
               {"1e3", 0},   {"x/>", 0},   {"99999999999", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(db.AddRemindWithId(r, c.id), c.result);
  }
  EXPECT_EQ(RemindIds(db), (std::vector<std::string>{"7", "8", "9", "12"}));

  TRemindRec seven;
  db.GetRemind("7", seven);
  EXPECT_FALSE(db.RenameRemind(seven, "12"));   // another reminder's id
  EXPECT_FALSE(db.RenameRemind(seven, "a b"));  // no number
  // On adding, 0 means "choose one"; on renaming it is refused.
  EXPECT_FALSE(db.RenameRemind(seven, "0"));
  TRemindRec missing = seven;
  missing.ID = "40";
  EXPECT_FALSE(db.RenameRemind(missing, "41"));
  EXPECT_TRUE(db.RenameRemind(seven, "500"));
  // A renamed reminder keeps its place: 500 stands where 7 was.
  EXPECT_EQ(RemindIds(Open()), (std::vector<std::string>{"500", "8", "9", "12"}));
}

// After INT32_MAX the counter must not overflow; the search goes on from 1 and takes the gaps,
// here 2 and then 3.
TEST_F(EventDBTest, PastTheLargestIdTheFreeIdsFromOneFollow) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1, 9, 0));
  ASSERT_EQ(db.AddRemind(r), 1);
  EXPECT_EQ(db.AddRemindWithId(r, "2147483646"), INT32_MAX - 1);
  EXPECT_EQ(db.AddRemind(r), INT32_MAX);
  EXPECT_EQ(db.AddRemind(r), 2);
  EXPECT_EQ(db.AddRemind(r), 3);
  // INT32_MAX is taken by a reminder, so the search wraps round and ends at 4.
  EXPECT_EQ(db.NextFreeRemindId(INT32_MAX), 4);
  EXPECT_EQ(RemindIds(Open()), (std::vector<std::string>{"1", "2147483646", "2147483647", "2", "3"}));

  TTodoRec t{"", "t", "", 0, 0, DT(2024, 1, 1), 0, 0};
  // The Open above has put a new store in place, so the test goes on through the fixture's pointer
  // and not through db.
  ASSERT_EQ(store->AddTodo(t), 1);
  // No task has this id, so the argument itself is free and comes back unchanged.
  EXPECT_EQ(store->NextFreeTodoId(INT32_MAX), INT32_MAX);
}

// Reading is tolerant field by field, and a bad value does not spoil the rest of the record. The
// fallbacks differ: a lead that is no number gives -1, a date that is none gives 0, and a missing
// flag is false.
TEST_F(EventDBTest, ChildrenAreFoundInAnyOrderAndLetterCase) {
  WriteStoreText(DataFile(), DocumentWithRemind(
                                 "<5><caption>lower</caption><STARTTIME>45000.375</STARTTIME>"
                                 "<RECURRINGTYPE>2</RECURRINGTYPE><recurringnum>3</recurringnum>"
                                 "<WeekN>1,3</WeekN><ISLUNAR>1</ISLUNAR><isfinished>01</isfinished>"
                                 "<AheadMinutes>x</AheadMinutes><EndTime>soon</EndTime>"
                                 "<isEmail>true</isEmail><caption>second</caption></5>"));
  TEventDB& db = Open();
  ASSERT_EQ(db.RemindCount(), 1);
  TRemindRec r;
  db.GetRemind("5", r);
  EXPECT_EQ(r.ID, "5");
  EXPECT_EQ(r.Caption, "lower");  // the first of equal names
  EXPECT_EQ(r.StartTime, 45000.375);
  EXPECT_EQ(r.RecurringType, srkWeekly);
  EXPECT_EQ(r.RecurringNum, 3);
  EXPECT_EQ(r.WeekN, "1,3");
  EXPECT_TRUE(r.isLunar);
  // The text is "01", so a leading zero does not make a flag false; "true" does not count, as
  // isEmail shows.
  EXPECT_TRUE(r.isFinished);
  EXPECT_EQ(r.AheadMinutes, -1);  // no number
  EXPECT_EQ(r.EndTime, 0);
  EXPECT_FALSE(r.isEmail);  // only "1" is true
  EXPECT_FALSE(r.isOverdueRemind);  // missing
  EXPECT_EQ(r.Desc, "");

  WriteStoreText(DataFile(), DocumentWithRemind("<6><Caption>no type</Caption></6>"));
  Open().GetRemind("6", r);
  EXPECT_EQ(r.RecurringType, srkNone);
  EXPECT_EQ(r.RecurringNum, 0);
}

// GetRemindTimeByIndex reads the alarm by itself, without the rest of the record, and has to
// follow the same rules: names in any case, the first of two equal names (45000.5, not 1), and a
// missing alarm.
TEST_F(EventDBTest, AnAlarmReadsAsTheWholeRecordHasIt) {
  WriteStoreText(DataFile(), DocumentWithRemind(
                                 "<5><Caption>a</Caption><ISFINISHED>1</ISFINISHED><remindtime>45000.5</remindtime>"
                                 "<RemindTime>1</RemindTime></5><6><Caption>bare</Caption></6>"
                                 "<7><isFinished>0</isFinished><RemindTime>45001.25</RemindTime></7>"));
  TEventDB& db = Open();
  ASSERT_EQ(db.RemindCount(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    TRemindRec whole;
    db.GetRemindByIndex(i, whole);
    // No stored alarm has this value, so a call that reports success without setting the time
    // fails the comparison.
    TDateTime alarm = -1;
    ASSERT_TRUE(db.GetRemindTimeByIndex(i, alarm));
    EXPECT_EQ(alarm, whole.RemindTime);
  }
  TDateTime alarm = 7;
  EXPECT_FALSE(db.GetRemindTimeByIndex(3, alarm));
  EXPECT_FALSE(db.GetRemindTimeByIndex(-1, alarm));
  // A failed call leaves the caller's variable as it was.
  EXPECT_EQ(alarm, 7);
}

TEST_F(EventDBTest, TheRevisionFollowsEveryChangeOfTheDocument) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkDaily, 1, DT(2024, 5, 20, 8, 0), "daily");
  uint64_t seen = db.Revision();
  // Tells whether the revision moved since the last call and takes the present one as the new
  // base, so each check covers just the steps since the one before.
  const auto changed = [&] {
    const bool moved = db.Revision() != seen;
    seen = db.Revision();
    return moved;
  };
  ASSERT_EQ(db.AddRemind(r), 1);
  EXPECT_TRUE(changed());
  TRemindRec got;
  db.GetRemindByIndex(0, got);
  db.GetRemind("1", got);
  TDateTime alarm;
  db.GetRemindTimeByIndex(0, alarm);
  db.RemindCount();
  // Reads leave the revision alone; otherwise anything kept for a revision would be thrown away by
  // being looked at.
  EXPECT_FALSE(changed());

  TStringList pending;
  // The list frees the objects put into it.
  pending.OwnsObjects = true;
  db.BuildPendingList(pending, 0);  // stores today's alarm
  EXPECT_TRUE(changed());
  db.BuildPendingList(pending, 0);  // nothing moves
  EXPECT_FALSE(changed());

  r.Caption = "renamed";
  EXPECT_TRUE(db.UpdateRemind(r, 0));
  EXPECT_TRUE(changed());
  {
    // The update is accepted and moves the revision at once. The failure comes to light in the
    // background and is undone when the events are processed, which moves it a second time.
    FileSizeLimit limit(64);
    EXPECT_TRUE(db.UpdateRemind(r, 0));
    EXPECT_TRUE(changed());
    EXPECT_FALSE(db.WaitForWrites());
    QCoreApplication::processEvents();  // undone, which is a change too
    EXPECT_TRUE(changed());
  }
  // Another store, even of the same file, is at another revision.
  TEventDB other(DataFile());
  EXPECT_NE(other.Revision(), db.Revision());
}

// Every field of a reminder, as one text.
std::string AllFields(const TRemindRec& r) {
  // Dates go in as numbers and not as formatted times, so differences that a printed date would
  // hide still count.
  return r.ID + "|" + r.Caption + "|" + r.Desc + "|" + FloatToStr(r.StartTime) + "|" + FloatToStr(r.RemindTime) + "|" +
         FloatToStr(r.LastModifiedTime) + "|" + IntToStr(r.RecurringType) + "|" + IntToStr(r.RecurringNum) + "|" +
         IntToStr(r.isLunar) + IntToStr(r.isFinished) + IntToStr(r.isOverdueRemind) + "|" + r.Params + "|" +
         FloatToStr(r.EndTime) + "|" + r.WeekN + "|" + IntToStr(r.isEmail) + IntToStr(r.isSMS) + "|" +
         IntToStr(r.AheadMinutes) + "|" + IntToStr(r.AheadType) + "|" + IntToStr(r.isHaveFinishTime) +
         IntToStr(r.isNoSyncData);
}

// What a store reads by index, alarm times by themselves included.
std::vector<std::string> ReadByIndex(const TEventDB& db) {
  std::vector<std::string> texts;
  TRemindRec r;
  for (int i = 0; i < db.RemindCount(); ++i) {
    db.GetRemindByIndex(i, r);
    TDateTime alarm = -1;
    db.GetRemindTimeByIndex(i, alarm);
    texts.push_back(AllFields(r) + "|" + FloatToStr(alarm));
  }
  return texts;
}

// Guards whatever the store keeps in memory between reads: after each kind of change, its answers
// are held against those of a second store that has just read the same file.
TEST_F(EventDBTest, ReadsFollowEveryChangeOfTheRecords) {
  TEventDB& db = Open();
  for (int i = 0; i < 5; ++i) {
    TRemindRec r = MakeRemind(srkDaily, 1, DT(2024, 5, 20 + i, 8, 0), "r" + IntToStr(i));
    ASSERT_GT(db.AddRemind(r), 0);
  }
  // Each step changes the store; what it reads then must be what a store
  // opened afresh on its file reads.
  const auto matchesTheFile = [&](const char* step) {
    SCOPED_TRACE(step);
    // The result is left unchecked on purpose; the helper also runs after a save that failed.
    db.WaitForWrites();
    EXPECT_EQ(ReadByIndex(db), ReadByIndex(TEventDB(DataFile())));
  };
  matchesTheFile("added");
  TRemindRec r;
  db.GetRemind("2", r);
  r.Caption = "changed";
  r.StartTime = DT(2024, 7, 1, 9, 30);
  ASSERT_TRUE(db.UpdateRemind(r, 0));
  matchesTheFile("updated");
  r.RemindTime = DT(2024, 7, 2, 10, 0);
  ASSERT_TRUE(db.UpdateRemindTime(r));
  matchesTheFile("alarm moved");
  ASSERT_TRUE(db.DeleteRemind("1"));
  matchesTheFile("first deleted");
  TRemindRec added = MakeRemind(srkNone, 1, DT(2024, 8, 1), "new");
  ASSERT_GT(db.AddRemind(added), 0);
  matchesTheFile("added after a deletion");
  db.GetRemind("4", r);
  ASSERT_TRUE(db.RenameRemind(r, "40"));
  matchesTheFile("renamed");
  TStringList list;
  list.OwnsObjects = true;
  db.BuildPendingList(list, 0);
  matchesTheFile("today's alarms stored");
  {
    FileSizeLimit limit(64);
    db.GetRemind("40", r);
    r.Caption = "lost";
    // True means that the change was taken, not that it was written. The failed write is undone in
    // processEvents.
    EXPECT_TRUE(db.UpdateRemind(r, 0));
    EXPECT_FALSE(db.WaitForWrites());
    QCoreApplication::processEvents();
    // After a failure a change is saved before the call returns, so this deletion reports the
    // failure directly.
    EXPECT_FALSE(db.DeleteRemind("3"));
  }
  matchesTheFile("failed saves undone");
}

// Deleting moves the records behind it to lower places. The steps mix deletions with lookups by id
// and by index, so a place remembered from before would give the wrong record.
TEST_F(EventDBTest, LookupsByIdFollowDeletesAddsAndSharedNames) {
  // Two reminders named 3 (the first counts), a name in capitals, and tasks.
  auto record = [](const std::string& name, const std::string& caption) {
    return "<" + name + "><Caption>" + caption + "</Caption><RecurringNum>1</RecurringNum><StartTime>45432.5" +
           "</StartTime></" + name + ">\r\n";
  };
  // The tasks use the same ids as the reminders, so a lookup that strayed into the other section
  // would return "t1" and not "one".
  WriteStoreText(DataFile(), "<?xml version=\"1.0\"?>\r\n<Data ver=\"1.0\">\r\n<ToDo>\r\n" + record("1", "t1") +
                                 record("2", "t2") + record("3", "t3") + "</ToDo>\r\n<Remind>\r\n" +
                                 record("1", "one") + record("2", "two") + record("3", "three") +
                                 record("X", "ex") + record("3", "second three") + record("5", "five") +
                                 "</Remind>\r\n</Data>\r\n");
  TEventDB& db = Open();
  const auto caption = [&db](const char* id) {
    TRemindRec r;
    db.GetRemind(id, r);
    return r.Caption;
  };
  const auto captions = [&db] {
    std::vector<std::string> texts;
    TRemindRec r;
    for (int i = 0; i < db.RemindCount(); ++i) {
      db.GetRemindByIndex(i, r);
      texts.push_back(r.ID + ":" + r.Caption);
    }
    return texts;
  };
  const auto matchesTheFile = [&](const char* step) {
    SCOPED_TRACE(step);
    db.WaitForWrites();
    EXPECT_EQ(ReadByIndex(db), ReadByIndex(TEventDB(DataFile())));
  };
  captions();  // every reminder read once
  EXPECT_EQ(caption("3"), "three");
  // Ids are found without regard to letter case.
  EXPECT_EQ(caption("x"), "ex");
  ASSERT_TRUE(db.DeleteRemind("2"));
  // An id that is not there gives a reset record, hence the empty caption.
  EXPECT_EQ(caption("2"), "");
  EXPECT_EQ(caption("5"), "five");
  // With two reminders named 3, the first is deleted and the second becomes the one found under
  // that id.
  ASSERT_TRUE(db.DeleteRemind("3"));  // the first of the two
  EXPECT_EQ(caption("3"), "second three");
  matchesTheFile("two deleted");

  // Changes of records behind the deleted ones read back at their places.
  TRemindRec r;
  db.GetRemind("5", r);
  r.Caption = "FIVE";
  ASSERT_TRUE(db.UpdateRemind(r, 0));
  db.GetRemind("X", r);
  r.RemindTime = DT(2024, 6, 1, 8, 0);
  ASSERT_TRUE(db.UpdateRemindTime(r));
  EXPECT_EQ(captions(), (std::vector<std::string>{"1:one", "X:ex", "3:second three", "5:FIVE"}));
  TDateTime alarm = 0;
  ASSERT_TRUE(db.GetRemindTimeByIndex(1, alarm));
  EXPECT_EQ(alarm, DT(2024, 6, 1, 8, 0));
  matchesTheFile("updated behind the deletions");

  TRemindRec added = MakeRemind(srkNone, 1, DT(2024, 8, 1), "new");
  // The id 2 became free by the deletion above and is given again on request; the record goes to
  // the end, not to its namesake's old place.
  ASSERT_GT(db.AddRemindWithId(added, "2"), 0);
  EXPECT_EQ(caption("2"), "new");
  ASSERT_TRUE(db.DeleteRemind("1"));
  db.GetRemind("2", r);
  r.Caption = "newer";
  ASSERT_TRUE(db.UpdateRemind(r, 0));
  db.GetRemind("3", r);
  // This renames the second of the former namesakes, so nothing is left under 3.
  ASSERT_TRUE(db.RenameRemind(r, "30"));
  EXPECT_EQ(caption("3"), "");
  EXPECT_EQ(captions(), (std::vector<std::string>{"X:ex", "30:second three", "5:FIVE", "2:newer"}));
  matchesTheFile("added, deleted and renamed");

  ASSERT_TRUE(db.DeleteTodo("2"));
  TTodoRec t;
  db.GetTodo("3", t);
  EXPECT_EQ(t.Caption, "t3");
  t.Caption = "T3";
  ASSERT_TRUE(db.UpdateTodo(t));
  const int newTask = db.AddTodo(t);
  ASSERT_GT(newTask, 0);
  db.GetTodo(IntToStr(newTask), t);
  EXPECT_EQ(t.Caption, "T3");
  // Index 1 is task 3, because task 2 was deleted before it.
  Open().GetTodoByIndex(1, t);
  EXPECT_EQ(t.ID + ":" + t.Caption, "3:T3");
}

// Bare ampersands and angle brackets are accepted within a text, so files written without escaping
// keep their captions.
TEST_F(EventDBTest, FilesWithVerbatimTextsStillRead) {
  WriteStoreText(DataFile(), DocumentWithRemind("<3><Caption>Tom & Jerry</Caption><Desc>a < b && c > d</Desc>"
                                                "<Params>SkinFile=x&#20013;</Params></3>"));
  TRemindRec r;
  Open().GetRemind("3", r);
  EXPECT_EQ(r.Caption, "Tom & Jerry");
  EXPECT_EQ(r.Desc, "a < b && c > d");
  EXPECT_EQ(r.Params, "SkinFile=x&#20013;");  // references other than the named five stay
}

TEST_F(EventDBTest, UnknownElementsStayInPlace) {
  WriteStoreText(DataFile(), "<?xml version=\"1.0\"?>\r\n<Data ver=\"1.0\">\r\n<Extra a=\"1\">kept</Extra>\r\n"
                             "<Remind>\r\n<4><Caption>c</Caption><Colour>red</Colour></4>\r\n</Remind>\r\n"
                             "<ToDo/>\r\n</Data>\r\n");
  TEventDB& db = Open();
  TRemindRec r;
  db.GetRemind("4", r);
  r.Caption = "changed";
  ASSERT_TRUE(db.UpdateRemind(r, 0));
  ASSERT_TRUE(db.WaitForWrites());
  const std::string text = StoreText(DataFile());
  EXPECT_NE(text.find("  <Extra a=\"1\">kept</Extra>\r\n  <Remind>\r\n    <4>\r\n      <Caption>changed</Caption>\r\n"
                      "      <Colour>red</Colour>\r\n      <Desc/>\r\n"),
            std::string::npos)
      << text;
}

// An update rewrites the record where it is; index 1 still answers with id 2.
TEST_F(EventDBTest, UpdatesKeepTheRecordsPlace) {
  TEventDB& db = Open();
  for (const char* caption : {"a", "b", "c"}) {
    TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1), caption);
    db.AddRemind(r);
  }
  TRemindRec b;
  db.GetRemind("2", b);
  b.Caption = "B";
  b.RemindTime = DT(2024, 6, 1, 8, 0);
  ASSERT_TRUE(db.UpdateRemind(b, DT(2024, 5, 1)));
  TRemindRec got;
  db.GetRemindByIndex(1, got);
  EXPECT_EQ(got.ID, "2");
  EXPECT_EQ(got.Caption, "B");
  EXPECT_EQ(got.LastModifiedTime, DT(2024, 5, 1));

  got.RemindTime = DT(2024, 6, 2, 8, 0);
  got.Caption = "not stored";
  // UpdateRemindTime stores the alarm and leaves the other fields of the record alone, so the
  // caption set just above does not reach the file.
  ASSERT_TRUE(db.UpdateRemindTime(got));
  TEventDB& reopened = Open();
  reopened.GetRemindByIndex(1, got);
  EXPECT_EQ(got.Caption, "B");
  EXPECT_EQ(got.RemindTime, DT(2024, 6, 2, 8, 0));

  reopened.GetRemindByIndex(3, got);  // out of range: a reset record
  EXPECT_EQ(got.ID, "");
  EXPECT_EQ(got.LastModifiedTime, clock.Now());
}

TEST_F(EventDBTest, RecordsThatDoNotExistAreNotWritten) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1));
  r.ID = "8";
  EXPECT_FALSE(db.UpdateRemind(r, 0));
  EXPECT_FALSE(db.UpdateRemindTime(r));
  EXPECT_FALSE(db.DeleteRemind("8"));
  TTodoRec t{"8", "x", "", 0, 0, 1, 1, 1};
  EXPECT_FALSE(db.UpdateTodo(t));
  EXPECT_FALSE(db.DeleteTodo("8"));
  // A refused change neither creates the store's file nor leaves an entry in the deletion log.
  EXPECT_FALSE(FileExists(DataFile()));
  EXPECT_FALSE(FileExists(LogFile()));
  TRemindRec got;
  got.Caption = "old";
  db.GetRemind("8", got);
  EXPECT_EQ(got.Caption, "");
}

// The log is an INI file with a section for each kind of record, the id as the key and the time of
// the deletion as the value. Deleting the same id again replaces the time, so one key remains.
TEST_F(EventDBTest, DeletionsAreLogged) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1));
  ASSERT_EQ(db.AddRemindWithId(r, "12"), 12);
  ASSERT_TRUE(db.DeleteRemind("12"));
  EXPECT_EQ(win::GetPrivateProfileString("Remind", "12", "", LogFile()), "2024-05-20 14:03:07");
  clock.StepSeconds(60);
  ASSERT_EQ(db.AddRemindWithId(r, "12"), 12);
  ASSERT_TRUE(db.DeleteRemind("12"));
  EXPECT_EQ(win::GetPrivateProfileString("Remind", "12", "", LogFile()), "2024-05-20 14:04:07");

  TTodoRec t{"", "x", "", 0, 0, 0, 0, 0};
  ASSERT_EQ(db.AddTodo(t), 1);
  EXPECT_TRUE(db.DeleteTodo("1"));
  EXPECT_EQ(win::GetPrivateProfileString("ToDo", "1", "", LogFile()), "2024-05-20 14:04:07");
  EXPECT_EQ(win::GetPrivateProfileKeys("Remind", LogFile()), (std::vector<std::string>{"12"}));
  EXPECT_EQ(db.TodoCount(), 0);
}

// With a creation date of 0, all three dates become the present time; the plan and finish dates
// passed in for 2030 are not used.
TEST_F(EventDBTest, ATaskWithoutADateIsDatedNow) {
  TEventDB& db = Open();
  ASSERT_EQ(db.AddTodoFields("x", "", 0, 0, 0, DT(2030, 1, 1), DT(2030, 1, 1)), 1);
  TTodoRec t;
  db.GetTodo("1", t);
  EXPECT_EQ(t.CreateDate, clock.Now());
  EXPECT_EQ(t.PlanDate, clock.Now());
  EXPECT_EQ(t.FinallyDate, clock.Now());
  EXPECT_EQ(db.TodoCount(), 1);
}

// Files that exist and hold no event document, each as it lies on the disk.
class UnreadableFileTest : public StoreTest, public testing::WithParamInterface<const char*> {
 protected:
  // Returns the raw bytes to put on the disk. The last kinds go through WriteStoreText first, so
  // they are stored in the proper form and fail by their content, not by their encoding.
  std::string Bytes() {
    const std::string kind = GetParam();
    if (kind == "empty") return "";
    if (kind == "salt only") return "12345678";
    if (kind == "foreign") return "\x89PNG\r\n\x1a\n not a store at all, no cipher of ours";
    std::string text;
    if (kind == "truncated") {
      WriteStoreText(DataFile(), TEventDB::BuildDefaultDocument());
      const std::string whole = ReadBytes(DataFile());
      // Half of a valid store file, as a copy that broke off would leave it.
      return whole.substr(0, whole.size() / 2);
    }
    if (kind == "not xml") text = "just some text";
    // Well-formed and with a Remind element inside, so the root's name has to be checked as well.
    if (kind == "other root") text = "<?xml version=\"1.0\"?><Settings><Remind/></Settings>";
    WriteStoreText(DataFile(), text);
    return ReadBytes(DataFile());
  }
};

// The unreadable file is moved under a name made from the time, with its bytes unchanged, and the
// store starts empty in its place. Later saves then write a new file and leave the kept one alone.
TEST_P(UnreadableFileTest, IsKeptAsideAndReported) {
  const std::string bytes = Bytes();
  WriteBytes(DataFile(), bytes);
  TEventDB& db = Open();
  EXPECT_EQ(db.RemindCount(), 0);
  EXPECT_EQ(db.TodoCount(), 0);
  // The time is the fixture's clock, 2024-05-20 14:03:07.
  EXPECT_EQ(db.KeptAsideAs(), DataFile() + ".20240520-140307.unreadable");
  EXPECT_NE(db.LoadError().find(db.KeptAsideAs()), std::string::npos) << db.LoadError();
  EXPECT_EQ(ReadBytes(db.KeptAsideAs()), bytes);
  EXPECT_FALSE(FileExists(DataFile()));

  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1));
  EXPECT_EQ(db.AddRemind(r), 1);
  EXPECT_EQ(ReadBytes(db.KeptAsideAs()), bytes);
  EXPECT_EQ(Open().RemindCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableFileTest,
                         testing::Values("empty", "salt only", "foreign", "truncated", "not xml", "other root"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// The clock does not move between the two openings, so both files would get the same name; the
// second has to find another one.
TEST_F(EventDBTest, AnotherKeptFileIsNotOverwritten) {
  WriteBytes(DataFile(), "garbage one");
  const std::string first = Open().KeptAsideAs();
  WriteBytes(DataFile(), "garbage two");
  const std::string second = Open().KeptAsideAs();
  EXPECT_NE(first, second);
  EXPECT_EQ(ReadBytes(first), "garbage one");
  EXPECT_EQ(ReadBytes(second), "garbage two");
}

// If the file cannot be put aside, an empty store must not be saved over it. Changes are therefore
// refused: AddRemind gives 0 and Save gives false.
TEST_F(EventDBTest, AnUnreadableFileThatCannotBeMovedIsNeverReplaced) {
  // The kept name would be longer than a file name may be.
  const std::string name = dir / (std::string(240, 'd') + ".dat");
  WriteBytes(name, "garbage");
  TEventDB db(name);
  EXPECT_EQ(db.KeptAsideAs(), "");
  EXPECT_NE(db.LoadError(), "");
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1));
  EXPECT_EQ(db.AddRemind(r), 0);
  EXPECT_EQ(db.RemindCount(), 0);
  EXPECT_FALSE(db.Save());
  EXPECT_EQ(ReadBytes(name), "garbage");
}

// Goes through both ways a save can fail: the first failure happens in the background and is told
// by a warning, the later ones are told by the return values.
TEST_F(EventDBTest, AFailedSaveIsReportedAndUndone) {
  TRecordedWarnings warnings{{"rsWarning=Warning"}};
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkDaily, 1, DT(2024, 6, 1, 8, 0), "kept");
  ASSERT_EQ(db.AddRemind(r), 1);
  TTodoRec t{"", "task", "", 0, 0, DT(2024, 6, 1), 0, 0};
  ASSERT_EQ(db.AddTodo(t), 1);
  ASSERT_TRUE(db.WaitForWrites());
  const std::string before = ReadBytes(DataFile());
  {
    FileSizeLimit limit(64);  // no file can take the store's text
    // The change is taken at once; its write fails in the background, and
    // the GUI thread then puts the store back and warns.
    r.Caption = "lost";
    EXPECT_TRUE(db.UpdateRemind(r, 0));
    EXPECT_FALSE(db.WaitForWrites());
    // The write has failed by now, but the warning waits until the GUI thread handles its events.
    EXPECT_TRUE(warnings.Shown.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(warnings.Shown, std::vector<std::string>{"Warning|Saving the reminder failed!"});
    // Until a write succeeds, each change waits for its own save.
    TRemindRec other = MakeRemind(srkNone, 1, DT(2024, 6, 2));
    EXPECT_EQ(db.AddRemind(other), 0);
    // The id taken for the failed add is cleared again, so the caller does not hold a number that
    // the store does not know.
    EXPECT_EQ(other.ID, "");
    EXPECT_EQ(db.AddTodo(t), 0);
    r.Caption = "changed";
    EXPECT_FALSE(db.UpdateRemind(r, 0));
    EXPECT_FALSE(db.UpdateRemindTime(r));
    EXPECT_FALSE(db.DeleteRemind("1"));
    EXPECT_FALSE(db.DeleteTodo("1"));
    EXPECT_FALSE(db.RenameRemind(r, "5"));
    EXPECT_FALSE(db.Save());
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(warnings.Shown.size(), 1u);  // the waiting changes told their callers
  EXPECT_EQ(ReadBytes(DataFile()), before);
  // The failed deletions have left no entry in the log.
  EXPECT_FALSE(FileExists(LogFile()));
  EXPECT_EQ(RemindIds(db), (std::vector<std::string>{"1"}));
  TRemindRec got;
  db.GetRemind("1", got);
  EXPECT_EQ(got.Caption, "kept");
  EXPECT_EQ(db.TodoCount(), 1);
  // Saving works again once the file can be written; the ids the failed adds
  // took are not given again in this run.
  EXPECT_EQ(db.AddRemind(r), 3);
  EXPECT_EQ(Open().RemindCount(), 2);
}

// A deletion that a failed write takes back leaves the deletion log, which a
// synchronisation would otherwise carry out on the server; one that was
// written stays logged.
TEST_F(EventDBTest, ADeletionTakenBackByAFailedWriteLeavesTheDeletionLog) {
  TRecordedWarnings warnings{{"rsWarning=Warning"}};
  TEventDB& db = Open();
  for (int day = 1; day <= 4; ++day) {
    TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, day));
    ASSERT_EQ(db.AddRemind(r), day);
  }
  ASSERT_TRUE(db.DeleteRemind("1"));
  ASSERT_TRUE(db.WaitForWrites());
  const auto logged = [&] { return win::GetPrivateProfileKeys("Remind", LogFile()); };
  // Runs a change whose write must fail and checks the log twice over: the deletion is entered at
  // once, while its write is still open, and the callers below check that it is gone after
  // processEvents.
  const auto failingWrite = [&](const std::function<void()>& Change, const std::vector<std::string>& LoggedMeanwhile) {
    FileSizeLimit limit(200);  // the log fits, the store's text does not
    Change();
    EXPECT_EQ(logged(), LoggedMeanwhile);
    EXPECT_FALSE(db.WaitForWrites());
    QCoreApplication::processEvents();
  };
  failingWrite([&] { EXPECT_TRUE(db.DeleteRemind("2")); }, {"1", "2"});
  EXPECT_EQ(warnings.Shown.size(), 1u);
  EXPECT_EQ(RemindIds(db), (std::vector<std::string>{"2", "3", "4"}));
  EXPECT_EQ(logged(), (std::vector<std::string>{"1"}));

  // This write succeeds, which brings back saving in the background for the step that follows.
  ASSERT_TRUE(db.DeleteRemind("4"));  // saved at once after a failure
  EXPECT_EQ(logged(), (std::vector<std::string>{"1", "4"}));
  failingWrite(
      [&] {
        // Within a batch the save is held back until the batch ends, which is at the end of this
        // lambda and still under the size limit.
        TEventDB::TSaveBatch batch(db);
        EXPECT_TRUE(db.DeleteRemind("3"));
      },
      {"1", "4", "3"});
  EXPECT_EQ(warnings.Shown.size(), 2u);
  EXPECT_EQ(RemindIds(db), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(logged(), (std::vector<std::string>{"1", "4"}));
}

// A batch holds back the file, not the changes: reads see them and the revision moves at once. The
// end of the inner batch must not save, which the comparison with the old bytes shows.
TEST_F(EventDBTest, ASaveBatchSavesItsChangesOnceWhenTheOutermostEnds) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1), "first");
  ASSERT_EQ(db.AddRemind(r), 1);
  ASSERT_TRUE(db.WaitForWrites());
  const std::string before = ReadBytes(DataFile());
  {
    TEventDB::TSaveBatch outer(db);
    uint64_t revision = db.Revision();
    TRemindRec second = MakeRemind(srkDaily, 1, DT(2024, 6, 2), "second");
    EXPECT_EQ(db.AddRemind(second), 2);
    EXPECT_NE(db.Revision(), revision);
    {
      TEventDB::TSaveBatch inner(db);
      revision = db.Revision();
      // The add above wrote the id 2 into the record, which is how the rename finds it.
      EXPECT_TRUE(db.RenameRemind(second, "600"));
      EXPECT_NE(db.Revision(), revision);
    }
    EXPECT_TRUE(db.DeleteRemind("1"));
    // Nothing of it is in the file yet; the store answers with it.
    EXPECT_EQ(ReadBytes(DataFile()), before);
    EXPECT_EQ(RemindIds(db), (std::vector<std::string>{"600"}));
  }
  EXPECT_EQ(RemindIds(Open()), (std::vector<std::string>{"600"}));
}

// Flush saves at once and reports the result itself, so there is no wait and no event processing
// here before the old caption is back.
TEST_F(EventDBTest, ABatchWhoseSaveFailsIsUndone) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1), "kept");
  ASSERT_EQ(db.AddRemind(r), 1);
  ASSERT_TRUE(db.WaitForWrites());
  const std::string before = ReadBytes(DataFile());
  TEventDB::TSaveBatch batch(db);
  r.Caption = "changed";
  EXPECT_TRUE(db.UpdateRemind(r, 0));
  const uint64_t revision = db.Revision();
  {
    FileSizeLimit limit(64);  // no file can take the store's text
    EXPECT_FALSE(batch.Flush());
  }
  EXPECT_NE(db.Revision(), revision);
  EXPECT_EQ(ReadBytes(DataFile()), before);
  TRemindRec got;
  db.GetRemind("1", got);
  EXPECT_EQ(got.Caption, "kept");
  // The undone change is not kept for another try. With nothing waiting, Flush succeeds without
  // the limit.
  EXPECT_TRUE(batch.Flush());  // nothing waits
}

// A save writes a temporary file and renames it over the store, so a broken-off save leaves the
// old text readable and a stray file beside it.
TEST_F(EventDBTest, AnInterruptedSaveLeavesTheOldFileWhole) {
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 6, 1), "old");
  ASSERT_EQ(Open().AddRemind(r), 1);
  ASSERT_TRUE(store->WaitForWrites());
  // A save that dies between writing and renaming leaves its temporary file
  // beside the store; the store itself still holds the old text.
  WriteBytes(DataFile() + ".Ab3xYz", ReadBytes(DataFile()).substr(0, 40));
  TEventDB& db = Open();
  EXPECT_EQ(db.LoadError(), "");
  TRemindRec got;
  db.GetRemind("1", got);
  EXPECT_EQ(got.Caption, "old");
  // A completed save replaces the file whole.
  got.Caption = "new";
  ASSERT_TRUE(db.UpdateRemind(got, 0));
  Open().GetRemind("1", got);
  EXPECT_EQ(got.Caption, "new");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  // The completed save left no temporary file of its own, and the stray one was not touched.
  EXPECT_EQ(names, (std::vector<std::string>{"data.dat", "data.dat.Ab3xYz"}));
}

}  // namespace
