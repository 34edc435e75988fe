#pragma once
// Date helpers: solar dates and lunar (year, month, day) triples, stepping by
// lunar months and years, the ISO weekday, date-times compared to the second,
// the local time zone's bias and the five-line date information text.
//
// A lunar triple drops the leap flag: a day of a leap month decodes to the
// plain month number, and stepping never lands in a leap month.
#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"

inline constexpr std::array<const char*, 10> ChineseDigits{"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
// From Sunday.
inline constexpr std::array<const char*, 7> ChineseWeekdayNames{"星期日", "星期一", "星期二", "星期三",
                                                                "星期四", "星期五", "星期六"};

// The local time zone's bias now in days (universal time = local time +
// bias); 0 when the zone cannot be read.
double LocalBiasDays();

// The solar date (time 0) of lunar day LunarDay of LunarMonth in lunar year
// Year; a day past the month's end gives its last day. 0 when Year-LunarMonth-
// LunarDay, with the day capped at 28 for LunarMonth 2, is no solar date.
TDateTime LunarToSolarDate(int Year, int LunarMonth, int LunarDay);
// The lunar triple of the date.
void DecodeLunarDate(TDateTime Date, uint16_t& Year, uint16_t& Month, uint16_t& Day);
// The date Months lunar months (Years lunar years) later or earlier, at the
// same time of day; a day past the end of the month reached gives its last.
TDateTime IncLunarMonths(TDateTime Date, int Months);
TDateTime IncLunarYears(TDateTime Date, int Years);

// 1 Monday .. 7 Sunday.
int IsoDayOfWeek(TDateTime Date);
// 0 when A and B fall in the same second (at most one second apart, same
// hour, minute and second); otherwise 1 when A is later than B, else -1.
int CompareDateTimeSec(TDateTime A, TDateTime B);

// The lunar year's stem and branch ("甲辰"), and its animal ("龙").
std::string YearGanZhiText(TDateTime Date);
std::string YearAnimalChar(TDateTime Date);

// Line Kind (1..5) of the date's information text: 1 the solar date and
// weekday, 2 the lunar date, 3 the stems and branches, 4 the clock time now,
// 5 the time since the system started. Any other Kind gives the lines 1, 2,
// 3, 5 and 4 joined by CR LF.
std::string DateInfoText(int Kind, TDateTime Date);
