// The TV guide's data: service date-times and weekdays, the programme reply
// stored all or nothing, the channel buttons, and the reminder of a programme.
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <functional>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "events/uRemindList.h"
#include "online/DM.h"
#include "online/uTVGuide.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Text.h"
#include "tests/events/EventsTestSupport.h"
#include "tests/online/TVGuideTestSupport.h"

namespace {

// The nine cases cover all seven weekdays, then a leap day in a century year and the last second
// of a year. The time of day must not shift the result: 2024-05-24 23:59:59 is still Friday.
TEST(TVDateTime, WeekdayTextNamesTheDayOfAServiceDateTime) {
  const std::pair<const char*, const char*> cases[] = {
      {"2024-05-20 00:00:00", "周一"}, {"2024-05-21 19:30:00", "周二"}, {"2024-05-22 12:00:00", "周三"},
      {"2024-05-23 08:15:00", "周四"}, {"2024-05-24 23:59:59", "周五"}, {"2024-05-25 06:00:00", "周六"},
      {"2024-05-26 21:00:00", "周日"}, {"2000-02-29 10:00:00", "周二"}, {"2024-12-31 23:59:59", "周二"}};
  for (const auto& [text, weekday] : cases) EXPECT_EQ(WeekdayText(text), weekday) << text;
  // A date-time is the day number plus the fraction of the day, so the expected value is the sum
  // of the two encoded parts.
  EXPECT_EQ(ReadTVDateTime("2024-05-21 19:30:05"), EncodeDate(2024, 5, 21) + EncodeTime(19, 30, 5, 0));
}

TEST(TVDateTime, OnlyTheServicesOwnFormReads) {
  // Near misses of the 19-character form. Two of them, "2024-5-21 19:30:00 " with its trailing
  // space and "+024-05-21 19:30:00" with its sign, are also exactly 19 characters long, so a
  // length check alone would let them through. Others have the right shape but name no real
  // moment, such as 30 February, hour 24 or minute 60.
  for (const char* text :
       {"", "2024-05-21", "2024-05-21 19:30", "2024-05-21 19:30:00 ", " 2024-05-21 19:30:00", "2024/05/21 19:30:00",
        "2024-05-21T19:30:00", "2024-5-21 19:30:00 ", "2024-02-30 10:00:00", "2024-05-21 24:00:00",
        "2024-05-21 19:60:00", "2024-05-21 19:30:6x", "+024-05-21 19:30:00"}) {
    EXPECT_THROW(ReadTVDateTime(text), EConvertError) << "'" << text << "'";
    // The weekday is refused in the same way, so a bad text raises an error instead of giving an
    // empty or wrong day name.
    EXPECT_THROW(WeekdayText(text), EConvertError) << "'" << text << "'";
  }
}

class StoreProgramsTest : public TVGuideTest {};

TEST_F(StoreProgramsTest, EachProgrammeOfTheReplyIsARowOfTheChannel) {
  // The second name carries a quote, a percent sign, an underscore, an ampersand and angle
  // brackets, which must come back unchanged through both the XML and the SQL. The third programme
  // starts five minutes after midnight, so its row needs its own date and weekday, not those of
  // the programmes before it.
  const std::string reply = ProgrammeReply({{"2024-05-21 19:00:00", "新闻联播"},
                                            {"2024-05-21 19:30:00", "It's 100% 真_好 & <more>"},
                                            {"2024-05-22 00:05:00", "衛視新聞"}});
  EXPECT_TRUE(StoreTVPrograms("CCTV-1", reply));
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"CCTV-1|2024-05-21|19:00:00|新闻联播|周二",
                                                    "CCTV-1|2024-05-21|19:30:00|It's 100% 真_好 & <more>|周二",
                                                    "CCTV-1|2024-05-22|00:05:00|衛視新聞|周三"}));
}

TEST_F(StoreProgramsTest, AReplyThatFailsAnywhereStoresNothing) {
  // The unreadable start stands first, in the middle and last. In the last two replies good
  // programmes come before it, and their rows must not remain either.
  const std::vector<std::vector<std::pair<std::string, std::string>>> replies = {
      {{"2024-05-21", "a"}, {"2024-05-21 20:00:00", "b"}},
      {{"2024-05-21 19:00:00", "a"}, {"2024-05-21 25:00:00", "b"}, {"2024-05-21 21:00:00", "c"}},
      {{"2024-05-21 19:00:00", "a"}, {"2024-05-21 20:00:00", "b"}, {"", "c"}},
  };
  for (const auto& programmes : replies) {
    EXPECT_THROW(StoreTVPrograms("CCTV-1", ProgrammeReply(programmes)), EConvertError);
    EXPECT_TRUE(StoredRows().empty());
  }
  // A missing start element counts as a start that does not read; the programme is not skipped.
  EXPECT_THROW(StoreTVPrograms("CCTV-1", "<channel><programs><program><name>a</name></program></programs></channel>"),
               EConvertError)
      << "a programme without a start";
  EXPECT_TRUE(StoredRows().empty());
}

TEST_F(StoreProgramsTest, OtherRepliesStoreNothing) {
  const std::string programmes = "<programs><program><startTime>2024-05-21 19:00:00</startTime><name>a</name>"
                                 "</program></programs>";
  // These are answered with false, not an exception. The root element decides: complete programmes
  // under "exceptions" or "channels" are not taken, because only a "channel" root counts.
  for (const std::string& reply : {std::string("<exceptions/>"), std::string("<exceptions>") + programmes + "</exceptions>",
                                   ServiceErrorReply, "<channels>" + programmes + "</channels>"})
    EXPECT_FALSE(StoreTVPrograms("CCTV-1", reply)) << reply;
  // Text that is no readable document raises an error instead. A document type declaration is
  // refused too, although the same empty channel without it is accepted below.
  for (const char* reply : {"", "not a document", "<channel><programs>", "<!DOCTYPE channel><channel/>"})
    EXPECT_THROW(StoreTVPrograms("CCTV-1", reply), EConvertError) << reply;
  EXPECT_TRUE(StoredRows().empty());
  // True means that the reply was a channel's, not that rows were added.
  EXPECT_TRUE(StoreTVPrograms("CCTV-1", "<channel/>")) << "a channel without programmes";
  EXPECT_TRUE(StoredRows().empty());
}

TEST_F(StoreProgramsTest, ADownloadOfTheSameDayAgainAddsNoRows) {
  const std::string reply = ProgrammeReply({{"2024-05-21 19:00:00", "新闻联播"}, {"2024-05-21 19:30:00", "焦点访谈"}});
  ASSERT_TRUE(StoreTVPrograms("CCTV-1", reply));
  ASSERT_TRUE(StoreTVPrograms("CCTV-1", reply));
  EXPECT_EQ(StoredRows().size(), 2u);
  // A later reply brings one programme more; another channel has its own.
  ASSERT_TRUE(StoreTVPrograms("CCTV-1", ProgrammeReply({{"2024-05-21 19:30:00", "焦点访谈"},
                                                        {"2024-05-21 20:00:00", "电视剧"}})));
  // The channel is part of what makes a row a duplicate. The 19:30 programme of the later reply
  // was already there, so CCTV-1 has 2 + 1 = 3 rows, and the same reply stored for CCTV-2 adds
  // both of its own.
  ASSERT_TRUE(StoreTVPrograms("CCTV-2", reply));
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{
                              "CCTV-1|2024-05-21|19:00:00|新闻联播|周二", "CCTV-1|2024-05-21|19:30:00|焦点访谈|周二",
                              "CCTV-1|2024-05-21|20:00:00|电视剧|周二", "CCTV-2|2024-05-21|19:00:00|新闻联播|周二",
                              "CCTV-2|2024-05-21|19:30:00|焦点访谈|周二"}));
}

// A database that refuses one row: the rows before it go too, and the
// failure is no success.
TEST_F(StoreProgramsTest, AFailingInsertStoresNothingAndIsNoSuccess) {
  ConnectDatabase("TVProgram");
  // In SQLite, raise(abort) undoes only the statement that failed and leaves the transaction open
  // with its earlier rows. The row for "a" therefore disappears only if the storing code rolls
  // back itself.
  RunQuery(DataM->tempQry,
           "create trigger Refuse before insert on TVProgram when new.Programs = 'refused' "
           "begin select raise(abort, 'refused'); end",
           true, "TVProgram");
  const std::string reply = ProgrammeReply({{"2024-05-21 19:00:00", "a"}, {"2024-05-21 20:00:00", "refused"}});
  // Both starts read well, so the error is the database's and not a conversion error.
  EXPECT_THROW(StoreTVPrograms("CCTV-1", reply), db::EDatabaseError);
  EXPECT_TRUE(StoredRows().empty());
  // Nothing of the failed transaction is left open.
  EXPECT_TRUE(StoreTVPrograms("CCTV-1", ProgrammeReply({{"2024-05-21 19:00:00", "a"}})));
  EXPECT_EQ(StoredRows(), std::vector<std::string>{"CCTV-1|2024-05-21|19:00:00|a|周二"});

  delete DataM;
  // The global is cleared because the call below must find no data module, not a pointer to a
  // deleted one.
  DataM = nullptr;
  EXPECT_THROW(StoreTVPrograms("CCTV-1", reply), db::EDatabaseError) << "no data module, no database";
}

TEST_F(TVGuideTest, AChannelButtonGoesOnTopAndItsClickChoosesItsChannel) {
  QWidget box;
  auto* layout = new QVBoxLayout(&box);
  // The layout must exist before the buttons, which are given only the parent widget and still end
  // up in it. Each new one goes in at index 0: A is first at 0, then B takes 0 and moves A to 1,
  // with the stretch left at the bottom.
  layout->addStretch();
  auto* a = new TTVButton(&box);
  a->setText(QStringLiteral("A"));
  auto* b = new TTVButton(&box);
  b->setText(ToQ("湖南卫视"));
  EXPECT_EQ(layout->indexOf(b), 0);
  EXPECT_EQ(layout->indexOf(a), 1);
  EXPECT_EQ(b->height(), 22);
  EXPECT_TRUE(b->isFlat());

  ConnectDatabase("TVProgram");
  // An open query is needed here so that the handler can see that the click has closed it.
  RunQuery(DataM->qryTV, "select 1", false, "TVProgram");
  ASSERT_TRUE(DataM->qryTV.Active());
  std::vector<TTVButton*> clicked;
  // The checks sit inside the handler because they are about order: channel, flag and query must
  // already be settled when it runs. Checking after the click would not show that.
  b->OnClick = [&](TTVButton* sender) {
    clicked.push_back(sender);
    EXPECT_EQ(g_TVChannel, "湖南卫视") << "set before the page's handler";
    EXPECT_TRUE(g_TVFetchOK);
    EXPECT_FALSE(DataM->qryTV.Active());
  };
  // Starting from false proves that the click itself sets the flag to true.
  g_TVFetchOK = false;
  b->click();
  EXPECT_EQ(clicked, std::vector<TTVButton*>{b});
}

TEST_F(TVGuideTest, AProgrammesReminderIsOneOffEndingTheNextDay) {
  const TRemindRec r = BuildTVReminder("新闻联播[CCTV-1]", "2024-05-21", "19:00:00");
  EXPECT_EQ(r.ID, "");
  EXPECT_EQ(r.Caption, "新闻联播[CCTV-1]");
  EXPECT_EQ(r.Desc, "");
  EXPECT_EQ(r.StartTime, DT(2024, 5, 21, 19, 0, 0));
  // The start lies ahead of the test's current time and there are no minutes of advance notice, so
  // the alarm falls exactly on the start.
  EXPECT_EQ(r.RemindTime, DT(2024, 5, 21, 19, 0, 0)) << "its next alarm from now";
  // The end is midnight at the close of the programme's day: 21 May plus one day, with no time
  // part.
  EXPECT_EQ(r.EndTime, DT(2024, 5, 22));
  EXPECT_EQ(r.RecurringType, srkNone);
  EXPECT_EQ(r.RecurringNum, 1);
  // An exact match needs a clock that gives the same instant to the builder and to this line.
  EXPECT_EQ(r.LastModifiedTime, Now());
  EXPECT_EQ(r.Params, "");
  EXPECT_EQ(r.WeekN, "");
  EXPECT_FALSE(r.isLunar || r.isFinished || r.isOverdueRemind || r.isEmail || r.isSMS || r.isHaveFinishTime ||
               r.isNoSyncData);
  EXPECT_EQ(r.AheadMinutes, 0);
  EXPECT_EQ(r.AheadType, 0);
  for (const auto& [date, time] : {std::pair{"2024-05-21", "19:00"}, {"21.05.2024", "19:00:00"}, {"", ""}})
    EXPECT_THROW(BuildTVReminder("x", date, time), EConvertError) << date << " " << time;
}

TEST_F(TVGuideTest, AddingAProgrammesReminderStoresItAndListsItWhenItIsToday) {
  // Now is Monday 2024-05-20 14:03:07.
  const int tonight = AddTVReminder("新闻联播", "CCTV-1", "2024-05-20", "19:00:00");
  const int tomorrow = AddTVReminder("焦点访谈", "CCTV-1", "2024-05-21", "19:38:00");
  // A stored reminder's number is above zero, which leaves 0 free to report failure.
  ASSERT_GT(tonight, 0);
  ASSERT_GT(tomorrow, tonight);
  TRemindRec stored;
  g_EventDB->GetRemind(std::to_string(tonight), stored);
  EXPECT_EQ(stored.Caption, "新闻联播[CCTV-1]");
  EXPECT_EQ(stored.StartTime, DT(2024, 5, 20, 19, 0, 0));
  ASSERT_EQ(pending.Count(), 1) << "tomorrow's is not pending today";
  std::string caption;
  // The pending list puts the hour and minute before the stored caption, without the seconds.
  pending.GetCaption(0, caption);
  EXPECT_EQ(caption, "[19:00] 新闻联播[CCTV-1]");

  // BuildTVReminder throws on a date that does not read, while this call turns the failure into 0
  // and leaves the store at two reminders.
  EXPECT_EQ(AddTVReminder("x", "CCTV-1", "2024-13-01", "19:00:00"), 0) << "a date that does not read";
  EXPECT_EQ(g_EventDB->RemindCount(), 2);
  g_EventDB = nullptr;
  EXPECT_EQ(AddTVReminder("x", "CCTV-1", "2024-05-20", "19:00:00"), 0) << "no store";
}

class FetchProgramsTest : public TVServiceTest {};

TEST_F(FetchProgramsTest, TheChannelsDayIsAskedForAndStored) {
  // The day is not an argument: the download reads it from this global and sends it as the "today"
  // parameter.
  g_TVDay = "2024-05-21";
  EXPECT_TRUE(FetchTVPrograms("湖南卫视"));
  EXPECT_TRUE(g_TVFetchOK);
  const std::vector<fake::TLoggedRequest> requests = service.Requests(kQueryPrograms);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Method, "GET");
  EXPECT_EQ(requests[0].Params, (std::vector<std::pair<std::string, std::string>>{{"channelName", "湖南卫视"},
                                                                                  {"today", "2024-05-21"}}));
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"湖南卫视|2024-05-21|08:00:00|动画大放映|周二",
                                                    "湖南卫视|2024-05-21|12:00:00|湖南新闻|周二",
                                                    "湖南卫视|2024-05-21|19:30:00|新闻大求真|周二",
                                                    "湖南卫视|2024-05-21|20:10:00|金鹰独播剧场|周二"}));
  EXPECT_TRUE(FetchTVPrograms("湖南卫视"));
  EXPECT_EQ(StoredRows().size(), 4u) << "a second download adds no rows";
}

// A reply without programmes ends the page's wait (g_TVFetchOK false); a
// failed download leaves the flag as it was.
TEST_F(FetchProgramsTest, AFailedDownloadStoresNothing) {
  // The first programme is good and the second has a one-digit hour, so this reply would leave one
  // row if it were not stored as a whole.
  const std::string badStart = ProgrammeReply({{"2024-05-21 19:00:00", "a"}, {"2024-05-21 7:00:00", "b"}});
  const struct {
    const char* name;
    std::string channel;
    std::function<void()> fault;
    // The flag expected afterwards. It drops to false when there are no programmes, on an error
    // status and on a closed connection; it stays true when a reply arrives but does not read.
    bool fetchOK;
  } cases[] = {
      {"no programmes", "CCTV-9", [] {}, false},
      {"an error status", "CCTV-1", [&] { service.FailWith(kQueryPrograms, 500); }, false},
      {"a closed connection", "CCTV-1", [&] { service.Close(kQueryPrograms); }, false},
      {"a bad start", "CCTV-1", [&] { service.Answer(kQueryPrograms, badStart); }, true},
      {"no document", "CCTV-1", [&] { service.Answer(kQueryPrograms, "<html>busy"); }, true},
  };
  g_TVDay = "2024-05-21";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's fault must go before the next is set, or it would still shape the
    // answer.
    service.ClearFaults();
    c.fault();
    // Reset for each case, since an earlier one may have left it false and hidden whether this one
    // changes it.
    g_TVFetchOK = true;
    EXPECT_FALSE(FetchTVPrograms(c.channel));
    EXPECT_EQ(g_TVFetchOK, c.fetchOK);
    EXPECT_TRUE(StoredRows().empty());
  }
}

TEST_F(FetchProgramsTest, TheChannelDownloadRunsOnTheGUIThreadAfterwards) {
  g_TVChannel = "CCTV-1";
  g_TVDay = "2024-05-26";
  g_TVFetchOK = true;
  // The call returns before any request is made; channel and day come from the globals set above.
  // The work runs only once the event loop turns, which the wait below does until the day's five
  // rows are stored.
  TRunThread::Execute();
  EXPECT_TRUE(service.Requests().empty()) << "not at once";
  // Stops the test on a timeout, because the lines below take the first request and the first row.
  ASSERT_TRUE(ProcessEventsUntil([&] { return StoredRows().size() == 5; }));
  EXPECT_EQ(service.Requests(kQueryPrograms).at(0).Param("today"), "2024-05-26");
  EXPECT_EQ(StoredRows().front(), "CCTV-1|2024-05-26|07:00:00|朝闻天下|周日");
  EXPECT_TRUE(g_TVFetchOK);
}

}  // namespace
