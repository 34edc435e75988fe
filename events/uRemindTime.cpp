#include "events/uRemindTime.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "events/uEventTime.h"
#include "platform/rtl/Exceptions.h"
#include "wkUnits/wkDateUtils.h"

namespace {

constexpr int64_t kDay = SecsPerDayInt;
// The last day of a series without an end; no series reaches it.
constexpr int64_t kNoLimitDay = 888888;
// A moment past every series' end.
constexpr int64_t kBeyond = std::numeric_limits<int64_t>::max();
// The runtime's last year: a step beyond it is past every series' end.
constexpr int64_t kLastYear = 9999;

// What a series is stepped by, in seconds.
struct TSeries {
  int64_t start;
  int64_t limit;  // the last day of the series at the start's time of day
  int64_t every;  // RecurringNum, at least 1
};

TSeries SeriesOf(const TRemindRec& r, int64_t start) {
  const int64_t lastDay =
      r.isHaveFinishTime ? std::min(DayOfSeconds(DateTimeToSeconds(r.EndTime)), kNoLimitDay) : kNoLimitDay;
  return {start, lastDay * kDay + TimeOfDaySeconds(start), r.RecurringNum};
}

// Bit d set for each listed ISO weekday d: a digit of the list names its
// day, and 0 also names Sunday (7). None when the list holds a "/".
unsigned ListedWeekdays(const std::string& weekN) {
  if (weekN.find('/') != std::string::npos) return 0;
  unsigned days = 0;
  for (char c : weekN)
    if (c >= '0' && c <= '7') days |= 1u << (c == '0' ? 7 : c - '0');
  return days;
}

int64_t CeilDiv(int64_t a, int64_t b) { return a / b + (a % b > 0); }

int IsoWeekdayOf(int64_t t) { return IsoDayOfWeek(SecondsToDateTime(DayOfSeconds(t) * kDay)); }

// The first listed day at t's time of day, from t's week on and then every
// `every` weeks, that is not before `floor` = max(d, start). weekday: t's.
std::optional<int64_t> NextWeekly(const TSeries& s, unsigned days, bool stopPastLimit, int64_t t, int weekday,
                                  int64_t d) {
  if (days == 0) return std::nullopt;
  const int64_t day = DayOfSeconds(t), timeOfDay = TimeOfDaySeconds(t);
  const int64_t floor = std::max(d, s.start);
  for (int w = weekday; w <= 7; ++w) {
    if (!(days >> w & 1)) continue;
    const int64_t c = (day + w - weekday) * kDay + timeOfDay;
    if ((stopPastLimit && c > s.limit) || c >= floor) return c;
  }
  // Week k lies k * every weeks after t's week; those whose Sunday comes
  // before floor hold nothing.
  const int64_t monday = day - (weekday - 1), period = 7 * s.every * kDay;
  const int64_t firstSunday = (monday + 6) * kDay + timeOfDay;
  for (int64_t k = std::max<int64_t>(1, CeilDiv(floor - firstSunday, period));; ++k)
    for (int w = 1; w <= 7; ++w) {
      const int64_t c = (monday + w - 1) * kDay + k * period + timeOfDay;
      if ((days >> w & 1) && c >= floor) return c;
    }
}

// Minute, hour and day series: the first occurrence that is not before d,
// or the first one past the limit, without stepping through the others.
int64_t StepArithmetic(const TSeries& s, int64_t unit, int64_t d) {
  const int64_t step = s.every * unit;
  if (s.start >= d || s.start > s.limit) return s.start;
  const int64_t k = std::min(CeilDiv(d - s.start, step), (s.limit - s.start) / step + 1);
  return s.start + k * step;
}

// Months and years of the civil calendar, from occurrence to occurrence. While
// no month can clamp the day (a day up to the 28th, or whole years outside
// February), the steps before the moment's month are taken at once.
int64_t StepCalendar(const TSeries& s, int64_t months, int64_t d) {
  int64_t t = s.start;
  if (t >= d || t > s.limit) return t;
  const int64_t timeOfDay = TimeOfDaySeconds(t);
  int year, month, mday, dYear, dMonth, dDay;
  DecodeDate(SecondsToDateTime(t), year, month, mday);
  DecodeDate(SecondsToDateTime(d), dYear, dMonth, dDay);
  int64_t index = year * int64_t{12} + month - 1;
  const int64_t skip = (dYear * int64_t{12} + dMonth - 1 - index) / months - 1;
  if (skip > 0 && (mday <= 28 || (months % 12 == 0 && month != 2))) index += skip * months;
  while (t < d && t <= s.limit) {
    index += months;
    if (index / 12 > kLastYear) return kBeyond;
    year = static_cast<int>(index / 12);
    month = static_cast<int>(index % 12) + 1;
    mday = std::min(mday, DaysInAMonth(year, month));
    t = static_cast<int64_t>(EncodeDate(year, month, mday)) * kDay + timeOfDay;
  }
  return t;
}

// Lunar months and years, from occurrence to occurrence. A lunar day up to
// the 29th is never clamped, so from such a day on the steps that surely lie
// before the moment are taken in one. Nothing when a step does not move on;
// a step beyond the last year lies past every end.
std::optional<int64_t> StepLunar(const TSeries& s, bool years, int64_t d) {
  auto step = [&](int64_t from, int64_t count) {
    const int64_t n = count * s.every;
    if (n > (years ? kLastYear : 12 * kLastYear)) return kBeyond;
    const TDateTime at = SecondsToDateTime(from);
    return DateTimeToSeconds(years ? IncLunarYears(at, static_cast<int>(n)) : IncLunarMonths(at, static_cast<int>(n)));
  };
  // A lunar year is 354 to 384 days, 365.24 on average; so are 12 months.
  const double stepDays = s.every * (years ? 365.24 : 30.44);
  int64_t t = s.start;
  bool jumpTried = false;
  while (t < d && t <= s.limit) {
    if (!jumpTried) {
      uint16_t year, month, day;
      DecodeLunarDate(SecondsToDateTime(t), year, month, day);
      jumpTried = day <= 29;
      const int64_t count = static_cast<int64_t>(static_cast<double>(d - t) / kDay / stepDays) - 1;
      if (jumpTried && count > 0) {
        const int64_t far = step(t, count);
        if (far > t && far < d) t = far;
      }
    }
    const int64_t next = step(t, 1);
    if (next <= t) return std::nullopt;
    t = next;
  }
  return t;
}

}  // namespace

int64_t LeadSeconds(const TRemindRec& Remind) {
  switch (Remind.AheadType) {
    case 0: return Remind.AheadMinutes * int64_t{60};
    case 1: return Remind.AheadMinutes * int64_t{3600};
    case 2: return Remind.AheadMinutes * kDay;
    default: return 0;
  }
}

TDateTime NextRemindTime(const TRemindRec& Remind, bool DayOnly, TDateTime Date) {
  const TDateTime moment = Date == 0 ? Now() : Date;
  const int64_t start = DateTimeToSeconds(Remind.StartTime);
  const int64_t d =
      DayOnly && TimeOfDaySeconds(start) == 0 ? DayStartSeconds(moment) : CeilDateTimeToSeconds(moment);
  if (Remind.RecurringNum < 1) return 0;
  const int64_t lead = LeadSeconds(Remind);
  if (Remind.RecurringType == srkNone) return start == 0 ? 0 : SecondsToDateTime(start - lead);

  const TSeries s = SeriesOf(Remind, start);
  int64_t t = start;
  switch (Remind.RecurringType) {
    case srkMinute: t = StepArithmetic(s, 60, d); break;
    case srkHourly: t = StepArithmetic(s, 3600, d); break;
    case srkDaily: t = StepArithmetic(s, kDay, d); break;
    case srkWeekly: {
      // The series begins on the first listed day from its start on.
      if (start > s.limit) break;
      const std::optional<int64_t> next =
          NextWeekly(s, ListedWeekdays(Remind.WeekN), true, start, IsoWeekdayOf(start), d);
      if (!next) return 0;
      t = *next;
      break;
    }
    case srkMonthly:
    case srkYearly: {
      const bool years = Remind.RecurringType == srkYearly;
      if (!Remind.isLunar) {
        t = StepCalendar(s, years ? 12 * s.every : s.every, d);
        break;
      }
      std::optional<int64_t> next;
      try {
        next = StepLunar(s, years, d);
      } catch (const EConvertError&) {
        // a day before the first lunar year
      }
      if (!next) return 0;
      t = *next;
      break;
    }
    default:
      if (t < d && t <= s.limit) return 0;
  }
  if (t > s.limit) return Remind.RemindTime != 0 ? Remind.RemindTime : SecondsToDateTime(s.limit);
  return SecondsToDateTime(t - lead);
}

TDayAlarms::TDayAlarms(const TRemindRec& Remind) : remind_(Remind) {
  if (Remind.RecurringNum < 1 || Remind.RecurringType == srkNone) {
    fixed_ = true;
    fixedAlarm_ = DateTimeToSeconds(NextRemindTime(Remind, true, 1));
    return;
  }
  unit_ = Remind.RecurringType == srkMinute   ? 60
          : Remind.RecurringType == srkHourly ? 3600
          : Remind.RecurringType == srkDaily  ? kDay
                                              : 0;
  if (Remind.RecurringType == srkWeekly) {
    weekdays_ = ListedWeekdays(Remind.WeekN);
    weekday_ = IsoWeekdayOf(DateTimeToSeconds(Remind.StartTime));
  } else if (unit_ == 0) {
    if (!Remind.isHaveFinishTime && (Remind.RecurringType == srkMonthly || Remind.RecurringType == srkYearly))
      quietDays_ = (Remind.RecurringType == srkYearly ? 12 * 28 : 28) * int64_t{Remind.RecurringNum};
    return;
  }
  const TSeries s = SeriesOf(Remind, DateTimeToSeconds(Remind.StartTime));
  start_ = s.start;
  limit_ = s.limit;
  every_ = s.every;
  lead_ = LeadSeconds(Remind);
  pastLimit_ = DateTimeToSeconds(Remind.RemindTime != 0 ? Remind.RemindTime : SecondsToDateTime(s.limit));
}

int64_t TDayAlarms::On(int64_t DayStart) const {
  // The seconds of the years 1..9999, which read back from date-times as they are.
  static const int64_t first = DateTimeToSeconds(EncodeDate(1, 1, 1));
  static const int64_t last = DateTimeToSeconds(EncodeDate(9999, 12, 31)) + kDay - 1;
  if (fixed_) return fixedAlarm_;
  // Day 0 is no date: NextRemindTime would take it for now.
  if ((unit_ == 0 && weekday_ == 0) || DayStart == 0)
    return DateTimeToSeconds(NextRemindTime(remind_, true, SecondsToDateTime(DayStart)));
  const TSeries s{start_, limit_, every_};
  int64_t t = start_;
  if (unit_ != 0) {
    t = StepArithmetic(s, unit_, DayStart);
  } else if (start_ <= limit_) {
    const std::optional<int64_t> next = NextWeekly(s, weekdays_, true, start_, weekday_, DayStart);
    if (!next) return 0;
    t = *next;
  }
  if (t > limit_) return pastLimit_;
  const int64_t alarm = t - lead_;
  return alarm >= first && alarm <= last ? alarm : DateTimeToSeconds(SecondsToDateTime(alarm));
}

TDateTime NextWeeklyTime(const TRemindRec& Remind, bool StopPastLimit, TDateTime T, TDateTime Date) {
  if (Remind.RecurringNum < 1) return 0;
  const int64_t start = DateTimeToSeconds(Remind.StartTime);
  const int64_t t = DateTimeToSeconds(T);
  const std::optional<int64_t> next = NextWeekly(SeriesOf(Remind, start), ListedWeekdays(Remind.WeekN), StopPastLimit,
                                                 t, IsoWeekdayOf(t), CeilDateTimeToSeconds(Date));
  return next ? SecondsToDateTime(*next) : 0;
}
