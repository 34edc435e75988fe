// The weather placeholders over a fixed clock and a fixture record, the
// translation of condition and wind words from fixture tables in a language
// folder and its English fall-back, the city-code tables of each kind of
// source, and the day summary of hints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QWidget>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "online/uWeatherGlobals.h"
#include "online/uWeatherMacros.h"
#include "panels/uReplaceMacros.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

// A TDateTime counts days, with the time of day as the fraction, so date and time are simply
// added. Without a time the result is midnight.
TDateTime DT(int y, int m, int d, int h = 0, int n = 0) { return EncodeDate(y, m, d) + EncodeTime(h, n, 0, 0); }

struct TCity {
  const char* Name;
  double Latitude, Longitude;  // north and west positive
};
// Both cities with a positive eastern longitude on common maps have it negated here; a lost sign
// would move noon by hours.
constexpr TCity kBeijing{"北京", 39.90, -116.40};
constexpr TCity kBerlin{"Berlin", 52.52, -13.40};
constexpr TCity kTromso{"Tromso", 69.65, -18.96};

// The code under test reads much global state: paths, language name, clock, message table,
// coordinate lookup and run state. SetUp replaces each of these and TearDown undoes it, so that no
// test depends on the one before. The dictionary files are left to each test; at the start both
// language folders are empty.
class WeatherMacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: TearDown puts the three values back by index.
    saved_ = {g_AppPath, g_LangPath, g_LangName};
    g_AppPath = dir_.Path();
    g_LangPath = dir_ / "Lang/Chinese/";
    g_LangName = "chinese";
    // Both folders must exist before a test writes its tables into them.
    ForceDirectories(g_LangPath);
    ForceDirectories(English());
    InstallClock(&clock_);
    TStringList lines;
    for (const char* line : {"rsTomorrow=明天",
                             "rsSearchWeather=正在查询天气...",
                             "NW_Day=白天",
                             "NW_Morning=上午",
                             "NW_Afternoon=下午",
                             "NW_Night=夜间",
                             "NW_Wind=风",
                             "rsHigh=最高",
                             "rsLow=最低",
                             "<#C_Date>=日期",
                             "<#C_Tmp>=温度",
                             "<#C_Humidity>=湿度",
                             "<#C_Ppcp>=降水概率",
                             "<#C_SunRise>=日出",
                             "<#C_SunSet>=日落",
                             "rsColon=：",
                             "rsWindDirection=风向",
                             "rsWindLevel=风力",
                             "rsMoon_Phase=月相",
                             "rsMoon_Fullmoon=满月",
                             "rsMoon_WaningGibbous=亏凸月",
                             "rsMoon_WaxingGibbous=盈凸月"})
      lines.Add(line);
    table_ = std::make_unique<TwkMsgLangRes>(&owner_, false, lines);
    InstallMessageTable(table_.get());
    savedCoordinates_ = g_CityCoordinates;
    // An unknown city leaves both outputs untouched, which is how a test gets a city without
    // coordinates.
    g_CityCoordinates = [](double& Latitude, double& Longitude, const std::string& City) {
      for (const TCity& c : {kBeijing, kBerlin, kTromso})
        if (City == c.Name) {
          Latitude = c.Latitude;
          Longitude = c.Longitude;
        }
    };
    // A value outside 1 to 99 means that no run is going on; otherwise the city name would be
    // replaced by the searching message.
    g_WeatherRunState = -2;
  }
  void TearDown() override {
    g_CityCoordinates = savedCoordinates_;
    // The table and the clock are members of this fixture, so the global pointers to them must go
    // before it is destroyed.
    InstallMessageTable(nullptr);
    InstallClock(nullptr);
    g_AppPath = saved_[0];
    g_LangPath = saved_[1];
    g_LangName = saved_[2];
    g_WeatherRunState = -2;
    // TZ belongs to the whole process, so a zone set by one test would otherwise shift the local
    // times of the next.
    unsetenv("TZ");
    tzset();
  }

  std::string English() const { return dir_ / "Lang/English/"; }
  void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library take over the changed variable at once; not every local time function
    // reads it again by itself.
    tzset();
  }
  // The condition table, enciphered as the program ships it.
  void WriteDescTable(const std::string& Folder, const std::string& Lines) {
    // An ASSERT leaves only this helper: the calling test is marked as failed but runs on.
    ASSERT_TRUE(EncryptTextToFile(Folder + "WeatherDesc.ini", Lines, g_DataPassPhrase));
  }
  // Date 0 stands for the day of the installed clock.
  std::string Expand(const std::string& Text, TDateTime Date = 0) { return ReplaceWeatherMacros(Text, info_, Date); }

  TempDir dir_;
  TFakeClock clock_{DT(2024, 5, 20, 14)};  // a Monday afternoon
  QWidget owner_;
  std::unique_ptr<TwkMsgLangRes> table_;
  std::array<std::string, 3> saved_;
  std::function<void(double&, double&, const std::string&)> savedCoordinates_;
  // A fresh record holds "no data" marks and not zeros, so numbers that a test leaves alone expand
  // to nothing.
  TWeatherInfo info_;
};

// The marker is "<#" with nothing in between. The high is set to 30, so a placeholder replaced by
// mistake would show in the text.
TEST_F(WeatherMacrosTest, TextWithoutMacroMarkerComesBackAsItIs) {
  info_.Days[0].hi = 30;
  for (const std::string text : {"", "plain 0TmpHigh", "<0TmpHigh>", "<!Run=x>", "< #0TmpHigh>"})
    EXPECT_EQ(Expand(text), text);
}

// Temperatures can be negative, so -3 and 0 are shown as values, and "no data" needs a mark of its
// own. For percentages -1 is that mark. The fixture's clock stands at 14:00, which is why the
// day's figures are set in the pm part. An unknown name such as "<#1Tmp>" stays in the text as it
// is.
TEST_F(WeatherMacrosTest, NumbersAreEmptyWithoutData) {
  struct Case {
    const char* text;
    std::function<void(TWeatherInfo&)> set;
    const char* expected;
  };
  const Case cases[] = {
      {"[<#0TmpHigh>]", [](TWeatherInfo&) {}, "[]"},
      {"[<#0TmpHigh>]", [](TWeatherInfo& i) { i.Days[0].hi = -3; }, "[-3]"},
      {"[<#0tmphigh>]", [](TWeatherInfo& i) { i.Days[0].hi = 0; }, "[0]"},
      {"[<#9TmpLow>]", [](TWeatherInfo& i) { i.Days[9].low = -12; }, "[-12]"},
      {"[<#0_Ppcp>]", [](TWeatherInfo& i) { i.Days[0].pm.ppcp = -1; }, "[]"},
      {"[<#0_Ppcp>]", [](TWeatherInfo& i) { i.Days[0].pm.ppcp = 40; }, "[40]"},
      {"[<#3_Humidity>]", [](TWeatherInfo& i) { i.Days[3].pm.hmid = 75; }, "[75]"},
      {"[<#0Tmp>|<#0TmpLike>|<#0Humidity>]", [](TWeatherInfo&) {}, "[||]"},
      {"[<#0Tmp>|<#0TmpLike>|<#0Humidity>]",
       [](TWeatherInfo& i) {
         i.Today.Tmp = -5;
         i.Today.flik = -9;
         i.Today.hmid = -1;
       },
       "[-5|-9|]"},
      // The current-day fields belong to day 0 only.
      {"[<#1Tmp>]", [](TWeatherInfo& i) { i.Today.Tmp = 20; }, "[<#1Tmp>]"},
  };
  for (const Case& c : cases) {
    // Starts each case from an empty record, or a value set by an earlier case would fill a field
    // that should be blank.
    info_ = TWeatherInfo();
    c.set(info_);
    EXPECT_EQ(Expand(c.text), c.expected) << c.text;
  }
}

// Names match in any case. The second copy keeps its own spelling, which shows that it was passed
// over and not replaced by the same text. The line break is "\n\r", in that order.
TEST_F(WeatherMacrosTest, OnlyTheFirstCopyIsReplacedButEveryLineBreak) {
  info_.Days[0].hi = 25;
  EXPECT_EQ(Expand("<#0TmpHigh> <#0TMPHIGH>"), "25 <#0TMPHIGH>");
  EXPECT_EQ(Expand("a<#C_CR>b<#c_cr>c"), "a\n\rb\n\rc");
}

// The clock says Monday 20 May, so day 6 is Sunday the 26th and day 9 is the 29th. In the DateL
// form only day 1 becomes the word for tomorrow; day 0 is written as a date like the others. From
// 30 December two days on is 1-1, across the year's end.
TEST_F(WeatherMacrosTest, DateWords) {
  struct Case {
    const char* text;
    TDateTime date;
    std::string expected;
  };
  const Case cases[] = {
      {"<#0Date>|<#1Date>|<#9Date>", 0, "5-20|5-21|5-29"},
      {"<#0DateW>|<#1DateW>|<#6DateW>", 0, "星期一|星期二|星期日"},
      {"<#1DateL>|<#2DateL>|<#0DateL>", 0, "明天|" + MonthDayText(5, 22, false) + "|" + MonthDayText(5, 20, false)},
      // The days count from the caller's date.
      {"<#0Date>|<#2Date>", DT(2024, 12, 30, 9), "12-30|1-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, c.date), c.expected) << c.text;
}

// Every hour tried outside the afternoon takes the am part, even 21:00 and 3:00. Description,
// wind, rain chance and humidity all switch together, while the night description has a
// placeholder of its own and does not depend on the hour.
TEST_F(WeatherMacrosTest, TheCurrentPartIsTheAfternoonOnlyInTheAfternoon) {
  TDayInfo& day = info_.Days[0];
  // The last two numbers are the rain chance and the humidity. In the wind, the text "2" is what
  // gets shown and not the 3 behind it.
  day.am = {0, "Morning sun", {"N", "2", 3}, 10, 50};
  day.pm = {0, "Afternoon rain", {"S", "4", 7}, 80, 90};
  day.night.Desc = "Night fog";
  const std::string text = "<#0DayDesc>|<#0Desc_Wind>|<#0_Ppcp>|<#0_Humidity>|<#0NightDesc>";
  struct Case {
    int hour;
    const char* expected;
  };
  const Case cases[] = {
      {14, "Afternoon rain|S4|80|90|Night fog"},
      {21, "Morning sun|N2|10|50|Night fog"},
      {3, "Morning sun|N2|10|50|Night fog"},
      {9, "Morning sun|N2|10|50|Night fog"},
  };
  // English puts the level straight behind the direction without captions, so the expected text is
  // just "S4".
  g_LangName = "english";
  // The table must exist even without entries: with no table at all the level would be left out
  // and only "S" would come back.
  WriteBytes(English() + "WeatherWindDesc.ini", "[setting]\r\n");
  for (const Case& c : cases) {
    clock_.Set(DT(2024, 5, 20, c.hour));
    EXPECT_EQ(Expand(text), c.expected) << c.hour;
  }
  // The clock now stands at 9:00, yet the afternoon text appears: placeholders that name a part
  // ignore the hour.
  EXPECT_EQ(Expand("<#0Desc_Morning>|<#0Desc_Afternoon>|<#0Desc_Night>"), "Morning sun|Afternoon rain|Night fog");
}

TEST_F(WeatherMacrosTest, WindIsEmptyWithoutDirection) {
  info_.Days[2].am.Wind.Level = "3";
  EXPECT_EQ(Expand("[<#2Desc_Wind>]"), "[]");
}

// A run counts as going on from 1 to 99. The limits 0 and 100 lie outside and show the name again.
TEST_F(WeatherMacrosTest, CityNameOrSearchingWhileARunGoesOn) {
  info_.City.Name = "北京";
  struct Case {
    int state;
    const char* expected;
  };
  const Case cases[] = {
      {-2, "北京"}, {0, "北京"}, {1, "正在查询天气..."}, {50, "正在查询天气..."}, {99, "正在查询天气..."},
      {100, "北京"}};
  for (const Case& c : cases) {
    g_WeatherRunState = c.state;
    EXPECT_EQ(Expand("<#City>"), c.expected) << c.state;
  }
}

// Captions carry no day number and need no weather data. Several are stored under the placeholder
// itself as their key, such as "<#C_Date>", others under a separate name such as NW_Day.
TEST_F(WeatherMacrosTest, CaptionsAreTheMessages) {
  EXPECT_EQ(Expand("<#C_Day>|<#C_AM>|<#C_PM>|<#C_Night>|<#C_Wind>|<#C_High>|<#C_Low>"),
            "白天|上午|下午|夜间|风|最高|最低");
  EXPECT_EQ(Expand("<#C_Date>|<#C_Tmp>|<#C_Humidity>|<#C_Ppcp>|<#C_SunRise>|<#"
                   "C_SunSet>"),
            "日期|温度|湿度|降水概率|日出|日落");
}

// --- sun times ---

int Minutes(const std::string& HhMm) {
  if (HhMm.size() != 5 || HhMm[2] != ':') return -1;
  return StrToIntDef(HhMm.substr(0, 2), -1000) * 60 + StrToIntDef(HhMm.substr(3), -1000);
}

// The date is left at 0 in the call, so the day comes from the clock and the offset from the zone.
// Berlin's noon shows the change of offset: 12:05 in winter, 13:08 in summer.
TEST_F(WeatherMacrosTest, SunTimesAreInTheLocalTimeOfTheDate) {
  struct Case {
    const char* zone;
    TCity city;
    TDateTime date;
    int rise, transit, set;  // local minutes of the day, published tables
  };
  // In these zone texts the sign is reversed: "CST-8" is eight hours ahead of UTC. The Berlin text
  // carries its own summer time rule, so no zone database is needed.
  const Case cases[] = {
      {"CST-8", kBeijing, DT(2024, 6, 21, 10), 4 * 60 + 46, 12 * 60 + 15, 19 * 60 + 46},
      // Summer and winter time of one zone.
      {"CET-1CEST,M3.5.0,M10.5.0/3", kBerlin, DT(2024, 6, 21, 10), 4 * 60 + 43, 13 * 60 + 8, 21 * 60 + 33},
      {"CET-1CEST,M3.5.0,M10.5.0/3", kBerlin, DT(2024, 12, 21, 10), 8 * 60 + 15, 12 * 60 + 5, 15 * 60 + 54},
  };
  for (const Case& c : cases) {
    UseZone(c.zone);
    info_.City.Name = c.city.Name;
    clock_.Set(c.date);
    const std::string text = Expand("<#0_SunRise>|<#0_SunTransit>|<#0_SunSet>");
    // Three times of five characters and two bars make 17, and the times start at 0, 6 and 12. The
    // test stops here on another length, as cutting a shorter text could throw.
    ASSERT_EQ(text.size(), 17u) << text;
    EXPECT_NEAR(Minutes(text.substr(0, 5)), c.rise, 3) << c.zone << " " << text;
    EXPECT_NEAR(Minutes(text.substr(6, 5)), c.transit, 3) << c.zone << " " << text;
    EXPECT_NEAR(Minutes(text.substr(12, 5)), c.set, 3) << c.zone << " " << text;
  }
}

// A time that cannot be had becomes an empty text, and the placeholders after it are still
// replaced, as the final 1 shows.
TEST_F(WeatherMacrosTest, SunTimeThatCannotBeComputedIsEmpty) {
  UseZone("CET-1");
  info_.Days[0].hi = 1;
  clock_.Set(DT(2024, 12, 21, 12));
  info_.City.Name = kTromso.Name;  // polar night
  EXPECT_EQ(Expand("[<#0_SunRise>][<#0_SunSet>]<#0TmpHigh>"), "[][]1");
  // Tromso lies 3.96 degrees east of the zone's meridian at 15 degrees. At 4 minutes a degree the
  // sun is about 16 minutes early, and some 2 more in late December: about 11:42.
  EXPECT_NEAR(Minutes(Expand("<#0_SunTransit>")), 11 * 60 + 42, 3) << "the sun still passes its highest point";
  info_.City.Name = "Atlantis";  // no coordinates
  EXPECT_EQ(Expand("[<#0_SunRise>][<#0_SunTransit>]<#0TmpHigh>"), "[][]1");
}

// --- condition words ---

TEST_F(WeatherMacrosTest, WithoutTableTheConditionStaysInItsOwnCase) {
  EXPECT_EQ(TranslateWeatherDesc("AM Clouds / PM Sun"), "AM Clouds / PM Sun");
  info_.Days[0].am.Desc = "Sunny";
  EXPECT_EQ(Expand("<#0Desc_Morning>"), "Sunny");
}

// The text is split at slashes, commas and "and". In each phrase the modifiers are taken off and
// put in front, and what is left is looked up as a whole. "Light Rain Early" gives the word for
// "early", then the entry "light rain". Blanks between the parts disappear.
TEST_F(WeatherMacrosTest, ConditionsAreTranslatedPhraseByPhrase) {
  // Keys are in lower case while the conditions are not, so the lookup ignores case. The entries
  // "am" and "and" are traps for "Steam Fog" and "Sandstorm", which contain those letters.
  WriteDescTable(g_LangPath,
                 "am=上午\r\npm=下午\r\nclouds=多云\r\nsun=晴\r\nrain="
                 "雨\r\nsnow=雪\r\nand=和\r\nearly=早些时候\r\n"
                 "late=晚些时候\r\nshowers=阵雨\r\nscattered=零星\r\nfew="
                 "少量\r\nisolated=局部\r\npartial=部分\r\n"
                 "fog=雾\r\nin the "
                 "vicinity=附近\r\nt-storms=雷雨\r\nsandstorm=沙尘暴\r\nsteam "
                 "fog=蒸汽雾\r\n"
                 "light rain=小雨\r\nwind=风\r\nblank=  \r\n");
  struct Case {
    const char* desc;
    const char* expected;
  };
  // "Sunny" shows that an entry for a part of a word, here "sun", is not used for the longer word.
  const Case cases[] = {
      {"AM Clouds / PM Sun", "上午多云/下午晴"},
      {"Sunny", "Sunny"},  // no entry: the source text
      {"Rain", "雨"},
      {"Rain and Snow", "雨和雪"},
      {"Rain, Snow", "雨,雪"},
      {"Rain / Snow, Fog", "雨/雪,雾"},
      {"Showers Early", "早些时候阵雨"},
      {"Rain Late", "晚些时候雨"},
      {"Scattered T-Storms", "零星雷雨"},
      {"Few Showers", "少量阵雨"},
      {"Isolated T-Storms", "局部雷雨"},
      {"Partial Fog", "部分雾"},
      {"Fog in the Vicinity", "附近雾"},
      {"Light Rain Early", "早些时候小雨"},
      {"Blank", "Blank"},  // a blank value: the source text
      // Modifiers and "and" only as whole words.
      {"Sandstorm", "沙尘暴"},
      {"Steam Fog", "蒸汽雾"},
      {"Sandstorm and Wind", "沙尘暴和风"},
      // A modifier at the end of its phrase keeps the condition.
      {"Showers PM", "下午阵雨"},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateWeatherDesc(c.desc), c.expected) << c.desc;
  // NightDesc and Desc_Night are two names for one text, and both go through the translation.
  info_.Days[1].night.Desc = "AM Clouds / PM Sun";
  EXPECT_EQ(Expand("<#1NightDesc>|<#1Desc_Night>"), "上午多云/下午晴|上午多云/下午晴");
}

// The two words differ when the table lacks them: "PM" vanishes, while "and" stays and keeps its
// blanks, which the translated word does not have.
TEST_F(WeatherMacrosTest, ModifierWithoutEntryAddsNothingAndAndWithoutEntryStaysEnglish) {
  WriteDescTable(g_LangPath, "rain=雨\r\nsnow=雪\r\n");
  EXPECT_EQ(TranslateWeatherDesc("PM Rain"), "雨");
  EXPECT_EQ(TranslateWeatherDesc("Rain and Snow"), "雨 and 雪");
}

// The second table appears after the first lookup and still wins at once, so the choice of folder
// must be made anew on each call and not kept.
TEST_F(WeatherMacrosTest, TheEnglishTableStandsInForAMissingOne) {
  WriteDescTable(English(), "rain=Rain (en)\r\n");
  EXPECT_EQ(TranslateWeatherDesc("rain"), "Rain (en)");
  WriteDescTable(g_LangPath, "rain=雨\r\n");
  EXPECT_EQ(TranslateWeatherDesc("rain"), "雨");
}

// The table read last is kept together with the file's time. The test changes first only the
// bytes, then only the time, then the whole file, to see which of these causes a new reading.
TEST_F(WeatherMacrosTest, TheTableIsReadAgainOnlyWhenTheFileChanges) {
  const std::string file = g_LangPath + "WeatherDesc.ini", other = dir_ / "other.ini";
  WriteDescTable(g_LangPath, "rain=雨A\r\n");
  ASSERT_TRUE(EncryptTextToFile(other, "rain=雨B\r\n", g_DataPassPhrase));
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  // Must come before the file is changed: this call is the one that fills the cache.
  EXPECT_EQ(TranslateWeatherDesc("rain"), "雨A");
  // Other bytes of the same size written in place, the file's time put back:
  // the table read before still counts.
  const std::string changed = ReadBytes(other);
  // Both texts differ in one letter only, so the enciphered files are equally long and the size
  // cannot give the change away.
  ASSERT_EQ(changed.size(), static_cast<size_t>(before.st_size));
  // "r+b" overwrites the existing file without cutting or replacing it.
  std::FILE* f = std::fopen(file.c_str(), "r+b");
  ASSERT_TRUE(f);
  ASSERT_EQ(std::fwrite(changed.data(), 1, changed.size(), f), changed.size());
  // Closing writes out the buffered bytes. It has to come before the time is put back, because a
  // later write would set a new time again.
  std::fclose(f);
  const timespec same[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), same, 0), 0);
  EXPECT_EQ(TranslateWeatherDesc("rain"), "雨A");
  // A new time: read again.
  const timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 5, before.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
  EXPECT_EQ(TranslateWeatherDesc("rain"), "雨B");
  // A new file in its place: read again.
  WriteDescTable(g_LangPath, "rain=雨C\r\n");
  EXPECT_EQ(TranslateWeatherDesc("rain"), "雨C");
}

// --- wind ---

TEST_F(WeatherMacrosTest, WindInChineseAndEnglish) {
  WriteBytes(g_LangPath + "WeatherWindDesc.ini", "[setting]\r\nNW=西北\r\n");
  // The blank behind "Northwest" is there on purpose: it must be trimmed before the level is
  // joined on.
  WriteBytes(English() + "WeatherWindDesc.ini", "[setting]\r\nNW=Northwest \r\nSE=South-east\r\n");
  struct Case {
    const char* language;
    const char* direction;
    const char* level;
    const char* expected;
  };
  const Case cases[] = {
      {"chinese", "NW", "3", "西北风向3风力"},
      {"chinese traditional", "NW", "3", "西北风向3风力"},
      {"chinese", "NW", "", "西北"},
      {"chinese", "SW", "2", "SW风向2风力"},  // no entry: the direction itself
      {"chinese", "", "3", ""},
      {"chinese", "  ", "3", ""},
      {"english", "NW", "3", "Northwest3"},
      {"english", "SE", "", "South-east"},
      {"english", "E", "5", "E5"},
  };
  for (const Case& c : cases) {
    g_LangName = c.language;
    // The folder has to follow the language, since the table is looked for there first; "E5" then
    // comes from a table without that entry.
    g_LangPath = dir_ / (std::string(c.language) == "english" ? "Lang/English/" : "Lang/Chinese/");
    EXPECT_EQ(TranslateWind(c.direction, c.level), c.expected) << c.language << " " << c.direction;
  }
}

// With no table in either folder the level is dropped as well. Once the English folder has one,
// the entry comes from there, but the form still follows the language name: Chinese captions
// around it.
TEST_F(WeatherMacrosTest, WindWithoutTableIsTheDirectionAlone) {
  EXPECT_EQ(TranslateWind("NW", "3"), "NW");
  WriteBytes(English() + "WeatherWindDesc.ini", "[setting]\r\nNW=西北\r\n");
  EXPECT_EQ(TranslateWind("NW", "3"), "西北风向3风力");
}

// --- city codes ---

TEST_F(WeatherMacrosTest, CityCodePerKindOfSource) {
  ASSERT_TRUE(EncryptTextToFile(g_LangPath + "WeatherCOMCityCode.dat", "北京=CHXX0008\r\n上海=CHXX0116\r\n",
                                g_CityCodePassPhrase));
  ASSERT_TRUE(EncryptTextToFile(g_LangPath + "QQCityCode.dat", "北京=125\r\n", g_CityCodePassPhrase));
  // The Berlin value is a pair of coordinates; it must come back whole, with its comma.
  WriteBytes(g_LangPath + "WeatherCityCode.ini", "[stations]\r\n北京=54511\r\nBerlin=52.52,13.40\r\n");
  struct Case {
    const char* city;
    const char* codeType;
    const char* expected;
  };
  const Case cases[] = {
      {"北京", "WeatherCom", "CHXX0008"},
      {"上海", "weathercom", "CHXX0116"},
      {"北京", "QQ", "125"},
      {"上海", "QQ", ""},
      {"北京", "WeatherOnline", "54511"},
      {"Berlin", "OpenMeteo", "52.52,13.40"},
      {"北京", "weathertekoni", "54511"},
      {"北京", "weathercomcn", "54511"},
      {"广州", "WeatherOnline", ""},
      {"", "WeatherOnline", ""},
      {"  ", "QQ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CityCodeLookup(c.city, c.codeType), c.expected) << c.city << " " << c.codeType;
}

// The first two lookups run with no table at all and must not keep the later ones from finding the
// new files. The key "berlin" answers to "Berlin", so city names match in any case.
TEST_F(WeatherMacrosTest, CityCodeFromTheEnglishTablesOrNone) {
  EXPECT_EQ(CityCodeLookup("Berlin", "WeatherOnline"), "");
  EXPECT_EQ(CityCodeLookup("Berlin", "QQ"), "");
  WriteBytes(English() + "WeatherCityCode.ini", "[stations]\r\nBerlin=10382\r\n");
  ASSERT_TRUE(EncryptTextToFile(English() + "QQCityCode.dat", "berlin=7\r\n", g_CityCodePassPhrase));
  EXPECT_EQ(CityCodeLookup("Berlin", "WeatherOnline"), "10382");
  EXPECT_EQ(CityCodeLookup("Berlin", "QQ"), "7");
  EXPECT_EQ(CityCodeLookup("Berlin", "weathertekoni"), "10382");
}

// --- the day summary ---

TEST_F(WeatherMacrosTest, SummaryOfADay) {
  UseZone("CST-8");
  clock_.Set(DT(2024, 6, 21, 9));
  WriteDescTable(g_LangPath, "sunny=晴\r\nrain=雨\r\n");
  WriteBytes(g_LangPath + "WeatherWindDesc.ini", "[setting]\r\nN=北\r\n");
  info_.City.Name = kBeijing.Name;
  TDayInfo& day = info_.Days[1];
  day.low = 18;
  day.hi = 29;
  day.am = {0, "Sunny", {"N", "2", 3}, 20, 45};
  day.pm.Desc = "Rain";
  day.night.Desc = "Clear";
  // The day after the clock's date, matching day 1: the moon is taken for the date that is passed
  // in.
  const TDateTime moonDate = DT(2024, 6, 22, 9);
  // The expected moon text comes from the same placeholders as the summary, so the test checks
  // where it is put and not the phase itself.
  const std::string moon = ReplaceMacros("<#MOON_PHASE_DESC>(<#Moon_Phase_Percent1>%)", moonDate);
  const std::string sun = ReplaceWeatherMacros("<#1_SunRise>|<#1_SunSet>", info_, 0);
  const std::string rise = sun.substr(0, 5), set = sun.substr(6);
  // The sun times in the expected text are computed too, so one of them is checked against a known
  // value; two wrong or blank results could otherwise agree.
  EXPECT_NEAR(Minutes(rise), 4 * 60 + 46, 3);
  EXPECT_EQ(WeatherSummaryText(1, info_, moonDate),
            "日期：明天\n\r温度：18~"
            "29\n\r上午晴\n\r下午雨\n\r夜间Clear\n\r风北风向2风力\n\r湿度45%"
            "\n\r降水概率20%\n\r"
            "月相：" +
                moon + "\n\r日出" + rise + "\n\r日落" + set);
}

}  // namespace
