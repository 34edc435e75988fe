#pragma once
// The date calculator and the solar/lunar converter of the calendar page,
// as texts from dates. A date that cannot be built gives the warning text
// instead of a result.
#include <string>

#include "platform/rtl/DateTime.h"

// The calculator's questions, in the order of its radio group.
enum class TDateQuestion {
  AddDays,          // date 1 plus a number of days
  DaysBetween,      // days between date 1 and date 2
  DayOfYear,        // day of the year of date 1
  YearAnimal,       // the animal of date 1's year
  YearStem,         // the heavenly stem of date 1's year
  WeekOfYear,       // ISO week of date 1
};

struct TDateAnswer {
  bool Ok = false;
  std::string Text;  // the result, or the warning when not Ok
};

// The days of Month in Year for the day spin edit; 0 for a month outside
// 1..12.
int DaysOfMonthForSpin(int Year, int Month);

// The calculator's answer for the dates typed as year, month and day.
TDateAnswer AnswerDateQuestion(TDateQuestion Question, int Year1, int Month1, int Day1, int Year2, int Month2,
                               int Day2, int Days);

// The lunar date and the stems and branches of a solar date; dates after
// 3798-12-28 are refused.
struct TConversion {
  bool Ok = false;
  std::string Date, GanZhi;  // or the warning in Date when not Ok
};
TConversion SolarToLunar(int Year, int Month, int Day);
// The solar date (with its weekday) and the stems and branches of a lunar
// date.
TConversion LunarToSolar(int Year, int Month, int Day);
