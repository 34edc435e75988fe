#pragma once
// The next alarm of a reminder. Minute, hour and day series are computed
// arithmetically; weekly series jump to the week of the moment; monthly and
// yearly series step from occurrence to occurrence, so a day of month that
// was clamped (31 to 30, 29 February to 28) stays clamped. All in whole
// seconds.
#include <cstdint>

#include "events/uXml.h"

// The first occurrence of the series that is not before Date (0: now), less
// the lead time. With DayOnly, an all-day reminder (StartTime without a time
// of day) counts its occurrence on Date's day. 0 when the series has no
// occurrence; once the series has passed its end, the stored RemindTime (or
// that end when none is stored), which callers take for the series' end.
TDateTime NextRemindTime(const TRemindRec& Remind, bool DayOnly, TDateTime Date);

// NextRemindTime(Remind, true, day) in seconds, for one reminder asked
// about many days: one-offs and minute, hour, day and week series are
// answered without a conversion of date-times per day. Remind must outlive
// it.
class TDayAlarms {
 public:
  explicit TDayAlarms(const TRemindRec& Remind);
  // DayStart: the first second of a day of the years 1..9999.
  int64_t On(int64_t DayStart) const;
  // Of a monthly or yearly series without an end: the days that surely pass
  // from one occurrence to the next (28 a month, a clamped day included);
  // else 0.
  int64_t QuietDays() const { return quietDays_; }

 private:
  const TRemindRec& remind_;
  bool arithmetic_ = false;  // a minute, hour or day series
  bool fixed_ = false;       // the same alarm for every day: fixedAlarm_
  int64_t fixedAlarm_ = 0, unit_ = 0, lead_ = 0, pastLimit_ = 0;
  unsigned weekdays_ = 0;                      // of a week series: the listed ISO weekdays, and
  int weekday_ = 0;                            // that of its start (1..7)
  int64_t start_ = 0, limit_ = 0, every_ = 0;  // the series
  int64_t quietDays_ = 0;
};

// The weekly step: the first listed weekday, at T's time of day, from T's
// week on (then every RecurringNum weeks) that is not before Date nor before
// StartTime. With StopPastLimit, a day of T's week beyond the series' end is
// returned at once. 0 when WeekN lists no weekday.
TDateTime NextWeeklyTime(const TRemindRec& Remind, bool StopPastLimit, TDateTime T, TDateTime Date);

// The lead time in seconds: AheadMinutes in the unit of AheadType (0 minutes,
// 1 hours, 2 days; none for another unit).
int64_t LeadSeconds(const TRemindRec& Remind);
