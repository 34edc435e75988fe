/*
 * Checks the way from an HTML forecast page to day sections in an ini cache, from the inside out.
 * The lookup of weather codes is tested alone, then the page parser, which fills a
 * TWeatherCacheWriter that is either asked directly or committed to a temporary file. The fetching
 * function is run against a local HTTP peer with an old cache in place, so that a refused page can
 * be told from a written one. The last test feeds the parser pages that are cut short.
 */
#include "online/uPlugins_WeatherComCn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/wkNetWeatherBase.h"
#include "platform/win/Profile.h"
#include "tests/HttpPeer.h"
#include "tests/TestSupport.h"
#include "tests/online/WeatherPagesSupport.h"

namespace {

TEST(WeatherCodeToNameTest, EveryCodeHasItsDayAndNightConditionAndDescription) {
  struct Case {
    std::string code, day, night, desc;
  };
  // Codes 0 to 28 are known. "07" gives the same row as "7", so a leading zero from a picture name
  // does no harm. The values 29 and -1 lie just outside the range; like text and an empty code
  // they give NA with an empty description.
  const std::vector<Case> cases = {
      {"0", "Sunny", "Night_Clear", "Fair"},
      {"1", "CloudyPartly", "Night_CloudyPartly", "Mostly Cloudy"},
      {"2", "Cloudy", "Night_CloudyMostly", "Cloudy"},
      {"3", "LighteningLight", "Night_Thunderstorms", "Thunder"},
      {"4", "Lightening", "Night_Thunderstorms", "Thundershowers"},
      {"5", "Thunderstorms", "Night_Thunderstorms", "Thunderstorm"},
      {"6", "SnowRainMix", "Night_Snow", "Sleet"},
      {"7", "RainLight", "Night_Rain", "Light Rain"},
      {"8", "Rain", "Night_Rain", "Rain"},
      {"9", "RainHeavy", "Night_Rain", "Heavy Rain"},
      {"10", "ShowerLight", "Night_Rain", "Showers"},
      {"11", "Shower", "Night_Rain", "Showers"},
      {"12", "ShowerHeavy", "Night_Rain", "Heavy Showers"},
      {"13", "SnowWindy", "Night_Snow", "Snow Shower"},
      {"14", "SnowLight", "Night_Snow", "Light Snow"},
      {"15", "Snow", "Night_Snow", "Snow"},
      {"16", "SnowHeavy", "Night_Snow", "Heavy Snow"},
      {"17", "Snowflakes", "Night_Snow", "Heavy Snow"},
      {"18", "Fog", "NA", "Fog"},
      {"19", "Hail", "Night_Snow", "Haze"},
      {"20", "Dust", "NA", "Haze"},
      {"21", "RainLight", "Night_Rain", "小雨-中雨"},
      {"22", "Rain", "Night_Rain", "中雨-大雨"},
      {"23", "RainHeavy", "Night_Rain", "大雨-暴雨"},
      {"24", "RainIcy", "Night_Rain", "RainIcy"},
      {"25", "RainIcyHeavy", "Night_Rain", "RainIcyHeavy"},
      {"26", "SnowLight", "Night_Snow", "Flurries"},
      {"27", "Snow", "Night_Snow", "Snow"},
      {"28", "SnowHeavy", "Night_Snow", "Heavy Snow"},
      {"07", "RainLight", "Night_Rain", "Light Rain"},
      {"29", "NA", "NA", ""},
      {"-1", "NA", "NA", ""},
      {"abc", "NA", "NA", ""},
      {"", "NA", "NA", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Both outputs start with a value no row expects, so a lookup that returns early on an unknown
    // code without setting them fails here.
    std::string desc = "old", name = "old";
    WeatherCodeToName(c.code, desc, false, name);
    EXPECT_EQ(name, c.day);
    EXPECT_EQ(desc, c.desc);
    // The night call starts from the day's results: the name must be replaced while the
    // description stays the same. Code 18 goes from Fog to NA and still reads "Fog".
    WeatherCodeToName(c.code, desc, true, name);
    EXPECT_EQ(name, c.night);
    EXPECT_EQ(desc, c.desc);
  }
}

TEST(WeathercomcnPageTest, TheForecastPageGivesEightDays) {
  TWeatherCacheWriter out;
  ASSERT_TRUE(ParseWeathercomcnPage(WeatherPage("forecast.html"), out));
  struct Case {
    std::string section, key, value;
  };
  // DayNums is 7 although the sections run from Day0 to Day7, so it equals the last index here and
  // not the number of sections.
  const std::vector<Case> cases = {
      {"system", "DayNums", "7"},
      {"Day0", "hi", "31"},
      {"Day0", "low", "22"},
      {"Day0", "am_wType", "CloudyPartly"},
      {"Day0", "pm_desc", "Mostly Cloudy"},
      {"Day0", "night_wType", "Night_CloudyMostly"},
      {"Day0", "night_desc", "Cloudy"},
      {"Day0", "am_Wind_Direction", "北风3-4级"},
      {"Day0", "pm_Wind_Direction", "北风3-4级"},
      {"Day1", "hi", "28"},
      {"Day1", "low", "19"},
      {"Day1", "pm_Wind_Direction", "南风"},
      // A high below the low: the two change places.
      {"Day2", "hi", "8"},
      {"Day2", "low", "3"},
      {"Day2", "am_Wind_Direction", "无风向"},
      {"Day3", "am_wType", "Fog"},
      {"Day3", "night_desc", "Fog"},
      {"Day4", "am_desc", "小雨-中雨"},
      {"Day4", "night_wType", "Night_Rain"},
      {"Day5", "am_Wind_Direction", "北风4-5级"},
      {"Day5", "low", "-6"},
      {"Day7", "hi", "25"},
  };
  for (const Case& c : cases) EXPECT_EQ(out.Value(c.section, c.key), c.value) << c.section << " " << c.key;
  // The level keys must exist and be empty, even where the direction text holds a level, as in
  // "北风3-4级". The text is not split.
  for (const char* level : {"am_Wind_Level", "pm_Wind_Level", "night_Wind_Level"}) {
    EXPECT_TRUE(out.Has("Day0", level));
    EXPECT_EQ(out.Value("Day0", level), "");
  }
  // The night name of fog is NA, and NA is left out instead of stored. The description is still
  // written, which the Day3 row above checks.
  EXPECT_FALSE(out.Has("Day3", "night_wType")) << "fog has no night form";
  EXPECT_FALSE(out.Has("Day8", "hi")) << "the walk ends after the eighth day";
  EXPECT_FALSE(out.Has("Day8", "am_wType"));
}

TEST(WeathercomcnPageTest, LinesMissingAtTheEndOfThePageGiveNoValues) {
  // One day needs a d picture and an n picture. The d picture fills both am and pm, the n picture
  // fills night, and "00" is read as code 0: Sunny by day, Night_Clear by night.
  const std::string picture = "<img src=\"/m/i/icon_weather/42x30/d00.gif\"><img src=\"/m/i/icon_weather/42x30/n00.gif\">";
  struct Case {
    std::string name, page, day0;
  };
  // The section is compared as one string, so the order of its keys counts too. The second row has
  // its temperatures two lines below the pictures and gives hi=-2 and low=-9. In the third a lone
  // "5℃" gives neither hi nor low, and a picture without digits gives no type or description, yet
  // the day still counts and gets its empty levels.
  const std::vector<Case> cases = {
      {"the picture line alone", picture,
       "am_wType=Sunny\nam_desc=Fair\npm_wType=Sunny\npm_desc=Fair\nnight_wType=Night_Clear\nnight_desc=Fair\n"
       "am_Wind_Level=\npm_Wind_Level=\nnight_Wind_Level=\n"},
      {"temperatures but no wind line", "<p>" + picture + "\r\nx\r\n<em class=\"no_today\">-2℃/ -9℃</em>",
       "am_wType=Sunny\nam_desc=Fair\npm_wType=Sunny\npm_desc=Fair\nnight_wType=Night_Clear\nnight_desc=Fair\n"
       "am_Wind_Level=\npm_Wind_Level=\nnight_Wind_Level=\nhi=-2\nlow=-9\n"},
      {"a picture without its code", "<img src=\"/m/i/icon_weather/42x30/d.gif\">\r\n\r\n<em class=\"no_today\">5℃",
       "am_Wind_Level=\npm_Wind_Level=\nnight_Wind_Level=\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each row keeps the keys of one row out of the section text of the next.
    const TempDir dir;
    TWeatherCacheWriter out;
    ASSERT_TRUE(ParseWeathercomcnPage(c.page, out));
    ASSERT_TRUE(out.Commit(dir / "w.ini"));
    EXPECT_EQ(SectionText(dir / "w.ini", "Day0"), c.day0);
    EXPECT_FALSE(win::TIniFile(dir / "w.ini").SectionExists("Day1"));
  }
}

TEST(WeathercomcnPageTest, TheSiteIsFetchedAndAPageWithoutDaysWritesNothing) {
  const TempDir dir;
  const std::string cache = dir / "WeatherInfo.ini", old = "[Day0]\r\nhi=1\r\n";
  struct Case {
    std::string name, body;
    int status;
    bool written;
  };
  // The 503 row carries the complete good page, so the status alone must cause the refusal.
  const std::vector<Case> cases = {
      {"the forecast page", WeatherPage("forecast.html"), 200, true},
      {"a page without weather pictures", "<html><body>忙</body></html>", 200, false},
      {"an error status", WeatherPage("forecast.html"), 503, false},
      {"an empty page", "", 200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row serves the same path with another body, and a new peer also starts the request
    // count from zero.
    THttpPeer peer;
    peer.Page("/weather/101010100.shtml", c.body, c.status);
    peer.Start();
    WriteBytes(cache, old);
    EXPECT_EQ(ParseWeathercomcnString(peer.Url("/weather/101010100.shtml"), cache), c.written);
    // One request is expected on failure as well: an error status or an empty page is not tried
    // again.
    EXPECT_EQ(peer.Requests().size(), 1u);
    if (c.written) {
      EXPECT_EQ(win::TIniFile(cache).ReadString("Day0", "hi", ""), "31");
      EXPECT_EQ(win::TIniFile(cache).ReadInteger("system", "DayNums", 0), 7);
    } else {
      // The comparison is byte for byte, so even rewriting the same values in another layout would
      // fail.
      EXPECT_EQ(ReadBytes(cache), old);
    }
  }
  EXPECT_FALSE(ParseWeathercomcnString("  ", cache));
}

// Day2 shows why hi is treated apart: the whole page ends with hi 8 and low 3 after the exchange,
// so a cut after the first number can leave 3 as the high.
TEST(WeathercomcnPrefixTest, EveryPrefixOfThePageWritesNothingOrWhatItHolds) {
  const auto parse = [](const std::string& Page, TWeatherCacheWriter& Out) { return ParseWeathercomcnPage(Page, Out); };
  // A day cut between its high and its low cannot know yet that the two change places.
  EXPECT_GT(ExpectPrefixesParseWhatTheyHold(WeatherPage("forecast.html"), parse,
                                            [](const std::string& Key) { return Key == "hi"; }),
            0u);
}

}  // namespace
