#include "wkUnits/wkDateUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/Format.h"
#include "platform/win/TickCount.h"
#include "platform/win/TimeZone.h"
#include "wkUnits/wkGanZhi.h"
#include "wkUnits/wkLunar.h"

namespace {

int LunarMonthAt(TDateTime date) { return std::abs(LunarDateCode(date)) / 100; }
int LunarDayAt(TDateTime date) { return std::abs(LunarDateCode(date)) % 100; }

// The whole day `day` at the time of day of `source`.
TDateTime AtTimeOf(TDateTime day, TDateTime source) {
  int hour, min, sec, msec;
  DecodeTime(source, hour, min, sec, msec);
  return IncMilliSecond(day, ((hour * 60LL + min) * 60 + sec) * 1000 + msec);
}

// A date-time as days on the time line (before 1899-12-30 the fraction of a
// value is its time of day, not a signed part of it).
double TimeLine(TDateTime value) {
  const double day = std::trunc(value);
  return day + std::fabs(value - day);
}

// The leap month as line 2 of the information text writes it: the digit,
// from the 10th month on the word of the month names (十, 冬, 腊).
const char* LeapMonthWord(int month) { return month <= 9 ? ChineseDigits[month] : LunarMonthNames[month - 1]; }

std::string SolarLine(TDateTime date) {
  int year, month, day;
  DecodeDate(date, year, month, day);
  return Format("公历:%d年%d月%d日 %s", {year, month, day, ChineseWeekdayNames[DayOfWeek(date) - 1]});
}

std::string LunarLine(TDateTime date) {
  uint16_t year, month, day;
  DecodeLunarDate(date, year, month, day);
  std::string line =
      Format("农历:%s%s%s%s年%s", {ChineseDigits[year / 1000 % 10], ChineseDigits[year / 100 % 10],
                                   ChineseDigits[year / 10 % 10], ChineseDigits[year % 10], LunarDateText(date)});
  if (const int leap = LeapMonthOfYear(year)) line += Format(" 闰%s月", {LeapMonthWord(leap)});
  return line;
}

std::string GanZhiLine(TDateTime date) {
  TGanZhiIndex index{};
  GanZhiIndices(date, index);
  return Format("干支:%s(%s)年%s月%s日",
                {YearGanZhiText(date), YearAnimalChar(date), GanZhiText(index.MonthIndex), GanZhiText(index.DayIndex)});
}

std::string ClockLine() { return "时间:" + FormatDateTime("t", Now()); }

std::string UptimeLine() {
  const uint64_t seconds = win::GetTickCount64() / 1000;
  return Format("系统启动:%d小时%d分%d秒", {seconds / 3600, seconds / 60 % 60, seconds % 60});
}

}  // namespace

double LocalBiasDays() {
  int minutes = 0;
  try {
    if (!win::LocalTimeBias(DateTimeToSystemTime(Now()), minutes)) return 0;
  } catch (const EConvertError&) {
    return 0;
  }
  return minutes / 1440.0;
}

TDateTime LunarToSolarDate(int Year, int LunarMonth, int LunarDay) {
  TDateTime date;
  if (!TryEncodeDate(Year, LunarMonth, LunarMonth == 2 && LunarDay > 28 ? 28 : LunarDay, date)) return 0;
  // The lunar month begins at most two months after the solar one; a step of
  // 28 days never skips a month of 29 or 30. A leap month has a negative
  // number, so the search steps over it.
  int month = LunarMonthAt(date);
  while (month != LunarMonth) {
    date += month >= LunarMonth && month - LunarMonth < 5 ? -28 : 28;
    month = LunarDateCode(date) / 100;
  }
  // The days of a month run on one by one: the wanted day lies as many days
  // away; past the end of a 29-day month lies the next month's first day,
  // and then the month's last day is meant.
  const int wanted = std::min(LunarDay, 30);
  date += wanted - LunarDayAt(date);
  return LunarDayAt(date) == wanted ? date : date - 1;
}

void DecodeLunarDate(TDateTime Date, uint16_t& Year, uint16_t& Month, uint16_t& Day) {
  int year, month, day;
  DecodeDate(Date, year, month, day);
  const int code = std::abs(LunarDateCode(Date));
  Month = static_cast<uint16_t>(code / 100);
  Day = static_cast<uint16_t>(code % 100);
  // A January or February day still in the 11th or 12th month.
  Year = static_cast<uint16_t>(std::abs(Month - month) >= 4 ? year - 1 : year);
}

TDateTime IncLunarMonths(TDateTime Date, int Months) {
  uint16_t year, month, day;
  DecodeLunarDate(Date, year, month, day);
  int newYear = year + Months / 12, newMonth = month + Months % 12;
  if (newMonth > 12) {
    ++newYear;
    newMonth -= 12;
  } else if (newMonth < 1) {
    --newYear;
    newMonth += 12;
  }
  return AtTimeOf(LunarToSolarDate(newYear, newMonth, day), Date);
}

TDateTime IncLunarYears(TDateTime Date, int Years) {
  uint16_t year, month, day;
  DecodeLunarDate(Date, year, month, day);
  return AtTimeOf(LunarToSolarDate(year + Years, month, day), Date);
}

int IsoDayOfWeek(TDateTime Date) {
  const int sundayFirst = DayOfWeek(Date);
  return sundayFirst == 1 ? 7 : sundayFirst - 1;
}

int CompareDateTimeSec(TDateTime A, TDateTime B) {
  const double a = TimeLine(A), b = TimeLine(B);
  if (std::fabs(a - b) <= 1.157407408e-5) {
    int ha, ma, sa, msa, hb, mb, sb, msb;
    DecodeTime(A, ha, ma, sa, msa);
    DecodeTime(B, hb, mb, sb, msb);
    if (ha == hb && ma == mb && sa == sb) return 0;
  }
  return a > b ? 1 : -1;
}

std::string YearGanZhiText(TDateTime Date) { return YearStemName(Date) + YearAnimalName(Date).substr(0, 2); }

std::string YearAnimalChar(TDateTime Date) { return YearAnimalName(Date).substr(2, 2); }

std::string DateInfoText(int Kind, TDateTime Date) {
  switch (Kind) {
    case 1:
      return SolarLine(Date);
    case 2:
      return LunarLine(Date);
    case 3:
      return GanZhiLine(Date);
    case 4:
      return ClockLine();
    case 5:
      return UptimeLine();
    default:
      return SolarLine(Date) + "\r\n" + LunarLine(Date) + "\r\n" + GanZhiLine(Date) + "\r\n" + UptimeLine() + "\r\n" +
             ClockLine();
  }
}
