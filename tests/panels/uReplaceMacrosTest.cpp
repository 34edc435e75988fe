// The text macros over a fixed clock and fake system figures: the date and
// time, week, lunar, range and countdown, star sign, random, class table,
// volume, uptime, path, moon, sun, disk, processor, memory and network
// macros, and the path requests that wait for the event loop.
#include <gtest/gtest.h>

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panels/uReplaceMacros.h"
#include "panels/uSystemFigures.h"
#include "platform/rtl/SysUtils.h"
#include "tests/panels/FakeSystemFigures.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGanZhi.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkIni.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkSystem.h"

namespace {

// A TDateTime counts days, with the time of day as the fraction, so the two parts can be added:
// noon adds 0.5. Without a time the result is midnight.
TDateTime DT(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
  return EncodeDate(y, m, d) + EncodeTime(h, n, s, 0);
}

// Disk sizes are floating point, so cases can use 25.5 GiB; memory sizes are whole bytes, so cases
// can sit one byte either side of a rounding edge.
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;
constexpr uint64_t kMiB = 1024 * 1024;

struct TBox {
  std::string Msg, Title;
  bool OkCancel;
};

// Keeps message boxes for the tests to inspect and answers them at once, so no test waits for a
// user. Balloons and sounds are dropped.
class RecordingServices : public TAppServices {
 public:
  void ShowBalloon(const std::string&, const std::string&, int) override {}
  void PlaySoundFile(const std::string&) override {}
  void StopSound() override {}
  int MessageBox(const std::string& Msg, const std::string& Title, bool OkCancel) override {
    Boxes.push_back({Msg, Title, OkCancel});
    return 1;
  }
  std::vector<TBox> Boxes;
};

// Puts fakes behind the globals that the macros read. They are installed as pointers into the
// fixture, so TearDown has to remove them before the members are destroyed.
class MacrosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedIniFile_ = g_IniFile;
    // Settings go to a file in the test's own temporary folder, so each test starts without stored
    // values.
    g_IniFile = dir_ / "Tandrel.ini";
    InstallClock(&clock_);
    InstallSystemFigures(&figures_);
    InstallAppServices(&services_);
    TStringList lines;
    const char* const week[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The short names count from Sunday as 0, unlike the week number macro, where Sunday is 7.
    for (int n = 0; n < 7; ++n) lines.Add("rsShortWeek" + std::to_string(n) + "=" + week[n]);
    lines.Add("rsMoon_Newmoon=New moon");
    lines.Add("rsMoon_Fullmoon=Full moon");
    lines.Add("rsMoon_FirstQuarter=First quarter");
    lines.Add("rsWarning=Warning");
    lines.Add("rsIvalidPath_Foobar2000=No foobar2000");
    lines.Add("rsIvalidPath_Winamp=No Winamp");
    table_ = std::make_unique<TwkMsgLangRes>(&owner_, false, lines);
    InstallMessageTable(table_.get());
    savedAsk_ = g_AskOpenFileName;
    // Stands in for the file dialog: it records the request and returns Chosen, which stays empty
    // unless a test sets it and then acts as a cancelled dialog.
    g_AskOpenFileName = [this](const TOpenDialogRequest& Request) {
      Dialogs.push_back(Request);
      return Chosen;
    };
    // The flag is global and may still be set from an earlier test.
    g_CountdownReached = false;
  }
  void TearDown() override {
    g_AskOpenFileName = savedAsk_;
    InstallMessageTable(nullptr);
    InstallAppServices(nullptr);
    InstallSystemFigures(nullptr);
    InstallClock(nullptr);
    g_IniFile = savedIniFile_;
    // Some tests choose a language; clearing it keeps the choice from reaching the next test.
    g_LangName.clear();
  }

  std::string Expand(const std::string& Text, TDateTime D = 0) { return ReplaceMacros(Text, D); }

  TempDir dir_;
  TFakeClock clock_{DT(2024, 5, 20, 14, 5, 9)};  // a Monday
  FakeFigures figures_;
  RecordingServices services_;
  QWidget owner_;
  // Declared after owner_, so it is destroyed first, while the owner it was given still exists.
  std::unique_ptr<TwkMsgLangRes> table_;
  std::string savedIniFile_;
  std::function<std::string(const TOpenDialogRequest&)> savedAsk_;
  std::vector<TOpenDialogRequest> Dialogs;
  std::string Chosen;
};

// Only "<#" opens a macro: "<!" commands and plain tags pass through, and so does a marker with no
// name after it.
TEST_F(MacrosTest, TextWithoutMacroMarkerComesBackAsItIs) {
  for (const std::string text : {"", "plain", "<!Run=editor><!Voice_mute>", "<Day> <C_CR>", "<# "})
    EXPECT_EQ(Expand(text), text);
}

// The break is a line feed followed by a return, in that order. All copies are replaced, whereas
// the date macros replace only the first.
TEST_F(MacrosTest, LineBreakMacroBecomesLineFeedAndReturnEverywhere) {
  EXPECT_EQ(Expand("a<#C_CR>b<#c_cr>c"), "a\n\rb\n\rc");
}

// Year, month and day are not padded, while hour, minute and second have two digits. Noon already
// counts as pm.
TEST_F(MacrosTest, DateAndTimeFields) {
  struct Case {
    TDateTime date;
    std::string text, expected;
  };
  const Case cases[] = {
      {DT(2024, 5, 20, 14, 5, 9), "<#Year>/<#Month>/<#Day> <#Hour>:<#Minute>:<#Second> <#DayAMPM>",
       "2024/5/20 14:05:09 pm"},
      {DT(2024, 1, 2, 9, 5, 9), "<#Year>/<#Month>/<#Day> <#Hour>:<#Minute>:<#Second> <#DayAMPM>",
       "2024/1/2 09:05:09 am"},
      {DT(2024, 1, 2, 12, 0, 0), "<#DayAMPM>", "pm"},
      {DT(2024, 1, 2, 11, 59, 59), "<#dayampm>", "am"},
      // Letter case is free; only the first copy of a macro is replaced.
      {DT(2024, 1, 2), "<#DAY> <#day> <#Day>", "2 <#day> <#Day>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, c.date), c.expected) << c.text;
}

// Without a date the fake clock decides, giving day 20 and hour 14; a given date wins over the
// clock.
TEST_F(MacrosTest, DateZeroMeansNowWhileOtherDatesAreTakenAsGiven) {
  EXPECT_EQ(Expand("<#Day>.<#Hour>"), "20.14");
  EXPECT_EQ(Expand("<#Day>.<#Hour>", DT(2023, 7, 4, 8)), "4.08");
}

// A date that cannot be split into year, month and day must not end the expansion: its own macros
// stay visible, and the class table macro behind them is still replaced.
TEST_F(MacrosTest, DateOutsideTheCalendarLeavesItsMacrosAndTheRestExpands) {
  const TDateTime farAway = 4e6;  // beyond the year 9999
  EXPECT_EQ(Expand("<#Year> <#Week> <#LunarYear> <#Astro_Name> <#ClassTable_X>", farAway),
            "<#Year> <#Week> <#LunarYear> <#Astro_Name> X");
}

TEST_F(MacrosTest, WeekMacros) {
  EXPECT_EQ(Expand("<#Week>|<#WeekNum>|<#WeekShort>", DT(2024, 5, 20)), "星期一|1|Mon");
  // For this Sunday the number is 7, but the short name comes from entry 0 of the message table.
  EXPECT_EQ(Expand("<#Week>|<#WeekNum>|<#WeekShort>", DT(2024, 5, 26)), "星期日|7|Sun");
  EXPECT_EQ(Expand("<#Week>|<#WeekNum>|<#WeekShort>", DT(2024, 5, 25)), "星期六|6|Sat");
}

TEST_F(MacrosTest, LongDateWordsOfTheLanguage) {
  g_LangName = "chinese";
  // Apart from the month, the expected words come from the calendar helpers, so this pins which
  // helper serves which macro and not the wording itself.
  EXPECT_EQ(Expand("<#DayL>|<#MonthL>|<#MonthDayL>|<#DateL>", DT(2024, 5, 20)),
            DayText(20, true) + "|五月|" + MonthDayText(5, 20, true) + "|" + DateText(2024, 5, 20, true));
}

TEST_F(MacrosTest, LunarMacros) {
  // The year is written digit by digit, 2009 as 二〇〇九. The month and day terms are computed from
  // the same date, hour included, that is passed to Expand.
  const TDateTime d = DT(2009, 6, 15, 10);
  TGanZhiIndex ganZhi{};
  GanZhiIndices(d, ganZhi);
  EXPECT_EQ(Expand("<#LunarYear>|<#LunarAnimal>|<#LunarChineseEra>", d), "二〇〇九|牛|己丑");
  EXPECT_EQ(Expand("<#LunarChineseEraMonth>|<#LunarChineseEraDay>|<#LunarMonth>|<#LunarDay>", d),
            GanZhiText(ganZhi.MonthIndex) + "|" + GanZhiText(ganZhi.DayIndex) + "|" + LunarMonthName(d) + "|" +
                LunarDayName(false, d));
}

TEST_F(MacrosTest, DayOfficerByLanguage) {
  const std::string text = "<#Lunar_Ecliptic>|<#Lunar_Ecliptic_Yi>|<#Lunar_Ecliptic_Ji>";
  // Walks forward from 1 May 2024 to the first day with the wanted index. An index that
  // DayOfficerIndex never returns would loop forever.
  auto dayOfOfficer = [](int officer) {
    TDateTime d = DT(2024, 5, 1);
    while (DayOfficerIndex(d) != officer) d += 1;
    return d;
  };
  struct Case {
    std::string language;
    int officer;
    std::string expected;
  };
  // In English or with no language set the macros give empty text and are not left standing, so
  // only the bars remain. The comparison is exact, so tabs and trailing blanks in the expected
  // lists count.
  const Case cases[] = {
      {"English", 6, "||"},
      {"", 1, "||"},
      {"chinese", 6, "执|祈福 祭祀 求子 结婚 立约 建屋 栽种 捕捉|开市 交易 移徙 出行 "},
      {"Chinese", 11, "开|疗病 结婚 交易 入仓 求职\t万事皆吉|破土 安葬 针炙"},
      {"chinese", 10, "收|嫁娶 祭祀 求财 签约 订盟|开市 安床 安葬 入宅 破土\t出行"},
      {"chinese traditional", 6, "執|祈福 祭祀 求子 結婚 立約 膘屋 栽種 捕捉|開市 蝠易 移徙 出行 "},
      {"chinese traditional", 3, "滿|祈福 祭祀 結親 開市 交眢|赴官 上任 嫁娶 服藥 求醫 栽種 動土 遷移"},
  };
  for (const Case& c : cases) {
    g_LangName = c.language;
    EXPECT_EQ(Expand(text, dayOfOfficer(c.officer)), c.expected) << c.language << " " << c.officer;
  }
}

TEST_F(MacrosTest, RangeDayCountsWholeDaysFromNow) {
  struct Case {
    std::string text, expected;
  };
  // The clock's time of day is dropped first: from 14:05:09 on 20 May to midnight on 28 August is
  // less than 100 full days, yet the result is 11 + 30 + 31 + 28 = 100. Past dates give 0, and
  // impossible ones such as 30 February leave the macro.
  const Case cases[] = {
      {"<#Range_Day_2024-05-19>", "0"},
      {"<#Range_Day_2024-05-20>", "0"},
      {"<#Range_Day_2024-08-28> days", "100 days"},
      {"<#range_day_2025-05-20>", "365"},
      {"<#Range_Day_tomorrow>", "<#Range_Day_tomorrow>"},
      {"<#Range_Day_2024-02-30>", "<#Range_Day_2024-02-30>"},
  };
  // Ranges count from the clock, not from the date the text is expanded for.
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, DT(2001, 1, 1)), c.expected) << c.text;
}

TEST_F(MacrosTest, CountdownTakesTheWholeTextWithoutCountdownMacros) {
  struct Case {
    std::string text, expected;
  };
  // The words around a valid countdown vanish with it. A Range target in the past stops at zero,
  // while Memory gives the distance either way: 12:04:08 the day before is 1 day, 2 hours, 1
  // minute and 1 second off. An unreadable target leaves its macro, and the other macros still
  // expand.
  const Case cases[] = {
      {"Left: <#Range_DayTime_2024-05-21 15:06:10> to go", "1天1小时1分1秒"},
      {"<#Range_DayTime_2024-05-20 14:05:10>", "0天0小时0分1秒"},
      {"<#Range_DayTime_2024-05-20 14:05:08>", "0天0小时0分0秒"},
      {"<#Range_DayTime_2025-05-20 14:05:09>", "365天0小时0分0秒"},
      {"<#Range_DayTime_soon> <#Day>", "<#Range_DayTime_soon> 20"},
      {"<#MemoryDayTime_2024-05-19 12:04:08>", "1天2小时1分1秒"},
      {"<#MemoryDayTime_2024-05-21 16:05:09>", "1天2小时0分0秒"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
  // No target above falls on the clock's current second, so the flag must not have been raised.
  EXPECT_FALSE(g_CountdownReached);
}

TEST_F(MacrosTest, CountdownMacrosShowThePartsAndTheRangeMacroGoes) {
  // Once a part macro is present, the surrounding text is kept and the range macro itself becomes
  // empty. Days are not padded, the other parts are.
  EXPECT_EQ(Expand("[<#Range_DayTime_2024-05-25 16:07:09>]<#CountdownDay>d <#CountdownTimeH>:<#CountdownTimeM>:"
                   "<#CountdownTimeS>"),
            "[]5d 02:02:00");
  // The parts may stand before the macro that supplies them; from 14:05:00 on the 10th to now is
  // 10 days and 9 seconds.
  EXPECT_EQ(Expand("<#CountdownDay>-<#CountdownTimeS><#MemoryDayTime_2024-05-10 14:05:00>"), "10-09");
}

TEST_F(MacrosTest, CountdownReachedOnlyInItsOwnSecond) {
  struct Case {
    std::string text;
    bool reached;
  };
  const Case cases[] = {
      {"<#Range_DayTime_2024-05-20 14:05:09>", true},
      {"<#Range_DayTime_2024-05-20 14:05:10>", false},
      {"<#Range_DayTime_2024-05-20 14:05:08>", false},
      {"<#MemoryDayTime_2024-05-20 14:05:09>", false},
  };
  for (const Case& c : cases) {
    // Reset for each case, as an expansion that does not reach its target is not relied on to
    // lower the flag.
    g_CountdownReached = false;
    Expand(c.text);
    EXPECT_EQ(g_CountdownReached, c.reached) << c.text;
  }
  // The clock now reads 14:05:09.5, still inside the target second, so an exact comparison of
  // times would miss it.
  clock_.StepSeconds(0.5);
  g_CountdownReached = false;
  Expand("<#Range_DayTime_2024-05-20 14:05:09>");
  EXPECT_TRUE(g_CountdownReached);
}

TEST_F(MacrosTest, StarSign) {
  // The index counts from Aries as 1, which makes Pisces 12 although it comes earlier in the
  // calendar year.
  EXPECT_EQ(Expand("<#Astro_Index> <#Astro_Name>", DT(2024, 4, 1)), "1 白羊座");
  EXPECT_EQ(Expand("<#Astro_Index> <#Astro_Name>", DT(2024, 3, 1)), "12 双鱼座");
}

TEST_F(MacrosTest, RandomIndexStaysWithinItsBoundsAndFavoursTheLowerOne) {
  struct Case {
    std::string text;
    int low, high;
  };
  // Bounds that are not numbers fall back to 1..10.
  const Case cases[] = {
      {"<#Random_Index(5..10)>", 5, 10},
      {"<#Random_Index(10..20)>", 10, 20},
      {"<#Random_Index(x..y)>", 1, 10},
  };
  for (const Case& c : cases) {
    std::map<int, int> seen;
    // With at most 11 values, 3000 draws give each about 270 on average, enough for all of them to
    // turn up and for the extra weight of the lower bound to show.
    for (int draw = 0; draw < 3000; ++draw) {
      int value = 0;
      // Parsing the whole result also proves that nothing of the macro was left around the number.
      ASSERT_TRUE(TryStrToInt(Expand(c.text), value)) << c.text;
      ASSERT_GE(value, c.low) << c.text;
      ASSERT_LE(value, c.high) << c.text;
      ++seen[value];
    }
    EXPECT_EQ(static_cast<int>(seen.size()), c.high - c.low + 1) << c.text;
    for (const auto& [value, count] : seen) {
      if (value == c.low) continue;
      EXPECT_GT(seen[c.low], count) << c.text << " " << value;
    }
  }
}

TEST_F(MacrosTest, FirstClassTableKeepsItsName) {
  // The macro expands to the name it carries; a second one in the same text is not touched.
  EXPECT_EQ(Expand("<#ClassTable_物理>, <#ClassTable_Math>"), "物理, <#ClassTable_Math>");
}

TEST_F(MacrosTest, VolumeUptimeAndProcessor) {
  // The full scale is 65535, so 32768 is just over half and shows as 50.
  figures_.Volume = 32768;
  // Hours run on past 24 and do not turn into days, and the last 999 milliseconds are cut off, not
  // rounded up.
  figures_.Uptime = ((26 * 60 + 3) * 60 + 4) * 1000 + 999;
  figures_.Cpu = 37;
  EXPECT_EQ(Expand("<#Voice_Values>|<#OSElapsedTime>|<#CPU_Usage>%"), "50|26小时3分4秒|37%");
  figures_.Volume = 65535;
  EXPECT_EQ(Expand("<#Voice_Values>"), "100");
}

TEST_F(MacrosTest, DiskMacrosOfTheFirstDriveNamed) {
  figures_.Disks['C'] = {100 * kGiB, 25.5 * kGiB};
  figures_.Disks['D'] = {8 * kGiB, 7 * kGiB};
  struct Case {
    std::string text, expected;
  };
  // Percent means the used share: drive D has 1 of 8 GiB in use, 12.5 percent. The first drive
  // named sets the letter for the whole text. A drive without figures keeps its macro, and so does
  // a text that ends where the letter should be.
  const Case cases[] = {
      {"<#DISK_C_USED>|<#DISK_C_FREE>|<#DISK_C_TOTAL>|<#DISK_C_PERCENT>", "74.50|25.50|100.00|74"},
      {"<#DISK_C_TOTAL> <#DISK_D_TOTAL>", "100.00 <#DISK_D_TOTAL>"},
      {"<#DISK_D_TOTAL> <#DISK_C_TOTAL>", "8.00 <#DISK_C_TOTAL>"},
      {"<#disk_d_percent>", "12"},  // 12.5 and 74.5 go to the even neighbour
      {"<#DISK_Q_TOTAL>", "<#DISK_Q_TOTAL>"},
      {"<#DISK_", "<#DISK_"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text), c.expected) << c.text;
}

TEST_F(MacrosTest, MemoryMacrosInMebibytes) {
  figures_.Memory.MemoryLoad = 63;
  figures_.Memory.TotalPhys = 8192 * kMiB;
  // One byte below the half rounds down to 3000, while the page file figure below, one byte above
  // it, rounds up to 4001. The used page file is then 10240 less that, 6239.
  figures_.Memory.AvailPhys = 3000 * kMiB + kMiB / 2 - 1;
  figures_.Memory.TotalPageFile = 10240 * kMiB;
  figures_.Memory.AvailPageFile = 4000 * kMiB + kMiB / 2 + 1;
  figures_.Memory.TotalVirtual = 131072 * kMiB;
  figures_.Memory.AvailVirtual = 130000 * kMiB;
  EXPECT_EQ(Expand("<#MEM_TotalPhys>|<#MEM_AvailPhys>|<#MEM_TotalPageFile>|<#MEM_AvailPageFile>|"
                   "<#MEM_UsePageFile>|<#MEM_TotalVirtual>|<#MEM_AvailVirtual>|<#MEM_MemoryLoad>"),
            "8192|3000|10240|4001|6239|131072|130000|63");
  figures_.MemoryReadable = false;
  // When the figures cannot be read the macro stays, so a failure does not pass for a real zero.
  EXPECT_EQ(Expand("<#MEM_TotalPhys>"), "<#MEM_TotalPhys>");
}

TEST_F(MacrosTest, NetworkSampledAtMostOncePerInterval) {
  WriteIniInteger("system", "NETConnectionsIndex", 2);
  const std::string text = "<#NET_Packet_In>|<#NET_Packet_Out>";
  figures_.In = 2048;
  figures_.Out = 1024;
  // The first sample counts from zero, so 2048 bytes show as 2.0 in units of 1024, padded on the
  // left to four places.
  EXPECT_EQ(Expand(text), " 2.0| 1.0");
  EXPECT_EQ(figures_.AskedInterfaces, std::vector<int>{2});

  figures_.In += 5 * 1024 + 512;
  figures_.Out += 10240 * 1024;
  clock_.StepSeconds(0.5);
  EXPECT_EQ(Expand(text), " 2.0| 1.0");  // the last sample is still fresh
  // The date passed in, not the clock, times the sample, and 0.95 seconds are enough for a new
  // one. The figure is the plain increase, 5632 / 1024 = 5.5, and is not divided by the time
  // passed.
  EXPECT_EQ(Expand(text, DT(2024, 5, 20, 14, 5, 9) + 0.95 * OneSecond), " 5.5|10240.0");
  // The expansion half a second after the first must not have asked the interface again.
  EXPECT_EQ(figures_.AskedInterfaces.size(), 2u);

  figures_.InterfaceUp = false;
  EXPECT_EQ(Expand(text, DT(2024, 5, 20, 14, 5, 11)), " 5.5|10240.0");  // a failed sample keeps the figures
  figures_.InterfaceUp = true;
  figures_.In = 100;  // counters that went back count as nothing
  EXPECT_EQ(Expand(text, DT(2024, 5, 20, 14, 5, 13)), " 0.0| 0.0");
}

TEST_F(MacrosTest, NetworkInterfaceDefaultsToTheSettingsDefault) {
  Expand("<#NET_Packet_In>");
  // Nothing is stored in this test's settings, so interface 0 is asked.
  EXPECT_EQ(figures_.AskedInterfaces, std::vector<int>{0});
}

TEST_F(MacrosTest, MoonMacros) {
  // New moon 2024-04-08 18:21 and full moon 2024-04-23 23:49 (UT, the
  // tests' zone).
  EXPECT_EQ(Expand("<#Moon_Phase>|<#MOON_PHASE_DESC>|<#Moon_Phase_Percent>", DT(2024, 4, 8, 18, 21)), "0|New moon|0");
  EXPECT_EQ(Expand("<#Moon_Phase>|<#MOON_PHASE_DESC>|<#Moon_Phase_Percent>", DT(2024, 4, 23, 23, 49)),
            "15|Full moon|100");
  // First quarter 2024-04-15 19:13: about half lit, shown with two decimals at most.
  const std::string percent = Expand("<#Moon_Phase_Percent1>", DT(2024, 4, 15, 19, 13));
  double value = 0;
  ASSERT_TRUE(TryStrToFloat(percent, value)) << percent;
  EXPECT_NEAR(value, 50, 2);
  // A value with at most two decimals becomes a whole number when multiplied by 100, as 50.25
  // becomes 5025.
  EXPECT_DOUBLE_EQ(value * 100, static_cast<double>(static_cast<int64_t>(value * 100 + 0.5)));
  EXPECT_EQ(Expand("<#MOON_PHASE_DESC>", DT(2024, 4, 15, 19, 13)), "First quarter");
}

// Turns "04:46" into 286. Anything else, such as a macro left in place, gives -1, which lies
// outside the range the sun tests accept.
int Minutes(const std::string& hhmm) {
  int h = 0, m = 0;
  if (hhmm.size() != 5 || hhmm[2] != ':' || !TryStrToInt(hhmm.substr(0, 2), h) || !TryStrToInt(hhmm.substr(3), m))
    return -1;
  return h * 60 + m;
}

TEST_F(MacrosTest, SunTimesAtTheCityInChinaTime) {
  const TDateTime solstice = DT(2024, 6, 21);
  std::vector<std::string> asked;
  const auto saved = g_CityCoordinates;
  // Leaves both coordinates as they come in, so the defaults hold, and only notes the city asked
  // for. It refers to a local variable, so it must be replaced before the test ends.
  g_CityCoordinates = [&](double&, double&, const std::string& City) { asked.push_back(City); };
  // The defaults: 39.54 N, 116.23 E.
  EXPECT_NEAR(Minutes(Expand("<#SunRise>", solstice)), 4 * 60 + 46, 4);
  // China time follows the meridian 120 E. The default place lies 3.77 degrees west of it, about
  // 15 minutes at 4 minutes a degree, and the sun runs some 2 minutes late in June: 12:17.
  EXPECT_NEAR(Minutes(Expand("<#SunTransit>", solstice)), 12 * 60 + 17, 4);
  // Sunset is taken at the equator: twelve hours or so after sunrise there.
  EXPECT_NEAR(Minutes(Expand("<#SunSet>", solstice)), 18 * 60 + 23, 4);
  EXPECT_EQ(asked, (std::vector<std::string>{"", "", ""}));

  g_CityCoordinates = [](double& Latitude, double& Longitude, const std::string&) {
    Latitude = 31.2;
    // East is negative here: -120 is the zone's own meridian, which leaves only those 2 minutes
    // and gives 12:02.
    Longitude = -120;
  };
  EXPECT_NEAR(Minutes(Expand("<#SunTransit>", solstice)), 12 * 60 + 2, 4);
  g_CityCoordinates = [](double& Latitude, double&, const std::string&) { Latitude = 89; };
  // At 89 degrees north the sun does not set in June, so there is no sunrise to show and the macro
  // stays. Its ten characters are all that is compared.
  EXPECT_EQ(Expand("<#SunRise>|<#SunTransit>", solstice).substr(0, 10), "<#SunRise>");
  // The fixture does not restore this hook, so the test has to.
  g_CityCoordinates = saved;
}

TEST_F(MacrosTest, PlayerPathsFromTheSettings) {
  const std::string foobar = dir_ / "foobar.exe", winamp = dir_ / "winamp.exe";
  // An empty file is enough, as the path only has to exist.
  WriteBytes(foobar, "");
  WriteBytes(winamp, "");
  WriteIniString("system", "PATH_FOOBAR2000", foobar);
  WriteIniString("system", "PATH_WINAMP", winamp);
  EXPECT_EQ(Expand("<#PATH_FOOBAR2000>|<#PATH_WINAMP>"), foobar + "|" + winamp);
  // With a system folder in the text the foobar2000 macro is left alone.
  EXPECT_EQ(Expand("<#PATH_SYS_MyPictures>|<#PATH_FOOBAR2000>|<#PATH_WINAMP>"),
            GetSpecialFolderPath(CSIDL_MYPICTURES) + "|<#PATH_FOOBAR2000>|" + winamp);
  // The condition never holds, so this lets events run for the full 50 milliseconds; a request
  // queued by mistake would show up as a box.
  ProcessEventsUntil([] { return false; }, 50);
  EXPECT_TRUE(services_.Boxes.empty());
}

TEST_F(MacrosTest, MissingFoobarIsAskedForAfterThePaint) {
  const std::string chosen = dir_ / "chosen.exe";
  WriteIniString("system", "PATH_FOOBAR2000", dir_ / "missing.exe");
  // Expanding only queues the question and leaves the macro in place. Nothing may open a dialog
  // from here, because expansion can happen during painting.
  EXPECT_EQ(Expand("<#PATH_FOOBAR2000>"), "<#PATH_FOOBAR2000>");
  EXPECT_EQ(Expand("<#PATH_FOOBAR2000>"), "<#PATH_FOOBAR2000>");
  EXPECT_TRUE(services_.Boxes.empty());
  EXPECT_TRUE(Dialogs.empty());

  WriteBytes(chosen, "");
  Chosen = chosen;
  ASSERT_TRUE(ProcessEventsUntil([this] { return !Dialogs.empty(); }));
  // Waits a little longer, so that a second question, if one had been queued, would be counted
  // below.
  ProcessEventsUntil([] { return false; }, 50);
  ASSERT_EQ(services_.Boxes.size(), 1u);  // the two paints asked once
  EXPECT_EQ(services_.Boxes[0].Msg, "No foobar2000");
  EXPECT_EQ(services_.Boxes[0].Title, "Warning");
  EXPECT_FALSE(services_.Boxes[0].OkCancel);
  ASSERT_EQ(Dialogs.size(), 1u);
  EXPECT_EQ(Dialogs[0].Title, "打开文件");
  EXPECT_EQ(Dialogs[0].Filter, "foobar2000.exe");
  EXPECT_EQ(Dialogs[0].DefaultExt, ".exe");
  // The chosen path is stored, so the next expansion finds an existing file and does not ask.
  EXPECT_EQ(ReadIniString("system", "PATH_FOOBAR2000", ""), chosen);
  EXPECT_EQ(Expand("<#PATH_FOOBAR2000>"), chosen);
}

// Chosen is empty here. The mark that a question is pending has to be dropped once it is answered,
// or the second expansion would stay silent.
TEST_F(MacrosTest, CancelledFoobarDialogKeepsTheSettingAndAsksAgainLater) {
  WriteIniString("system", "PATH_FOOBAR2000", dir_ / "missing.exe");
  Expand("<#PATH_FOOBAR2000>");
  ASSERT_TRUE(ProcessEventsUntil([this] { return !Dialogs.empty(); }));
  EXPECT_EQ(ReadIniString("system", "PATH_FOOBAR2000", ""), dir_ / "missing.exe");
  Expand("<#PATH_FOOBAR2000>");
  ASSERT_TRUE(ProcessEventsUntil([this] { return Dialogs.size() == 2; }));
  EXPECT_EQ(services_.Boxes.size(), 2u);
}

TEST_F(MacrosTest, MissingWinampWarnsWithoutDialog) {
  WriteIniString("system", "PATH_WINAMP", dir_ / "missing.exe");
  EXPECT_EQ(Expand("<#PATH_SYS_MyPictures> <#PATH_WINAMP>"),
            GetSpecialFolderPath(CSIDL_MYPICTURES) + " <#PATH_WINAMP>");
  EXPECT_TRUE(services_.Boxes.empty());
  ASSERT_TRUE(ProcessEventsUntil([this] { return !services_.Boxes.empty(); }));
  // Gives a dialog time to appear, so that its absence below means something.
  ProcessEventsUntil([] { return false; }, 50);
  ASSERT_EQ(services_.Boxes.size(), 1u);
  EXPECT_EQ(services_.Boxes[0].Msg, "No Winamp");
  EXPECT_TRUE(Dialogs.empty());
}

TEST(ReplaceFirstTest, FirstOccurrenceWithoutCaseAndWholeCharacters) {
  struct Case {
    std::string macro, text, value, expected;
  };
  // Searching byte by byte would find "A>" at the second byte of the double-byte character and
  // split it; the search has to step by whole characters. An empty macro matches nothing.
  const Case cases[] = {
      {"<#A>", "x<#a>y<#A>", "1", "x1y<#A>"},
      {"<#A>", "nothing", "1", "nothing"},
      {"", "text", "1", "text"},
      // "\xB0\x41" is one double-byte character: its second byte is no "A".
      {"A>", "\xB0\x41>A>", "-", "\xB0\x41>-"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceFirst(c.macro, c.text, c.value), c.expected) << c.text;
  EXPECT_EQ(ReplaceFirstInt("<#N>", "<#N>", -42), "-42");
  EXPECT_EQ(ReplaceFirstFloat("<#F>", "<#F>", 2.5), "2.5");
  // A value that is not a number leaves the macro in place.
  EXPECT_EQ(ReplaceFirstFloat("<#F>", "<#F>", 0.0 / 0.0), "<#F>");
  // Only a single character gets a zero in front; an empty string stays empty and does not become
  // "0".
  EXPECT_EQ(PadTwoDigits("7"), "07");
  EXPECT_EQ(PadTwoDigits("12"), "12");
  EXPECT_EQ(PadTwoDigits(""), "");
}

}  // namespace
