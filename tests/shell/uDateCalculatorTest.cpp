/*
 * Checks the date calculator's answers against fixed texts and the solar and lunar conversions
 * against DateInfoText for the same day. Each call takes plain year, month and day numbers and
 * returns a result with an Ok flag and its text. Input that is no date, or lies out of range,
 * comes back with Ok false and the reason in that same text, so a caller has to look at Ok before
 * using the text as an answer.
 */
#include "shell/uDateCalculator.h"

#include <gtest/gtest.h>

#include <tuple>

#include "wkUnits/wkDateUtils.h"

namespace {

TEST(DateCalculator, AnswersEachQuestion) {
  struct Case {
    TDateQuestion question;
    int y1, m1, d1, y2, m2, d2, days;
    std::string expected;
  };
  // DaysBetween names the second date first and counts without a sign. The weeks follow ISO 8601:
  // 2021-01-03 is a Sunday in week 53 of 2020, and 2024-12-30 a Monday in week 1 of 2025.
  const Case cases[] = {
      {TDateQuestion::AddDays, 2008, 1, 1, 0, 0, 0, -10, "10天前的日期为2007-12-22"},
      {TDateQuestion::AddDays, 2008, 1, 1, 0, 0, 0, 0, "0天后的日期为2008-01-01"},
      {TDateQuestion::AddDays, 2024, 2, 28, 0, 0, 0, 366, "366天后的日期为2025-02-28"},
      {TDateQuestion::DaysBetween, 2024, 3, 1, 2024, 2, 1, 0, "2024-02-01跟2024-03-01间隔29天"},
      {TDateQuestion::DaysBetween, 2000, 1, 1, 2001, 1, 1, 0, "2001-01-01跟2000-01-01间隔366天"},
      {TDateQuestion::DayOfYear, 2024, 12, 31, 0, 0, 0, 0, "2024-12-31是本年的第366天"},
      {TDateQuestion::YearAnimal, 2024, 6, 1, 0, 0, 0, 0, "2024年生肖为辰龙"},
      {TDateQuestion::YearStem, 2024, 6, 1, 0, 0, 0, 0, "十大天干为甲"},
      {TDateQuestion::WeekOfYear, 2021, 1, 3, 0, 0, 0, 0, "2021-01-03处于本年的第53周"},
      {TDateQuestion::WeekOfYear, 2024, 12, 30, 0, 0, 0, 0, "2024-12-30处于本年的第1周"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const TDateAnswer answer = AnswerDateQuestion(c.question, c.y1, c.m1, c.d1, c.y2, c.m2, c.d2, c.days);
    EXPECT_TRUE(answer.Ok);
    EXPECT_EQ(answer.Text, c.expected);
  }
}

// A date typed into the spin edits that does not exist is a warning, never
// an exception or a result for 1899-12-30.
TEST(DateCalculator, AMistypedDateIsAWarning) {
  const TDateAnswer first = AnswerDateQuestion(TDateQuestion::DayOfYear, 2023, 2, 30, 2023, 1, 1, 0);
  EXPECT_FALSE(first.Ok);
  // The warning repeats the numbers as typed, without padding.
  EXPECT_NE(first.Text.find("2023-2-30"), std::string::npos);
  const TDateAnswer second = AnswerDateQuestion(TDateQuestion::DaysBetween, 2023, 1, 1, 2023, 4, 31, 0);
  EXPECT_FALSE(second.Ok);
  EXPECT_NE(second.Text.find("2023-4-31"), std::string::npos);
  // The start exists, but 9999 days later lies past the year 9999.
  EXPECT_FALSE(AnswerDateQuestion(TDateQuestion::AddDays, 9999, 12, 1, 0, 0, 0, 9999).Ok);
}

TEST(DateCalculator, TheDaySpinFollowsTheMonth) {
  struct Case {
    int year, month, days;
  };
  // A month outside 1 to 12 gives 0 days instead of failing.
  for (const Case& c : {Case{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29}, {2023, 4, 30},
                        {2023, 12, 31}, {2023, 0, 0}, {2023, 13, 0}}) {
    EXPECT_EQ(DaysOfMonthForSpin(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
}

TEST(DateConverter, SolarToLunarAndBack) {
  const TDateTime newYear2024 = EncodeDate(2024, 2, 10);  // 正月初一 of 甲辰
  const TConversion lunar = SolarToLunar(2024, 2, 10);
  ASSERT_TRUE(lunar.Ok);
  EXPECT_EQ(lunar.Date, DateInfoText(2, newYear2024));
  EXPECT_EQ(lunar.GanZhi, DateInfoText(3, newYear2024));
  EXPECT_TRUE(SolarToLunar(1900, 1, 1).Ok);

  const TConversion solar = LunarToSolar(2024, 1, 1);
  ASSERT_TRUE(solar.Ok);
  EXPECT_EQ(solar.Date, DateInfoText(1, newYear2024));
  EXPECT_EQ(solar.GanZhi, DateInfoText(3, newYear2024));
}

TEST(DateConverter, DatesOutsideTheirRangeAreRefused) {
  // The upper limit is inclusive: the 28th converts, the 29th does not.
  EXPECT_EQ(SolarToLunar(3798, 12, 29).Date, "不能大于3798-12-28");
  EXPECT_FALSE(SolarToLunar(3798, 12, 29).Ok);
  EXPECT_TRUE(SolarToLunar(3798, 12, 28).Ok);
  EXPECT_FALSE(SolarToLunar(2023, 2, 29).Ok);
  // A lunar month has at most 30 days, so day 31 is refused in any month.
  for (const auto& [year, month, day] : {std::tuple{2024, 13, 1}, {2024, 0, 1}, {2024, 2, 31}, {2024, 2, 0}}) {
    const TConversion c = LunarToSolar(year, month, day);
    EXPECT_FALSE(c.Ok) << year << "-" << month << "-" << day;
    EXPECT_NE(c.Date.find("农历"), std::string::npos);
  }
}

}  // namespace
