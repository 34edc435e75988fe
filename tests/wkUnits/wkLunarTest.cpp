// Lunar date codes from the year table, lunar names and festivals, the
// year's animal and stem, solar-term names and star signs.
#include "wkUnits/wkLunar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

TEST(wkLunarTest, YearTableHoldsThePublishedRows) {
  struct Row {
    int year;
    TLunarYearEntry bytes;
  };
  const std::vector<Row> rows = {
      {1901, {0x0B, 0x52, 0xBA, 0x00}}, {1903, {0x83, 0xA9, 0x37, 0x05}}, {2023, {0x8A, 0xA6, 0xD5, 0x02}},
      {2033, {0x81, 0xA5, 0x75, 0x0B}}, {2034, {0x0B, 0x52, 0xB6, 0x00}}, {2050, {0x88, 0x2A, 0xD8, 0x03}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.year);
    // Rows are indexed by year from LunarTableFirstYear, so a row lost or inserted in the table
    // shifts the later years and fails here.
    EXPECT_EQ(LunarYearTable[r.year - LunarTableFirstYear], r.bytes);
  }
}

// A code is the lunar month times 100 plus the day, negated in a leap month: 230 is the 30th of
// the second month and -201 the first day of the leap second month after it. It carries no year,
// so 1 January 1901 gives 1111, still in the eleventh month of the lunar year before. The time of
// day is ignored, up to the last millisecond.
TEST(wkLunarTest, LunarDateCodeOfTellingDays) {
  struct Case {
    TDateTime date;
    int code;
  };
  const std::vector<Case> cases = {
      {Day(1901, 1, 1), 1111},
      {Day(1901, 2, 18), 1230},
      {Day(1901, 2, 19), 101},
      {Day(1914, 11, 17), 1001},  // new moon at 23:47 Beijing mean time
      {Day(2023, 3, 21), 230},
      {Day(2023, 3, 22), -201},
      {Day(2023, 3, 22) + EncodeTime(23, 59, 59, 999), -201},
      {Day(2023, 4, 19), -229},
      {Day(2023, 4, 20), 301},
      {Day(2033, 12, 21), 1130},
      {Day(2033, 12, 22), -1101},
      {Day(2034, 1, 1), -1111},  // slot 0 of 2034 is the leap month begun in 2033
      {Day(2034, 1, 20), 1201},
      {Day(2050, 12, 31), 1118},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd hh:nn", c.date));
    EXPECT_EQ(LunarDateCode(c.date), c.code);
  }
}

// The days asked before (days that share a place in the codes kept, a time
// that rounds to the next midnight, days outside the table) change no code.
TEST(wkLunarTest, ACodeDoesNotDependOnTheDaysAskedBefore) {
  std::vector<TDateTime> days;
  for (int i = 0; i < 800; ++i) days.push_back(Day(2023, 1, 1) + i);
  // Twelve of these days lie in 2050 and the other 28 in 2051, so the run crosses the end of the
  // year table.
  for (int i = 0; i < 40; ++i) days.push_back(Day(2050, 12, 20) + i);  // into the computed years
  days.push_back(Day(2023, 12, 31) + 0.9999999999);  // rounds to 1 January 2024
  days.push_back(Day(1899, 12, 29) + 0.25);
  std::vector<int> forwards, backwards(days.size());
  for (TDateTime day : days) forwards.push_back(LunarDateCode(day));
  // The second pass runs in reverse, so each day is asked after different neighbours; a code left
  // over from another day would make the two vectors differ. The decrement inside the condition
  // lets the unsigned index stop after 0.
  for (size_t i = days.size(); i-- > 0;) backwards[i] = LunarDateCode(days[i]);
  EXPECT_EQ(forwards, backwards);
  // Asks indexes 0, 256, 512 and 768 one after another, without the days between them.
  for (size_t i = 0; i < days.size(); i += 256) EXPECT_EQ(LunarDateCode(days[i]), forwards[i]) << i;
  EXPECT_EQ(forwards[0], 1210) << "2023-01-01";
  EXPECT_EQ(forwards[256], 730) << "2023-09-14, 256 days on";
}

TEST(wkLunarTest, DayOfYearNumberCountsFromFirstJanuary) {
  EXPECT_EQ(DayOfYearNumber(Day(2023, 1, 1) + 0.75), 1);
  EXPECT_EQ(DayOfYearNumber(Day(2023, 12, 31)), 365);
  EXPECT_EQ(DayOfYearNumber(Day(2024, 12, 31)), 366);
  EXPECT_EQ(DayOfYearNumber(Day(2024, 3, 1)), 61);
  // In a negative date the fraction still counts forward from midnight: -1.25 is day -1 at 06:00,
  // not a quarter day before it. With 29 December as day 363 of 365, rounding down to day -2 would
  // give 362.
  EXPECT_EQ(DayOfYearNumber(-1.25), 363);  // 1899-12-29 06:00
}

// The first, eleventh and twelfth months have names of their own, and a leap month puts 闰 before
// the name of the month it repeats. 9 February 2024 is still in the twelfth month, one day before
// the new year.
TEST(wkLunarTest, MonthNamesMarkLeapMonths) {
  EXPECT_EQ(LunarMonthName(Day(2023, 3, 22)), "闰二月");
  EXPECT_EQ(LunarMonthName(Day(2023, 3, 21)), "二月");
  EXPECT_EQ(LunarMonthName(Day(2024, 2, 10)), "正月");
  EXPECT_EQ(LunarMonthName(Day(2024, 2, 9)), "腊月");
  EXPECT_EQ(LunarMonthName(Day(2024, 12, 15)), "冬月");
  EXPECT_EQ(LunarMonthName(Day(2034, 1, 1)), "闰冬月");
}

TEST(wkLunarTest, FestivalsReplaceTheDayName) {
  struct Case {
    TDateTime date;
    std::string withFestivals, plain;
  };
  // A festival depends on both month and day, so the first days of the second and twelfth months
  // keep their plain name. New Year's Eve is the last day of the twelfth month, whether that is
  // the 30th (2024) or the 29th (2025).
  const std::vector<Case> cases = {
      {Day(2024, 2, 10), "春节", "初一"},   {Day(2024, 2, 24), "元宵节", "十五"},
      {Day(2024, 6, 10), "端午节", "初五"}, {Day(2024, 9, 17), "中秋节", "十五"},
      {Day(2024, 10, 11), "重阳节", "初九"}, {Day(2024, 2, 9), "除夕", "三十"},
      {Day(2025, 1, 28), "除夕", "廿九"},   {Day(2024, 9, 18), "十六", "十六"},
      {Day(2024, 3, 10), "初一", "初一"},   {Day(2024, 1, 11), "初一", "初一"},
      // The 15th of the leap 8th month of 1995 is no mid-autumn festival.
      {Day(1995, 10, 9), "十五", "十五"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.date));
    EXPECT_EQ(LunarDayName(true, c.date), c.withFestivals);
    EXPECT_EQ(LunarDayName(false, c.date), c.plain);
  }
  // Confirms that this date really falls in the leap eighth month, so the case above tests what it
  // is meant to.
  EXPECT_EQ(LunarDateCode(Day(1995, 10, 9)), -815);
}

TEST(wkLunarTest, TheDayBeforeEveryNewYearIsNewYearsEve) {
  bool shortYear = false, longYear = false;
  for (int year = 1902; year <= 2050; ++year) {
    // Lunar new year falls on 21 January at the earliest, so the search starts before it. Starting
    // later could miss it and run on to the next year's.
    TDateTime newYear = Day(year, 1, 20);
    while (LunarDateCode(newYear) != 101) newYear += 1;
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", newYear));
    const std::string plain = LunarDayName(false, newYear - 1);
    EXPECT_TRUE(plain == "廿九" || plain == "三十") << plain;
    (plain == "廿九" ? shortYear : longYear) = true;
    EXPECT_EQ(LunarDayName(true, newYear - 1), "除夕");
    // Two days before the new year no festival may appear. In a 30-day month this is the 29th, so
    // a rule that took every 29th of the twelfth month for the eve would fail here.
    EXPECT_EQ(LunarDayName(true, newYear - 2), LunarDayName(false, newYear - 2));
  }
  // Both lengths of the twelfth month must have occurred, otherwise the loop would have proved
  // only one of them.
  EXPECT_TRUE(shortYear && longYear);
}

TEST(wkLunarTest, DateTextJoinsMonthAndDayWithFestivals) {
  EXPECT_EQ(LunarDateText(Day(2024, 2, 10)), "正月春节");
  EXPECT_EQ(LunarDateText(Day(2024, 9, 18)), "八月十六");
  // The leap mark comes with the month name; a festival replaces only the day part of the text.
  EXPECT_EQ(LunarDateText(Day(2023, 4, 19)), "闰二月廿九");
}

TEST(wkLunarTest, AnimalAndStemFollowTheLunarNewYear) {
  struct Case {
    TDateTime date;
    std::string animal, stem;
  };
  // The year changes at the lunar new year, neither on 1 January nor at 立春. 9 February 2024 still
  // belongs to the rabbit although 立春 was on the 4th, and 25 January 2023 already does although 立春
  // was yet to come.
  const std::vector<Case> cases = {
      {Day(2024, 2, 9), "卯兔", "癸"},  {Day(2024, 2, 10), "辰龙", "甲"}, {Day(2024, 4, 1), "辰龙", "甲"},
      {Day(2024, 1, 5), "卯兔", "癸"},  {Day(2024, 12, 31), "辰龙", "甲"}, {Day(1972, 6, 1), "子鼠", "壬"},
      {Day(1971, 6, 1), "亥猪", "辛"},  {Day(1901, 1, 1), "子鼠", "庚"},  {Day(1901, 3, 1), "丑牛", "辛"},
      {Day(2023, 1, 25), "卯兔", "癸"},  {Day(2034, 1, 1), "丑牛", "癸"},  {Day(2034, 3, 1), "寅虎", "甲"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd", c.date));
    EXPECT_EQ(YearAnimalName(c.date), c.animal);
    EXPECT_EQ(YearStemName(c.date), c.stem);
  }
}

TEST(wkLunarTest, SolarTermNamesRunFromSpringStart) {
  EXPECT_EQ(SolarTermName(1), "立春");
  EXPECT_EQ(SolarTermName(4), "春分");
  EXPECT_EQ(SolarTermName(22), "冬至");
  EXPECT_EQ(SolarTermName(24), "大寒");
  // Numbers outside 1 to 24 give an empty name.
  EXPECT_EQ(SolarTermName(0), "");
  EXPECT_EQ(SolarTermName(25), "");
}

TEST(wkLunarTest, SolarTermTimeOfAnUnknownTermIsZero) {
  // Zero is also a valid date value, so a caller has to treat it as the mark for an unknown term.
  EXPECT_EQ(SolarTermTime(2024, 0, false), 0);
  EXPECT_EQ(SolarTermTime(2024, 25, true), 0);
}

TEST(wkLunarTest, SolarTermTimeTakesTheColdTermsOfEitherJanuary) {
  int y, m, d;
  // Terms 23 and 24 fall in January, so a year has two candidates: with false, term 23 of 2024 is
  // the one closing the cycle begun that spring, in January 2025; with true it is the one in
  // January 2024. Term 22 falls in December and stays in 2024.
  DecodeDate(SolarTermTime(2024, 23, false), y, m, d);
  EXPECT_EQ(y * 100 + m, 202501);
  DecodeDate(SolarTermTime(2024, 23, true), y, m, d);
  EXPECT_EQ(y * 100 + m, 202401);
  DecodeDate(SolarTermTime(2024, 22, false), y, m, d);
  EXPECT_EQ(y * 100 + m, 202412);
  // 立春 of 2024: 08:27 UT, 16:27 in Beijing.
  EXPECT_NEAR(SolarTermTime(2024, 1, false), Day(2024, 2, 4) + EncodeTime(16, 27, 0, 0), 3.0 / 1440);
}

TEST(wkLunarTest, StarSignsChangeOnTheirFirstDays) {
  struct Case {
    int month, day, sign;
  };
  // The dates pair the last day of a sign with the first of the next, such as 20 March (12) and 21
  // March (1). Sign 10 runs over the year end, from 22 December to 19 January.
  const std::vector<Case> cases = {
      {12, 25, 10}, {1, 5, 10},  {3, 20, 12}, {3, 21, 1},   {1, 1, 10},   {1, 19, 10},  {1, 20, 11},
      {2, 18, 11},  {2, 19, 12}, {4, 19, 1},  {4, 20, 2},   {5, 20, 2},   {5, 21, 3},   {6, 21, 3},
      {6, 22, 4},   {7, 22, 4},  {7, 23, 5},  {8, 22, 5},   {8, 23, 6},   {9, 22, 6},   {9, 23, 7},
      {10, 23, 7},  {10, 24, 8}, {11, 21, 8}, {11, 22, 9},  {12, 21, 9},  {12, 22, 10}, {12, 31, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "-" + std::to_string(c.day));
    EXPECT_EQ(StarSignOf(Day(2023, c.month, c.day) + 0.5), c.sign);
  }
  EXPECT_EQ(StarSignOf(Day(2024, 2, 29)), 12);
  // Signs count from 1 but the name array from 0, hence the subtraction: 1 July is sign 4, found
  // at index 3.
  EXPECT_EQ(StarSignNames[StarSignOf(Day(2023, 7, 1)) - 1], std::string("巨蟹座"));
}

TEST(wkLunarTest, StarSignOfZeroIsToday) {
  TFakeClock clock(Day(2024, 3, 21) + 0.25);
  InstallClock(&clock);
  EXPECT_EQ(StarSignOf(0), 1);
  // Late on 20 March the sign is still 12, so the clock's time must not be rounded up to the next
  // day.
  clock.Set(Day(2024, 3, 20) + 0.99);
  EXPECT_EQ(StarSignOf(0), 12);
  // The installed pointer refers to a local object, so it has to be withdrawn before the test
  // returns. The checks above are EXPECT, not ASSERT, so a failed one does not skip this line.
  InstallClock(nullptr);
}

}  // namespace
