#include <gtest/gtest.h>

#include <chrono>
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
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherScript.h"
#include "wkUnits/uInet.h"

namespace {

using namespace std::chrono_literals;

const char* const kWeatherPath = "/Weather.pr.prWeatherWrite.do";

// The service played by a local peer, the clock standing still, a data folder.
class WebServiceTest : public ::testing::Test {
 protected:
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
  void Serve(const std::string& reply, int status = 200) {
    peer_.Page(kWeatherPath, reply, status);
    peer_.Start();
    g_WebURL = "127.0.0.1:" + std::to_string(peer_.Port());
  }

  TempDir dir_;
  THttpPeer peer_;
  TFakeClock clock_{EncodeDate(2026, 12, 16) + EncodeTime(9, 30, 0, 0)};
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
  EXPECT_EQ(SendURL22("http://127.0.0.1:1/"), ServiceErrorReply);
  EXPECT_EQ(ServiceErrorReply, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><error/>");
  // And from a script.
  EXPECT_EQ(RunWeatherScript("begin WriteLn(SendURL22('" + peer_.Url("/page") + "')); end."), gbk + "\n");
}

TEST_F(WebServiceTest, GetXmlWeatherTekoniWritesTheRunsCacheFile) {
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  const std::string cache = dir_ / "Skin/panel.nwi";
  ForceDirectories(dir_ / "Skin");
  {
    const TWeatherRunScope run(cache);
    EXPECT_TRUE(GetXmlWeatherTekoni("北京"));
  }
  ASSERT_EQ(peer_.Requests().size(), 1u);
  EXPECT_EQ(peer_.Requests()[0].Target, std::string(kWeatherPath) + "?cityName=%E5%8C%97%E4%BA%AC");
  // Only the run's own file.
  EXPECT_FALSE(FileExists(dir_ / "WeatherInfo.ini"));

  const win::TIniFile ini(cache);
  EXPECT_EQ(ini.ReadString("system", "DayNums", ""), "3");
  EXPECT_EQ(ini.ReadString("system", "LastUpdate", ""), FloatToStr(clock_.Now()));
  struct Day {
    std::string section, amType, nightType, amDesc, nightDesc, wind, hi, low, hmid, sunrise, sunset;
  };
  const std::vector<Day> days = {
      {"Day0", "CloudyMostly", "Night_Clear", "多云", "晴", "北风3-4级", "5", "-6", "40", "07:29", "16:52"},
      {"Day1", "RainLight", "RainLight", "小雨", "小雨", "微风", "7", "-2", "65", "07:30", "16:52"},
      {"Day2", ConditionName(wcNA), "Night_Clear", "冻雨", "晴", "东南风", "9", "0", "70", "07:30", "16:53"},
  };
  for (const Day& d : days) {
    SCOPED_TRACE(d.section);
    EXPECT_EQ(ini.ReadString(d.section, "am_wType", "?"), d.amType);
    EXPECT_EQ(ini.ReadString(d.section, "pm_wType", "?"), d.amType);
    EXPECT_EQ(ini.ReadString(d.section, "night_wType", "?"), d.nightType);
    EXPECT_EQ(ini.ReadString(d.section, "am_desc", "?"), d.amDesc);
    EXPECT_EQ(ini.ReadString(d.section, "pm_desc", "?"), d.amDesc);
    EXPECT_EQ(ini.ReadString(d.section, "night_desc", "?"), d.nightDesc);
    EXPECT_EQ(ini.ReadString(d.section, "am_Wind_Direction", "?"), d.wind);
    EXPECT_EQ(ini.ReadString(d.section, "pm_Wind_Direction", "?"), d.wind);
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
  LoadWeatherCache(cache, info);
  EXPECT_EQ(info.DayNums, 3);
  EXPECT_EQ(info.Days[0].hi, 5);
  EXPECT_EQ(info.Days[0].low, -6);
  EXPECT_EQ(info.Days[0].am.wType, ConditionCode("CloudyMostly"));
  EXPECT_EQ(info.Days[0].night.Desc, "晴");
  EXPECT_EQ(info.Days[2].hi, 9);
}

TEST_F(WebServiceTest, GetXmlWeatherTekoniOutsideARunWritesNothing) {
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  EXPECT_FALSE(GetXmlWeatherTekoni("北京"));
  EXPECT_TRUE(peer_.Requests().empty());
  EXPECT_FALSE(FileExists(dir_ / "WeatherInfo.ini"));
  // A panel script is no run either.
  EXPECT_EQ(RunWeatherScript("begin WriteLn(GetXmlWeatherTekoni('北京')); end."), "False\n");
  EXPECT_FALSE(FileExists(dir_ / "WeatherInfo.ini"));
}

TEST_F(WebServiceTest, GetXmlWeatherTekoniFromAPlugInsScript) {
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  const std::string cache = dir_ / "run.ini";
  const TWeatherRunScope run(cache);
  EXPECT_EQ(RunWeatherScript("begin WriteLn(GetXmlWeatherTekoni('北京')); end."), "True\n");
  EXPECT_EQ(win::TIniFile(cache).ReadString("Day1", "am_desc", ""), "小雨");
}

TEST_F(WebServiceTest, AReplyWithoutWeatherWritesNothingAndFails) {
  struct Case {
    std::string name, reply;
    int status;
  };
  const std::vector<Case> cases = {
      {"error root", "<?xml version=\"1.0\"?><error/>", 200},
      {"no weather", "<tekoni><other/></tekoni>", 200},
      {"not xml", "<html><body>busy", 200},
      {"empty", "", 200},
      {"server error", "<tekoni><weather high=\"1\"/></tekoni>", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THttpPeer peer;
    peer.Page(kWeatherPath, c.reply, c.status);
    peer.Start();
    g_WebURL = "127.0.0.1:" + std::to_string(peer.Port());
    const std::string cache = dir_ / "none.ini";
    const TWeatherRunScope run(cache);
    EXPECT_FALSE(GetXmlWeatherTekoni("city"));
    EXPECT_EQ(peer.Requests().size(), 1u);
    EXPECT_FALSE(FileExists(cache));
  }
}

TEST_F(WebServiceTest, ACacheFileThatCannotBeWrittenFails) {
  Serve(ReadBytes(TestDataFile("online/TekoniWeather.xml")));
  const TWeatherRunScope run(dir_ / "no such folder/run.ini");
  EXPECT_FALSE(GetXmlWeatherTekoni("北京"));
  EXPECT_EQ(peer_.Requests().size(), 1u);
}

TEST_F(WebServiceTest, AReplyInGbkAndALongReplyAreRead) {
  std::string reply = "<?xml version=\"1.0\" encoding=\"GB2312\"?><tekoni>";
  for (int i = 0; i < 12; ++i) reply += "<weather day_desc=\"晴\" high=\"" + std::to_string(i) + "\" low=\"0\"/>";
  Serve(reply + "</tekoni>");
  const std::string cache = dir_ / "long.ini";
  const TWeatherRunScope run(cache);
  EXPECT_TRUE(GetXmlWeatherTekoni("a b&c"));
  EXPECT_EQ(peer_.Requests()[0].Target, std::string(kWeatherPath) + "?cityName=a%20b%26c");
  const win::TIniFile ini(cache);
  // The cache holds ten days.
  EXPECT_EQ(ini.ReadString("system", "DayNums", ""), "10");
  EXPECT_EQ(ini.ReadString("Day9", "hi", ""), "9");
  EXPECT_EQ(ini.ReadString("Day0", "am_desc", ""), "晴");
  EXPECT_FALSE(ini.SectionExists("Day10"));
}

TEST_F(WebServiceTest, RunScopesNestAndEndWithTheirThread) {
  EXPECT_EQ(RunningWeatherCacheFile(), "");
  {
    const TWeatherRunScope outer("a.ini");
    EXPECT_EQ(RunningWeatherCacheFile(), "a.ini");
    std::string seen = "unset";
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

}  // namespace
