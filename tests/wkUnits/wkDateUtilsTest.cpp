// Lunar triples and solar dates, stepping by lunar months and years, the ISO
// weekday, comparing to the second, the time zone's bias and the date
// information text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/win/SystemRoots.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkLunar.h"

namespace {

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }
// Adding the time is right only from 1899-12-30 on. In an earlier, negative TDateTime the fraction
// counts away from zero, so the 1850 cases use IncMilliSecond instead.
TDateTime At(int y, int m, int d, int h, int mi, int s = 0, int ms = 0) {
  return Day(y, m, d) + EncodeTime(h, mi, s, ms);
}
// In these formats nn stands for minutes. Comparing stamps instead of the floating-point values
// checks a result to the millisecond and ignores rounding below that.
std::string Stamp(TDateTime t) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t); }

struct TLunarTriple {
  int year, month, day;
  bool operator==(const TLunarTriple&) const = default;
};

// Lets a failed comparison print the triple as year/month/day; gtest finds it because it shares
// the type's namespace.
std::ostream& operator<<(std::ostream& os, const TLunarTriple& t) {
  return os << t.year << "/" << t.month << "/" << t.day;
}

TLunarTriple Decoded(TDateTime date) {
  uint16_t y, m, d;
  DecodeLunarDate(date, y, m, d);
  return {y, m, d};
}

// A leap month's day decodes to the number of the month it repeats: 2023-03-22 opens the leap 2nd
// month and gives 2023/2/1, the same triple as 2023-02-20. The triple alone therefore cannot tell
// the two apart.
TEST(wkDateUtilsTest, DecodeLunarDateDropsTheLeapMark) {
  struct Case {
    TDateTime date;
    TLunarTriple lunar;
  };
  const std::vector<Case> cases = {
      {Day(2023, 1, 21), {2022, 12, 30}},     {Day(2023, 1, 22), {2023, 1, 1}},
      {Day(2023, 3, 22), {2023, 2, 1}},       {Day(2023, 4, 19), {2023, 2, 29}},
      {Day(2034, 1, 1), {2033, 11, 11}},      {Day(2033, 12, 31), {2033, 11, 10}},
      {Day(2024, 12, 31), {2024, 12, 1}},     {Day(2025, 2, 27), {2025, 1, 30}},
      {Day(1850, 1, 1) - 0.5, {1849, 11, 19}}  // 12:00,
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.date), c.lunar) << Stamp(c.date);
}

// A result of 0 stands for a refused triple. A day past the end of a lunar month is not refused as
// such: 2024/1/31 gives that month's 29th, 2024-03-09, whereas 2023/4/31 gives 0.
TEST(wkDateUtilsTest, LunarToSolarDateOfTellingTriples) {
  struct Case {
    int year, month, day;
    TDateTime date;
  };
  const std::vector<Case> cases = {
      {2023, 1, 1, Day(2023, 1, 22)},
      {2023, 2, 1, Day(2023, 2, 20)},
      {2023, 2, 30, Day(2023, 3, 21)},  // the regular 2nd month's last day, never the leap month's
      {2023, 3, 1, Day(2023, 4, 20)},   // past the leap 2nd month
      {2023, 1, 30, Day(2023, 2, 19)},  // a 29-day month gives its last day
      {2023, 4, 30, Day(2023, 6, 17)},
      {2024, 12, 30, Day(2025, 1, 28)},
      {2024, 11, 1, Day(2024, 12, 1)},
      {2033, 11, 15, Day(2033, 12, 6)},
      {2024, 1, 31, Day(2024, 3, 9)},
      {2023, 13, 1, 0},
      {2023, 0, 1, 0},
      {2023, 4, 31, 0},  // April has no 31st: no start date
      {2023, 5, 0, 0},
      {0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day));
    EXPECT_EQ(LunarToSolarDate(c.year, c.month, c.day), c.date) << Stamp(LunarToSolarDate(c.year, c.month, c.day));
  }
}

// Every day of 1901..2050 outside a leap month comes back from its triple;
// a day of a leap month gives the same day of the regular month before it,
// or that month's 29th for a 30th.
TEST(wkDateUtilsTest, EveryTableDayRoundTrips) {
  for (TDateTime day = Day(1901, 2, 19); day <= Day(2050, 12, 31); day += 1) {
    const TLunarTriple lunar = Decoded(day);
    const TDateTime back = LunarToSolarDate(lunar.year, lunar.month, lunar.day);
    // LunarDateCode is month * 100 + day, and not positive in a leap month. There the way back
    // ends in the regular month: 2023-03-22 becomes 2023/2/1 and returns as 2023-02-20.
    if (LunarDateCode(day) > 0) {
      // An assertion that stops at the first bad day, since the loop runs through some 150 years
      // of them.
      ASSERT_EQ(back, day) << Stamp(day);
    } else {
      ASSERT_LT(back, day) << Stamp(day);
      const int code = LunarDateCode(back);
      ASSERT_EQ(code / 100, lunar.month) << Stamp(day);
      ASSERT_TRUE(code % 100 == lunar.day || (code % 100 == 29 && lunar.day == 30)) << Stamp(day);
    }
  }
}

TEST(wkDateUtilsTest, LunarToSolarDateOutsideTheTableUsesTheAstronomy) {
  EXPECT_EQ(LunarToSolarDate(1850, 1, 1), Day(1850, 2, 12));
  EXPECT_EQ(Decoded(LunarToSolarDate(2099, 2, 15)), (TLunarTriple{2099, 2, 15}));
  EXPECT_GT(LunarDateCode(LunarToSolarDate(2099, 2, 15)), 0);  // not the leap 2nd month of 2099
}

// Steps count regular months and pass over a leap one: 12 months from 正月初一 of 2023 reach 正月初一 of
// 2024, although 2023 has a leap 2nd month. A start inside the leap month counts as the regular
// month of the same number, so even a step of 0 moves 2023-03-22 back to 2023-02-20.
TEST(wkDateUtilsTest, IncLunarMonthsKeepsTheTimeOfDay) {
  struct Case {
    TDateTime from;
    int months;
    TDateTime to;
  };
  const TDateTime newYear = At(2023, 1, 22, 10, 30);
  const std::vector<Case> cases = {
      {newYear, 1, At(2023, 2, 20, 10, 30)},
      {newYear, 12, At(2024, 2, 10, 10, 30)},
      {newYear, 0, newYear},
      {newYear, -1, At(2022, 12, 23, 10, 30)},
      {newYear, -13, At(2022, 1, 3, 10, 30)},  // 腊月 of lunar 2021
      {newYear, 25, At(2025, 2, 28, 10, 30)},
      {At(2023, 1, 21, 8, 0), 1, At(2023, 2, 19, 8, 0)},       // 腊月三十 to the 29-day 正月: 廿九
      {At(2023, 3, 21, 8, 0), 2, At(2023, 6, 17, 8, 0)},       // 二月三十 to 四月三十
      {At(2023, 3, 1, 0, 0, 1), 1, At(2023, 4, 29, 0, 0, 1)},  // 二月初十 to 三月初十 over the leap month
      {At(2023, 3, 22, 23, 59, 59, 500), 1, At(2023, 4, 20, 23, 59, 59, 500)},  // from the leap month
      {At(2023, 3, 22, 12, 0), 0, At(2023, 2, 20, 12, 0)},
      // Before 1899-12-30, from 正月初一 of 1850 at 06:00.
      {IncMilliSecond(Day(1850, 2, 12), 6 * 3600000), 1, IncMilliSecond(Day(1850, 3, 14), 6 * 3600000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Stamp(c.from) + " by " + std::to_string(c.months));
    EXPECT_EQ(Stamp(IncLunarMonths(c.from, c.months)), Stamp(c.to));
  }
}

// Keeps lunar month and day and changes only the lunar year, with the day cut to the target
// month's length: 2024-02-09 is 腊月三十 of lunar 2023, and a year later that month has 29 days,
// giving 2025-01-28.
TEST(wkDateUtilsTest, IncLunarYearsStepsTheLunarYear) {
  struct Case {
    TDateTime from;
    int years;
    TDateTime to;
  };
  const std::vector<Case> cases = {
      {At(2023, 1, 22, 7, 15), 1, At(2024, 2, 10, 7, 15)},
      {At(2023, 3, 22, 7, 15), 1, At(2024, 3, 10, 7, 15)},  // leap 二月初一 to 二月初一
      {At(2024, 2, 9, 18, 0), 1, At(2025, 1, 28, 18, 0)},   // 腊月三十 to the 29-day 腊月: 廿九
      {At(2024, 2, 9, 18, 0), -1, At(2023, 1, 21, 18, 0)},
      {Day(2000, 2, 5), 50, Day(2050, 1, 23)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Stamp(c.from) + " by " + std::to_string(c.years));
    EXPECT_EQ(Stamp(IncLunarYears(c.from, c.years)), Stamp(c.to));
  }
}

TEST(wkDateUtilsTest, IsoDayOfWeekRunsFromMonday) {
  EXPECT_EQ(IsoDayOfWeek(Day(2024, 3, 10)), 7);  // a Sunday
  EXPECT_EQ(IsoDayOfWeek(Day(2024, 3, 11) + 0.9), 1);
  EXPECT_EQ(IsoDayOfWeek(Day(2024, 3, 16)), 6);
  // The day is the whole part cut towards zero, -1, and 0.75 is the time. Rounding down to -2
  // would give Thursday.
  EXPECT_EQ(IsoDayOfWeek(-1.75), 5);  // 1899-12-29 18:00, a Friday
}

// Each side loses its milliseconds before the comparison, so the size of the gap does not decide:
// 0.900 s and 0.100 s of one second are equal, while 0.900 s and 1.100 s differ though they are
// only 200 ms apart.
TEST(wkDateUtilsTest, CompareDateTimeSecComparesToTheSecond) {
  struct Case {
    TDateTime a, b;
    int result;
  };
  const std::vector<Case> cases = {
      {At(2024, 5, 1, 12, 0, 0, 900), At(2024, 5, 1, 12, 0, 0, 100), 0},
      {At(2024, 5, 1, 12, 0, 0, 100), At(2024, 5, 1, 12, 0, 0, 900), 0},
      {At(2024, 5, 1, 12, 0, 1, 100), At(2024, 5, 1, 12, 0, 0, 900), 1},
      {At(2024, 5, 1, 12, 0, 0, 900), At(2024, 5, 1, 12, 0, 1, 100), -1},
      {At(2024, 5, 2, 12, 0, 0), At(2024, 5, 1, 12, 0, 0), 1},  // the same time a day apart
      {At(2024, 5, 1, 12, 0, 0), At(2024, 5, 1, 12, 0, 0), 0},
      {At(2024, 5, 1, 12, 0, 5), At(2024, 5, 1, 12, 0, 3), 1},
      // Before 1899-12-30 the fraction is the time of day: 06:00 is before 18:00.
      {-1.25, -1.75, -1},
      {-1.75, -1.25, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareDateTimeSec(c.a, c.b), c.result) << Stamp(c.a) << " / " << Stamp(c.b);
}

// The year changes at the lunar New Year, 2024-02-10, and not at the solar term 立春 a few days
// earlier: 9 February still belongs to 癸卯.
TEST(wkDateUtilsTest, YearGanZhiAndAnimalFollowTheLunarYear) {
  EXPECT_EQ(YearGanZhiText(Day(2024, 2, 10)), "甲辰");
  EXPECT_EQ(YearAnimalChar(Day(2024, 2, 10)), "龙");
  EXPECT_EQ(YearGanZhiText(Day(2024, 2, 9)), "癸卯");
  EXPECT_EQ(YearAnimalChar(Day(2024, 2, 9)), "兔");
}

class DateInfoTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallClock(&clock_);
    WriteBytes(proc_ / "uptime", "93784.57 180000.00\n");  // 26 h 3 min 4.57 s
    win::SetProcRoot(proc_.Path());
  }
  // The proc root and the clock are global, and the clock pointer refers to a fixture member, so
  // both are reset before the fixture is destroyed.
  void TearDown() override {
    win::SetProcRoot("");
    InstallClock(nullptr);
  }
  TFakeClock clock_{At(2024, 6, 1, 9, 5, 30)};
  TempDir proc_;
};

// A festival's name takes the place of the day, as in 正月春节 for 正月初一. Uptime seconds are cut, not
// rounded: 4.57 shows as 4.
TEST_F(DateInfoTextTest, EachKindIsOneLine) {
  const TDateTime date = At(2024, 2, 10, 20, 0);
  EXPECT_EQ(DateInfoText(1, date), "公历:2024年2月10日 星期六");
  EXPECT_EQ(DateInfoText(2, date), "农历:二〇二四年正月春节");
  EXPECT_EQ(DateInfoText(3, date), "干支:甲辰(龙)年丙寅月甲辰日");
  EXPECT_EQ(DateInfoText(4, date), "时间:09:05");  // the clock's time, not the date's
  EXPECT_EQ(DateInfoText(5, date), "系统启动:26小时3分4秒");
  EXPECT_EQ(DateInfoText(3, Day(2000, 1, 1)), "干支:己卯(兔)年丙子月戊午日");
}

TEST_F(DateInfoTextTest, OtherKindsGiveFiveLinesWithTheUptimeBeforeTheClock) {
  const TDateTime date = Day(2024, 2, 10);
  for (int kind : {0, 6, -1}) {
    EXPECT_EQ(DateInfoText(kind, date), DateInfoText(1, date) + "\r\n" + DateInfoText(2, date) + "\r\n" +
                                            DateInfoText(3, date) + "\r\n" + DateInfoText(5, date) + "\r\n" +
                                            DateInfoText(4, date));
  }
}

// The leap month is appended after a space for any date of a lunar year that has one, so a day
// inside the leap month shows it twice.
TEST_F(DateInfoTextTest, TheLunarLineNamesTheYearsLeapMonth) {
  struct Case {
    TDateTime date;
    std::string line;
  };
  const std::vector<Case> cases = {
      {Day(2023, 3, 22), "农历:二〇二三年闰二月初一 闰二月"},
      {Day(2023, 9, 29), "农历:二〇二三年八月中秋节 闰二月"},  // whatever month the date is in
      {Day(2023, 1, 21), "农历:二〇二二年腊月除夕"},           // lunar 2022 has no leap month
      {Day(1984, 12, 1), "农历:一九八四年闰十月初九 闰十月"},
      {Day(2033, 12, 22), "农历:二〇三三年闰冬月初一 闰冬月"},
      {Day(2034, 1, 1), "农历:二〇三三年闰冬月十一 闰冬月"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateInfoText(2, c.date), c.line) << Stamp(c.date);
}

TEST_F(DateInfoTextTest, UnreadableUptimeCountsFromZero) {
  win::SetProcRoot(proc_ / "missing/");
  EXPECT_EQ(DateInfoText(5, Day(2024, 2, 10)), "系统启动:0小时0分0秒");
}

class LocalBiasTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("TZ");
    tzset();
    InstallClock(nullptr);
  }
  // The C library reads TZ again on tzset, so changing the variable alone may not take effect.
  void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }
  TFakeClock clock_;
};

// The bias is UTC minus local time as a fraction of a day, negative east of Greenwich. POSIX zone
// strings use the same sign, so CST-8 is eight hours ahead of UTC: -480 / 1440. The second zone
// gives 240 minutes in July and 300 in January, so the season is taken from the installed clock.
TEST_F(LocalBiasTest, BiasFollowsStandardAndDaylightTime) {
  InstallClock(&clock_);
  UseZone("CST-8");
  clock_.Set(At(2024, 7, 1, 12, 0));
  EXPECT_DOUBLE_EQ(LocalBiasDays(), -480 / 1440.0);
  UseZone("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_DOUBLE_EQ(LocalBiasDays(), 240 / 1440.0);
  clock_.Set(At(2024, 1, 15, 12, 0));
  EXPECT_DOUBLE_EQ(LocalBiasDays(), 300 / 1440.0);
  UseZone("UTC0");
  EXPECT_DOUBLE_EQ(LocalBiasDays(), 0);
}

}  // namespace
