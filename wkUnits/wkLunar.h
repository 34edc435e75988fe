#pragma once
// The Chinese lunar calendar: lunar month and day of a solar date, their
// names and festivals, the year's animal and stem, the 24 solar terms and the
// Western star signs.
//
// A lunar date code is month * 100 + day, negative in a leap month (101 is
// 正月初一, -201 the 1st of a leap second month).
#include <array>
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"

// Gregorian years 1901..2050, four bytes each, describing the 16 lunar months
// from the one in progress on 1 January (slot 0): byte 0 bit 7 set when slot 0
// is the 12th month (clear: the 11th), bits 0..6 the lunar day of 1 January;
// bytes 1 and 2 a length mask, slot 0 in bit 15, set for 30 days (clear: 29);
// byte 3 the month after which a leap month of that number follows within the
// year (0: none).
constexpr int LunarTableFirstYear = 1901;
constexpr int LunarTableLastYear = 2050;
using TLunarYearEntry = std::array<uint8_t, 4>;
extern const std::array<TLunarYearEntry, LunarTableLastYear - LunarTableFirstYear + 1> LunarYearTable;

inline constexpr std::array<const char*, 12> LunarMonthNames{"正", "二", "三", "四", "五", "六",
                                                             "七", "八", "九", "十", "冬", "腊"};
inline constexpr std::array<const char*, 30> LunarDayNames{
    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
// Term 1 (立春) to term 24 (大寒); term n lies at ((n + 20) mod 24) * 15 degrees.
inline constexpr std::array<const char*, 24> SolarTermNames{
    "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至", "小暑", "大暑",
    "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至", "小寒", "大寒"};
// Star sign 1 (白羊座) to 12 (双鱼座), as numbered by StarSignOf.
inline constexpr std::array<const char*, 12> StarSignNames{"白羊座", "金牛座", "双子座", "巨蟹座",
                                                           "狮子座", "处女座", "天秤座", "天蝎座",
                                                           "射手座", "摩羯座", "水瓶座", "双鱼座"};
// In branch order from 子.
inline constexpr std::array<const char*, 12> YearAnimalNames{"子鼠", "丑牛", "寅虎", "卯兔", "辰龙", "巳蛇",
                                                             "午马", "未羊", "申猴", "酉鸡", "戌狗", "亥猪"};
inline constexpr std::array<const char*, 10> HeavenlyStemNames{"甲", "乙", "丙", "丁", "戊",
                                                               "己", "庚", "辛", "壬", "癸"};

// The day's number within its Gregorian year, 1 for 1 January.
int DayOfYearNumber(TDateTime date);
// The lunar date code of the date's day. Days outside 1901..2050 come from
// the astronomical calendar, the last of them cached per thread.
int LunarDateCode(TDateTime date);
// "正月", "闰二月", "腊月" ...
std::string LunarMonthName(TDateTime date);
// "初一" .. "三十"; with festivals, 春节, 元宵节, 端午节, 中秋节, 重阳节 and
// 除夕 replace the day name (never in a leap month).
std::string LunarDayName(bool festivals, TDateTime date);
// LunarMonthName followed by LunarDayName with festivals.
std::string LunarDateText(TDateTime date);
// Branch and animal ("子鼠") and heavenly stem of the lunar year.
std::string YearAnimalName(TDateTime date);
std::string YearStemName(TDateTime date);
// The instant of term 1..24 in Beijing time (UT + 8 hours), 0 for another
// term. Terms run from 立春 of year to 大寒 of the January after, or with
// sameYear all lie in the Gregorian year (小寒 and 大寒 in its January).
TDateTime SolarTermTime(int year, int term, bool sameYear);
// The term's name, empty outside 1..24.
std::string SolarTermName(int term);
// The star sign 1..12 of the date's month and day (0: today).
int StarSignOf(TDateTime date);
