#include "events/uEventTime.h"

#include <cmath>

int64_t DateTimeToSeconds(TDateTime Value) {
  try {
    const TDateTime exact = IncMilliSecond(Value, 0);  // to the millisecond, placed as the runtime does
    int hour, min, sec, msec;
    DecodeTime(exact, hour, min, sec, msec);
    return static_cast<int64_t>(std::trunc(exact)) * SecsPerDayInt + hour * 3600 + min * 60 + sec + (msec >= 500);
  } catch (const EConvertError&) {
    return 0;
  }
}

TDateTime SecondsToDateTime(int64_t Seconds) { return IncMilliSecond(0, Seconds * 1000); }

TDateTime RoundToSecond(TDateTime Value) { return SecondsToDateTime(DateTimeToSeconds(Value)); }

int64_t CeilDateTimeToSeconds(TDateTime Value) {
  const int64_t seconds = DateTimeToSeconds(Value);
  try {
    return CompareDateTime(SecondsToDateTime(seconds), Value) < 0 ? seconds + 1 : seconds;
  } catch (const EConvertError&) {
    return 0;
  }
}
