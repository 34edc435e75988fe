// Sexagenary indices and texts, the formula solar terms, the day officers and
// the leap months.
#include "wkUnits/wkGanZhi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wkUnits/wkLunar.h"

namespace {

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

TGanZhiIndex IndicesOf(TDateTime date) {
  TGanZhiIndex index{};
  GanZhiIndices(date, index);
  return index;
}

std::string Stamp(TDateTime t) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t); }

TEST(wkGanZhiTest, TextIsStemAndBranchOfAnyIndex) {
  struct Case {
    int index;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, "甲子"}, {1, "乙丑"}, {9, "癸酉"}, {10, "甲戌"}, {24, "戊子"}, {25, "己丑"},
      {59, "癸亥"}, {60, "甲子"}, {-1, "癸亥"}, {-60, "甲子"}, {-61, "癸亥"}, {-415, "己巳"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(GanZhiText(c.index), c.text);
  }
}

TEST(wkGanZhiTest, FormulaTermsStepByTheFixedTropicalYear) {
  // Expected instants: 1900-01-06 02:05 + round((year - 1900) * 31556925974.7
  // + minutes * 60000) ms, worked out apart from the code.
  struct Case {
    int year, index;
    std::string instant;
  };
  const std::vector<Case> cases = {
      {1900, 0, "1900-01-06 02:05:00.000"}, {1901, 0, "1901-01-06 07:53:45.975"},
      {2024, 0, "2024-01-06 02:52:00.863"}, {2024, 2, "2024-02-04 14:39:00.863"},
      {1864, 10, "1864-06-05 19:21:24.911"}, {1850, 23, "1850-12-22 12:04:41.265"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " " + std::to_string(c.index));
    EXPECT_EQ(Stamp(SolarTermTimeByFormula(c.year, c.index)), c.instant);
  }
}

TEST(wkGanZhiTest, IndicesOfTellingDays) {
  EXPECT_EQ(IndicesOf(Day(1864, 6, 1)).YearIndex, 0);
  EXPECT_EQ(IndicesOf(Day(1864, 6, 1)).MonthIndex, -415);  // 己巳, before 芒种
  EXPECT_EQ(IndicesOf(Day(1864, 6, 5)).MonthIndex, -414);  // the day of 芒种
  EXPECT_EQ(IndicesOf(Day(1900, 1, 1)).DayIndex, 10);
  EXPECT_EQ(IndicesOf(Day(1899, 12, 31)).DayIndex, 9);
  EXPECT_EQ(IndicesOf(Day(1899, 12, 22)).DayIndex, 0);
  EXPECT_EQ(IndicesOf(-10.75).DayIndex, -2);  // 1899-12-20 18:00
  EXPECT_EQ(GanZhiText(IndicesOf(Day(2000, 1, 1)).DayIndex), "戊午");
  EXPECT_EQ(IndicesOf(Day(1901, 1, 2)).MonthIndex, 24);
  EXPECT_EQ(IndicesOf(Day(1901, 1, 10)).MonthIndex, 25);
}

TEST(wkGanZhiTest, YearChangesAtTheInstantOfSpringStart) {
  const TDateTime spring = SolarTermTimeByFormula(2024, 2);
  EXPECT_EQ(IndicesOf(Day(2024, 1, 1)).YearIndex, 159);
  EXPECT_EQ(IndicesOf(Day(2024, 1, 31) + 0.99).YearIndex, 159);
  EXPECT_EQ(IndicesOf(IncMilliSecond(spring, -1)).YearIndex, 159);
  EXPECT_EQ(IndicesOf(spring).YearIndex, 160);
  EXPECT_EQ(GanZhiText(IndicesOf(spring).YearIndex), "甲辰");
  EXPECT_EQ(IndicesOf(Day(2024, 12, 31)).YearIndex, 160);
  // The month changes with the whole day of the term.
  EXPECT_EQ(IndicesOf(Day(2024, 2, 3) + 0.99).MonthIndex, 1501);
  EXPECT_EQ(IndicesOf(Day(2024, 2, 4)).MonthIndex, 1502);
  EXPECT_EQ(GanZhiText(IndicesOf(Day(2024, 2, 4)).MonthIndex), "丙寅");
}

TEST(wkGanZhiTest, YearChangesAtSpringStartBefore1899) {
  // 立春 of 1864 by the formula lies within a day counted backwards.
  const TDateTime spring = SolarTermTimeByFormula(1864, 2);
  ASSERT_LT(spring, 0);
  EXPECT_EQ(IndicesOf(IncMilliSecond(spring, -1)).YearIndex, -1);
  EXPECT_EQ(IndicesOf(spring).YearIndex, 0);
  EXPECT_EQ(IndicesOf(IncMilliSecond(spring, 3600000)).YearIndex, 0);
}

TEST(wkGanZhiTest, LeapMonthOfYear) {
  struct Case {
    int year, leap;
  };
  const std::vector<Case> cases = {
      {1899, 0}, {1900, 8}, {1907, 0}, {2023, 2}, {2024, 0}, {2033, 11}, {2052, 8}, {2099, 2}, {2100, 0}, {2101, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(LeapMonthOfYear(c.year), c.leap);
  }
  EXPECT_EQ(LeapMonthTable[1907 - LeapMonthTableFirstYear], 15);
}

TEST(wkGanZhiTest, DayOfficersFollowTheTigerDaysFromSpringStart) {
  // 立春 of 2024: 16:27 Beijing time on 4 February; 8 February is the first 寅 day.
  ASSERT_EQ(GanZhiText(IndicesOf(Day(2024, 2, 8)).DayIndex).substr(2), "寅");
  EXPECT_EQ(DayOfficerIndex(Day(2024, 2, 8)), 1);
  EXPECT_EQ(DayOfficerIndex(Day(2024, 2, 9)), 2);
  EXPECT_EQ(DayOfficerIndex(Day(2024, 2, 20)), 1);
  // On 卯 days in March, on 丑 days in January.
  ASSERT_EQ(GanZhiText(IndicesOf(Day(2024, 3, 16)).DayIndex).substr(2), "卯");
  EXPECT_EQ(DayOfficerIndex(Day(2024, 3, 16)), 1);
  ASSERT_EQ(GanZhiText(IndicesOf(Day(2024, 1, 26)).DayIndex).substr(2), "丑");
  EXPECT_EQ(DayOfficerIndex(Day(2024, 1, 26)), 1);
  // The day of 立春 takes the new cycle from its instant: the officer of the
  // day before repeats.
  EXPECT_EQ(DayOfficerIndex(Day(2024, 2, 3)), 9);
  EXPECT_EQ(DayOfficerIndex(Day(2024, 2, 4) + EncodeTime(10, 0, 0, 0)), 10);
  EXPECT_EQ(DayOfficerIndex(Day(2024, 2, 4) + EncodeTime(17, 0, 0, 0)), 9);
}

}  // namespace
