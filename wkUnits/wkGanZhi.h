#pragma once
// Stems and branches: the sexagenary names of a date's year, month and day,
// the twelve-day officer cycle and the leap month of a lunar year. Pair i of
// the cycle is stem i mod 10 with branch i mod 12; 0 is 甲子.
#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"

inline constexpr std::array<const char*, 12> EarthlyBranchNames{"子", "丑", "寅", "卯", "辰", "巳",
                                                                "午", "未", "申", "酉", "戌", "亥"};

// Minutes of the sectional and principal terms from 小寒 (index 0 小寒,
// 1 大寒, 2 立春, .. 23 冬至) within the formula's tropical year.
inline constexpr std::array<int32_t, 24> SolarTermMinutes{
    0,      21208,  42467,  63836,  85337,  107014, 128867, 150921, 173149, 195551, 218072, 240693,
    263343, 285989, 308563, 331033, 353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758};

// Lunar years 1900..2100: the leap month in the low four bits, 0 or 15 for none.
constexpr int LeapMonthTableFirstYear = 1900;
constexpr int LeapMonthTableLastYear = 2100;
extern const std::array<uint8_t, LeapMonthTableLastYear - LeapMonthTableFirstYear + 1> LeapMonthTable;

struct TGanZhiIndex {
  int32_t YearIndex;
  int32_t MonthIndex;
  int32_t DayIndex;
};

// The cyclic indices of the date's year (from 立春), month (from the day of
// its sectional term) and day.
void GanZhiIndices(TDateTime date, TGanZhiIndex& index);
// Stem and branch of a cyclic index, any integer (甲子 for 0, 癸亥 for -1).
std::string GanZhiText(int index);
// The approximate instant of term index 0..23 (from 小寒) of the Gregorian
// year, by a fixed tropical year from 1900-01-06 02:05.
TDateTime SolarTermTimeByFormula(int year, int index);
// The day's place 1..12 in the twelve-day officer cycle (1 is 建).
int DayOfficerIndex(TDateTime date);
// The leap month of the lunar year that begins in the year, 0 for none or
// outside 1900..2100.
int LeapMonthOfYear(int year);
