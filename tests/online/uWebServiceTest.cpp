/*
 * Checks the client of the online service: page fetches, city weather, login, the daily adapter
 * report and finding the city from the IP page. One fixture has a plain HTTP peer give set replies
 * for set paths; the other talks to a fake service that knows users and weather and can be told to
 * fail, close or hold a request. Both point the global addresses, paths and limits at local values
 * and put them back afterwards. Weather calls write solely inside a TWeatherRunScope, and the
 * tests read that run's cache file back as an ini file.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "online/fs_iPubLibRtti.h"
#include "online/uWebService.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherScript.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"

namespace {

using namespace std::chrono_literals;

// The peer wants the leading slash of a request target; the names given to the fake service
// further down have none.
const char* const kWeatherPath = "/Weather.pr.prWeatherWrite.do";

// The service played by a local peer, the clock standing still, a data folder.
class WebServiceTest : public ::testing::Test {
 protected:
  // g_WebURL is saved here but set in Serve, because the port is known only once the peer runs.
  void SetUp() override {
    savedWebURL_ = g_WebURL;
    savedDataPath_ = g_DataPath;
    savedLimit_ = g_HTTPTimeLimit;
    g_HTTPTimeLimit = 5s;
    g_DataPath = dir_.Path();
    InstallClock(&clock_);
  }
  void TearDown() override {
    InstallClock(nullptr);
    g_WebURL = savedWebURL_;
    g_DataPath = savedDataPath_;
    g_HTTPTimeLimit = savedLimit_;
  }
  // The service address is host and port without a scheme, unlike g_MakerSiteURL in the other
  // fixture.
  void Serve(const std::string& reply, int status = 200) {
    peer_.Page(kWeatherPath, reply, status);
    peer_.Start();
    g_WebURL = "127.0.0.1:" + std::to_string(peer_.Port());
  }

  TempDir dir_;
  THttpPeer peer_;
  // The clock does not move, so the LastUpdate value in a cache can be compared exactly.
  TFakeClock clock_{EncodeDate(2026, 12, 16) + EncodeTime(9, 30, 0, 0)};
  // A proxy named in the environment could draw the requests away from the local server.
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};

 private:
  std::string savedWebURL_, savedDataPath_;
  std::chrono::milliseconds savedLimit_{};
};

TEST_F(WebServiceTest, SendURL22GivesTheReplyAsItCame) {
  const std::string gbk = "<p>北京</p>";
  peer_.Page("/page", gbk);
  peer_.Page("/gone", "not here", 404);
  peer_.Start();
  EXPECT_EQ(SendURL22(peer_.Url("/page?a=1")), gbk);
  ASSERT_EQ(peer_.Requests().size(), 1u);
  EXPECT_EQ(peer_.Requests()[0].Method, "GET");
  EXPECT_EQ(peer_.Requests()[0].Target, "/page?a=1");
  EXPECT_EQ(peer_.Requests()[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  // Failures give the error reply.
  EXPECT_EQ(SendURL22(peer_.Url("/gone")), ServiceErrorReply);
  // Nothing is expected to listen on port 1, so this is a refused connection, unlike the 404
  // above, where a server did answer.
  EXPECT_EQ(SendURL22("http://127.0.0.1:1/"), ServiceErrorReply);
  EXPECT_EQ(ServiceErrorReply, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><error/>");
  // And from a script.
  EXPECT_EQ(RunWeatherScript("begin WriteLn(SendURL22('" + peer_.Url("/page") + "')); end."), gbk + "\n");
}

TEST_F(WebServiceTest, EachRequestGetsItsOwnReplyAndAFailureLeavesTheNextOneWorking) {
  const auto savedLimit = g_ServiceTimeLimit;
  // The fixture does not save this limit. The guard puts it back however the test ends.
  const auto restore = qScopeGuard([&] { g_ServiceTimeLimit = savedLimit; });
  g_ServiceTimeLimit = 1s;
  peer_.Page("/a", "reply a");
  peer_.Page("/b", "reply b");
  peer_.Page("/gone", "not here", 404);
  // The peer holds this answer until Release, which this test does not call, so the time limit has
  // to end the request.
  peer_.HeldPage("/never", "too late");
  peer_.Start();
  // Each failure is followed by an address that works. A reply or a broken connection carried over
  // from the failure would show up in the next step.
  const struct {
    std::string url, reply;
  } steps[] = {
      {peer_.Url("/a"), "reply a"},     {peer_.Url("/gone"), ServiceErrorReply},
      {peer_.Url("/b"), "reply b"},     {"http://127.0.0.1:1/", ServiceErrorReply},
      {peer_.Url("/a"), "reply a"},     {peer_.Url("/never"), ServiceErrorReply},  // no answer within the limit
      {peer_.Url("/b"), "reply b"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.url);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SendURL22(step.url), step.reply);
    // The limit is one second; the second one leaves room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  }
}

TEST_F(WebServiceTest, ARequestMadeWhileAnotherWaitsIsAnsweredAtOnce) {
  peer_.Page("/a", "reply a");
  peer_.HeldPage("/held", "held reply");
  peer_.Start();
  std::string inner;
  std::chrono::steady_clock::duration innerTook{};
  // The timer fires while the outer SendURL22 below is waiting, which works because the wait runs
  // the event loop. Its handler then makes a second request from inside the first.
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // Before the held request has reached the peer, the two would not overlap and the test would
    // prove nothing.
    if (peer_.Requests().empty()) return;
    // The inner request runs the event loop too, so a timer still running could fire again and
    // nest yet another request.
    timer.stop();
    const auto start = std::chrono::steady_clock::now();
    inner = SendURL22(peer_.Url("/a"));
    innerTook = std::chrono::steady_clock::now() - start;
    // The outer reply is let go after the inner one is complete. If the inner request had to queue
    // behind the outer, neither could finish before a time limit.
    peer_.Release();
  });
  timer.start(5);
  EXPECT_EQ(SendURL22(peer_.Url("/held")), "held reply");
  EXPECT_EQ(inner, "reply a");
  EXPECT_LT(innerTook, 2s) << "it did not wait for the held one";
}

TEST_F(WebServiceTest, GetXmlWeatherTekoniWritesTheRunsCacheFile) {
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  const std::string cache = dir_ / "Skin/panel.nwi";
  // The folder has to exist first: a cache path in a missing folder makes the call fail, as a
  // later test shows.
  ForceDirectories(dir_ / "Skin");
  {
    const TWeatherRunScope run(cache);
    EXPECT_TRUE(GetXmlWeatherTekoni("北京"));
  }
  ASSERT_EQ(peer_.Requests().size(), 1u);
  // The city goes out as escaped UTF-8, three bytes to a character: E5 8C 97 for the first and E4
  // BA AC for the second.
  EXPECT_EQ(peer_.Requests()[0].Target, std::string(kWeatherPath) + "?cityName=%E5%8C%97%E4%BA%AC");
  // Only the run's own file.
  EXPECT_FALSE(FileExists(dir_ / "WeatherInfo.ini"));

  const win::TIniFile ini(cache);
  EXPECT_EQ(ini.ReadString("system", "DayNums", ""), "3");
  EXPECT_EQ(ini.ReadString("system", "LastUpdate", ""), FloatToStr(clock_.Now()));
  // One type, description and wind stands for morning and afternoon together, so the am and pm
  // keys are checked against the same field.
  struct Day {
    std::string section, amType, nightType, amDesc, nightDesc, wind, hi, low, hmid, sunrise, sunset;
  };
  // Day0 and Day2 show that a clear night has a type of its own, while light rain on Day1 has the
  // same type by day and by night. Day2's weather has no matching type: it is stored as wcNA, yet
  // its description is kept.
  const std::vector<Day> days = {
      {"Day0", "CloudyMostly", "Night_Clear", "多云", "晴", "北风3-4级", "5", "-6", "40", "07:29", "16:52"},
      {"Day1", "RainLight", "RainLight", "小雨", "小雨", "微风", "7", "-2", "65", "07:30", "16:52"},
      {"Day2", ConditionName(wcNA), "Night_Clear", "冻雨", "晴", "东南风", "9", "0", "70", "07:30", "16:53"},
  };
  for (const Day& d : days) {
    SCOPED_TRACE(d.section);
    // The question mark is the answer for a missing key, so it can't be mistaken for a value that
    // is stored empty.
    EXPECT_EQ(ini.ReadString(d.section, "am_wType", "?"), d.amType);
    EXPECT_EQ(ini.ReadString(d.section, "pm_wType", "?"), d.amType);
    EXPECT_EQ(ini.ReadString(d.section, "night_wType", "?"), d.nightType);
    EXPECT_EQ(ini.ReadString(d.section, "am_desc", "?"), d.amDesc);
    EXPECT_EQ(ini.ReadString(d.section, "pm_desc", "?"), d.amDesc);
    EXPECT_EQ(ini.ReadString(d.section, "night_desc", "?"), d.nightDesc);
    EXPECT_EQ(ini.ReadString(d.section, "am_Wind_Direction", "?"), d.wind);
    EXPECT_EQ(ini.ReadString(d.section, "pm_Wind_Direction", "?"), d.wind);
    // The key has to be there with an empty value; leaving it out would give the question mark.
    EXPECT_EQ(ini.ReadString(d.section, "night_Wind_Level", "?"), "");
    EXPECT_EQ(ini.ReadString(d.section, "hi", "?"), d.hi);
    EXPECT_EQ(ini.ReadString(d.section, "low", "?"), d.low);
    EXPECT_EQ(ini.ReadString(d.section, "hmid", "?"), d.hmid);
    EXPECT_EQ(ini.ReadString(d.section, "am_hmid", "?"), d.hmid);
    EXPECT_EQ(ini.ReadString(d.section, "sunrise", "?"), d.sunrise);
    EXPECT_EQ(ini.ReadString(d.section, "sunset", "?"), d.sunset);
  }
  EXPECT_FALSE(ini.SectionExists("Day3"));

  // The weather record reads the file as today's download.
  TWeatherInfo info;
  // The clock still shows the moment of the download, so the file counts as fresh.
  LoadWeatherCache(cache, info);
  EXPECT_EQ(info.DayNums, 3);
  EXPECT_EQ(info.Days[0].hi, 5);
  EXPECT_EQ(info.Days[0].low, -6);
  EXPECT_EQ(info.Days[0].am.wType, ConditionCode("CloudyMostly"));
  EXPECT_EQ(info.Days[0].night.Desc, "晴");
  EXPECT_EQ(info.Days[2].hi, 9);
}

TEST_F(WebServiceTest, GetXmlWeatherTekoniOutsideARunWritesNothing) {
  // A good reply stands ready, so the failure can come only from the missing run.
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  EXPECT_FALSE(GetXmlWeatherTekoni("北京"));
  // The run is checked before the network is used: the service is not even asked.
  EXPECT_TRUE(peer_.Requests().empty());
  EXPECT_FALSE(FileExists(dir_ / "WeatherInfo.ini"));
  // A panel script is no run either.
  EXPECT_EQ(RunWeatherScript("begin WriteLn(GetXmlWeatherTekoni('北京')); end."), "False\n");
  EXPECT_FALSE(FileExists(dir_ / "WeatherInfo.ini"));
}

TEST_F(WebServiceTest, GetXmlWeatherTekoniFromAPlugInsScript) {
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  const std::string cache = dir_ / "run.ini";
  // A run is known only to the thread that opened it, so the script has to run on this thread to
  // find the cache file.
  const TWeatherRunScope run(cache);
  EXPECT_EQ(RunWeatherScript("begin WriteLn(GetXmlWeatherTekoni('北京')); end."), "True\n");
  EXPECT_EQ(win::TIniFile(cache).ReadString("Day1", "am_desc", ""), "小雨");
}

TEST_F(WebServiceTest, AReplyWithoutWeatherWritesNothingAndFails) {
  struct Case {
    std::string name, reply;
    int status;
  };
  // The last reply does hold a weather element, so it is the status 500 that has to make it fail.
  const std::vector<Case> cases = {
      {"error root", "<?xml version=\"1.0\"?><error/>", 200},
      {"no weather", "<tekoni><other/></tekoni>", 200},
      {"not xml", "<html><body>busy", 200},
      {"empty", "", 200},
      {"server error", "<tekoni><weather high=\"1\"/></tekoni>", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new peer for each case, so its log starts empty and the count below belongs to this case.
    THttpPeer peer;
    peer.Page(kWeatherPath, c.reply, c.status);
    peer.Start();
    g_WebURL = "127.0.0.1:" + std::to_string(peer.Port());
    const std::string cache = dir_ / "none.ini";
    const TWeatherRunScope run(cache);
    EXPECT_FALSE(GetXmlWeatherTekoni("city"));
    // A bad reply is not asked for a second time.
    EXPECT_EQ(peer.Requests().size(), 1u);
    EXPECT_FALSE(FileExists(cache));
  }
}

TEST_F(WebServiceTest, ACacheFileThatCannotBeWrittenFails) {
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  const TWeatherRunScope run(dir_ / "no such folder/run.ini");
  EXPECT_FALSE(GetXmlWeatherTekoni("北京"));
  // The reply was fetched and is good; the failure comes afterwards, when the cache can't be
  // written.
  EXPECT_EQ(peer_.Requests().size(), 1u);
}

TEST_F(WebServiceTest, AReplyInGbkAndALongReplyAreRead) {
  std::string reply = "<?xml version=\"1.0\" encoding=\"GB2312\"?><tekoni>";
  // Twelve days whose high equals their index, so the cache shows which days were kept: Day9 holds
  // 9, hence the last two were dropped and not the first.
  for (int i = 0; i < 12; ++i) reply += "<weather day_desc=\"晴\" high=\"" + std::to_string(i) + "\" low=\"0\"/>";
  Serve(reply + "</tekoni>");
  const std::string cache = dir_ / "long.ini";
  const TWeatherRunScope run(cache);
  EXPECT_TRUE(GetXmlWeatherTekoni("a b&c"));
  // A bare ampersand would end the city's name and begin another parameter, so it goes out as %26.
  // The space becomes %20 and not a plus sign.
  EXPECT_EQ(peer_.Requests()[0].Target, std::string(kWeatherPath) + "?cityName=a%20b%26c");
  const win::TIniFile ini(cache);
  // The cache holds ten days.
  EXPECT_EQ(ini.ReadString("system", "DayNums", ""), "10");
  EXPECT_EQ(ini.ReadString("Day9", "hi", ""), "9");
  EXPECT_EQ(ini.ReadString("Day0", "am_desc", ""), "晴");
  EXPECT_FALSE(ini.SectionExists("Day10"));
}

// The current cache file is kept for each thread, and a scope that ends brings back the name it
// found. With a.ini open, an inner b.ini hides it until the inner block closes.
TEST_F(WebServiceTest, RunScopesNestAndEndWithTheirThread) {
  EXPECT_EQ(RunningWeatherCacheFile(), "");
  {
    const TWeatherRunScope outer("a.ini");
    EXPECT_EQ(RunningWeatherCacheFile(), "a.ini");
    std::string seen = "unset";
    // Joined at once, so seen is written before it is read, and the outer scope is still open
    // while the other thread looks.
    std::thread([&seen] { seen = RunningWeatherCacheFile(); }).join();
    EXPECT_EQ(seen, "");
    {
      const TWeatherRunScope inner("b.ini");
      EXPECT_EQ(RunningWeatherCacheFile(), "b.ini");
    }
    EXPECT_EQ(RunningWeatherCacheFile(), "a.ini");
  }
  EXPECT_EQ(RunningWeatherCacheFile(), "");
}

// The client against the fake service: the account state, the settings
// file and the maker's site saved and put back, the clock standing still.
class ServiceClientTest : public ::testing::Test {
 protected:
  // The service has to be started before its address is asked for. The account begins empty and
  // the service counts as reachable; a test that needs anything else sets it itself.
  void SetUp() override {
    service_.Start();
    g_WebURL = service_.Address();
    g_MakerSiteURL = "http://" + service_.Address();
    g_DataPath = dir_.Path();
    g_IniFile = dir_ / "Tandrel.ini";
    g_ServiceTimeLimit = 5s;
    g_ServiceReachable = true;
    SetAccount("", "", "", "", false);
    InstallClock(&clock_);
  }
  void TearDown() override {
    InstallClock(nullptr);
    g_WebURL = saved_.webURL;
    g_MakerSiteURL = saved_.makerSite;
    g_DataPath = saved_.dataPath;
    g_IniFile = saved_.iniFile;
    g_ServiceTimeLimit = saved_.limit;
    g_ServiceReachable = saved_.reachable;
    SetAccount(saved_.nick, saved_.password, saved_.userID, saved_.credit, saved_.vip);
  }
  // Sets the five account globals together, so that no field keeps a value from an earlier case.
  static void SetAccount(const std::string& nick, const std::string& password, const std::string& userID,
                         const std::string& credit, bool vip) {
    g_NickName = nick;
    g_Password = password;
    g_UserID = userID;
    g_LeftCoinCount = credit;
    g_IsVIP = vip;
  }

  TempDir dir_;
  // Built from dir_, so dir_ has to stay declared before it. This also destroys the service before
  // its folder.
  fake::TFakeService service_{dir_.Path()};
  TFakeClock clock_{EncodeDate(2026, 12, 16) + EncodeTime(9, 30, 0, 0)};
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr}, allProxyUpper_{"ALL_PROXY", nullptr};

 private:
  // The initialisers copy the globals while the fixture is constructed, before SetUp changes them.
  // A further global changed there needs a field here and a line in TearDown.
  struct {
    std::string webURL = g_WebURL, makerSite = g_MakerSiteURL, dataPath = g_DataPath, iniFile = g_IniFile;
    std::chrono::milliseconds limit = g_ServiceTimeLimit;
    bool reachable = g_ServiceReachable;
    std::string nick = g_NickName, password = g_Password, userID = g_UserID, credit = g_LeftCoinCount;
    bool vip = g_IsVIP;
  } saved_;
};

const char* const kLogin = "login.action";

TEST_F(ServiceClientTest, LoginReplies) {
  // The fourth argument is the user category, where 2 makes a VIP and 1 does not; the last is the
  // credit.
  service_.AddUser("vip", "pw", "1001", "2", "120");
  service_.AddUser("plain", "pw", "1002", "1", "5");
  struct Case {
    std::string name, nick;
    // Runs just before the login, after the faults and the log of the previous case have been
    // cleared.
    std::function<void()> fault;
    bool ok, vip;
    std::string userID, credit;
  };
  const auto none = [] {};
  const std::vector<Case> cases = {
      {"VIP", "vip", none, true, true, "1001", "120"},
      {"not VIP", "plain", none, true, false, "1002", "5"},
      {"error root", "nobody", none, false, false, "", ""},
      {"empty body", "vip", [&] { service_.Answer(kLogin, ""); }, false, false, "", ""},
      {"not XML", "vip", [&] { service_.Answer(kLogin, "<html><body>busy"); }, false, false, "", ""},
      {"other root", "vip", [&] { service_.Answer(kLogin, "<data><User UserCategory=\"2\"/></data>"); }, false, false,
       "", ""},
      {"an id of 15 MB", "vip",
       [&] {
         // 15728640 digits, far more than the 64 accepted below. The login fails as a whole,
         // although the rest of the reply is in order.
         service_.Answer(kLogin, "<success><User UserCategory=\"2\"/><User UserID=\"" + std::string(15 << 20, '7') +
                                     "\"/><User LeftCoinCount=\"1\"/></success>");
       },
       false, false, "", ""},
      {"a credit longer than its field", "vip",
       [&] {
         // One digit more than the 64 that pass in the next case. A value that is too long is not
         // cut; it fails the login.
         service_.Answer(kLogin, "<success><User UserCategory=\"2\"/><User UserID=\"1\"/><User LeftCoinCount=\"" +
                                     std::string(65, '9') + "\"/></success>");
       },
       false, false, "", ""},
      {"the longest values", "vip",
       [&] {
         service_.Answer(kLogin, "<success><User UserCategory=\"2\"/><User UserID=\"" + std::string(64, '7') +
                                     "\"/><User LeftCoinCount=\"" + std::string(64, '9') + "\"/></success>");
       },
       true, true, std::string(64, '7'), std::string(64, '9')},
      {"status 500", "vip", [&] { service_.FailWith(kLogin, 500); }, false, false, "", ""},
      {"connection closed", "vip", [&] { service_.Close(kLogin); }, false, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.ClearFaults();
    service_.ClearLog();
    c.fault();
    // The VIP flag starts as the opposite of the expected one, so a success has to change it and a
    // failure has to leave it.
    SetAccount("before", "old", "7", "3", !c.vip);
    EXPECT_EQ(ServiceLogin(c.nick, "pw"), c.ok);
    // One request in each case: a closed connection or a server error does not lead to a second
    // try.
    ASSERT_EQ(service_.Requests(kLogin).size(), 1u);
    EXPECT_EQ(service_.Requests(kLogin)[0].Method, "POST");
    // A login takes effect as a whole. When it fails, the nickname, password, id, credit and VIP
    // flag are still those of the account before.
    EXPECT_EQ(g_NickName, c.ok ? c.nick : "before");
    EXPECT_EQ(g_Password, c.ok ? "pw" : "old");
    EXPECT_EQ(g_UserID, c.ok ? c.userID : "7");
    EXPECT_EQ(g_LeftCoinCount, c.ok ? c.credit : "3");
    EXPECT_EQ(g_IsVIP, c.ok ? c.vip : !c.vip);
  }
}

TEST_F(ServiceClientTest, AHeldLoginFailsWithinTheLimit) {
  service_.AddUser("vip", "pw", "1001", "2", "120");
  service_.Hold(kLogin);
  g_ServiceTimeLimit = 1s;
  SetAccount("before", "old", "7", "3", false);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ServiceLogin("vip", "pw"));
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the call really waited for its limit and did not fail at once for
  // another reason. It is a little under one second to allow for coarse timers.
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 2s);
  EXPECT_EQ(g_NickName, "before");
  EXPECT_EQ(g_Password, "old");
  EXPECT_EQ(g_UserID, "7");
}

TEST_F(ServiceClientTest, AReplyWithTwoUsersKeepsTheCredit) {
  // The third User element, which carries the credit, is absent. As the nickname is the same as
  // before, the old credit of 9 stays while id, flag and password are taken over.
  service_.Answer(kLogin, "<success><User UserCategory=\"2\"/><User UserID=\"55\"/></success>");
  SetAccount("same", "old", "7", "9", false);
  EXPECT_TRUE(ServiceLogin("same", "new"));
  EXPECT_TRUE(g_IsVIP);
  EXPECT_EQ(g_UserID, "55");
  EXPECT_EQ(g_LeftCoinCount, "9");
  EXPECT_EQ(g_Password, "new");
}

TEST_F(ServiceClientTest, ALoginAsAnotherUserClearsThePreviousAccount) {
  // A success without any User element. The login counts, but the nickname differs from the one
  // before, so the old id, credit and VIP flag are emptied and do not pass to the new user.
  service_.Answer(kLogin, "<success/>");
  SetAccount("first", "old", "7", "9", true);
  EXPECT_TRUE(ServiceLogin("second", "pw"));
  EXPECT_EQ(g_NickName, "second");
  EXPECT_EQ(g_UserID, "");
  EXPECT_EQ(g_LeftCoinCount, "");
  EXPECT_FALSE(g_IsVIP);
}

TEST_F(ServiceClientTest, APasswordWithSpecialCharactersArrivesIntact) {
  // Each of these characters has a meaning in a form body: an unescaped ampersand would cut the
  // password to its first letter, and a plus sign would arrive as a space.
  const std::string nick = "张三", password = "a&b=c+d#e%f g中文";
  service_.AddUser(nick, password, "42", "2", "1");
  EXPECT_TRUE(ServiceLogin(nick, password));
  const auto requests = service_.Requests(kLogin);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Param("nickName"), nick);
  EXPECT_EQ(requests[0].Param("Password"), password);
  EXPECT_EQ(requests[0].Target, "/login.action");
  EXPECT_EQ(requests[0].ContentType, "application/x-www-form-urlencoded");
  // The ampersand, equals, plus, hash and percent signs become %26, %3D, %2B, %23 and %25, the
  // space becomes %20, and the Chinese characters go out as their UTF-8 bytes.
  EXPECT_EQ(requests[0].Body, "nickName=%E5%BC%A0%E4%B8%89&Password=a%26b%3Dc%2Bd%23e%25f%20g%E4%B8%AD%E6%96%87");
  EXPECT_EQ(g_UserID, "42");
}

TEST(ServiceEscape, KeepsUnreservedAndEncodesTheRestAsUtf8) {
  // Letters, digits and the four signs - . _ ~ stay as they are; the other characters tried here
  // are escaped. Bytes below 16 keep their leading zero, as in %01, since an escape has two
  // digits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {" ", "%20"},
      {"&=+#%", "%26%3D%2B%23%25"},
      {"/?:@;,", "%2F%3F%3A%40%3B%2C"},
      {"*'()!$", "%2A%27%28%29%21%24"},
      {"\x01\n\x7F", "%01%0A%7F"},
      {"中", "%E4%B8%AD"},
      {"a b中c", "a%20b%E4%B8%ADc"},
  };
  for (const auto& [value, escaped] : cases) EXPECT_EQ(ServiceEscape(value), escaped) << value;
}

const char* const kMacPath = "VELLORA.pr.VelloraMacNew.do";

TEST_F(ServiceClientTest, TheAdapterAddressIsReportedOnceADay) {
  const std::string address = "00-1A-2B-3C-4D-5E";
  // The caller's note of the last day reported. The call compares it with today, and after sending
  // sets it to today and writes the same day to the settings file.
  std::string sentDay = "2026-12-15";
  ReportAdapterAddress(address, sentDay);
  const auto requests = service_.Requests(kMacPath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Method, "POST");
  EXPECT_EQ(requests[0].Param("T_VELLORA_MAC/MAC"), address);
  EXPECT_EQ(service_.ReportedAddresses(), std::vector<std::string>{address});
  EXPECT_EQ(sentDay, "2026-12-16");
  EXPECT_EQ(win::TIniFile(g_IniFile).ReadString("system", "SendClientMACAddressTime", ""), "2026-12-16");

  // The same day sends nothing.
  ReportAdapterAddress(address, sentDay);
  EXPECT_EQ(service_.Requests(kMacPath).size(), 1u);
  // The next day sends again.
  clock_.StepSeconds(86400);
  ReportAdapterAddress(address, sentDay);
  EXPECT_EQ(service_.Requests(kMacPath).size(), 2u);
  EXPECT_EQ(sentDay, "2026-12-17");
}

TEST_F(ServiceClientTest, NoReportWithoutAFullAddressOrTheService) {
  std::string sentDay = "2026-12-15";
  // Sixteen characters, one short of the seventeen of a full address with its dashes.
  ReportAdapterAddress("00-1A-2B-3C-4D-5", sentDay);
  ReportAdapterAddress("", sentDay);
  g_ServiceReachable = false;
  ReportAdapterAddress("00-1A-2B-3C-4D-5E", sentDay);
  EXPECT_TRUE(service_.Requests().empty());
  EXPECT_EQ(sentDay, "2026-12-15");
  // No settings file was created, so the day was not noted as done and a later call can still
  // report.
  EXPECT_FALSE(FileExists(g_IniFile));
}

const char* const kIPPage = "Weather.pr.prWeather.do";

// The IP text and the city stand on two separate lines, which the search for the city depends on.
std::string IPLine(const std::string& city) {
  return "<tr><td>您的IP地址是：10.0.0.1</td>\r\n<td class=\"green\">" + city + "</td></tr>\r\n";
}

// The line after one holding the IP text is searched for the green cell, and the city runs from
// there to the closing tags, or to the line's end if they are missing. A later find replaces an
// earlier one even when it yields nothing, and then the default city is given. IP text on the last
// line has no line after it, so it changes nothing.
TEST_F(ServiceClientTest, DetectCityByIP) {
  struct Case {
    std::string name, page, city;
  };
  // Exactly 32 bytes are still accepted. The seventeen Chinese characters take at least 34 bytes
  // and give the default, as do names with a semicolon, equals sign, slash, backslash, angle
  // bracket or control character.
  const std::vector<Case> cases = {
      {"found", "<html>\r\n" + IPLine("广州") + "</html>", "广州"},
      {"the last one wins", IPLine("广州") + IPLine("深圳"), "深圳"},
      {"marker on the last line keeps the city", IPLine("广州") + "您的IP地址是", "广州"},
      {"marker only on the last line", "<html>\r\n您的IP地址是", "北京"},
      {"no marker", "<html><td class=\"green\">广州</td></tr></html>", "北京"},
      {"missing first marker", "您的IP地址是\r\n<td>广州</td></tr>", "北京"},
      {"missing first marker after a city", IPLine("广州") + "您的IP地址是\r\n<td>深圳</td></tr>", "北京"},
      {"missing second marker", "您的IP地址是\r\n<td class=\"green\">广州", "广州"},
      {"line feeds only", "x\n您的IP地址是\n<td class=\"green\">杭州</td></tr>\n", "杭州"},
      {"32 bytes", IPLine(std::string(32, 'a')), std::string(32, 'a')},
      {"over 32 bytes", IPLine("一二三四五六七八九十一二三四五六七"), "北京"},
      {"semicolon", IPLine("a;b"), "北京"},
      {"equals", IPLine("a=b"), "北京"},
      {"slash", IPLine("a/b"), "北京"},
      {"backslash", IPLine("a\\b"), "北京"},
      {"less than", IPLine("a<b"), "北京"},
      {"greater than", IPLine("a>b"), "北京"},
      {"control character", IPLine("a\tb"), "北京"},
      {"empty city", IPLine(""), "北京"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.Answer(kIPPage, c.page);
    // Neither a city from the page nor the default, so the check also shows that the call did set
    // it.
    std::string city = "unset";
    DetectCityByIP(city);
    EXPECT_EQ(city, c.city);
  }
  // The log is not cleared between cases, so this proves one request for each.
  EXPECT_EQ(service_.Requests(kIPPage).size(), cases.size());
  EXPECT_EQ(service_.Requests(kIPPage)[0].Target, "/Weather.pr.prWeather.do");
}

TEST_F(ServiceClientTest, DetectCityByIPReadsTheServicePage) {
  service_.SetIPCity("上海");
  std::string city;
  DetectCityByIP(city);
  EXPECT_EQ(city, "上海");
  service_.SetIPCity("");
  // The variable still holds the city found before, which must not survive a page without one.
  DetectCityByIP(city);
  EXPECT_EQ(city, "北京");
}

TEST_F(ServiceClientTest, AFailedIPPageGivesTheDefaultCity) {
  for (const auto& fault :
       std::vector<std::function<void()>>{[&] { service_.FailWith(kIPPage, 500); }, [&] { service_.Close(kIPPage); }}) {
    // The page itself would give a city, so the default can come only from the fault set next.
    service_.SetIPCity("上海");
    fault();
    std::string city = "unset";
    DetectCityByIP(city);
    EXPECT_EQ(city, "北京");
  }
  // The IP page is fetched from the maker's site, so this address and not g_WebURL has to lead
  // nowhere.
  g_MakerSiteURL = "http://127.0.0.1:1";
  std::string city = "unset";
  DetectCityByIP(city);
  EXPECT_EQ(city, "北京");
}

TEST_F(ServiceClientTest, TheServicesCityWeatherFillsTheRunsCache) {
  // The first text says that one sky turns into another. It is split at the turning word: the part
  // before goes to the day, the part after to the night, as the checks on Day0 show.
  service_.AddCityWeather("北京", 0, {"多云转晴", "北风3-4级", "5", "-6", "40", "07:29", "16:52"});
  service_.AddCityWeather("北京", 1, {"小雨", "微风", "7", "-2", "65", "07:30", "16:52"});
  const std::string cache = dir_ / "run.ini";
  {
    const TWeatherRunScope run(cache);
    EXPECT_TRUE(GetXmlWeatherTekoni("北京"));
    // The service has no weather for this city. The call fails and must leave the first city's
    // cache alone, which is read below.
    EXPECT_FALSE(GetXmlWeatherTekoni("上海"));
  }
  EXPECT_EQ(service_.Requests("Weather.pr.prWeatherWrite.do")[0].Param("cityName"), "北京");
  const win::TIniFile ini(cache);
  EXPECT_EQ(ini.ReadString("system", "DayNums", ""), "2");
  EXPECT_EQ(ini.ReadString("Day0", "am_desc", ""), "多云");
  EXPECT_EQ(ini.ReadString("Day0", "night_desc", ""), "晴");
  EXPECT_EQ(ini.ReadString("Day0", "am_Wind_Direction", ""), "北风3-4级");
  EXPECT_EQ(ini.ReadString("Day1", "low", ""), "-2");
  EXPECT_EQ(ini.ReadString("Day1", "sunset", ""), "16:52");
}

// Counts the keys and mouse presses it receives.
class TInputCounter : public QWidget {
 public:
  int Inputs = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++Inputs; }
  void mousePressEvent(QMouseEvent*) override { ++Inputs; }
};

// The wait inside ServiceLogin runs the event loop, so the timer ticks, but keys and mouse presses
// are put off until the call has returned. Otherwise a user could start something else in the
// middle of a login.
TEST_F(ServiceClientTest, AWaitingRequestRunsTimersButHoldsTheUsersInput) {
  service_.AddUser("vip", "pw", "1001", "2", "120");
  service_.Hold(kLogin);
  TInputCounter widget;
  widget.resize(50, 50);
  widget.show();
  // The value -1 means that the step has not happened yet; the handler below uses it to do each
  // step once.
  int ticks = 0, postedAt = -1, inputsWhileHeld = -1;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    // Waits until the login has reached the service, so that the input arrives in the middle of
    // the request.
    if (service_.Requests(kLogin).empty()) return;
    if (postedAt < 0) {
      // The event queue owns a posted event and deletes it, so nothing is freed here.
      QCoreApplication::postEvent(&widget,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
      QCoreApplication::postEvent(&widget, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      postedAt = ticks;
    } else if (ticks >= postedAt + 5 && inputsWhileHeld < 0) {
      // At least five further ticks have passed, roughly 50 ms, which is time enough for input
      // that was not held back to arrive. The login is let go after the count is taken.
      inputsWhileHeld = widget.Inputs;
      service_.Release();
    }
  });
  timer.start();
  EXPECT_TRUE(ServiceLogin("vip", "pw"));
  timer.stop();
  // Guards against a login that returned before the input was posted; the zero counts below would
  // then mean nothing.
  EXPECT_GE(postedAt, 1);
  EXPECT_GE(ticks, postedAt + 5);
  EXPECT_EQ(inputsWhileHeld, 0);
  // Still nothing after the login has returned: the input comes when the event loop runs again,
  // which the wait below does.
  EXPECT_EQ(widget.Inputs, 0);
  // Delivered once the request is over.
  EXPECT_TRUE(vcl::WaitUntil([&] { return widget.Inputs == 2; }, 5s));
}

TEST(SafeFolderName, KeepsTheNameOneFolder) {
  // Separators, the colon and control characters each become an underscore, and so does a dot at
  // the very start. Dots further in stay, so two dots give an underscore and a dot, which no
  // longer names the parent folder. The byte 5C is a backslash on its own, but as the second half
  // of a double-byte character it has to stay, or the name would be damaged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"张三", "张三"},
      {"a/b", "a_b"},
      {"/", "_"},
      {"a\\b", "a_b"},
      {"c:d", "c_d"},
      {"..", "_."},
      {".hidden", "_hidden"},
      {"a.b..c", "a.b..c"},
      {"a\x01z\x1F\x7F", "a_z__"},
      {"\x95\x5C", "\x95\x5C"},  // a double-byte character ending in 0x5C
      {"a\x95\x5C/", "a\x95\x5C_"},
      {"", "_"},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFolderName(name), safe) << name;
}

TEST_F(ServiceClientTest, UserDataPathIsTheNickNamesFolder) {
  g_NickName = "../张三";
  // The first dot and the slash are replaced and the second dot stays, so the nickname can't lead
  // out of the data folder. The result ends in a slash, ready for a file name.
  EXPECT_EQ(UserDataPath(), dir_.Path() + "_._张三/");
}

TEST_F(ServiceClientTest, InitWebServiceReadsTheRegistrysAddress) {
  win::TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(WebURLRegistryKey, true));
  // A value left in the registry from before would hide whether the address in g_WebURL is kept.
  registry.DeleteValue(WebURLRegistryValue);
  g_WebURL = "built.in.example";
  InitWebService();
  EXPECT_EQ(g_WebURL, "built.in.example");
  // An empty value counts like a missing one and does not wipe out the address already set.
  ASSERT_TRUE(registry.WriteString(WebURLRegistryValue, ""));
  InitWebService();
  EXPECT_EQ(g_WebURL, "built.in.example");

  ASSERT_TRUE(registry.WriteString(WebURLRegistryValue, service_.Address()));
  InitWebService();
  // Removed before the checks, so that the value does not stay behind for other tests.
  registry.DeleteValue(WebURLRegistryValue);
  EXPECT_EQ(g_WebURL, service_.Address());
  // The user is unknown, so the login fails, but the request in the service's log shows that the
  // address from the registry is the one used.
  EXPECT_FALSE(ServiceLogin("nobody", "pw"));
  EXPECT_EQ(service_.Requests(kLogin).size(), 1u);
}

}  // namespace
