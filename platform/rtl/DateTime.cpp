/*
 * Converts between calendar fields, TDateTime doubles, milliseconds on a time line and the system
 * clock, and renders values through format patterns. SplitDateTime is the shared way in for
 * reading a value: it checks the range and rounds to whole milliseconds, so the decoders,
 * comparison and arithmetic agree on the result. Calendar math runs on day counts from 1970 and is
 * shifted by kEpochOffset. Now() asks the clock held in g_clock, and Date() and Time() build on
 * it. Formatting decodes the value into Fields once, then FormatInto walks the pattern and calls
 * itself for specifiers that stand for a whole format from the settings.
 */
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/rtl/Text.h"

TFormatSettings FormatSettings;

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March here, which puts the leap day at the very end: 2000-02-29 belongs
  // to year 1999.
  y -= m <= 2;
  // A block of 400 years has 146097 days. The -399 makes the division round down for negative
  // years, so yoe stays within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The term (153 * month + 2) / 5 gives the days before a month counted from March: 0 for March,
  // 31 for April, 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. The last day of a block, 146096, becomes
  // 146096 - 100 + 4 - 1 = 145999 and so year 399; without the final term it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted to the year before, so they get their year back here.
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochOffset = -25569;
// 9999-12-31 23:59:59.999 and 0001-01-01 lie within this many days of day 0.
constexpr double kMaxDateTime = 2958466.0;

// The whole day number and the milliseconds of the day, with the runtime's
// convention for values before 1899-12-30 (the fraction is the time of day).
// Values beyond the years 1..9999 (or not finite) raise EConvertError.
void SplitDateTime(TDateTime value, int64_t& day, int64_t& msec) {
  // Has to come before the conversions below, because turning a NaN or a far too large double into
  // an integer is undefined.
  if (!std::isfinite(value) || std::fabs(value) > kMaxDateTime) throw EConvertError("Invalid date-time value");
  double whole = std::trunc(value);
  // The absolute value makes the fraction a forward time of day on negative days too: -1.25 gives
  // day -1 and 21600000 ms, which is 1899-12-29 06:00.
  msec = static_cast<int64_t>(std::llround(std::fabs(value - whole) * MSecsPerDay));
  day = static_cast<int64_t>(whole);
  if (msec >= static_cast<int64_t>(MSecsPerDay)) {
    msec = 0;
    day += value < 0 ? -1 : 1;
  }
  // -0.25 is 1899-12-30 06:00 in the same convention, like 0.25.
}

class SystemClock : public TClock {
 public:
  TDateTime Now() const override { return SystemTimeToDateTime(std::chrono::system_clock::now()); }
};

const SystemClock kSystemClock;
// Atomic, so a clock can be installed while other threads call Now(). It starts at the system
// clock and InstallClock never stores null.
std::atomic<const TClock*> g_clock{&kSystemClock};

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
  // On failure date is left untouched. The day is tested last, against the length of a month
  // already known to be valid.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
    return false;
  // 2000-01-01 is day 10957 from 1970, so the result is 10957 + 25569 = 36526.
  date = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                             kEpochOffset);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& time) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
  // The result is at least 0 and below 1: 18:00 is 64800000 / 86400000 = 0.75. Hour 24 and second
  // 60 have been refused above.
  time = ((hour * 3600000.0) + (min * 60000.0) + (sec * 1000.0) + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  int64_t d, ms;
  SplitDateTime(date, d, ms);
  CivilFromDays(d + kEpochOffset, year, month, day);
}

void DecodeTime(TDateTime time, int& hour, int& min, int& sec, int& msec) {
  int64_t d, ms;
  SplitDateTime(time, d, ms);
  hour = static_cast<int>(ms / 3600000);
  min = static_cast<int>(ms / 60000 % 60);
  sec = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

int64_t DateDayNumber(TDateTime date) {
  int64_t d, ms;
  SplitDateTime(date, d, ms);
  return d;
}

int DayOfWeek(TDateTime date) {
  int64_t d, ms;
  SplitDateTime(date, d, ms);
  // 1899-12-30 was a Saturday (7).
  int64_t w = (d + 6) % 7;
  // The remainder takes the sign of the dividend. Day -7 gives -1 here, then 6, and the function
  // returns 7, a Saturday like day 0.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

int WeekOfTheYear(TDateTime date) {
  int64_t d, ms;
  SplitDateTime(date, d, ms);
  // The week's Thursday decides its year; 1899-12-30 was a Saturday.
  int64_t mondayBased = (d + 5) % 7;
  if (mondayBased < 0) mondayBased += 7;
  // Steps back to the week's Monday and on to its Thursday. For Friday 2021-01-01 that is
  // 2020-12-31, day 365 of 2020 counted from 0, so the week is 365 / 7 + 1 = 53.
  const int64_t thursday = d - mondayBased + 3 + kEpochOffset;
  int year, month, day;
  CivilFromDays(thursday, year, month, day);
  return static_cast<int>((thursday - DaysFromCivil(year, 1, 1)) / 7 + 1);
}

TDateTime SystemTimeToDateTime(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  // Rounding down matters before 1970: -1 ms becomes second -1 plus 999 ms. Rounding toward zero
  // would leave -1 ms, which EncodeTime refuses.
  const auto since = floor<milliseconds>(moment.time_since_epoch());
  const auto whole = floor<seconds>(since);
  const time_t secs = static_cast<time_t>(whole.count());
  tm local{};
  localtime_r(&secs, &local);
  const TDateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  // A leap second shows as the 59th.
  const TDateTime time = EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                                    static_cast<int>((since - whole).count()));
  // Before day 0 the time is subtracted, as SplitDateTime expects: day -1 at 06:00 is -1.25.
  return date < 0 ? date - time : date + time;
}

std::chrono::system_clock::time_point DateTimeToSystemTime(TDateTime local) {
  int year, month, day, hour, min, sec, msec;
  DecodeDate(local, year, month, day);
  DecodeTime(local, hour, min, sec, msec);
  tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = min;
  fields.tm_sec = sec;
  fields.tm_isdst = -1;  // the zone's own rule for that day
  // mktime returns -1 for a failure and also for the last second before 1970 UTC; a cleared errno
  // tells the two apart.
  errno = 0;
  const time_t secs = mktime(&fields);
  using namespace std::chrono;
  // One second below the clock's own limit, so adding up to 999 ms cannot overflow. A 64-bit clock
  // counting nanoseconds reaches only about 292 years either side of 1970, much less than
  // TDateTime does.
  constexpr auto kLimit = duration_cast<seconds>(system_clock::duration::max()).count() - 1;
  if ((secs == static_cast<time_t>(-1) && errno != 0) || secs > kLimit || secs < -kLimit)
    throw EConvertError("Invalid date-time value");
  return system_clock::time_point(seconds(secs) + milliseconds(msec));
}

int64_t DateTimeToMilliseconds(TDateTime value) {
  int64_t day, msec;
  SplitDateTime(value, day, msec);
  // Here the time of day is added on negative days as well: -1.25 becomes -86400000 + 21600000 =
  // -64800000, 18 hours before day 0.
  return day * static_cast<int64_t>(MSecsPerDay) + msec;
}

TDateTime MillisecondsToDateTime(int64_t milliseconds) {
  const int64_t perDay = static_cast<int64_t>(MSecsPerDay);
  int64_t day = milliseconds / perDay, msec = milliseconds % perDay;
  // Division truncates toward zero, so a negative remainder borrows a day: -64800000 becomes day
  // -1 with 21600000 ms, and the result is -1.25 again.
  if (msec < 0) {
    msec += perDay;
    --day;
  }
  const double fraction = static_cast<double>(msec) / MSecsPerDay;
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

TDateTime IncMilliSecond(TDateTime value, int64_t count) {
  // Adding to the double itself would go wrong before day 0: -1.25 plus 18 hours must give 0, not
  // -0.5.
  return MillisecondsToDateTime(DateTimeToMilliseconds(value) + count);
}

int CompareDateTime(TDateTime a, TDateTime b) {
  // Doubles do not sort by time before day 0: -1.75 is 18:00 and later than -1.25, which is 06:00
  // on the same day. As milliseconds, -0.25 and 0.25 are equal.
  const int64_t x = DateTimeToMilliseconds(a), y = DateTimeToMilliseconds(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The pointer is neither copied nor owned, so the clock must live as long as it is installed and
// until running Now() calls on it have returned.
void InstallClock(const TClock* clock) { g_clock.store(clock ? clock : &kSystemClock); }

TDateTime Now() { return g_clock.load()->Now(); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() {
  const TDateTime now = Now();  // one reading: two could fall on either side of midnight
  return now - std::trunc(now);
}

namespace {

// v in decimal, zero-padded to at least width digits, appended without a
// temporary string.
void AppendNumber(std::string& out, int v, int width = 1) {
  if (v < 0) {
    out += '-';
    v = -v;
  }
  char digits[12];
  int n = 0;
  // Digits are collected from the lowest up and written out backwards. The body runs at least
  // once, so 0 prints as "0".
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int k = n; k < width; ++k) out += '0';
  while (n > 0) out += digits[--n];
}

// word must be in lower case, since only the letters of s are folded.
bool StartsWithNoCase(const std::string& s, size_t at, const char* word) {
  for (size_t k = 0; word[k]; ++k) {
    if (at + k >= s.size()) return false;
    char c = s[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != word[k]) return false;
  }
  return true;
}

struct Fields {
  int year, month, day, hour, minute, second, msec, weekday;
};

// True when an "am/pm", "a/p" or "ampm" specifier follows position `from`.
bool TwelveHourAfter(const std::string& fmt, size_t from) {
  for (size_t k = from; k < fmt.size(); ++k)
    if (StartsWithNoCase(fmt, k, "am/pm") || StartsWithNoCase(fmt, k, "a/p") || StartsWithNoCase(fmt, k, "ampm"))
      return true;
  return false;
}

void FormatInto(std::string& out, const std::string& fmt, const Fields& f, const TFormatSettings& fs, int depth) {
  // A format in the settings may itself contain "ddddd", "t" or "c"; this limit ends such a loop.
  // Deeper levels add nothing to out.
  if (depth > 2) return;
  char lastLetter = ' ';  // "m" right after an "h" (separators between) is the minute
  size_t i = 0;
  while (i < fmt.size()) {
    const char c = fmt[i];
    // The second byte of a GBK character can equal an ASCII letter and must not be read as a
    // specifier. A lead byte at the very end is copied alone.
    if (IsLeadByte(c)) {  // a double-byte character is copied whole
      out.append(fmt, i, std::min<size_t>(2, fmt.size() - i));
      i += 2;
      lastLetter = ' ';
      continue;
    }
    char token = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    size_t count = 1;  // a run of the same letter, in any case
    if (token >= 'a' && token <= 'z') {
      while (i + count < fmt.size() && (fmt[i + count] | 0x20) == token) ++count;
      // Separators and quoted text leave lastLetter as it is, so "hh:mm" prints minutes while
      // "yyyy-mm" prints the month.
      if (token == 'm' && lastLetter == 'h') token = 'n';
      lastLetter = token;
    }
    switch (token) {
      case '\'':
      case '"': {
        size_t end = fmt.find(c, i + 1);
        // A quote without its partner runs to the end of the format.
        if (end == std::string::npos) end = fmt.size();
        out.append(fmt, i + 1, end - i - 1);
        i = end + 1;
        continue;
      }
      case '/':
        out += fs.DateSeparator;
        break;
      case ':':
        out += fs.TimeSeparator;
        break;
      case 'y':
        AppendNumber(out, count <= 2 ? f.year % 100 : f.year, count <= 2 ? 2 : 4);
        break;
      case 'm':
        if (count <= 2) AppendNumber(out, f.month, static_cast<int>(count));
        else if (count == 3) out += fs.ShortMonthNames[static_cast<size_t>(f.month - 1)];
        else out += fs.LongMonthNames[static_cast<size_t>(f.month - 1)];
        break;
      case 'd':
        if (count <= 2) AppendNumber(out, f.day, static_cast<int>(count));
        else if (count == 3) out += fs.ShortDayNames[static_cast<size_t>(f.weekday - 1)];
        else if (count == 4) out += fs.LongDayNames[static_cast<size_t>(f.weekday - 1)];
        else if (count == 5) FormatInto(out, fs.ShortDateFormat, f, fs, depth + 1);
        else FormatInto(out, fs.LongDateFormat, f, fs, depth + 1);
        break;
      case 'h': {
        int h = f.hour;
        // On the twelve-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        if (TwelveHourAfter(fmt, i + count)) {
          h %= 12;
          if (h == 0) h = 12;
        }
        AppendNumber(out, h, count == 1 ? 1 : 2);
        break;
      }
      case 'n':
        AppendNumber(out, f.minute, count == 1 ? 1 : 2);
        break;
      case 's':
        AppendNumber(out, f.second, count == 1 ? 1 : 2);
        break;
      case 'z':
        AppendNumber(out, f.msec, count <= 2 ? 1 : 3);
        break;
      case 't':
        FormatInto(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, f, fs, depth + 1);
        break;
      case 'c':
        FormatInto(out, fs.ShortDateFormat, f, fs, depth + 1);
        // At exactly midnight "c" prints the date alone.
        if (f.hour || f.minute || f.second || f.msec) {
          out += ' ';
          FormatInto(out, fs.LongTimeFormat, f, fs, depth + 1);
        }
        break;
      case 'a':
        // The run length means nothing for these words, so the count is set from the word that
        // matches; a lone "a" is copied as text.
        count = 1;
        if (StartsWithNoCase(fmt, i, "am/pm")) {
          // Copied from the format, which keeps its letter case: "AM/PM" prints "AM" or "PM".
          out += f.hour < 12 ? fmt.substr(i, 2) : fmt.substr(i + 3, 2);
          count = 5;
        } else if (StartsWithNoCase(fmt, i, "a/p")) {
          out += f.hour < 12 ? fmt.substr(i, 1) : fmt.substr(i + 2, 1);
          count = 3;
        } else if (StartsWithNoCase(fmt, i, "ampm")) {
          out += f.hour < 12 ? fs.TimeAMString : fs.TimePMString;
          count = 4;
        } else {
          out += c;
        }
        break;
      default:
        out.append(fmt, i, count);
        break;
    }
    i += count;
  }
}

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value, const TFormatSettings& settings) {
  Fields f{};
  // Both decoders raise EConvertError for a value out of range, before any text is built.
  DecodeDate(value, f.year, f.month, f.day);
  DecodeTime(value, f.hour, f.minute, f.second, f.msec);
  f.weekday = DayOfWeek(value);
  std::string out;
  out.reserve(format.size() + 16);
  FormatInto(out, format.empty() ? "c" : format, f, settings, 0);
  return out;
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  // Five d's select ShortDateFormat from the settings, and "tt" in TimeToStr selects
  // LongTimeFormat.
  return FormatDateTime("ddddd", value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("tt", value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}
