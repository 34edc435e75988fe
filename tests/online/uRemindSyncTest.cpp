// Reminder synchronisation: the upload fields, the reminders read from the
// service, the lists a run builds, and whole runs against the fake service.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "events/ItemMgr.h"
#include "events/uRemindTime.h"
#include "events/uXml.h"
#include "online/uRemindSync.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "platform/xml/Reply.h"
#include "tests/RecordedBoxes.h"
#include "tests/TestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// A TDateTime counts days, with the time of day as the fraction, so date and time can simply be
// added. Left-out parts mean midnight, and milliseconds are zero because the service's times go
// down to the second.
TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  return EncodeDate(y, m, d) + EncodeTime(h, n, s, 0);
}

// A program folder with a sound and a note skin, a data folder with the
// store and its deletion log, the clock standing at 2025-03-10 09:00:00.
class RemindSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedResPath_ = g_ResPath;
    savedDataPath_ = g_DataPath;
    // The folders have to be set and created before the store and the log are built, because both
    // take their location from g_DataPath.
    g_ResPath = dir_ / "res/";
    g_DataPath = dir_ / "data/";
    ForceDirectories(g_ResPath + "Sounds");
    ForceDirectories(g_ResPath + "WinRemind");
    ForceDirectories(g_DataPath);
    // These two files exist so that a service reminder naming "ding.wav" and "default" keeps them;
    // a sound or skin the program does not hold is dropped on reading.
    WriteBytes(g_ResPath + "Sounds/ding.wav", "RIFF");
    WriteBytes(g_ResPath + "WinRemind/default.ini", "[Skin]\r\n");
    InstallClock(&clock_);
    store_ = std::make_unique<TEventDB>(g_DataPath + "data.dat");
    log_ = std::make_unique<ItemManager>(1, g_DataPath);
    // The globals only borrow the objects. The fixture owns them, and TearDown clears the pointers
    // before the members are destroyed.
    g_EventDB = store_.get();
    g_RemindItemMgr = log_.get();
    InstallMessageTable(&messages_);
  }
  void TearDown() override {
    InstallMessageTable(nullptr);
    g_EventDB = nullptr;
    g_RemindItemMgr = nullptr;
    InstallClock(nullptr);
    g_ResPath = savedResPath_;
    g_DataPath = savedDataPath_;
  }

  // A reminder added to the store under ID, edited at Modified.
  TRemindRec AddLocal(const std::string& ID, const std::string& Caption, TDateTime Modified) {
    // The returned record carries the ID, so a test can change it and hand it to UpdateRemind. The
    // ID is filled in last because the store receives it as a separate argument.
    TRemindRec r;
    r.Caption = Caption;
    r.StartTime = DT(2025, 3, 20, 8, 0, 0);
    r.RecurringNum = 1;
    r.LastModifiedTime = Modified;
    EXPECT_NE(store_->AddRemindWithId(r, ID), 0) << ID;
    // A store at rest: its file holds the reminder before the run.
    EXPECT_TRUE(store_->WaitForWrites());
    r.ID = ID;
    return r;
  }

  // Declared first and therefore destroyed last: the store and the log keep their files in this
  // folder.
  TempDir dir_;
  TFakeClock clock_{DT(2025, 3, 10, 9, 0, 0)};
  std::unique_ptr<TEventDB> store_;
  std::unique_ptr<ItemManager> log_;

 private:
  // Has to stay above messages_, which is given its address at construction.
  QWidget owner_;
  // The lambda is called on the spot and supplies the two texts a report needs. The "%s" takes the
  // name of the field, giving for instance "Bad STARTTIME value".
  TwkMsgLangRes messages_{&owner_, false, [] {
                            TStringList lines;
                            lines.Add("rsWarning=Warning");
                            lines.Add("rsSyncBadValue=Bad %s value");
                            return lines;
                          }()};
  std::string savedResPath_, savedDataPath_;
};

// A reply's root.
struct TParsed {
  // A constructor cannot use the ASSERT macros, so a reply that does not parse is recorded here
  // and the test goes on with an empty root.
  explicit TParsed(const std::string& Xml) { EXPECT_TRUE(Reply.Parse(Xml, xml::TReplyCharset::Gbk)) << Reply.Error(); }
  // Nodes are handles into the document held by Reply, so they may be used only while this object
  // lives.
  pugi::xml_node Root() const { return Reply.Root(); }
  pugi::xml_node First() const { return Reply.Root().first_child(); }
  xml::TReply Reply;
};

// A complete service reminder with Extra attributes in front (an attribute
// given twice counts at its first).
std::string ServerRemind(const std::string& Extra = "") {
  // Putting Extra first lets a test replace one value and keep the rest: with INTERVAL="4" in
  // front the element holds that attribute twice and reads as 4, not 1.
  return "<Remind " + Extra +
         " CALENDARID=\"812\" SUBJECT=\"周会\" NOTES=\"带上&amp;报告\" STARTTIME=\"2025-03-12 10:30:00\""
         " ENDTIME=\"2025-06-30 00:00:00\" REMINDERBEFORE=\"15\" REMINDERBEFORETYPE=\"0\""
         " VELLORAREMINDWINDOW=\"default\" VELLORAREMINDMUSIC=\"ding.wav\" VELLORAREMINDACTION=\"Action_Sys_VoiceTime\""
         " WBEMAIL=\"1\" WBSMS=\"0\" TIMEUNIT=\"2\" INTERVAL=\"1\" WEEKSELECT=\"1,3\" CALENDRIC=\"0\""
         " LASTEDITTIME=\"2025-03-01 12:00:05\"/>";
}

TEST_F(RemindSyncTest, TheFieldsCarryEveryValueInTheServicesOrder) {
  TRemindRec r;
  r.ID = "7";
  r.Caption = "会议 & 午饭";
  r.Desc = "a=b";
  r.StartTime = DT(2025, 3, 12, 10, 30, 0);
  // Zero stands for a reminder without an end. It travels as 4333-09-09 00:00:00, which is day
  // number 888888.
  r.EndTime = 0;
  r.AheadMinutes = 15;
  r.AheadType = 1;
  // The entries are separated by the character 1. The literal is broken after some separators
  // because a hex escape swallows every hex digit that follows: "\x01F" or "\x01A" in one piece
  // would become a different character. "P" is no hex digit, so PlaySound can follow directly.
  // FormState has no field of its own and must not show up in the upload.
  r.Params =
      "SkinFile=default\x01PlaySound=ding.wav\x01"
      "FormState=2\x01"
      "Action=Action_Sys_VoiceTime";
  r.isEmail = true;
  r.RecurringType = srkWeekly;
  r.RecurringNum = 2;
  r.WeekN = "1,3";
  r.isLunar = true;
  r.LastModifiedTime = DT(2025, 3, 1, 12, 0, 5);
  r.isFinished = r.isHaveFinishTime = true;  // not sent
  // The whole string is compared, so order, the "d/" and "e/" prefixes and the percent encoding of
  // the UTF-8 bytes are all fixed here. The id is negative because the last argument says that the
  // service does not hold the reminder.
  EXPECT_EQ(BuildReminderFields(r, "1001", false),
            "&d/USERID=1001&d/CALENDARID=-7&d/SUBJECT=%E4%BC%9A%E8%AE%AE%20%26%20%E5%8D%88%E9%A5%AD&d/NOTES=a%3Db"
            "&d/STARTTIME=2025-03-12%2010%3A30%3A00&d/ENDTIME=4333-09-09%2000%3A00%3A00&d/REMINDERBEFORE=15"
            "&d/REMINDERBEFORETYPE=1&d/VELLORAREMINDWINDOW=default&d/VELLORAREMINDMUSIC=ding.wav"
            "&d/VELLORAREMINDACTION=Action_Sys_VoiceTime&d/WBEMAIL=1&d/WBSMS=0&e/TIMEUNIT=2&e/INTERVAL=2"
            "&e/WEEKSELECT=1%2C3&d/CALENDRIC=1&d/LASTEDITTIME=2025-03-01%2012%3A00%3A05");
}

TEST_F(RemindSyncTest, AnIdTheServiceDoesNotHoldIsSentNegative) {
  // The sign follows the Held flag alone, not the size of the number: 600 lies in a range the
  // service could have issued itself and is still sent as -600.
  const struct {
    const char* ID;
    bool Held;
    const char* Sent;
  } cases[] = {{"7", false, "-7"}, {"600", false, "-600"}, {"812", true, "812"}, {"32000", false, "-32000"}};
  for (const auto& c : cases) {
    TRemindRec r;
    r.ID = c.ID;
    const std::string fields = BuildReminderFields(r, "1001", c.Held);
    // The closing "&" is part of the search, so that "-7" cannot be found inside a longer number
    // such as "-70".
    EXPECT_NE(fields.find(std::string("&d/CALENDARID=") + c.Sent + "&"), std::string::npos) << c.ID << fields;
  }
}

TEST_F(RemindSyncTest, AServiceReminderReadsIntoEveryField) {
  const TParsed reply("<success>" + ServerRemind() + "</success>");
  const TRemindRec r = ReminderFromServer(reply.First());
  EXPECT_EQ(r.ID, "812");
  EXPECT_EQ(r.Caption, "周会");
  EXPECT_EQ(r.Desc, "带上&报告");
  EXPECT_EQ(r.StartTime, DT(2025, 3, 12, 10, 30, 0));
  EXPECT_EQ(r.EndTime, DT(2025, 6, 30));
  EXPECT_EQ(r.LastModifiedTime, DT(2025, 3, 1, 12, 0, 5));
  EXPECT_EQ(r.AheadMinutes, 15);
  EXPECT_EQ(r.AheadType, 0);
  EXPECT_EQ(r.Params,
            "SkinFile=default\x01PlaySound=ding.wav\x01"
            "Action=Action_Sys_VoiceTime");
  EXPECT_TRUE(r.isEmail);
  EXPECT_FALSE(r.isSMS);
  EXPECT_FALSE(r.isLunar);
  EXPECT_EQ(r.RecurringType, srkWeekly);
  EXPECT_EQ(r.RecurringNum, 1);
  EXPECT_EQ(r.WeekN, "1,3");
  // The next alarm from now: Wednesday 12 March at 10:15.
  EXPECT_EQ(r.RemindTime, DT(2025, 3, 12, 10, 15, 0));
  // The alarm time is not among the attributes. It is worked out on reading, from the start of
  // 10:30 less the 15 minutes ahead, and depends on the fixed clock.
  EXPECT_EQ(r.RemindTime, NextRemindTime(r, false, Now()));
  EXPECT_FALSE(r.isFinished || r.isOverdueRemind || r.isHaveFinishTime || r.isNoSyncData);
}

TEST_F(RemindSyncTest, ServiceValuesReadAsTheServiceWritesThem) {
  // Every row replaces one attribute and also checks that the other values stay as ServerRemind
  // gives them. Flags are true for a non-zero number or for "true" in any case, so "yes" is false.
  // A unit that is out of range or no number means no recurrence, and an unreadable lead time
  // becomes 0. An interval may be empty or "null", which counts as 1, while other text is an
  // error.
  const struct {
    const char* Attribute;
    int Interval;
    bool Email;
    TRecurringType Unit;
    int Ahead;
  } cases[] = {
      {"INTERVAL=\"null\"", 1, true, srkWeekly, 15},      {"INTERVAL=\"\"", 1, true, srkWeekly, 15},
      {"INTERVAL=\"NULL\"", 1, true, srkWeekly, 15},      {"INTERVAL=\"4\"", 4, true, srkWeekly, 15},
      {"WBEMAIL=\"True\"", 1, true, srkWeekly, 15},       {"WBEMAIL=\"tRUE\"", 1, true, srkWeekly, 15},
      {"WBEMAIL=\"2\"", 1, true, srkWeekly, 15},          {"WBEMAIL=\"0\"", 1, false, srkWeekly, 15},
      {"WBEMAIL=\"yes\"", 1, false, srkWeekly, 15},       {"WBEMAIL=\"\"", 1, false, srkWeekly, 15},
      {"TIMEUNIT=\"5\"", 1, true, srkMinute, 15},         {"TIMEUNIT=\"7\"", 1, true, srkNone, 15},
      {"TIMEUNIT=\"-1\"", 1, true, srkNone, 15},          {"TIMEUNIT=\"week\"", 1, true, srkNone, 15},
      {"REMINDERBEFORE=\"soon\"", 1, true, srkWeekly, 0},
  };
  for (const auto& c : cases) {
    const TParsed reply("<success>" + ServerRemind(c.Attribute) + "</success>");
    const TRemindRec r = ReminderFromServer(reply.First());
    EXPECT_EQ(r.RecurringNum, c.Interval) << c.Attribute;
    EXPECT_EQ(r.isEmail, c.Email) << c.Attribute;
    EXPECT_EQ(r.RecurringType, c.Unit) << c.Attribute;
    EXPECT_EQ(r.AheadMinutes, c.Ahead) << c.Attribute;
  }
}

TEST_F(RemindSyncTest, OnlyTheProgramsOwnActionsSoundsAndSkinsAreKept) {
  // The file really exists one level above the sounds folder. "../x.wav" is therefore dropped for
  // where it lies, not because nothing is found there.
  WriteBytes(g_ResPath + "x.wav", "RIFF");
  // A value that is not accepted removes only its own entry, and the others keep their order and
  // separators. Action names must match in case: "action_sys_shutdown" is dropped,
  // "Action_Sys_Shutdown" stays. With all three values empty the result is an empty string without
  // stray separators.
  const struct {
    const char* Attribute;
    const char* Params;
  } cases[] = {
      {"VELLORAREMINDACTION=\"/usr/bin/xterm\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"C:\\x.exe\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"rm -rf\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"action_sys_shutdown\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"Action_Sys_Shutdown\"",
       "SkinFile=default\x01PlaySound=ding.wav\x01"
       "Action=Action_Sys_Shutdown"},
      {"VELLORAREMINDMUSIC=\"/usr/share/sounds/x.wav\"",
       "SkinFile=default\x01"
       "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDMUSIC=\"../x.wav\"",
       "SkinFile=default\x01"
       "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDMUSIC=\"..\\x.wav\"",
       "SkinFile=default\x01"
       "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDMUSIC=\"\"",
       "SkinFile=default\x01"
       "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDWINDOW=\"../../etc/x\"",
       "PlaySound=ding.wav\x01"
       "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDWINDOW=\"/etc/passwd\"",
       "PlaySound=ding.wav\x01"
       "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDWINDOW=\"\" VELLORAREMINDMUSIC=\"\" VELLORAREMINDACTION=\"\"", ""},
  };
  for (const auto& c : cases) {
    const TParsed reply("<success>" + ServerRemind(c.Attribute) + "</success>");
    EXPECT_EQ(ReminderFromServer(reply.First()).Params, c.Params) << c.Attribute;
  }
  // A sound named by its path inside the sounds folder stays as named.
  const std::string inside = g_ResPath + "Sounds/ding.wav";
  const TParsed reply("<success>" + ServerRemind("VELLORAREMINDMUSIC=\"" + inside + "\"") + "</success>");
  EXPECT_EQ(ReminderFromServer(reply.First()).Params, "SkinFile=default\x01PlaySound=" + inside +
                                                          "\x01"
                                                          "Action=Action_Sys_VoiceTime");
}

TEST_F(RemindSyncTest, AValueThatDoesNotReadNamesItsField) {
  // These values decide when a reminder rings and which side wins, so an unreadable one must not
  // turn into a default. Dates that look right but do not exist, such as 30 February or hour 25,
  // fail just as plain text does.
  const struct {
    const char* Attribute;
    const char* Field;
  } cases[] = {
      {"STARTTIME=\"tomorrow\"", "STARTTIME"},
      {"STARTTIME=\"\"", "STARTTIME"},
      {"ENDTIME=\"2025-02-30 00:00:00\"", "ENDTIME"},
      {"LASTEDITTIME=\"2025-03-01 25:00:00\"", "LASTEDITTIME"},
      {"LASTEDITTIME=\"2025-03-01T12:00:00\"", "LASTEDITTIME"},
      {"INTERVAL=\"two\"", "INTERVAL"},
  };
  for (const auto& c : cases) {
    const TParsed reply("<success>" + ServerRemind(c.Attribute) + "</success>");
    try {
      ReminderFromServer(reply.First());
      // Reached only when no exception came. An exception of another type is not caught here and
      // fails the test too.
      ADD_FAILURE() << c.Attribute << " was read";
    } catch (const ESyncValueError& error) {
      // The field name travels in the exception because the report shown to the user puts it into
      // its text.
      EXPECT_EQ(error.Field, c.Field) << c.Attribute;
    }
  }
}

TEST_F(RemindSyncTest, ServiceTimesReadToTheSecond) {
  // Single digits, surrounding blanks, a time without seconds and a date without a time are
  // accepted. Anything else left over after the value is an error, as the list below shows.
  const struct {
    const char* Text;
    TDateTime Value;
  } cases[] = {
      {"2025-03-01 12:00:05", DT(2025, 3, 1, 12, 0, 5)},
      {"2025-3-1 8:05:00", DT(2025, 3, 1, 8, 5, 0)},
      {"2025-03-01", DT(2025, 3, 1)},
      {"2025-03-01 12:30", DT(2025, 3, 1, 12, 30, 0)},
      {" 4333-09-09 00:00:00 ", 888888},
      {"1980-01-01 00:00:01", DT(1980, 1, 1, 0, 0, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceDateTime(c.Text, "T"), c.Value) << c.Text;
  // An hour without minutes and a time without a date are refused, as are slashes, a thirteenth
  // month and a trailing character.
  for (const char* bad : {"", "2025-03-01 12:00:00x", "2025/03/01", "2025-13-01", "2025-03-01 12", "12:00:00", "x"})
    EXPECT_THROW(ServiceDateTime(bad, "T"), ESyncValueError) << bad;
}

TEST_F(RemindSyncTest, TheListsHoldBothSidesIdsAndDeletions) {
  AddLocal("3", "a", DT(2025, 3, 1));
  AddLocal("812", "b", DT(2025, 3, 1));
  log_->AddItem("5", "2025-03-02 10:00:00");
  log_->AddItem("6", "");
  log_->AddItem("7", "yesterday");
  // The element with an empty CALENDARID must not make an entry, which leaves two ids. Reminder 3
  // appears both in the store and among the service's deletions: collecting only records this, the
  // comparison of times comes later in the run.
  const TParsed reply("<success>" + ServerRemind() + "<Remind CALENDARID=\"\"/><Remind CALENDARID=\"900\"/>" +
                      "<DeleteRemind CALENDARID=\"3\" DeleteTime=\"2025-03-05 08:00:00\"/></success>");
  const TSyncLists lists = CollectSyncIds(reply.Root(), *store_, *log_);
  EXPECT_EQ(lists.ServerIds.size(), 2u);
  ASSERT_TRUE(lists.ServerIds.count("812"));
  // The map holds the node itself, so the full reminder can be read later. It also means that the
  // lists are usable only as long as the reply is.
  EXPECT_EQ(std::string(lists.ServerIds.at("812").attribute("SUBJECT").value()), "周会");
  EXPECT_TRUE(lists.ServerIds.count("900"));
  EXPECT_EQ(lists.ServerDeletions, (std::unordered_map<std::string, std::string>{{"3", "2025-03-05 08:00:00"}}));
  EXPECT_EQ(lists.LocalIds, (std::unordered_set<std::string>{"3", "812"}));
  // An empty or unreadable deletion time becomes 1980-01-01 00:00:01. As the side with the later
  // time wins, such a deletion then loses against any real edit.
  EXPECT_EQ(lists.LocalDeletions,
            (std::unordered_map<std::string, std::string>{
                {"5", "2025-03-02 10:00:00"}, {"6", "1980-01-01 00:00:01"}, {"7", "1980-01-01 00:00:01"}}));
  EXPECT_TRUE(lists.ToDelete.empty());
}

TEST_F(RemindSyncTest, TheAddedIdIsTheReplysAddmindElement) {
  // The element may come after others, but it counts only under a success root. Error replies,
  // replies without the attribute and text that is no XML give an empty id, which the caller has
  // to treat as "no id received".
  const struct {
    const char* Reply;
    const char* ID;
  } cases[] = {
      {"<success><addmind addmindID=\"812\"/></success>", "812"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><success><other/><addmind addmindID=\"9\"/></success>", "9"},
      {"<success><addmind/></success>", ""},
      {"<success/>", ""},
      {"<error><addmind addmindID=\"812\"/></error>", ""},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><error/>", ""},
      {"not xml", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAddedReminderId(c.Reply), c.ID) << c.Reply;
}

const char* const kUser = "1001";
// These paths serve both as filters on the request log and as the places where faults are set. The
// spelling has to match the requests exactly, odd as it looks, or a filter would find nothing.
const char* const kListPath = "calendarSynchronization/seleUserAllCalendar.action";
const char* const kAddPath = "EVEN.pr.synchronizationAddCalendar.do";
const char* const kUpdatePath = "EVEN.pr.synchronizationUpdataCalendar.do";
const char* const kDeletePath = "EVEN.pr.synchronizationDeleCalendar.do";
const char* const kClearPath = "EVEN.pr.sysnchronizationDeleLogCalendar.do";

// What a run showed of the gauge and how often it refilled the list.
struct TShown {
  // Max stays at -1 until the gauge is first shown, which tells "never shown" from "shown with
  // nothing to do".
  int Max = -1, Steps = 0, Fills = 0;
  bool Visible = false, Hidden = false;
  TSyncCallbacks Callbacks() {
    // The order of the four callbacks is: show the gauge with its maximum, advance one step, hide
    // it, refill the list. They capture this object, so it has to outlive the run.
    return {[this](int M) {
              Max = M;
              Visible = true;
            },
            [this] { ++Steps; },
            [this] {
              Visible = false;
              Hidden = true;
            },
            [this] { ++Fills; }};
  }
};

// The fake service on loopback holding the account's reminders.
class RemindSyncRunTest : public RemindSyncTest {
 protected:
  void SetUp() override {
    RemindSyncTest::SetUp();
    savedWebURL_ = g_WebURL;
    // The service must be running before its address is read, and the base fixture must be set up
    // first because the run uses its store, log and clock.
    service_.Start();
    g_WebURL = service_.Address();
  }
  void TearDown() override {
    g_WebURL = savedWebURL_;
    RemindSyncTest::TearDown();
  }

  // A reminder of the account on the service.
  void AddServer(const std::string& ID, const std::string& Subject, const std::string& LastEdit,
                 const std::string& TimeUnit = "0", const std::string& StartTime = "2025-03-20 08:00:00") {
    // The row goes straight into the database, so it leaves no trace in the request log that the
    // tests compare. The reminder has no end, no skin, sound or action, and an interval of 1.
    service_.Exec(
        "insert into SyncRemind (USERID, CALENDARID, SUBJECT, NOTES, STARTTIME, ENDTIME, REMINDERBEFORE,"
        " REMINDERBEFORETYPE, VELLORAREMINDWINDOW, VELLORAREMINDMUSIC, VELLORAREMINDACTION, WBEMAIL, WBSMS, TIMEUNIT,"
        " INTERVAL, WEEKSELECT, CALENDRIC, LASTEDITTIME) values (:USERID, :ID, :SUBJECT, '', :START,"
        " '4333-09-09 00:00:00', '0', '0', '', '', '', '0', '0', :UNIT, '1', '', '0', :EDITED)",
        {{"USERID", kUser},
         {"ID", ID},
         {"SUBJECT", Subject},
         {"START", StartTime},
         {"UNIT", TimeUnit},
         {"EDITED", LastEdit}});
  }
  void DeleteOnServer(const std::string& ID, const std::string& DeleteTime) {
    // This writes only the log entry; a reminder row with the same id would stay. Tests that want
    // a deleted reminder simply do not add one.
    service_.Exec("insert into SyncDeleteLog (USERID, CALENDARID, DeleteTime) values (:USERID, :ID, :TIME)",
                  {{"USERID", kUser}, {"ID", ID}, {"TIME", DeleteTime}});
  }
  // The account's reminders on the service as "id:subject", by id.
  std::vector<std::string> ServerReminders() {
    std::vector<std::string> found;
    for (fake::TRow& row : service_.Select("select CALENDARID, SUBJECT from SyncRemind where USERID = :USERID"
                                           " order by CALENDARID",
                                           {{"USERID", kUser}}))
      found.push_back(row["CALENDARID"] + ":" + row["SUBJECT"]);
    return found;
  }
  // Counts the entries of the whole table, not only those of this account.
  size_t ServerDeletions() { return service_.Select("select 1 from SyncDeleteLog").size(); }
  // The store's reminders as "id:caption", in store order.
  std::vector<std::string> LocalReminders() const {
    std::vector<std::string> found;
    for (int i = 0; i < store_->RemindCount(); ++i) {
      TRemindRec r;
      store_->GetRemindByIndex(i, r);
      found.push_back(r.ID + ":" + r.Caption);
    }
    return found;
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const fake::TLoggedRequest& request : service_.Requests()) paths.push_back(request.Path);
    return paths;
  }
  bool Run() { return SyncReminders(kUser, shown_.Callbacks()); }

  // The service works in the folder of the base class, which is built before this member and
  // removed after it.
  fake::TFakeService service_{dir_.Path()};
  TShown shown_;
  // Collects the boxes a run shows, written as "title|text", so that a test can compare them or
  // look at the state at the moment one opens.
  TRecordedBoxes boxes_;

 private:
  std::string savedWebURL_;
};

using TStrings = std::vector<std::string>;

TEST_F(RemindSyncRunTest, NewLocalRemindersGoUpUnderTheirNegativeIdsAndTakeTheServicesIds) {
  AddLocal("7", "周会", DT(2025, 3, 1, 12, 0, 5));
  AddLocal("600", "dentist", DT(2025, 3, 2));
  ASSERT_TRUE(Run());
  const std::vector<fake::TLoggedRequest> adds = service_.Requests(kAddPath);
  // The uploads follow the order of the store, which is why the first request can be matched with
  // reminder 7 and the second with 600.
  ASSERT_EQ(adds.size(), 2u);
  EXPECT_EQ(adds[0].Param("d/CALENDARID"), "-7");
  EXPECT_EQ(adds[0].Param("d/USERID"), kUser);
  EXPECT_EQ(adds[0].Param("d/SUBJECT"), "周会");
  EXPECT_EQ(adds[0].Param("d/ENDTIME"), "4333-09-09 00:00:00");  // no end time
  EXPECT_EQ(adds[0].Param("d/LASTEDITTIME"), "2025-03-01 12:00:05");
  EXPECT_EQ(adds[1].Param("d/CALENDARID"), "-600");
  EXPECT_EQ(ServerReminders(), (TStrings{"500:周会", "501:dentist"}));
  // After the upload the local reminders are renumbered to the ids that came back. From then on
  // both sides know them by the same number, and the next run compares them instead of adding them
  // again.
  EXPECT_EQ(LocalReminders(), (TStrings{"500:周会", "501:dentist"}));
  // The list is always asked for first. Clearing the service's deletion log comes last, because
  // the entries are still needed if the run breaks off before its end.
  EXPECT_EQ(Paths(), (TStrings{kListPath, kAddPath, kAddPath, kClearPath}));
  // Each local reminder was one step of the gauge, which is hidden again.
  EXPECT_EQ(shown_.Max, 2);
  EXPECT_EQ(shown_.Steps, 2);
  EXPECT_TRUE(shown_.Hidden && !shown_.Visible);
  EXPECT_EQ(shown_.Fills, 1);
}

TEST_F(RemindSyncRunTest, TheLaterEditWinsAndEqualTimesChangeNothing) {
  AddLocal("500", "same", DT(2025, 3, 1, 12, 0, 5));
  AddServer("500", "same on the service", "2025-03-01 12:00:05");
  AddLocal("501", "newer here", DT(2025, 3, 3, 10, 0, 0));
  // One second older than the local edit is enough to lose. The unit "3" is set only so that the
  // update can be seen to carry it as OLDTIMEUNIT, the unit the service held before the change.
  AddServer("501", "older there", "2025-03-03 09:59:59", "3");
  AddLocal("502", "older here", DT(2025, 3, 3, 10, 0, 0));
  AddServer("502", "newer there", "2025-03-03 10:00:01");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Paths(), (TStrings{kListPath, kUpdatePath, kClearPath}));
  const fake::TLoggedRequest update = service_.Requests(kUpdatePath).at(0);
  // Sent as a positive number, since the service already holds this reminder.
  EXPECT_EQ(update.Param("d/CALENDARID"), "501");
  EXPECT_EQ(update.Param("OLDTIMEUNIT"), "3");
  EXPECT_EQ(ServerReminders(), (TStrings{"500:same on the service", "501:newer here", "502:newer there"}));
  EXPECT_EQ(LocalReminders(), (TStrings{"500:same", "501:newer here", "502:newer there"}));
  TRemindRec taken;
  store_->GetRemind("502", taken);
  // The service's edit time is taken over with the reminder. Using the current time instead would
  // make the local copy look newer and send it back on the next run.
  EXPECT_EQ(taken.LastModifiedTime, DT(2025, 3, 3, 10, 0, 1));
  // Three local reminders and three from the service; both passes count, even for pairs where
  // nothing changes.
  EXPECT_EQ(shown_.Max, 6);
  EXPECT_EQ(shown_.Steps, 6);
}

TEST_F(RemindSyncRunTest, EqualTimesToTheSecondWriteNothing) {
  AddLocal("500", "same", DT(2025, 3, 1, 12, 0, 5));
  AddServer("500", "same on the service", "2025-03-01 12:00:05");
  AddLocal("501", "same, written shorter there", DT(2025, 3, 1, 8, 0, 6));
  AddServer("501", "same on the service", "2025-3-1 8:00:06");  // equal as a time, not as a text
  // The revision shows a change made in memory, the bytes of the file one that reached the disk.
  // Neither may happen when the times agree.
  const uint64_t revision = store_->Revision();
  const std::string file = ReadBytes(g_DataPath + "data.dat");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Paths(), (TStrings{kListPath, kClearPath}));
  EXPECT_EQ(store_->Revision(), revision);
  EXPECT_EQ(ReadBytes(g_DataPath + "data.dat"), file);
}

TEST_F(RemindSyncRunTest, AServiceReminderWithoutAnIdIsLeftOut) {
  service_.Answer(kListPath,
                  "<success><Remind CALENDARID=\"\" SUBJECT=\"no id\" STARTTIME=\"2025-03-20 08:00:00\""
                  " ENDTIME=\"4333-09-09 00:00:00\" LASTEDITTIME=\"2025-03-01 00:00:00\"/></success>");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(LocalReminders().empty());
  // A skipped reminder still counts as a step, so the gauge reaches its end.
  EXPECT_EQ(shown_.Steps, 1);
}

TEST_F(RemindSyncRunTest, FinishedRemindersGoUpQuietAndOnlyWhenTheServiceHasThem) {
  auto finished = [this](const std::string& ID, TDateTime Modified) {
    TRemindRec r = AddLocal(ID, "done " + ID, Modified);
    r.isFinished = r.isEmail = r.isSMS = true;
    // The edit time is passed along so that marking the reminder as finished does not make it
    // newer than the test wants. A failed assertion leaves only the lambda, not the test.
    ASSERT_TRUE(store_->UpdateRemind(r, Modified));
  };
  finished("7", DT(2025, 3, 1));              // not on the service: stays here
  finished("500", DT(2025, 3, 1, 12, 0, 5));  // equal times: one quiet update
  finished("501", DT(2025, 3, 5));            // later here: the quiet update, then its own
  AddServer("500", "done 500", "2025-03-01 12:00:05");
  AddServer("501", "done 501", "2025-03-04 00:00:00");
  ASSERT_TRUE(Run());
  EXPECT_TRUE(service_.Requests(kAddPath).empty());
  const std::vector<fake::TLoggedRequest> updates = service_.Requests(kUpdatePath);
  ASSERT_EQ(updates.size(), 3u);
  // Reminder 500 has equal times and gets one update with mail and SMS switched off. Reminder 501
  // is newer here, so the quiet update is followed by the ordinary one with its own flags. The
  // order matters: the ordinary update has to come last to remain on the service.
  const struct {
    const char* ID;
    const char* Mail;
  } expected[] = {{"500", "0"}, {"501", "0"}, {"501", "1"}};
  for (size_t i = 0; i < updates.size(); ++i) {
    EXPECT_EQ(updates[i].Param("d/CALENDARID"), expected[i].ID) << i;
    EXPECT_EQ(updates[i].Param("d/WBEMAIL"), expected[i].Mail) << i;
    EXPECT_EQ(updates[i].Param("d/WBSMS"), expected[i].Mail) << i;
  }
  EXPECT_EQ(LocalReminders(), (TStrings{"7:done 7", "500:done 500", "501:done 501"}));
}

TEST_F(RemindSyncRunTest, ALocalDeletionAfterTheServicesEditDeletesThereAndALaterEditComesBack) {
  // The two sides are compared by time: 503 and 505 were deleted on the 5th after an edit on the
  // 4th, so the deletion goes up. Reminder 504 was edited on the 6th, after its deletion, and is
  // fetched again.
  AddServer("503", "deleted here later", "2025-03-04 00:00:00", "6");
  AddServer("504", "edited there later", "2025-03-06 00:00:00");
  AddServer("505", "deleted here later, one-off", "2025-03-04 00:00:00", "0");
  log_->AddItem("503", "2025-03-05 00:00:00");
  log_->AddItem("504", "2025-03-05 00:00:00");
  log_->AddItem("505", "2025-03-05 00:00:00");
  ASSERT_TRUE(Run());
  const std::vector<fake::TLoggedRequest> deletes = service_.Requests(kDeletePath);
  ASSERT_EQ(deletes.size(), 2u);
  EXPECT_EQ(deletes[0].Body, "USERID=1001&CALENDARID=503&TIMEUNIT=1");  // a unit above "1" goes as "1"
  EXPECT_EQ(deletes[1].Body, "USERID=1001&CALENDARID=505&TIMEUNIT=0");
  EXPECT_EQ(ServerReminders(), (TStrings{"504:edited there later"}));
  EXPECT_EQ(LocalReminders(), (TStrings{"504:edited there later"}));
  // Both logs are empty after the complete run.
  EXPECT_TRUE(win::GetPrivateProfileKeys("Remind", g_DataPath + "ItemMgr.ini").empty());
  EXPECT_EQ(ServerDeletions(), 0u);
}

TEST_F(RemindSyncRunTest, AServiceDeletionOfTheFirstLocalReminderIsAppliedAndALaterLocalEditGoesUpAgain) {
  AddLocal("500", "first", DT(2025, 3, 1));
  AddLocal("501", "kept", DT(2025, 3, 1));
  AddLocal("502", "edited after the deletion", DT(2025, 3, 9));
  AddServer("501", "kept", "2025-03-01 00:00:00");
  DeleteOnServer("500", "2025-03-05 00:00:00");
  DeleteOnServer("502", "2025-03-05 00:00:00");
  ASSERT_TRUE(Run());
  const std::vector<fake::TLoggedRequest> adds = service_.Requests(kAddPath);
  ASSERT_EQ(adds.size(), 1u);
  // The service has dropped 502, so the later local edit goes up as a new reminder with a negative
  // id and comes back as 503. The service's old deletion of 502 must not remove it afterwards.
  EXPECT_EQ(adds[0].Param("d/CALENDARID"), "-502");
  EXPECT_EQ(LocalReminders(), (TStrings{"501:kept", "503:edited after the deletion"}));
  EXPECT_EQ(ServerReminders(), (TStrings{"501:kept", "503:edited after the deletion"}));
  // Applying a deletion that came from the service must leave no entry in the local log, or the
  // next run would report it back.
  EXPECT_TRUE(win::GetPrivateProfileKeys("Remind", g_DataPath + "ItemMgr.ini").empty());
  // Three local reminders, one reminder of the service and two of its deletions.
  EXPECT_EQ(shown_.Steps, 3 + 1 + 2);
}

TEST_F(RemindSyncRunTest, TheAccountsRemindersArriveWithOnlyWhatTheProgramHolds) {
  // The stored account includes values the program has to turn down or interpret, so this run
  // covers reading and storing together.
  service_.LoadFixture(TestDataFile("service/sync.sql"));
  ASSERT_TRUE(Run());
  EXPECT_EQ(LocalReminders(), (TStrings{"500:周会", "501:吃药", "502:Backup"}));
  TRemindRec meeting, pills, backup;
  store_->GetRemind("500", meeting);
  store_->GetRemind("501", pills);
  store_->GetRemind("502", backup);
  EXPECT_EQ(meeting.Params,
            "SkinFile=default\x01PlaySound=ding.wav\x01"
            "Action=Action_Sys_VoiceTime");
  EXPECT_EQ(meeting.RecurringType, srkWeekly);
  EXPECT_EQ(pills.RecurringType, srkDaily);
  EXPECT_EQ(pills.RecurringNum, 1);                           // INTERVAL "null"
  EXPECT_EQ(pills.RemindTime, DT(2025, 3, 10, 8, 0, 0) + 1);  // today's 08:00 has passed
  EXPECT_EQ(backup.Params, "");                               // its program, sound and skin lie outside the program
  EXPECT_EQ(Paths(), (TStrings{kListPath, kClearPath}));
  EXPECT_EQ(ServerDeletions(), 0u);

  // A second run right after has nothing to send.
  service_.ClearLog();
  ASSERT_TRUE(Run());
  // The fetched reminders keep the service's ids and edit times, so the comparison finds them
  // equal and nothing is uploaded.
  EXPECT_EQ(Paths(), (TStrings{kListPath, kClearPath}));
  EXPECT_EQ(LocalReminders(), (TStrings{"500:周会", "501:吃药", "502:Backup"}));
}

TEST_F(RemindSyncRunTest, AnAddWhoseReplyWasLostIsRepeatedWithoutADuplicate) {
  AddLocal("7", "lost reply", DT(2025, 3, 1));
  // The service carries out the add and only its answer is lost. The run still counts as complete,
  // but the local reminder keeps its own number.
  service_.Lose(kAddPath);
  EXPECT_TRUE(Run());
  EXPECT_EQ(ServerReminders(), (TStrings{"500:lost reply"}));
  EXPECT_EQ(LocalReminders(), (TStrings{"7:lost reply"}));  // no id came back
  service_.ClearFaults();
  service_.ClearLog();
  ASSERT_TRUE(Run());
  // The repeated add has to use the same -7. It is the only thing by which the service can tell
  // that this is the reminder it already stored as 500, and it then hands out that id again.
  EXPECT_EQ(service_.Requests(kAddPath).at(0).Param("d/CALENDARID"), "-7");
  EXPECT_EQ(ServerReminders(), (TStrings{"500:lost reply"}));
  // Only one entry may remain, although 500 was also in the list fetched at the start of this run.
  EXPECT_EQ(LocalReminders(), (TStrings{"500:lost reply"}));
  service_.ClearLog();
  ASSERT_TRUE(Run());
  EXPECT_EQ(Paths(), (TStrings{kListPath, kClearPath}));
}

TEST_F(RemindSyncRunTest, TheShutdownReminderTravelsNeitherWay) {
  AddServer("32766", "the service's own", "2025-03-09 00:00:00");
  // By the times alone this deletion would go up, twelve hours after the service's edit. The empty
  // store shows that the reminder was not fetched either.
  log_->AddItem("32766", "2025-03-09 12:00:00");  // deleted here after the service's edit
  ASSERT_TRUE(Run());
  EXPECT_TRUE(LocalReminders().empty());
  EXPECT_EQ(Paths(), (TStrings{kListPath, kClearPath}));

  service_.ClearLog();
  TRemindRec shutdown = AddLocal("32766", "自动关机", DT(2025, 3, 9, 13, 0, 0));
  shutdown.Params =
      "SkinFile=default\x01"
      "Action=Action_Sys_Shutdown";  // isNoSyncData off on purpose
  ASSERT_TRUE(store_->UpdateRemind(shutdown, DT(2025, 3, 1)));
  // A deletion known only to the service must not remove the local reminder either, so this
  // direction is tested with the same id.
  DeleteOnServer("32766", "2025-03-09 12:00:00");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Paths(), (TStrings{kListPath, kClearPath}));
  EXPECT_EQ(LocalReminders(), (TStrings{"32766:自动关机"}));
  EXPECT_EQ(ServerReminders(), (TStrings{"32766:the service's own"}));
}

TEST_F(RemindSyncRunTest, AValueThatDoesNotReadStopsTheRunWithAReportAndKeepsTheLogs) {
  AddLocal("7", "uploaded before the stop", DT(2025, 3, 1));
  // The start time "soon" cannot be read. Local reminders are handled before the service's, so
  // reminder 7 is already uploaded when the run reaches this one and stops.
  AddServer("500", "bad start", "2025-03-01 00:00:00", "0", "soon");
  // One entry in the local log and one in the service's log, so that clearing either of them would
  // be noticed.
  log_->AddItem("3", "2025-03-02 00:00:00");
  DeleteOnServer("499", "2025-03-02 00:00:00");
  // Runs at the moment the box opens. Checking after the run would not do, because by then the
  // gauge is hidden in any case.
  boxes_.OnShow = [this] { EXPECT_FALSE(shown_.Visible) << "the gauge still shows under the report"; };
  EXPECT_FALSE(Run());
  EXPECT_EQ(boxes_.Shown, (TStrings{"Warning|Bad STARTTIME value"}));
  EXPECT_TRUE(shown_.Hidden && !shown_.Visible);
  EXPECT_EQ(shown_.Fills, 1);
  // What was done before the stop stays; neither log is cleared.
  EXPECT_EQ(LocalReminders(), (TStrings{"501:uploaded before the stop"}));
  EXPECT_EQ(Paths(), (TStrings{kListPath, kAddPath}));
  EXPECT_TRUE(log_->ItemExists("3"));
  EXPECT_EQ(ServerDeletions(), 1u);
}

TEST_F(RemindSyncRunTest, AStoreThatCannotBeSavedKeepsBothLogs) {
  AddLocal("7", "not saved", DT(2025, 3, 1));
  log_->AddItem("3", "2025-03-02 00:00:00");
  // The store's file becomes a folder: no save can replace it.
  DeleteFile(g_DataPath + "data.dat");
  ForceDirectories(g_DataPath + "data.dat");
  EXPECT_FALSE(Run());
  // The add had already gone out when saving failed. The request that clears the service's log
  // must not follow, since the deletions in it may not have been stored here.
  EXPECT_EQ(Paths(), (TStrings{kListPath, kAddPath}));
  // The new id is not kept when it cannot be saved. The reminder is still 7, so a later run
  // repeats the add under -7, which does not create a second one.
  EXPECT_EQ(LocalReminders(), (TStrings{"7:not saved"}));
  EXPECT_TRUE(log_->ItemExists("3"));
  EXPECT_TRUE(shown_.Hidden);
}

TEST_F(RemindSyncRunTest, AListThatIsNoSuccessChangesNothing) {
  AddLocal("7", "local", DT(2025, 3, 1));
  AddServer("500", "there", "2025-03-01 00:00:00");
  log_->AddItem("3", "2025-03-02 00:00:00");
  const uint64_t revision = store_->Revision();
  // An account without reminders also gives a short list, so a failure must not be taken for one:
  // reminder 7 would be uploaded and both logs cleared. The second reply even holds a reminder,
  // but under a root that is not success.
  const std::function<void()> faults[] = {
      [this] { service_.Answer(kListPath, "<?xml version=\"1.0\" encoding=\"GBK\"?><error/>"); },
      [this] { service_.Answer(kListPath, "<data><Remind CALENDARID=\"500\"/></data>"); },
      [this] { service_.Answer(kListPath, "not a document"); },
      [this] { service_.Answer(kListPath, ""); },
      [this] { service_.FailWith(kListPath, 500); },
      [this] { service_.Close(kListPath); },
  };
  for (const auto& fault : faults) {
    // The log is emptied in each round, so the single path expected below belongs to this fault
    // alone.
    service_.ClearLog();
    fault();
    EXPECT_FALSE(Run());
    EXPECT_EQ(Paths(), (TStrings{kListPath}));
  }
  // Checked once after all six faults: any change made in one of the rounds would still show here.
  EXPECT_EQ(store_->Revision(), revision);
  EXPECT_EQ(LocalReminders(), (TStrings{"7:local"}));
  EXPECT_TRUE(log_->ItemExists("3"));
  EXPECT_EQ(shown_.Max, -1);  // the gauge never showed
  EXPECT_TRUE(boxes_.Shown.empty());
}

}  // namespace
