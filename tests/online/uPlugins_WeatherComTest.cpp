/*
 * Checks how an XML weather feed is requested, parsed and stored as sections of an ini cache, and
 * when that cache must stay untouched. Tests of the whole path point the global g_WeatherComServer
 * at a local HTTP peer and then call GetWeatherComPlugins with a parameter string naming the cache
 * file and the city. Tests of the parsing alone hand XML text straight to ParseWeatherComXml. The
 * server address is shared by the whole program, so it must be set before the fetch and put back
 * after the test.
 */
#include "online/uPlugins_WeatherCom.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "online/wkNetWeatherBase.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherPagesSupport.h"

namespace {

class WeatherComTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a later test does not inherit the address of a peer that is
  // gone.
  void TearDown() override { g_WeatherComServer = saved_; }

  // Serves Body as the feed of CityCode CHXX0008.
  void Serve(const std::string& Body, int Status = 200) {
    peer_.Page("/weather/local/CHXX0008", Body, Status);
    peer_.Start();
    // An empty path gives the bare server address; the code under test appends the path and the
    // query itself.
    g_WeatherComServer = peer_.Url("");
  }
  // The city code must match the path registered in Serve, otherwise the peer has no page for the
  // request.
  std::string Params() const { return "WeatherInfoFile=" + Cache() + ";CityCode=CHXX0008"; }
  std::string Cache() const { return dir_ / "WeatherInfo.ini"; }

  TempDir dir_;
  THttpPeer peer_;

 private:
  // Initialised while the fixture is built, before a test body can call Serve, so it holds the
  // address from before the test.
  std::string saved_ = g_WeatherComServer;
};

TEST(WeatherComIconToConditionTest, EveryCodeHasItsCondition) {
  struct Case {
    std::vector<std::string> codes;
    std::string name;
  };
  // The last row holds what must not be recognised. "3x" begins with the known code 3 but gives NA
  // and not ShowerHeavy, so the whole text has to be a number.
  const std::vector<Case> cases = {
      {{"0", "3", "4", "17", "35"}, "ShowerHeavy"},
      {{"1", "2"}, "Shower"},
      {{"5"}, "SnowRainMix"},
      {{"6", "18"}, "Hail"},
      {{"7"}, "RainIcy"},
      {{"8"}, "RainIcyLight"},
      {{"9"}, "RainLight"},
      {{"10"}, "RainIcyHeavy"},
      {{"11"}, "Rain"},
      {{"12", "39", "40"}, "RainHeavy"},
      {{"13"}, "SnowLight"},
      {{"14"}, "Snow"},
      {{"15"}, "Snowflakes"},
      {{"16", "41", "42"}, "SnowHeavy"},
      {{"19"}, "Dust"},
      {{"20"}, "Fog"},
      {{"21"}, "Haze"},
      {{"22"}, "Smoke"},
      {{"23", "24"}, "Windy"},
      {{"25"}, "Frigid"},
      {{"26"}, "Cloudy"},
      {{"27"}, "Night_CloudyMostly"},
      {{"28"}, "CloudyMostly"},
      {{"29"}, "Night_CloudyPartly"},
      {{"30", "44"}, "CloudyPartly"},
      {{"31", "33"}, "Night_Clear"},
      {{"32"}, "Sunny"},
      {{"34"}, "CloudyLightPartly"},
      {{"36"}, "SunnyHot"},
      {{"37", "38"}, "Lightening"},
      {{"43"}, "SnowWindy"},
      {{"45"}, "Night_Rain"},
      {{"46"}, "Night_Snow"},
      {{"47"}, "Night_Thunderstorms"},
      {{"48", "-1", "abc", "", "3x"}, "NA"},
  };
  size_t codes = 0;
  for (const Case& c : cases)
    for (const std::string& code : c.codes) {
      EXPECT_EQ(WeatherComIconToCondition(code), c.name) << code;
      // The bool adds 0 or 1. Only codes made of digits count, and 48 is left out as the first
      // number past the range, so dropping one code from the table gives 47 instead of 48.
      codes += code.find_first_not_of("0123456789") == std::string::npos && !code.empty() && code != "48";
    }
  EXPECT_EQ(codes, 48u) << "the table names each code 0..47 once";
}

TEST_F(WeatherComTest, TheFeedIsFetchedWithOneNumberAndFillsTheCache) {
  Serve(WeatherPage("feed.xml"));
  ASSERT_TRUE(GetWeatherComPlugins(Params()));
  ASSERT_EQ(peer_.Requests().size(), 1u);
  std::smatch query;
  // Kept in a named string because the smatch holds iterators into it, and these are still read
  // after the match.
  const std::string target = peer_.Requests()[0].Target;
  ASSERT_TRUE(std::regex_match(target, query,
                               std::regex(R"(/weather/local/CHXX0008\?cc=\*&dayf=10&par=(\d{1,4})&prod=xoap&key=(\d{1,4})&unit=m)")))
      << target;
  // The pattern accepts any one to four digits in par and key separately; this line demands that
  // both carry the same number.
  EXPECT_EQ(query[1], query[2]);

  EXPECT_EQ(win::TIniFile(Cache()).ReadInteger("system", "DayNums", 0), 10);
  TWeatherInfo info;
  // Reading back through the loader checks that the keys written are the ones the loader looks
  // for.
  LoadWeatherCache(Cache(), info);
  // Times count in days, so 1.0 / 1440 allows a difference of one minute.
  EXPECT_NEAR(info.LastUpdate, Now(), 1.0 / 1440);
  EXPECT_EQ(info.Today.Lsup, "10/5/08 1:00 PM Local Time");
  EXPECT_EQ(info.Today.Tmp, 22);
  EXPECT_EQ(info.Today.flik, 21);
  EXPECT_EQ(info.Today.desc, "Partly Cloudy");
  EXPECT_EQ(ConditionName(info.Today.wType), "CloudyPartly");
  EXPECT_EQ(info.Today.bar, (TBarometer{"1015.9", "steady"}));
  EXPECT_EQ(info.Today.hmid, 43);
  EXPECT_DOUBLE_EQ(info.Today.vis, 10.0);
  EXPECT_EQ(info.Today.uv, (TUltraviolet{5, "Moderate"}));
  EXPECT_EQ(info.Today.dewp, -2);
  const win::TIniFile ini(Cache());
  EXPECT_EQ(ini.ReadString("Today", "Wind_Speed", ""), "11");
  // The level is worked out from the speed, so the expected value goes through the same conversion
  // and does not repeat its thresholds here.
  EXPECT_EQ(ini.ReadString("Today", "Wind_Level", ""), std::to_string(MilePerHourToWindLevel(11)));
  EXPECT_EQ(ini.ReadString("Today", "Wind_Direction", ""), "ssw");

  // Day 0: no high ("N/A"), a day part without text or wind speed.
  const TDayInfo& d0 = info.Days[0];
  EXPECT_EQ(d0.hi, DEF_NULLVALUE);
  EXPECT_EQ(d0.low, 12);
  // The feed has one day part for the daylight hours, and it fills both am and pm, so the two must
  // agree.
  for (const TDayPartInfo* part : {&d0.am, &d0.pm}) {
    EXPECT_EQ(ConditionName(part->wType), "CloudyPartly");
    EXPECT_EQ(part->Desc, "");
    EXPECT_EQ(part->Wind, TWind());
    EXPECT_EQ(part->ppcp, 0);
    EXPECT_EQ(part->hmid, 0);
  }
  EXPECT_EQ(ConditionName(d0.night.wType), "Night_CloudyPartly");
  EXPECT_EQ(d0.night.Desc, "Partly Cloudy");
  EXPECT_EQ(d0.night.Wind, (TWind{"nnw", std::to_string(MilePerHourToWindLevel(8)), 8}));
  EXPECT_EQ(d0.night.ppcp, 10);
  EXPECT_EQ(d0.night.hmid, 52);
  // Day 1: a calm night without a speed.
  EXPECT_EQ(info.Days[1].hi, 24);
  EXPECT_EQ(ConditionName(info.Days[1].am.wType), "Sunny");
  EXPECT_EQ(info.Days[1].pm.Wind, (TWind{"nw", std::to_string(MilePerHourToWindLevel(14)), 14}));
  // The direction "calm" is kept without a speed. With no speed there is no level either, which
  // differs from a speed of 0, where the level is 0.
  EXPECT_EQ(info.Days[1].night.Wind, (TWind{"calm", "", DEF_NULLVALUE}));
  EXPECT_EQ(ConditionName(info.Days[2].night.wType), "Night_Rain");
  EXPECT_EQ(info.Days[4].low, 9);
  // A day the feed does not fill loads as a default TDayInfo, although DayNums says 10.
  EXPECT_EQ(info.Days[5], TDayInfo());
  // No value stands for a missing one.
  EXPECT_EQ(ReadBytes(Cache()).find("=-1\r"), std::string::npos);
  EXPECT_EQ(ReadBytes(Cache()).find("N/A"), std::string::npos);
}

TEST_F(WeatherComTest, MissingValuesAreLeftOutAndAWordEndsTheCurrentConditions) {
  struct Case {
    std::string name, xml, today, day0;
  };
  // N/A and a word are treated differently in the current conditions. N/A skips one value and
  // reading goes on, so uv_Desc=Low is still written in the third row. A word where a number
  // belongs ends the section: after "Unlimited" neither uv nor dewp is stored, though both are
  // valid, while Tmp and hmid from before it stay. An unknown icon such as 99 gives no wType.
  const std::vector<Case> cases = {
      {"a word for the visibility",
       "<weather><cc><tmp>5</tmp><hmid>80</hmid><vis>Unlimited</vis><uv><i>3</i><t>Low</t></uv><dewp>1</dewp></cc>"
       "</weather>",
       "Tmp=5\nhmid=80\n", ""},
      {"a word for the temperature", "<weather><cc><lsup>now</lsup><tmp>warm</tmp><hmid>80</hmid></cc></weather>",
       "lsup=now\n", ""},
      {"N/A and missing values",
       "<weather><cc><tmp>N/A</tmp><flik>n/a</flik><t>N/A</t><icon>99</icon><wind><s>N/A</s><t>N/A</t></wind>"
       "<uv><t>Low</t></uv></cc></weather>",
       "uv_Desc=Low\n", ""},
      {"names without regard to case", "<WEATHER><CC><TMP>3</TMP><Icon>32</Icon></CC></WEATHER>",
       "Tmp=3\nwType=Sunny\n", ""},
      {"a night without wind speed",
       "<weather><dayf><day d=\"0\"><hi>4</hi><low>N/A</low>"
       "<part p=\"d\"><icon>32</icon><wind><s>N/A</s><t>N/A</t></wind><ppcp>N/A</ppcp></part>"
       "<part p=\"n\"><icon>31</icon><wind><t>CALM</t></wind></part></day></dayf></weather>",
       "", "hi=4\nam_wType=Sunny\npm_wType=Sunny\nnight_wType=Night_Clear\nnight_Wind_Direction=calm\n"},
      {"a calm night", "<weather><dayf><day d=\"0\"><part p=\"n\"><wind><s>0</s></wind></part></day></dayf></weather>",
       "", "night_Wind_Speed=0\nnight_Wind_Level=0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without an old file, the section text can come from this row alone.
    DeleteFile(Cache());
    ASSERT_TRUE(ParseWeatherComXml(c.xml, Cache()));
    EXPECT_EQ(SectionText(Cache(), "Today"), c.today);
    EXPECT_EQ(SectionText(Cache(), "Day0"), c.day0);
    EXPECT_EQ(win::TIniFile(Cache()).ReadInteger("system", "DayNums", 0), 10);
  }
}

TEST_F(WeatherComTest, AReplyWithoutWeatherLeavesTheCacheAsItWas) {
  // The old LastUpdate is part of the comparison: a failed fetch must not make the cache look
  // fresh.
  const std::string old = "[system]\r\nLastUpdate=40000\r\nDayNums=3\r\n[Day0]\r\nhi=7\r\n";
  struct Case {
    std::string name, reply;
    int status;
  };
  // Day numbers run from 0 to 9, so a feed whose one day is d="10" has nothing to store and counts
  // as a failure. The last row sends the complete feed with status 500, so there the status
  // decides.
  const std::vector<Case> cases = {
      {"empty", "", 200},
      {"blank", " \r\n ", 200},
      {"not XML", "<html><body>busy", 200},
      {"no weather in it", "<weather><head><ut>C</ut></head></weather>", 200},
      {"days out of range", "<weather><dayf><day d=\"10\" t=\"x\"><hi>1</hi></day></dayf></weather>", 200},
      {"an error status", WeatherPage("feed.xml"), 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A peer for each row replaces the one in the fixture, since the same path needs another reply
    // each time. TearDown still restores the server address.
    THttpPeer peer;
    peer.Page("/weather/local/CHXX0008", c.reply, c.status);
    peer.Start();
    g_WeatherComServer = peer.Url("");
    WriteBytes(Cache(), old);
    EXPECT_FALSE(GetWeatherComPlugins(Params()));
    EXPECT_EQ(peer.Requests().size(), 1u);
    EXPECT_EQ(ReadBytes(Cache()), old);
  }
}

TEST_F(WeatherComTest, ANewFeedLeavesNothingOfTheOldWeather) {
  // Each seeded key has its own fate. Tmp is replaced by 22. The night speed of Day1 must go
  // because the new feed has a calm night without a speed, and Day7 goes because the feed has no
  // such day. Own is not a weather section and must survive.
  WriteBytes(Cache(), "[Today]\r\nTmp=30\r\nvis=2\r\n[Day1]\r\nnight_Wind_Speed=5\r\n[Day7]\r\nhi=3\r\n[Own]\r\nx=1\r\n");
  ASSERT_TRUE(ParseWeatherComXml(WeatherPage("feed.xml"), Cache()));
  const win::TIniFile ini(Cache());
  EXPECT_EQ(ini.ReadString("Today", "Tmp", ""), "22");
  EXPECT_FALSE(ini.ValueExists("Day1", "night_Wind_Speed"));
  EXPECT_FALSE(ini.SectionExists("Day7"));
  EXPECT_EQ(ini.ReadString("Own", "x", ""), "1");
}

TEST(WeatherComPrefixTest, EveryPrefixOfTheFeedWritesNothingOrWhatItHolds) {
  const std::string feed = WeatherPage("feed.xml");
  // ParseWeatherComXml has one form for a cache path and one for a writer. The lambda picks the
  // writer form, which a bare function name could not do.
  const auto parse = [](const std::string& Page, TWeatherCacheWriter& Out) { return ParseWeatherComXml(Page, Out); };
  // An XML feed cut short is no document: only the whole one parses.
  const size_t end = feed.rfind("</weather>") + std::string("</weather>").size();
  // A prefix that reaches end already holds the complete document and lacks just some of the bytes
  // after the closing tag. The lengths from end to size - 1 make size - end such prefixes: with a
  // single newline after the tag, exactly one.
  EXPECT_EQ(ExpectPrefixesParseWhatTheyHold(feed, parse), feed.size() - end);
}

}  // namespace
