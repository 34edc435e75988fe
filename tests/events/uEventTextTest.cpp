// One-line record texts, legacy schedule lines and the weekday comma lists.
#include "events/uEventText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "tests/ScopedProcessState.h"
#include "tests/events/EventsTestSupport.h"

namespace {

// Parts the fields of a record's line, so it cannot occur inside a field.
const std::string kSep(1, '\x05');

// Keeps empty fields: a line with n separators gives n + 1 fields, the last one being whatever
// follows the final separator, even if that is nothing.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t p; (p = line.find(kSep, from)) != std::string::npos; from = p + 1)
    fields.push_back(line.substr(from, p - from));
  fields.push_back(line.substr(from));
  return fields;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? kSep : "") + fields[i];
  return line;
}

using EventTextTest = StoreTest;

TEST_F(EventTextTest, ARemindTravelsAsOneLineAndBack) {
  TEventDB& db = Open();
  // A bare LF here and a CR LF in Desc turn into the same three characters in the text, which is
  // what keeps the record on one line.
  TRemindRec r = MakeRemind(srkWeekly, 2, DT(2024, 5, 20, 9, 30), "two\nlines");
  r.ID = "17";
  r.Desc = "a\r\nb";
  r.RemindTime = DT(2024, 5, 22, 9, 30);
  r.LastModifiedTime = DT(2024, 5, 1, 8, 0, 5);
  r.WeekN = "1,3";
  // The literal is split in two because A is a hex digit: written together, \x01A would be read as
  // one longer escape.
  r.Params = "SkinFile=default\x01" "Action=Action_Sys_Reboot";
  r.isLunar = r.isOverdueRemind = r.isSMS = r.isHaveFinishTime = true;
  r.EndTime = DT(2024, 12, 31);
  r.AheadMinutes = 2;
  r.AheadType = 1;
  const std::string line = db.RemindToText(r);
  // Twenty fields, counted from 0. The tests below change them by index: 3, 4 and 5 are the start,
  // remind and modified times, 6 the recurrence, 7 its number, 8 to 10 the lunar, finished and
  // overdue flags, 12 the end time.
  EXPECT_EQ(Split(line),
            (std::vector<std::string>{"17", "two\x0B\x0B\x09lines", "a\x0B\x0B\x09" "b", "2024-05-20 09:30:00",
                                      "2024-05-22 09:30:00", "2024-05-01 08:00:05", "2", "2", "1", "0", "1",
                                      "SkinFile=default\x01" "Action=Action_Sys_Reboot", "2024-12-31 00:00:00", "1,3",
                                      "0", "1", "2", "1", "1", "0"}));
  TRemindRec back = db.TextToRemind(line);
  EXPECT_EQ(back.ID, "1");  // a fresh id, not the text's 17
  back.ID = r.ID;
  r.Caption = "two\r\nlines";  // any line break comes back as CR LF
  EXPECT_EQ(Fields(back), Fields(r));

  r.RecurringType = srkMonthly;
  // The recurrence travels as its number, weekly as 2 and monthly as 3, so the order of the enum's
  // values is part of the text format.
  EXPECT_EQ(Split(db.RemindToText(r))[6], "3");
  r.StartTime = 0;
  // A time of 0 is day zero of the date count. It is written out as that date and has to come back
  // as exactly 0, the value for no time.
  EXPECT_EQ(Split(db.RemindToText(r))[3], "1899-12-30 00:00:00");
  EXPECT_EQ(db.TextToRemind(db.RemindToText(r)).StartTime, 0);
}

TEST_F(EventTextTest, ReadingAcceptsFlagWordsAndShortTimes) {
  TEventDB& db = Open();
  std::vector<std::string> f = Split(db.RemindToText(MakeRemind(srkDaily, 1, DT(2024, 1, 1))));
  f[8] = "True";
  f[9] = "false";
  // A flag can be a word or a number, and a number other than 0 means true, a negative one too.
  f[10] = "-3";
  f[3] = "2024-5-6 7:08";
  // A date without a time means midnight.
  f[12] = "2024-05-06";
  const TRemindRec r = db.TextToRemind(Join(f));
  EXPECT_TRUE(r.isLunar);
  EXPECT_FALSE(r.isFinished);
  EXPECT_TRUE(r.isOverdueRemind);
  EXPECT_EQ(r.StartTime, DT(2024, 5, 6, 7, 8));
  EXPECT_EQ(r.EndTime, DT(2024, 5, 6));
}

TEST_F(EventTextTest, LinesThatDoNotParseRaise) {
  TEventDB& db = Open();
  // Each case spoils one field of this valid line, so the error can only come from that field.
  const std::vector<std::string> good = Split(db.RemindToText(MakeRemind(srkDaily, 1, DT(2024, 1, 1))));
  const struct {
    size_t field;
    const char* text;
  } bad[] = {{8, "yes"}, {7, "1.5"}, {7, ""}, {3, "2024-13-01 00:00:00"}, {4, "yesterday"}, {5, "2024-01-01 25:00"}};
  for (const auto& b : bad) {
    std::vector<std::string> f = good;
    f[b.field] = b.text;
    EXPECT_THROW(db.TextToRemind(Join(f)), EConvertError) << b.field << " " << b.text;
  }
  // Nineteen fields instead of twenty. A wrong count raises a list error and a bad value a convert
  // error; missing fields are not filled with defaults.
  std::vector<std::string> shortLine(good.begin(), good.end() - 1);
  EXPECT_THROW(db.TextToRemind(Join(shortLine)), EListError);
  EXPECT_THROW(db.TextToTodo("1" + kSep + "x"), EListError);
  EXPECT_THROW(db.TextToRemind(""), EListError);
}

// The round trip drops an Action entry whose value is not one of the runner's names and keeps the
// other parameters, closing the gap between them. The key is recognised in lower case too, so
// "action=" does not slip past, while the value must match exactly.
TEST_F(EventTextTest, AnImportBringsOnlyTheRunnersOwnActions) {
  TEventDB& db = Open();
  TRemindRec r = MakeRemind(srkNone, 1, DT(2024, 1, 1));
  const struct {
    const char* params;
    const char* imported;
  } cases[] = {
      {"SkinFile=a\x01" "Action=/usr/bin/xterm\x01PlaySound=b.wav", "SkinFile=a\x01PlaySound=b.wav"},
      {"action=http://example.com/x.sh", ""},
      {"Action=action_sys_shutdown", ""},  // the runner compares names exactly
      {"SkinFile=a\x01" "Action=Action_Sys_Shutdown", "SkinFile=a\x01" "Action=Action_Sys_Shutdown"},
      {"Action=Action_Net_AdjustDateTime", "Action=Action_Net_AdjustDateTime"},
      {"SkinFile=a", "SkinFile=a"},
  };
  for (const auto& c : cases) {
    r.Params = c.params;
    EXPECT_EQ(db.TextToRemind(db.RemindToText(r)).Params, c.imported) << c.params;
  }
}

TEST_F(EventTextTest, ATaskTravelsWithItsId) {
  TEventDB& db = Open();
  TTodoRec t{"42", "call", "x\r\ny", 2, 1, DT(2024, 5, 1, 8, 0), DT(2024, 5, 2), 0};
  const std::string line = db.TodoToText(t);
  EXPECT_EQ(Split(line), (std::vector<std::string>{"42", "call", "x\x0B\x0B\x09y", "2", "1", "2024-05-01 08:00:00",
                                                   "2024-05-02 00:00:00", "1899-12-30 00:00:00"}));
  const TTodoRec back = db.TextToTodo(line);
  // Unlike a reminder, which gets a fresh id on reading, a task keeps the id from its text.
  EXPECT_EQ(back.ID, "42");
  EXPECT_EQ(back.Desc, "x\r\ny");
  EXPECT_EQ(back.Priority, 2);
  EXPECT_EQ(back.Status, 1);
  EXPECT_EQ(back.CreateDate, t.CreateDate);
  EXPECT_EQ(back.PlanDate, t.PlanDate);
  EXPECT_EQ(back.FinallyDate, 0);
}

TEST(CommaListTest, CleansAndBuildsWeekdayLists) {
  // Leading commas go and runs shrink to one, but a single comma at the end stays: ",1,,3,,,,"
  // becomes "1,3,". None is added where there was none.
  EXPECT_EQ(CleanCommaList(",1,,3,,,,"), "1,3,");
  EXPECT_EQ(CleanCommaList(",,,"), "");
  EXPECT_EQ(CleanCommaList("1,2"), "1,2");
  // The flags run from Monday to Sunday, while the list counts Sunday as 0 and puts it first. In
  // "1010001" positions 1, 3 and 7 are set, giving "0,1,3". Any character other than 1 counts as
  // off.
  const std::pair<const char*, const char*> weeks[] = {
      {"1010001", "0,1,3"}, {"0000000", ""}, {"", ""}, {"0100000", "2"}, {"1111111", "0,1,2,3,4,5,6"},
      {"000001", "6"} /* short: Sunday off */, {"x1y", "2"}};
  for (const auto& [flags, list] : weeks) EXPECT_EQ(WeekBitsToList(flags), list) << flags;
}

// A legacy schedule line: a one-off reminder active from 2024-05-20 09:00,
// with the given fields replaced.
std::string LegacyLine(const std::map<int, std::string>& changes, int fieldCount = 36) {
  // Six fields to a row, so a field's index is its row times six plus its column. Field 6 is the
  // start as a day count: 45432 is 2024-05-20 and .375 of a day is nine hours.
  std::vector<std::string> f = {"7",         "caption", "desc",      "note", "skRemind", "0",
                                "45432.375", "0",       "sekNone",   "0",    "0",        "0",
                                "0",         "0",       "0",         "0",    "0",        "0",
                                "0",         "0",       "0",         "srkMinute", "0",   "srkNone",
                                "0",         "",        "0",         "",     "1",        "srkNone",
                                "1",         "0",       "0000000",   "0",    "srkNone",  "0"};
  for (const auto& [i, text] : changes) f[static_cast<size_t>(i)] = text;
  // Cutting comes after the replacements, so a short line can be made without touching the fields
  // that remain.
  f.resize(static_cast<size_t>(fieldCount));
  return Join(f);
}

class LegacyImportTest : public StoreTest {
 protected:
  LegacyImportTest() {
    Open();
    // Counts how often the import asks for the list to be filled again.
    g_FillRemindList = [this] { ++refills; };
  }
  // The callback holds this object's address, so it must be gone before the object is.
  ~LegacyImportTest() override { g_FillRemindList = nullptr; }

  TRemindRec Import(const std::map<int, std::string>& changes) {
    // Returns the new reminder's id, or 0 when the store did not take it.
    const int id = ScheduleToRemind(ParseScheduleText(LegacyLine(changes)));
    EXPECT_GT(id, 0);
    TRemindRec r;
    store->GetRemind(std::to_string(id), r);
    return r;
  }

  int refills = 0;
};

TEST_F(LegacyImportTest, MakesAReminderFromTheLine) {
  // Field 17 is the lunar flag, 21 the unit of the advance notice and 22 its amount.
  const TRemindRec r = Import({{2, "a\x0B\x0B\x09" "b"}, {17, "1"}, {21, "srkHourly"}, {22, "2"}});
  EXPECT_EQ(r.ID, "1");  // the legacy id is not kept
  EXPECT_EQ(r.Caption, "caption");
  EXPECT_EQ(r.Desc, "a\r\nb");
  EXPECT_EQ(r.StartTime, DT(2024, 5, 20, 9, 0));
  EXPECT_TRUE(r.isLunar);
  EXPECT_FALSE(r.isFinished);
  EXPECT_EQ(r.RecurringType, srkNone);
  EXPECT_EQ(r.RecurringNum, 1);
  EXPECT_EQ(r.AheadMinutes, 2);
  EXPECT_EQ(r.AheadType, 1);
  // Two units ahead with the unit set to hours: 09:00 less two hours is 07:00, although the
  // amount's field is called AheadMinutes.
  EXPECT_EQ(r.RemindTime, DT(2024, 5, 20, 7, 0));
  EXPECT_EQ(r.LastModifiedTime, clock.Now());
  EXPECT_FALSE(r.isHaveFinishTime || r.isEmail || r.isSMS || r.isNoSyncData);
  EXPECT_EQ(r.Params, "SkinFile=default");
  EXPECT_EQ(refills, 1);
}

TEST_F(LegacyImportTest, RecurrenceEndAndState) {
  TRemindRec weekly = Import({{29, "srkWeekly"}, {30, "1"}, {32, "0100000"}});
  EXPECT_EQ(weekly.RecurringType, srkWeekly);
  EXPECT_EQ(weekly.RecurringNum, 1);
  EXPECT_EQ(weekly.WeekN, "2");  // Tuesdays
  // The start, 2024-05-20, is a Monday and only Tuesday is set, so the first reminder falls on the
  // 21st at the same time of day.
  EXPECT_EQ(weekly.RemindTime, DT(2024, 5, 21, 9, 0));

  TRemindRec dated = Import({{29, "srkDaily"}, {7, "45500"}, {8, "sekDate"}});
  EXPECT_TRUE(dated.isHaveFinishTime);
  EXPECT_EQ(dated.EndTime, 45500);
  // Same number in field 7, but it is an end date only if field 8 says sekDate; with another kind
  // of end it is dropped.
  TRemindRec counted = Import({{29, "srkDaily"}, {7, "45500"}, {8, "sekTriggerCount"}});
  EXPECT_FALSE(counted.isHaveFinishTime);
  EXPECT_EQ(counted.EndTime, 0);

  // Field 28 tells whether the schedule is active, so its 0 turns into a finished reminder.
  EXPECT_TRUE(Import({{28, "0"}}).isFinished);
  // In these fields an unknown name or a number that cannot be read falls back to none or 0
  // instead of raising.
  TRemindRec odd = Import({{29, "srkweekly"}, {21, "Daily"}, {22, "x"}, {30, "n"}});
  EXPECT_EQ(odd.RecurringType, srkNone);  // names compared exactly
  EXPECT_EQ(odd.AheadType, 0);
  EXPECT_EQ(odd.AheadMinutes, 0);
  EXPECT_EQ(odd.RecurringNum, 0);
}

TEST_F(LegacyImportTest, OnlyTheRunnersActionsComeAlong) {
  TempDir programs;
  // The program file really exists, so its action is not dropped merely because the target is
  // missing.
  WriteBytes(programs / "tool.sh", "#!/bin/sh\n");
  // Left the legacy parameters, right the action expected after the import. Two of the names
  // change on the way; the start of a program brings nothing, even with a file name that exists.
  const std::pair<std::string, std::string> cases[] = {
      {"Action_Sound_VoiceTime", "Action_Sys_VoiceTime"},
      {"x=1\x01" "Action_Net_NetTimeAdjust", "Action_Net_AdjustDateTime"},
      {"Action_Sys_Shutdown", "Action_Sys_Shutdown"},
      {"Action_Sys_PowerState", "Action_Sys_PowerState"},
      {"Action_Sys_RunExe\x01" "filename=" + programs / "tool.sh", ""},
      // the names are tried in their table's order, the log off before the program
      {"Action_Sys_RunExe\x01" "filename=" + programs / "tool.sh" + "\x01" "Action_Sys_Logoff", "Action_Sys_Logoff"},
      {"", ""},
  };
  for (const auto& [legacy, action] : cases) {
    SCOPED_TRACE(legacy);
    const std::string params = action.empty() ? "SkinFile=default" : "SkinFile=default\x01" "Action=" + action;
    EXPECT_EQ(Import({{25, legacy}}).Params, params);
  }
}

TEST_F(LegacyImportTest, BadLinesRaiseAndAddNothing) {
  EXPECT_THROW(ParseScheduleText(LegacyLine({}, 35)), EListError);
  // The start, the end and fields 11 to 14 must be readable values, while 0, 5 and 15 below may
  // hold anything.
  for (int field : {6, 7, 11, 12, 13, 14}) EXPECT_THROW(ParseScheduleText(LegacyLine({{field, "x"}})), EConvertError);
  EXPECT_NO_THROW(ParseScheduleText(LegacyLine({{0, "x"}, {5, "y"}, {15, "z"}})));
  EXPECT_EQ(store->RemindCount(), 0);
  EXPECT_EQ(refills, 0);
}

TEST_F(LegacyImportTest, NothingIsRefilledWhenTheStoreRefuses) {
  TScheduleInfo info = ParseScheduleText(LegacyLine({}));
  {
    FileSizeLimit limit(64);
    // Writes run in the background, so the store learns of a failure only afterwards. One has to
    // fail first for the import below to be refused.
    FailABackgroundWrite();
    // Set back to 0 so that only a refill caused by the import itself is counted.
    refills = 0;
    EXPECT_EQ(ScheduleToRemind(info), 0);
  }
  EXPECT_EQ(refills, 0);
  // The refused reminder must not stay behind in memory either.
  EXPECT_EQ(store->RemindCount(), 0);
}

}  // namespace
