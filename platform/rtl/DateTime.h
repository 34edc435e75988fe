#pragma once
// TDateTime: days since 1899-12-30 00:00 local time; the fraction is the time
// of day. Now() reads a clock that tests replace and step.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"

using TDateTime = double;

constexpr double SecsPerDay = 86400.0;
constexpr double MSecsPerDay = 86400000.0;
constexpr TDateTime OneSecond = 1.0 / SecsPerDay;

struct TFormatSettings {
  char DateSeparator = '-';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "yyyy-mm-dd";
  std::string LongDateFormat = "yyyy'年'm'月'd'日'";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString = "上午";
  std::string TimePMString = "下午";
  std::array<std::string, 12> ShortMonthNames{"一月", "二月", "三月", "四月", "五月", "六月",
                                              "七月", "八月", "九月", "十月", "十一月", "十二月"};
  std::array<std::string, 12> LongMonthNames = ShortMonthNames;
  std::array<std::string, 7> ShortDayNames{"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  std::array<std::string, 7> LongDayNames{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
};

// The program's own format settings (the desktop's locale is never changed).
extern TFormatSettings FormatSettings;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day);  // raises EConvertError
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time);
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // raises EConvertError
// The decoders raise EConvertError for a value outside the years 1..9999.
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec);
// The day DecodeDate decodes, counted from 1899-12-30 (a time within half a
// millisecond of midnight rounds to the next day).
int64_t DateDayNumber(TDateTime date);
int DayOfWeek(TDateTime date);  // 1 = Sunday .. 7 = Saturday
// The ISO 8601 week 1..53: weeks start on Monday, week 1 holds the year's
// first Thursday (so 1 January may lie in week 52 or 53 of the year before).
int WeekOfTheYear(TDateTime date);
// Date-time arithmetic on the time line, also across and before 1899-12-30
// (where the fraction is the time of day, not a signed part of the value).
TDateTime IncMilliSecond(TDateTime value, int64_t count);
// Milliseconds on the time line from 1899-12-30 00:00 (negative before it),
// and back; the first raises EConvertError outside the years 1..9999.
int64_t DateTimeToMilliseconds(TDateTime value);
TDateTime MillisecondsToDateTime(int64_t milliseconds);
int CompareDateTime(TDateTime a, TDateTime b);  // -1, 0 or 1, to the millisecond

TDateTime Now();
TDateTime Date();
TDateTime Time();

// A moment of the system clock as a local date-time (milliseconds kept), and
// back, through the system's time zone. The reverse raises EConvertError for
// a value the time zone cannot place or the system clock cannot hold; in the
// hour that summer time repeats it names the first of the two moments.
TDateTime SystemTimeToDateTime(std::chrono::system_clock::time_point moment);
std::chrono::system_clock::time_point DateTimeToSystemTime(TDateTime local);

std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings);
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);

// The source of Now(). Installing nullptr goes back to the system clock.
class TClock {
 public:
  virtual ~TClock() = default;
  virtual TDateTime Now() const = 0;
};
void InstallClock(const TClock* clock);

// A clock that stands still until it is set or stepped.
class TFakeClock : public TClock {
 public:
  explicit TFakeClock(TDateTime start = 0) : now_(start) {}
  TDateTime Now() const override { return now_; }
  void Set(TDateTime value) { now_ = value; }
  void StepSeconds(double seconds) { now_ += seconds / SecsPerDay; }

 private:
  TDateTime now_;
};
