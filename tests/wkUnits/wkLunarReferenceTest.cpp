// Every day of the lunar year table, the leap-month table and the solar-term
// instants against an independent astronomical reference: the Chinese months
// and solar terms of tests/data/astro, made by tools/astro_reference.py with
// Debian's python3-ephem (PyEphem 4.1.4), the months numbered by the rules of
// GB/T 33661-2017 (days in China time, UT+8 from 1929 and Beijing mean time
// UT+7h45m40s before; a month begins on the day of its new moon; the winter
// solstice lies in the 11th month; in a year of 13 months the first month
// without a principal term is the leap month).
//
// The year table agrees with the reference on every day of 1901..2050. Its
// published source differs in one month, corrected when the table was made:
// it begins the 10th month of 1914 on 18 November, but the new moon fell at
// 23:47 on the 17th in Beijing mean time (00:01 on the 18th only at UT+8).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/wkUnits/LunarTestSupport.h"
#include "wkUnits/wkGanZhi.h"
#include "wkUnits/wkLunar.h"

namespace {

std::string DateText(TDateTime d) { return FormatDateTime("yyyy-mm-dd", d); }

int Code(const TReferenceMonth& m, TDateTime day) {
  const int code = m.month * 100 + static_cast<int>(day - m.firstDay) + 1;
  return m.leap ? -code : code;
}

// Every day from `first` to `last` whose LunarDateCode differs from the
// reference, as "date: got, expected".
std::vector<std::string> Differences(TDateTime first, TDateTime last) {
  const std::vector<TReferenceMonth> months = ReferenceMonths();
  std::vector<std::string> differences;
  size_t m = 0;
  for (TDateTime day = first; day <= last; day += 1) {
    while (m + 1 < months.size() && months[m + 1].firstDay <= day) ++m;
    const int expected = Code(months[m], day), got = LunarDateCode(day);
    if (got != expected) differences.push_back(DateText(day) + ": " + std::to_string(got) + ", " + std::to_string(expected));
  }
  return differences;
}

TEST(wkLunarReferenceTest, EveryDayOfTheTableYearsMatchesTheReference) {
  EXPECT_EQ(Differences(EncodeDate(1901, 1, 1), EncodeDate(2050, 12, 31)), std::vector<std::string>{});
}

TEST(wkLunarReferenceTest, LeapMonthsMatchTheReference) {
  std::vector<int> leap(LeapMonthTableLastYear + 1, 0);
  for (const TReferenceMonth& m : ReferenceMonths())
    if (m.leap && m.lunarYear <= LeapMonthTableLastYear) leap[m.lunarYear] = m.month;
  for (int year = LeapMonthTableFirstYear; year <= LeapMonthTableLastYear; ++year) {
    SCOPED_TRACE(year);
    EXPECT_EQ(LeapMonthOfYear(year), leap[year]);
    if (year >= LunarTableFirstYear && year <= LunarTableLastYear) {
      EXPECT_EQ(LunarYearTable[year - LunarTableFirstYear][3], leap[year]);
    }
  }
}

TEST(wkLunarReferenceTest, DaysOutsideTheTableComeFromTheAstronomy) {
  // 1900 from its new year (leap 8th month) and 2099 (leap 2nd month).
  EXPECT_EQ(Differences(EncodeDate(1900, 1, 31), EncodeDate(1900, 12, 31)), std::vector<std::string>{});
  EXPECT_EQ(Differences(EncodeDate(2099, 1, 1), EncodeDate(2099, 12, 31)), std::vector<std::string>{});
  // Asked again, and at another time of day, the cached day answers the same.
  const TDateTime day = EncodeDate(2099, 3, 25);
  const int code = LunarDateCode(day);
  EXPECT_LT(code, 0);
  EXPECT_EQ(LunarDateCode(day), code);
  EXPECT_EQ(LunarDateCode(day + 0.75), code);
}

TEST(wkLunarReferenceTest, SolarTermTimesMatchTheReference) {
  // The astronomy takes its instants as universal time without the difference
  // to dynamical time (up to about 100 s in these years), so the instants
  // agree within 3 minutes, and their days wherever the term is not within
  // those 3 minutes of midnight.
  const double tolerance = 3.0 / 1440;
  for (const TReferenceTerm& t : ReferenceTerms(1901, 2050)) {
    const int term = (t.angleIndex + 3) % 24 + 1;
    const TDateTime expected = t.instantUT + 8.0 / 24, got = SolarTermTime(t.year, term, true);
    SCOPED_TRACE(std::to_string(t.year) + " term " + std::to_string(term) + " " +
                 FormatDateTime("yyyy-mm-dd hh:nn:ss", expected));
    EXPECT_NEAR(got, expected, tolerance);
    const double timeOfDay = expected - std::floor(expected);
    if (timeOfDay > tolerance && timeOfDay < 1 - tolerance) {
      EXPECT_EQ(std::floor(got), std::floor(expected));
    }
  }
}

}  // namespace
