/*
 * Converts date-times to whole seconds and back by way of integer milliseconds, with floor
 * division so that rounding works alike on both sides of the time line's zero.
 */
#include "events/uEventTime.h"

#include <cmath>

namespace {

// The time line's milliseconds, 0 outside the runtime's years.
int64_t Milliseconds(TDateTime value) {
  try {
    return DateTimeToMilliseconds(value);
  } catch (const EConvertError&) {
    return 0;
  }
}

// Rounds down for a positive b, where plain division goes toward zero: -1500 / 1000 gives -1, less
// 1 for the negative remainder, -2.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0); }

}  // namespace

int64_t DateTimeToSeconds(TDateTime Value) { return FloorDiv(Milliseconds(Value) + 500, 1000); }

int64_t CeilDateTimeToSeconds(TDateTime Value) { return -FloorDiv(-Milliseconds(Value), 1000); }

int64_t DayStartSeconds(TDateTime Value) { return DateTimeToSeconds(std::trunc(Value)); }

TDateTime SecondsToDateTime(int64_t Seconds) { return MillisecondsToDateTime(Seconds * 1000); }

TDateTime RoundToSecond(TDateTime Value) { return SecondsToDateTime(DateTimeToSeconds(Value)); }

TDateTime DayAtMinute(TDateTime Day, TDateTime TimeOfDay) {
  const int64_t minute = TimeOfDaySeconds(DateTimeToSeconds(TimeOfDay)) / 60;
  return SecondsToDateTime(DayStartSeconds(Day) + minute * 60);
}
