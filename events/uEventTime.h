#pragma once
// The event store's date-times in whole seconds: seconds on the time line
// from 1899-12-30 00:00, before it as the runtime places such values (the
// fraction is the time of day). Values are rounded to the nearest second, so
// a date-time read back from its text form equals the one written.
#include <cstdint>

#include "platform/rtl/DateTime.h"

constexpr int64_t SecsPerDayInt = 86400;

// A value outside the runtime's years 1..9999 (or not finite) counts as 0.
int64_t DateTimeToSeconds(TDateTime Value);
TDateTime SecondsToDateTime(int64_t Seconds);
TDateTime RoundToSecond(TDateTime Value);
// The first whole second that is not before Value.
int64_t CeilDateTimeToSeconds(TDateTime Value);
// The start of Value's day (its Trunc), in seconds: a moment in the last
// half second of a day still belongs to that day.
int64_t DayStartSeconds(TDateTime Value);

// The day number of a moment in seconds (the Trunc of its date-time) and its
// second of the day.
inline int64_t DayOfSeconds(int64_t Seconds) {
  return Seconds >= 0 ? Seconds / SecsPerDayInt : -((-Seconds + SecsPerDayInt - 1) / SecsPerDayInt);
}
inline int64_t TimeOfDaySeconds(int64_t Seconds) { return Seconds - DayOfSeconds(Seconds) * SecsPerDayInt; }

// The day of Day (time 00:00) with the hour and minute of TimeOfDay's time
// of day; the seconds are dropped, as the editors set times to the minute.
TDateTime DayAtMinute(TDateTime Day, TDateTime TimeOfDay);
