// Reminder synchronisation: the upload fields, the reminders read from the
// service, the lists a run builds, and whole runs against the fake service.
#include "online/uRemindSync.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "events/ItemMgr.h"
#include "events/uRemindTime.h"
#include "events/uXml.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "platform/xml/Reply.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0) { return EncodeDate(y, m, d) + EncodeTime(h, n, s, 0); }

// The warning boxes asked for, as "Title|Text".
class TRecordedBoxes final : public TAppServices {
 public:
  TRecordedBoxes() { InstallAppServices(this); }
  ~TRecordedBoxes() override { InstallAppServices(nullptr); }
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  int MessageBox(const std::string& Msg, const std::string& Title, bool) override {
    Shown.push_back(Title + "|" + Msg);
    return 1;
  }
  std::vector<std::string> Shown;
};

// A program folder with a sound and a note skin, a data folder with the
// store and its deletion log, the clock standing at 2025-03-10 09:00:00.
class RemindSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedResPath_ = g_ResPath;
    savedDataPath_ = g_DataPath;
    g_ResPath = dir_ / "res/";
    g_DataPath = dir_ / "data/";
    ForceDirectories(g_ResPath + "Sounds");
    ForceDirectories(g_ResPath + "WinRemind");
    ForceDirectories(g_DataPath);
    WriteBytes(g_ResPath + "Sounds/ding.wav", "RIFF");
    WriteBytes(g_ResPath + "WinRemind/default.ini", "[Skin]\r\n");
    InstallClock(&clock_);
    store_ = std::make_unique<TEventDB>(g_DataPath + "data.dat");
    log_ = std::make_unique<ItemManager>(1, g_DataPath);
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
    TRemindRec r;
    r.Caption = Caption;
    r.StartTime = DT(2025, 3, 20, 8, 0, 0);
    r.RecurringNum = 1;
    r.LastModifiedTime = Modified;
    EXPECT_NE(store_->AddRemindWithId(r, ID), 0) << ID;
    r.ID = ID;
    return r;
  }

  TempDir dir_;
  TFakeClock clock_{DT(2025, 3, 10, 9, 0, 0)};
  std::unique_ptr<TEventDB> store_;
  std::unique_ptr<ItemManager> log_;

 private:
  QWidget owner_;
  TwkMsgLangRes messages_{&owner_, false,
                          [] {
                            TStringList lines;
                            lines.Add("rsWarning=Warning");
                            lines.Add("rsSyncBadValue=Bad %s value");
                            return lines;
                          }()};
  std::string savedResPath_, savedDataPath_;
};

// A reply's root.
struct TParsed {
  explicit TParsed(const std::string& Xml) { EXPECT_TRUE(Reply.Parse(Xml, xml::TReplyCharset::Gbk)) << Reply.Error(); }
  pugi::xml_node Root() const { return Reply.Root(); }
  pugi::xml_node First() const { return Reply.Root().first_child(); }
  xml::TReply Reply;
};

// A complete service reminder with Extra attributes in front (an attribute
// given twice counts at its first).
std::string ServerRemind(const std::string& Extra = "") {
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
  r.EndTime = 0;
  r.AheadMinutes = 15;
  r.AheadType = 1;
  r.Params = "SkinFile=default\x01PlaySound=ding.wav\x01" "FormState=2\x01" "Action=Action_Sys_VoiceTime";
  r.isEmail = true;
  r.RecurringType = srkWeekly;
  r.RecurringNum = 2;
  r.WeekN = "1,3";
  r.isLunar = true;
  r.LastModifiedTime = DT(2025, 3, 1, 12, 0, 5);
  r.isFinished = r.isHaveFinishTime = true;  // not sent
  EXPECT_EQ(BuildReminderFields(r, "1001", false),
            "&d/USERID=1001&d/CALENDARID=-7&d/SUBJECT=%E4%BC%9A%E8%AE%AE%20%26%20%E5%8D%88%E9%A5%AD&d/NOTES=a%3Db"
            "&d/STARTTIME=2025-03-12%2010%3A30%3A00&d/ENDTIME=4333-09-09%2000%3A00%3A00&d/REMINDERBEFORE=15"
            "&d/REMINDERBEFORETYPE=1&d/VELLORAREMINDWINDOW=default&d/VELLORAREMINDMUSIC=ding.wav"
            "&d/VELLORAREMINDACTION=Action_Sys_VoiceTime&d/WBEMAIL=1&d/WBSMS=0&e/TIMEUNIT=2&e/INTERVAL=2"
            "&e/WEEKSELECT=1%2C3&d/CALENDRIC=1&d/LASTEDITTIME=2025-03-01%2012%3A00%3A05");
}

TEST_F(RemindSyncTest, AnIdTheServiceDoesNotHoldIsSentNegative) {
  const struct {
    const char* ID;
    bool Held;
    const char* Sent;
  } cases[] = {{"7", false, "-7"}, {"600", false, "-600"}, {"812", true, "812"}, {"32000", false, "-32000"}};
  for (const auto& c : cases) {
    TRemindRec r;
    r.ID = c.ID;
    const std::string fields = BuildReminderFields(r, "1001", c.Held);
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
  EXPECT_EQ(r.Params, "SkinFile=default\x01PlaySound=ding.wav\x01" "Action=Action_Sys_VoiceTime");
  EXPECT_TRUE(r.isEmail);
  EXPECT_FALSE(r.isSMS);
  EXPECT_FALSE(r.isLunar);
  EXPECT_EQ(r.RecurringType, srkWeekly);
  EXPECT_EQ(r.RecurringNum, 1);
  EXPECT_EQ(r.WeekN, "1,3");
  // The next alarm from now: Wednesday 12 March at 10:15.
  EXPECT_EQ(r.RemindTime, DT(2025, 3, 12, 10, 15, 0));
  EXPECT_EQ(r.RemindTime, NextRemindTime(r, false, Now()));
  EXPECT_FALSE(r.isFinished || r.isOverdueRemind || r.isHaveFinishTime || r.isNoSyncData);
}

TEST_F(RemindSyncTest, ServiceValuesReadAsTheServiceWritesThem) {
  const struct {
    const char* Attribute;
    int Interval;
    bool Email;
    TRecurringType Unit;
    int Ahead;
  } cases[] = {
      {"INTERVAL=\"null\"", 1, true, srkWeekly, 15},  {"INTERVAL=\"\"", 1, true, srkWeekly, 15},
      {"INTERVAL=\"NULL\"", 1, true, srkWeekly, 15},  {"INTERVAL=\"4\"", 4, true, srkWeekly, 15},
      {"WBEMAIL=\"True\"", 1, true, srkWeekly, 15},   {"WBEMAIL=\"tRUE\"", 1, true, srkWeekly, 15},
      {"WBEMAIL=\"2\"", 1, true, srkWeekly, 15},      {"WBEMAIL=\"0\"", 1, false, srkWeekly, 15},
      {"WBEMAIL=\"yes\"", 1, false, srkWeekly, 15},   {"WBEMAIL=\"\"", 1, false, srkWeekly, 15},
      {"TIMEUNIT=\"5\"", 1, true, srkMinute, 15},     {"TIMEUNIT=\"7\"", 1, true, srkNone, 15},
      {"TIMEUNIT=\"-1\"", 1, true, srkNone, 15},      {"TIMEUNIT=\"week\"", 1, true, srkNone, 15},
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
  WriteBytes(g_ResPath + "x.wav", "RIFF");
  const struct {
    const char* Attribute;
    const char* Params;
  } cases[] = {
      {"VELLORAREMINDACTION=\"/usr/bin/xterm\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"C:\\x.exe\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"rm -rf\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"action_sys_shutdown\"", "SkinFile=default\x01PlaySound=ding.wav"},
      {"VELLORAREMINDACTION=\"Action_Sys_Shutdown\"",
       "SkinFile=default\x01PlaySound=ding.wav\x01" "Action=Action_Sys_Shutdown"},
      {"VELLORAREMINDMUSIC=\"/usr/share/sounds/x.wav\"", "SkinFile=default\x01" "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDMUSIC=\"../x.wav\"", "SkinFile=default\x01" "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDMUSIC=\"..\\x.wav\"", "SkinFile=default\x01" "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDMUSIC=\"\"", "SkinFile=default\x01" "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDWINDOW=\"../../etc/x\"", "PlaySound=ding.wav\x01" "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDWINDOW=\"/etc/passwd\"", "PlaySound=ding.wav\x01" "Action=Action_Sys_VoiceTime"},
      {"VELLORAREMINDWINDOW=\"\" VELLORAREMINDMUSIC=\"\" VELLORAREMINDACTION=\"\"", ""},
  };
  for (const auto& c : cases) {
    const TParsed reply("<success>" + ServerRemind(c.Attribute) + "</success>");
    EXPECT_EQ(ReminderFromServer(reply.First()).Params, c.Params) << c.Attribute;
  }
  // A sound named by its path inside the sounds folder stays as named.
  const std::string inside = g_ResPath + "Sounds/ding.wav";
  const TParsed reply("<success>" + ServerRemind("VELLORAREMINDMUSIC=\"" + inside + "\"") + "</success>");
  EXPECT_EQ(ReminderFromServer(reply.First()).Params,
            "SkinFile=default\x01PlaySound=" + inside + "\x01" "Action=Action_Sys_VoiceTime");
}

TEST_F(RemindSyncTest, AValueThatDoesNotReadNamesItsField) {
  const struct {
    const char* Attribute;
    const char* Field;
  } cases[] = {
      {"STARTTIME=\"tomorrow\"", "STARTTIME"},         {"STARTTIME=\"\"", "STARTTIME"},
      {"ENDTIME=\"2025-02-30 00:00:00\"", "ENDTIME"},  {"LASTEDITTIME=\"2025-03-01 25:00:00\"", "LASTEDITTIME"},
      {"LASTEDITTIME=\"2025-03-01T12:00:00\"", "LASTEDITTIME"}, {"INTERVAL=\"two\"", "INTERVAL"},
  };
  for (const auto& c : cases) {
    const TParsed reply("<success>" + ServerRemind(c.Attribute) + "</success>");
    try {
      ReminderFromServer(reply.First());
      ADD_FAILURE() << c.Attribute << " was read";
    } catch (const ESyncValueError& error) {
      EXPECT_EQ(error.Field, c.Field) << c.Attribute;
    }
  }
}

TEST_F(RemindSyncTest, ServiceTimesReadToTheSecond) {
  const struct {
    const char* Text;
    TDateTime Value;
  } cases[] = {
      {"2025-03-01 12:00:05", DT(2025, 3, 1, 12, 0, 5)}, {"2025-3-1 8:05:00", DT(2025, 3, 1, 8, 5, 0)},
      {"2025-03-01", DT(2025, 3, 1)},                     {"2025-03-01 12:30", DT(2025, 3, 1, 12, 30, 0)},
      {" 4333-09-09 00:00:00 ", 888888},                  {"1980-01-01 00:00:01", DT(1980, 1, 1, 0, 0, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceDateTime(c.Text, "T"), c.Value) << c.Text;
  for (const char* bad : {"", "2025-03-01 12:00:00x", "2025/03/01", "2025-13-01", "2025-03-01 12", "12:00:00", "x"})
    EXPECT_THROW(ServiceDateTime(bad, "T"), ESyncValueError) << bad;
}

TEST_F(RemindSyncTest, TheListsHoldBothSidesIdsAndDeletions) {
  AddLocal("3", "a", DT(2025, 3, 1));
  AddLocal("812", "b", DT(2025, 3, 1));
  log_->AddItem("5", "2025-03-02 10:00:00");
  log_->AddItem("6", "");
  const TParsed reply("<success>" + ServerRemind() + "<Remind CALENDARID=\"\"/><Remind CALENDARID=\"900\"/>" +
                      "<DeleteRemind CALENDARID=\"3\" DeleteTime=\"2025-03-05 08:00:00\"/></success>");
  const TSyncLists lists = CollectSyncIds(reply.Root(), *store_, *log_);
  EXPECT_EQ(lists.ServerIds.size(), 2u);
  ASSERT_TRUE(lists.ServerIds.count("812"));
  EXPECT_EQ(std::string(lists.ServerIds.at("812").attribute("SUBJECT").value()), "周会");
  EXPECT_TRUE(lists.ServerIds.count("900"));
  EXPECT_EQ(lists.ServerDeletions, (std::unordered_map<std::string, std::string>{{"3", "2025-03-05 08:00:00"}}));
  EXPECT_EQ(lists.LocalIds, (std::unordered_set<std::string>{"3", "812"}));
  EXPECT_EQ(lists.LocalDeletions, (std::unordered_map<std::string, std::string>{
                                      {"5", "2025-03-02 10:00:00"}, {"6", "1980-01-01 00:00:01"}}));
  EXPECT_TRUE(lists.ToDelete.empty());
}

TEST_F(RemindSyncTest, TheAddedIdIsTheReplysAddmindElement) {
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

}  // namespace
