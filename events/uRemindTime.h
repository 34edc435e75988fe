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

// The weekly step: the first listed weekday, at T's time of day, from T's
// week on (then every RecurringNum weeks) that is not before Date nor before
// StartTime. With StopPastLimit, a day of T's week beyond the series' end is
// returned at once. 0 when WeekN lists no weekday.
TDateTime NextWeeklyTime(const TRemindRec& Remind, bool StopPastLimit, TDateTime T, TDateTime Date);

// The lead time in seconds: AheadMinutes in the unit of AheadType (0 minutes,
// 1 hours, 2 days; none for another unit).
int64_t LeadSeconds(const TRemindRec& Remind);
