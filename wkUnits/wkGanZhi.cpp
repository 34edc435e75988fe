/*
 * Computes sexagenary indices and the officer cycle from whole day numbers and solar terms.
 * GanZhiIndices takes its terms from the local formula, while DayOfficerIndex asks SolarTermTime.
 * Indices are left unreduced; GanZhiText and the officer calculation bring them into range with
 * FloorMod.
 */
#include "wkUnits/wkGanZhi.h"

#include "platform/rtl/Math.h"
#include "wkUnits/wkLunar.h"

// Made by tools/MakeLunarYearTable.py.
const std::array<uint8_t, LeapMonthTableLastYear - LeapMonthTableFirstYear + 1> LeapMonthTable{
    8, 0, 0, 5, 0, 0, 4, 15, 0, 2,
    0, 6, 0, 0, 5, 15, 0, 2, 0, 7,
    15, 0, 5, 0, 0, 4, 15, 0, 2, 0,
    6, 0, 0, 5, 15, 0, 3, 15, 7, 15,
    0, 6, 15, 0, 4, 15, 0, 2, 0, 7,
    0, 0, 5, 15, 0, 3, 15, 8, 0, 0,
    6, 0, 0, 4, 0, 0, 3, 0, 7, 0,
    0, 5, 0, 0, 4, 0, 8, 0, 0, 6,
    15, 0, 4, 0, 10, 0, 0, 6, 0, 0,
    5, 0, 0, 3, 0, 8, 0, 0, 5, 0,
    0, 4, 0, 0, 2, 0, 7, 0, 0, 5,
    0, 0, 4, 0, 9, 0, 0, 6, 15, 0,
    4, 0, 0, 2, 0, 6, 0, 0, 5, 0,
    0, 3, 0, 11, 0, 0, 6, 15, 0, 5,
    0, 0, 2, 0, 7, 0, 0, 5, 15, 0,
    3, 15, 8, 0, 0, 6, 15, 0, 4, 15,
    0, 3, 0, 7, 0, 0, 5, 0, 0, 4,
    0, 8, 0, 0, 6, 0, 0, 4, 0, 0,
    3, 0, 7, 0, 0, 5, 15, 0, 4, 0,
    8, 0, 0, 6, 15, 0, 4, 0, 0, 2,
    0,
};

namespace {

// 1900-01-01, day 2, was a 甲戌 day (10).
int64_t DayIndexOf(int64_t dayNumber) { return dayNumber - 2 + 10; }

}  // namespace

// Index 2 of 1900 adds 42467 minutes, or 29 days 11:47, to the start and gives 1900-02-04 13:52.
// An index outside 0..23 makes at() throw.
TDateTime SolarTermTimeByFormula(int year, int index) {
  constexpr double kTropicalYearMs = 31556925974.7;
  const TDateTime start = EncodeDate(1900, 1, 6) + EncodeTime(2, 5, 0, 0);
  return IncMilliSecond(start, Round((year - 1900) * kTropicalYearMs + SolarTermMinutes.at(index) * 60000.0));
}

void GanZhiIndices(TDateTime date, TGanZhiIndex& index) {
  int year, month, day;
  DecodeDate(date, year, month, day);
  const TDateTime term = SolarTermTimeByFormula(year, (month - 1) * 2);
  // The year turns at the instant of 立春, but the month below turns at midnight of its term's day.
  const bool beforeYearStart = month == 1 || (month == 2 && CompareDateTime(date, term) < 0);
  index.YearIndex = year - (beforeYearStart ? 1865 : 1864);
  index.MonthIndex = (year - 1900) * 12 + month + (Trunc(date) < Trunc(term) ? 11 : 12);
  index.DayIndex = static_cast<int32_t>(DayIndexOf(Trunc(date)));
}

// FloorMod keeps negative indices inside the arrays: -1 gives stem 9 and branch 11.
std::string GanZhiText(int index) {
  return std::string(HeavenlyStemNames[FloorMod(index, 10)]) + EarthlyBranchNames[FloorMod(index, 12)];
}

int DayOfficerIndex(TDateTime date) {
  int year, month, day;
  DecodeDate(date, year, month, day);
  // Officer 1 falls on 寅 days from 立春 to the end of February and one branch
  // further each month after; before 立春 the year before's cycle goes on.
  TDateTime springStart = SolarTermTime(year, 1, true);
  int branchShift = month - 2;
  if (CompareDateTime(date, springStart) < 0) {
    springStart = SolarTermTime(year - 1, 1, true);
    // January's month - 2 is -1, the same as 11 modulo 12; the February days before 立春 keep
    // January's shift.
    branchShift = 11;
  }
  int64_t firstTiger = Trunc(springStart);  // the first 寅 day from the day of 立春 on
  while (FloorMod(DayIndexOf(firstTiger), 12) != 2) ++firstTiger;
  // Only firstTiger's place in the twelve-day cycle counts. In March the shift is 1, so a 卯 day
  // gives 0 + 1 = 1.
  return static_cast<int>(FloorMod(Trunc(date) - firstTiger - branchShift, 12)) + 1;
}

int LeapMonthOfYear(int year) {
  if (year < LeapMonthTableFirstYear || year > LeapMonthTableLastYear) return 0;
  const int month = LeapMonthTable[year - LeapMonthTableFirstYear] & 15;
  return month == 15 ? 0 : month;
}
