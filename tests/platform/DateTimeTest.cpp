// TDateTime encoding, decoding, FormatDateTime and the replaceable clock.
#include <gtest/gtest.h>

#include <QDate>

#include <limits>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"
#include "tests/ScopedProcessState.h"

namespace {

// Checks date-times held as a double: the whole part counts days from 1899-12-30 and the fraction
// is the time of day. Below zero the fraction still runs forward from midnight, so -1.25 is 06:00
// on 1899-12-29; many cases turn on this. Tables of known values drive encoding, decoding and
// formatting, while loops compare dates with the day before and weeks with Qt's. Tests that
// install a clock put the system clock back afterwards. Formats and expected texts are GBK and
// become UTF-8 only for comparison.
struct DateCase {
  int year, month, day;
  double serial;
  int weekday;  // 1 = Sunday
};

TEST(DateTimeTest, EncodeDateCountsDaysFrom18991230) {
  // 1900-02-28 is 60 and 1900-03-01 is 61, as 1900 has no 29 February. The last row pairs the
  // first and last dates that can be encoded.
  const std::vector<DateCase> cases = {
      {1899, 12, 30, 0, 7},       {1899, 12, 29, -1, 6},   {1899, 12, 31, 1, 1},
      {1900, 1, 1, 2, 2},         {1900, 2, 28, 60, 4},    {1900, 3, 1, 61, 5},
      {1970, 1, 1, 25569, 5},     {2000, 1, 1, 36526, 7},  {2000, 2, 29, 36585, 3},
      {2000, 3, 1, 36586, 4},     {2024, 2, 29, 45351, 5}, {2024, 3, 5, 45356, 3},
      {1600, 2, 29, -109512, 3},  {1, 1, 1, -693593, 2},   {9999, 12, 31, 2958465, 6},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    const TDateTime d = EncodeDate(c.year, c.month, c.day);
    // Exact comparison is fine here, as a double holds whole days of this size without rounding.
    EXPECT_EQ(d, c.serial);
    int y = 0, m = 0, dd = 0;
    DecodeDate(d, y, m, dd);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(dd, c.day);
    EXPECT_EQ(DayOfWeek(d), c.weekday);
    // The time of day never moves the date; before 1899-12-30 it is subtracted.
    EXPECT_EQ(DayOfWeek(d < 0 ? d - 0.75 : d + 0.75), c.weekday);
  }
}

TEST(DateTimeTest, EveryDayDecodesBackAndFollowsTheDayBefore) {
  // The first and last years of the calendar, leap and common years, and both kinds of century
  // year.
  for (int year : {1, 1599, 1600, 1899, 1900, 1901, 2000, 2023, 2024, 2100, 9999}) {
    SCOPED_TRACE(year);
    // Plain arithmetic on the serial, so it also works for year 1, whose previous day cannot be
    // encoded.
    TDateTime previous = EncodeDate(year, 1, 1) - 1;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInAMonth(year, month); ++day) {
        const TDateTime d = EncodeDate(year, month, day);
        ASSERT_EQ(d, previous + 1) << month << "-" << day;
        int y, m, dd;
        DecodeDate(d < 0 ? d - 0.5 : d + 0.5, y, m, dd);
        // Packs the date into one number, 2024-03-05 as 20240305, so one comparison covers all
        // three parts.
        ASSERT_EQ(y * 10000 + m * 100 + dd, year * 10000 + month * 100 + day);
        previous = d;
      }
    }
  }
}

TEST(DateTimeTest, LeapYearsFollowTheGregorianRule) {
  struct Case {
    int year;
    bool leap;
  };
  // Century years are leap only when 400 divides them: 2000 and 2400 are, 1900 and 2100 are not.
  const std::vector<Case> cases = {{2000, true},  {1900, false}, {2024, true}, {2023, false},
                                   {2100, false}, {2400, true},  {4, true},    {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(IsLeapYear(c.year), c.leap);
    EXPECT_EQ(DaysInAMonth(c.year, 2), c.leap ? 29 : 28);
    TDateTime d;
    EXPECT_EQ(TryEncodeDate(c.year, 2, 29, d), c.leap);
  }
  EXPECT_EQ(DaysInAMonth(2023, 4), 30);
  EXPECT_EQ(DaysInAMonth(2023, 12), 31);
  // A month outside 1 to 12 gives 0 days instead of raising.
  EXPECT_EQ(DaysInAMonth(2023, 0), 0);
  EXPECT_EQ(DaysInAMonth(2023, 13), 0);
}

TEST(DateTimeTest, InvalidDatesAndTimesRaiseEConvertError) {
  struct DateArgs {
    int y, m, d;
  };
  // Each row breaks a single limit: a day the month lacks, a month or day outside its range, or a
  // year just outside 1 to 9999.
  for (const DateArgs& a : std::vector<DateArgs>{{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1},
                                                 {2024, 0, 1}, {2024, 1, 0}, {2024, 1, 32}, {0, 1, 1},
                                                 {10000, 1, 1}, {2024, -1, 1}}) {
    SCOPED_TRACE(std::to_string(a.y) + "-" + std::to_string(a.m) + "-" + std::to_string(a.d));
    TDateTime d = 123;
    // The same arguments make the Try form return false and the plain form raise.
    EXPECT_FALSE(TryEncodeDate(a.y, a.m, a.d, d));
    EXPECT_THROW(EncodeDate(a.y, a.m, a.d), EConvertError);
  }
  struct TimeArgs {
    int h, n, s, ms;
  };
  // Each field is one step past its range, above or below. Hour 24 is refused and not carried into
  // the next day.
  for (const TimeArgs& a : std::vector<TimeArgs>{
           {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}}) {
    SCOPED_TRACE(std::to_string(a.h) + ":" + std::to_string(a.n) + ":" + std::to_string(a.s) + "." +
                 std::to_string(a.ms));
    TDateTime t = 123;
    EXPECT_FALSE(TryEncodeTime(a.h, a.n, a.s, a.ms, t));
    EXPECT_THROW(EncodeTime(a.h, a.n, a.s, a.ms), EConvertError);
  }
}

TEST(DateTimeTest, EncodeTimeIsTheFractionOfADay) {
  struct Case {
    int h, n, s, ms;
    double fraction;
  };
  // The last row is 50829.045 of 86400 seconds, about 0.5883 of a day.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},           {6, 0, 0, 0, 0.25},          {12, 0, 0, 0, 0.5},
      {18, 0, 0, 0, 0.75},       {0, 0, 1, 0, OneSecond},     {0, 0, 0, 1, 1 / MSecsPerDay},
      {23, 59, 59, 999, (MSecsPerDay - 1) / MSecsPerDay}, {14, 7, 9, 45, (14 * 3600 + 7 * 60 + 9.045) / SecsPerDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.n) + ":" + std::to_string(c.s) + "." +
                 std::to_string(c.ms));
    const TDateTime t = EncodeTime(c.h, c.n, c.s, c.ms);
    EXPECT_DOUBLE_EQ(t, c.fraction);
    // Whole days must not affect the time. Near 45356 neighbouring doubles lie about 0.6
    // microseconds apart, so the sum is slightly off and decoding has to round to the millisecond
    // instead of cutting off.
    for (double day : {0.0, 1.0, 45356.0}) {
      int h, n, s, ms;
      DecodeTime(day + t, h, n, s, ms);
      EXPECT_EQ(h, c.h);
      EXPECT_EQ(n, c.n);
      EXPECT_EQ(s, c.s);
      EXPECT_EQ(ms, c.ms);
    }
  }
}

TEST(DateTimeTest, EveryMillisecondOfAMinuteDecodesBack) {
  const TDateTime day = EncodeDate(2024, 3, 5);
  // The last minute of the day is used so that rounding up too far would also move the date, which
  // the check on the day catches.
  for (int ms = 0; ms < 60000; ++ms) {
    const TDateTime t = day + EncodeTime(23, 59, ms / 1000, ms % 1000);
    int h, n, s, z;
    DecodeTime(t, h, n, s, z);
    ASSERT_EQ(h * 3600000 + n * 60000 + s * 1000 + z, 23 * 3600000 + 59 * 60000 + ms);
    int y, m, d;
    DecodeDate(t, y, m, d);
    ASSERT_EQ(d, 5) << ms;
  }
}

TEST(DateTimeTest, LessThanHalfAMillisecondBeforeMidnightIsTheNextDay) {
  struct Case {
    double value;
    int year, month, day;
  };
  // These round to midnight. Date and time must apply the same rounding, or 0.4 ms before 29
  // February would decode as 00:00 on the 28th, a whole day too early.
  const std::vector<Case> cases = {
      {1 - 0.2 / MSecsPerDay, 1899, 12, 31},
      {EncodeDate(2024, 2, 28) + 1 - 0.4 / MSecsPerDay, 2024, 2, 29},
      {EncodeDate(2023, 12, 31) + 1 - 0.1 / MSecsPerDay, 2024, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    int y, m, d, h, n, s, ms;
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, ms);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
    // A zero sum means that each part is zero, since none is negative.
    EXPECT_EQ(h + n + s + ms, 0);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.value),
              FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", EncodeDate(c.year, c.month, c.day)));
  }
  // Half a millisecond less is still the old day.
  int h, n, s, ms;
  DecodeTime(1 - 0.6 / MSecsPerDay, h, n, s, ms);
  // 86400000 - 0.6 rounds to 86399999, which is 23:59:59.999.
  EXPECT_EQ(h * 3600000 + n * 60000 + s * 1000 + ms, 86399999);
}

TEST(DateTimeTest, NegativeValuesCarryTheTimeOfDayInTheFraction) {
  struct Case {
    double value;
    std::string text;
    int weekday;
  };
  // For -2.75 the whole part -2 gives 1899-12-28 and the fraction 0.75 gives 18:00. This is why
  // the last row subtracts its time of day from a negative date.
  const std::vector<Case> cases = {
      {-1.25, "1899-12-29 06:00:00.000", 6},
      {-0.25, "1899-12-30 06:00:00.000", 7},
      {-1.5, "1899-12-29 12:00:00.000", 6},
      {-2.75, "1899-12-28 18:00:00.000", 5},
      {-1.0, "1899-12-29 00:00:00.000", 6},
      {EncodeDate(1800, 7, 14) - EncodeTime(9, 30, 15, 250), "1800-07-14 09:30:15.250", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.value), c.text);
    EXPECT_EQ(DayOfWeek(c.value), c.weekday);
  }
  // Rounded to the millisecond, a value just short of -2 is -2 itself.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", -2 + 0.2 / MSecsPerDay), "1899-12-28 00:00:00.000");
}

// Qt's own ISO week is the oracle.
int QtWeek(int year, int month, int day) { return QDate(year, month, day).weekNumber(); }

// The 111 years include 2000, a leap century year, and 2100, which is not one.
TEST(DateTimeTest, WeekOfTheYearIsTheIsoWeekOfEveryDay) {
  for (int year = 1990; year <= 2100; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int day = 1; day <= DaysInAMonth(year, month); ++day)
        ASSERT_EQ(WeekOfTheYear(EncodeDate(year, month, day)), QtWeek(year, month, day))
            << year << "-" << month << "-" << day;
}

// The loop ends at 9998 because each turn also encodes days of the following year, and year 10000
// does not exist here.
TEST(DateTimeTest, WeekOfTheYearAroundEveryNewYear) {
  // 28 December always lies in the year's last week, 4 January in week 1.
  for (int year = 1; year < 9999; ++year) {
    // 29 to 31 December can already lie in week 1 of the next year, just as 1 to 3 January can
    // still lie in the last week of the old one.
    for (int day = 28; day <= 31; ++day)
      ASSERT_EQ(WeekOfTheYear(EncodeDate(year, 12, day)), QtWeek(year, 12, day)) << year << "-12-" << day;
    for (int day = 1; day <= 4; ++day)
      ASSERT_EQ(WeekOfTheYear(EncodeDate(year + 1, 1, day)), QtWeek(year + 1, 1, day)) << year + 1 << "-1-" << day;
    // A year has 52 or 53 ISO weeks.
    ASSERT_GE(WeekOfTheYear(EncodeDate(year, 12, 28)), 52) << year;
    ASSERT_EQ(WeekOfTheYear(EncodeDate(year + 1, 1, 4)), 1) << year + 1;
  }
}

TEST(DateTimeTest, WeekOfTheYearKnownWeeksAndTimesOfDay) {
  struct Case {
    TDateTime value;
    int week;
  };
  // An ISO week belongs to the year of its Thursday. The Thursday before 2021-01-01 is 2020-12-31,
  // so that Friday counts in week 53 of 2020.
  const std::vector<Case> cases = {
      {EncodeDate(2021, 1, 1), 53},                            // a Friday: the last week of 2020
      {EncodeDate(2021, 1, 3) + EncodeTime(23, 59, 59, 999), 53},  // Sunday night is still that week
      {EncodeDate(2021, 1, 4), 1},
      {EncodeDate(2024, 12, 30) + 0.5, 1},                     // a Monday in week 1 of 2025
      {EncodeDate(2026, 12, 31), 53},
      {0, 52},                                                 // 1899-12-30, a Saturday
      {-1.25, 52},                                             // 1899-12-29 06:00
      {EncodeDate(1800, 1, 1) - 0.75, 1},                      // a Wednesday
  };
  for (const Case& c : cases) EXPECT_EQ(WeekOfTheYear(c.value), c.week) << FormatDateTime("yyyy-mm-dd hh:nn", c.value);
  // A value beyond the calendar raises instead of giving some week number.
  EXPECT_THROW(WeekOfTheYear(1e9), EConvertError);
}

TEST(DateTimeTest, IncMilliSecondStepsAlongTheTimeLine) {
  struct Case {
    double value;
    int64_t msec;
    std::string text;
  };
  const int64_t hour = 3600000;
  // Adding the fraction directly fails below zero: -1.25 + 0.25 is -1, midnight, but six hours
  // after 06:00 is noon, -1.5. Likewise 0.25 less twelve hours must become -1.75, 18:00 on the day
  // before, and not -0.25.
  const std::vector<Case> cases = {
      {EncodeDate(2024, 2, 4) + EncodeTime(20, 0, 0, 0), 8 * hour, "2024-02-05 04:00:00.000"},
      {-1.25, 6 * hour, "1899-12-29 12:00:00.000"},
      {-1.25, -7 * hour, "1899-12-28 23:00:00.000"},
      {-0.25, 24 * hour, "1899-12-31 06:00:00.000"},
      {0.25, -12 * hour, "1899-12-29 18:00:00.000"},
      {-1.75, 6 * hour, "1899-12-30 00:00:00.000"},
      {EncodeDate(1864, 6, 1), -1, "1864-05-31 23:59:59.999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", IncMilliSecond(c.value, c.msec)), c.text);
  }
}

TEST(DateTimeTest, MillisecondsCountAlongTheTimeLine) {
  // Milliseconds run evenly through zero, unlike the double. -1.25 is one day back and a quarter
  // forward, -0.75 days, and -0.75 * 86400000 = -64800000.
  const std::pair<double, int64_t> cases[] = {{0, 0},
                                              {1.5, 129600000},
                                              {-1.25, -64800000},  // 1899-12-29 06:00
                                              {-0.25, 21600000},   // 1899-12-30 06:00, like 0.25
                                              {-2 + 0.2 / MSecsPerDay, -172800000}};
  for (const auto& [value, msec] : cases) {
    EXPECT_EQ(DateTimeToMilliseconds(value), msec) << value;
    // Compared as milliseconds and not as doubles, because -0.25 and 0.25 are the same moment and
    // the way back can yield only one of them.
    EXPECT_EQ(DateTimeToMilliseconds(MillisecondsToDateTime(msec)), msec) << value;
  }
  // Going back, -0.75 days has to be written as day -1 with the fraction 0.25.
  EXPECT_EQ(MillisecondsToDateTime(-64800000), -1.25);
  // Past 2958465, the serial of 9999-12-31.
  EXPECT_THROW(DateTimeToMilliseconds(3e6), EConvertError);
}

TEST(DateTimeTest, CompareDateTimeOrdersTheTimeLine) {
  // -1.75 (1899-12-29 18:00) is later than -1.25 (06:00 of that day).
  EXPECT_EQ(CompareDateTime(-1.75, -1.25), 1);
  EXPECT_EQ(CompareDateTime(-1.25, -1.75), -1);
  // Both are noon on 1899-12-30.
  EXPECT_EQ(CompareDateTime(-0.5, 0.5), 0);
  // 23:45:36 on 1899-12-29 against 00:14:24 on the day after.
  EXPECT_EQ(CompareDateTime(-1.99, 0.01), -1);
  // Values are compared to the millisecond: 0.3 ms apart counts as equal, a full millisecond does
  // not.
  EXPECT_EQ(CompareDateTime(45000.5, 45000.5 + 0.3 / MSecsPerDay), 0);
  EXPECT_EQ(CompareDateTime(45000.5, 45000.5 + 1.0 / MSecsPerDay), -1);
}

// Month, day, minute and second have one digit each, so missing or extra zero padding shows, and
// hour 14 tells the 24-hour clock from the 12-hour one.
class DateTimeFormat : public testing::Test {
 protected:
  // Tuesday 2024-03-05 14:07:09.045.
  const TDateTime afternoon = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);

  // Formatting runs on the GBK bytes; both sides are converted only afterwards, which keeps
  // failure messages readable.
  void ExpectFormats(const std::vector<std::pair<std::string, std::string>>& cases, TDateTime value,
                     const TFormatSettings& settings = FormatSettings) {
    for (const auto& [format, text] : cases) {
      SCOPED_TRACE(GbkToUtf8(format));
      EXPECT_EQ(GbkToUtf8(FormatDateTime(format, value, settings)), GbkToUtf8(text));
    }
  }
};

TEST_F(DateTimeFormat, DateAndTimeLetters) {
  // The number of letters picks the form: "d" is 5, "dd" 05, "ddd" and "dddd" the short and long
  // day names, "ddddd" and "dddddd" the short and long date. An empty format acts like "c", and
  // characters without a meaning are copied.
  ExpectFormats({{"yyyy-mm-dd", "2024-03-05"},
                 {"hh:nn:ss.zzz", "14:07:09.045"},
                 {"h:n:s.z", "14:7:9.45"},
                 {"YYYYMMDD", "20240305"},
                 {"MM-DD", "03-05"},
                 {"yy m d", "24 3 5"},
                 {"yyy", "2024"},
                 {"yy/mm/dd", "24-03-05"},  // '/' is the date separator
                 {"hh:nn", "14:07"},
                 {"ddd", "周二"},
                 {"dddd", "星期二"},
                 {"mmm", "三月"},
                 {"mmmm", "三月"},
                 {"ddddd", "2024-03-05"},
                 {"dddddd", "2024年3月5日"},
                 {"dddddd dddd", "2024年3月5日 星期二"},
                 {"t", "14:07"},
                 {"tt", "14:07:09"},
                 {"c", "2024-03-05 14:07:09"},
                 {"", "2024-03-05 14:07:09"},
                 {"x-b!", "x-b!"}},
                afternoon);
  // At exactly midnight "c" leaves the time out, while explicit letters still print zeros.
  ExpectFormats({{"c", "2024-03-05"}, {"hh:nn:ss", "00:00:00"}}, EncodeDate(2024, 3, 5));
}

TEST_F(DateTimeFormat, MAfterHourIsTheMinute) {
  // In "[m-d hh:mm] " the first m precedes the hour and is the month, 3; the one after it is the
  // minute, 07.
  ExpectFormats({{"[hh:mm] ", "[14:07] "},
                 {"[m-d hh:mm] ", "[3-5 14:07] "},
                 {"h m", "14 7"},
                 {"hh mm mm", "14 07 03"},  // only the first m after the hour
                 {"mm hh", "03 14"},
                 {"hhmm", "1407"},
                 {"HH:MM", "14:07"}},
                afternoon);
}

TEST_F(DateTimeFormat, QuotedTextIsCopied) {
  // A doubled quote is not an escape: 'It' and 's' are two quoted runs side by side, giving "Its".
  // A quote of the other kind inside a run is ordinary text, and an unclosed run reaches to the
  // end.
  ExpectFormats({{"'yyyy' yyyy", "yyyy 2024"},
                 {"\"hh:nn\" hh:nn", "hh:nn 14:07"},
                 {"'It''s' d", "Its 5"},
                 {"yyyy'年'm'月'", "2024年3月"},
                 {"'unterminated", "unterminated"},
                 {"'dd' \"'\"", "dd '"}},
                afternoon);
}

TEST_F(DateTimeFormat, DoubleByteCharactersAreCopiedWhole) {
  // Each of these has a trail byte that reads as a format letter:
  // 亂 81 79 'y', 誨 D5 64 'd', 説 D5 68 'h', 眒 B1 6D 'm', 膕 C4 73 's'.
  ASSERT_EQ(std::string("亂誨説眒膕"), "\x81\x79\xD5\x64\xD5\x68\xB1\x6D\xC4\x73");
  // Both bytes of a character have to be stepped over together. Read singly, the 79 in 亂 would
  // count as a "y" and join the year that follows it.
  ExpectFormats({{"今天是yyyy年mm月dd日 ", "今天是2024年03月05日 "},
                 {"亂誨説眒膕", "亂誨説眒膕"},
                 {"亂yyyy誨dd説hh眒膕ss", "亂2024誨05説14眒膕09"},
                 {"體 mmm", "體 三月"}},
                afternoon);
}

TEST_F(DateTimeFormat, TwelveHourClock) {
  struct Case {
    int hour;
    std::string format, text;
  };
  // The hour must look ahead for a later am/pm mark before it prints: 14 becomes 2, and both 0 and
  // 12 become 12. The mark's own case is kept, while "ampm" takes its text from the settings.
  const std::vector<Case> cases = {
      {14, "hh:nn am/pm", "02:07 pm"},
      {14, "h:nn AM/PM", "2:07 PM"},
      {9, "h:nn AM/PM", "9:07 AM"},
      {0, "h:nn am/pm", "12:07 am"},
      {12, "h:nn am/pm", "12:07 pm"},
      {23, "h a/p", "11 p"},
      {1, "h A/P", "1 A"},
      {14, "hh ampm", "02 下午"},
      {20, "ampm h", "下午 20"},  // only an am/pm after the hour makes it 12-hour
      {14, "hh", "14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const TDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(c.hour, 7, 0, 0);
    EXPECT_EQ(GbkToUtf8(FormatDateTime(c.format, t)), GbkToUtf8(c.text));
  }
}

TEST_F(DateTimeFormat, SettingsSupplySeparatorsNamesAndFormats) {
  TFormatSettings fs;
  // Replaces the '/' of a format, including one inside ShortDateFormat: "dd/mm/yyyy" gives
  // 05.03.2024.
  fs.DateSeparator = '.';
  // A separator that is also a format letter shows that inserted text is not read as format again:
  // "hh:nn:ss" gives 14h07h09.
  fs.TimeSeparator = 'h';
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongTimeFormat = "hh:nn:ss";
  fs.ShortTimeFormat = "hh:nn";
  // The name arrays start at 0, so Tuesday, weekday 3 when Sunday is 1, is entry 2, and so is
  // March.
  fs.LongDayNames[2] = "Tuesday";
  fs.ShortMonthNames[2] = "Mar";
  fs.TimePMString = "PM";
  ExpectFormats({{"yyyy/mm/dd", "2024.03.05"},
                 {"hh:nn", "14h07"},
                 {"ddddd", "05.03.2024"},
                 {"dddd mmm", "Tuesday Mar"},
                 {"c", "05.03.2024 14h07h09"},
                 {"h ampm", "2 PM"}},
                afternoon, fs);
  EXPECT_EQ(DateToStr(afternoon, fs), "05.03.2024");
  EXPECT_EQ(TimeToStr(afternoon, fs), "14h07h09");
  EXPECT_EQ(DateTimeToStr(afternoon, fs), "05.03.2024 14h07h09");
  // Without a settings argument the defaults apply, untouched by the local ones.
  EXPECT_EQ(DateToStr(afternoon), "2024-03-05");
  EXPECT_EQ(TimeToStr(afternoon), "14:07:09");
}

// Puts a fake clock in place for one test and the system clock back after it.
class DateTimeClock : public testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the installed pointer is withdrawn while
  // the fake clock still exists.
  void TearDown() override { InstallClock(nullptr); }
  TFakeClock clock{EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 0)};
};

TEST_F(DateTimeClock, NowReadsTheInstalledClock) {
  InstallClock(&clock);
  EXPECT_EQ(Now(), EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 0));
  EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
  // Taking the day away from a value near 45356 leaves a small rounding error, hence the
  // tolerance.
  EXPECT_NEAR(Time(), EncodeTime(23, 59, 59, 0), 1e-9);
  EXPECT_EQ(Now(), Now());  // a fake clock stands still

  // One second after 23:59:59 is midnight, so the date moves on as well.
  clock.StepSeconds(1);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()), "2024-03-06 00:00:00.000");

  // Steps may be negative and fractional: midnight less an hour and half a second.
  clock.StepSeconds(-3600.5);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Now()), "2024-03-05 22:59:59.500");

  clock.Set(EncodeDate(2000, 1, 1) + 0.75);
  clock.StepSeconds(6 * 3600);
  // 36526.75 plus a quarter day is exact in binary, so no tolerance is needed.
  EXPECT_EQ(Now(), 36527.0);
  EXPECT_EQ(Date(), EncodeDate(2000, 1, 2));
  EXPECT_EQ(DayOfWeek(Now()), 1);
}

// A clock that moves on by one millisecond every time it is read.
class TickingClock : public TClock {
 public:
  explicit TickingClock(TDateTime start) : now_(start) {}
  TDateTime Now() const override {
    const TDateTime t = now_;
    // Moves on after the value is taken, so the first read returns the start time itself.
    now_ += 1 / MSecsPerDay;
    return t;
  }

 private:
  // Mutable because Now is const but each read has to advance it.
  mutable TDateTime now_;
};

TEST_F(DateTimeClock, TimeReadsTheClockOnceAcrossMidnight) {
  // The first read is the last millisecond of the day and a second read would be midnight. Had
  // Time taken the date from a separate read, its result would be just below zero and fail the
  // lower bound.
  const TickingClock ticking(EncodeDate(2024, 3, 5) + EncodeTime(23, 59, 59, 999));
  InstallClock(&ticking);
  const TDateTime t = Time();
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1);
  EXPECT_NEAR(t, EncodeTime(23, 59, 59, 999), 1e-9);
}

TEST_F(DateTimeClock, InstallingNullptrGoesBackToTheSystemClock) {
  InstallClock(&clock);
  ASSERT_EQ(Now(), clock.Now());
  InstallClock(nullptr);

  const time_t t = time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  // 25569 is the serial of 1970-01-01. The zone's offset in seconds is added first, since Now
  // gives local time.
  const double expected = 25569.0 + static_cast<double>(t + local.tm_gmtoff) / SecsPerDay;
  const TDateTime now = Now();
  EXPECT_NEAR(now, expected, 5 * OneSecond);
  // Long enough for the system clock to have visibly moved, unlike a fake clock.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GT(Now(), now);
}

// Values that are no date of the years 1..9999 (a damaged file, a bad
// number) raise instead of decoding garbage.
TEST(DateTimeTest, ValuesOutsideTheCalendarRaiseEConvertError) {
  int y, m, d, h, n, s, ms;
  // 2958466.5 is noon on the day after 9999-12-31. NaN compares false with every bound, so a test
  // for "below the first or above the last day" would let it through.
  for (double bad : {1e300, -1e300, 2958466.5, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DecodeDate(bad, y, m, d), EConvertError);
    EXPECT_THROW(DecodeTime(bad, h, n, s, ms), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", bad), EConvertError);
  }
  // The last day is valid with a time of day added, so the limit lies at its end and not at its
  // midnight.
  DecodeDate(EncodeDate(9999, 12, 31) + 0.5, y, m, d);
  EXPECT_EQ(y, 9999);
  DecodeDate(EncodeDate(1, 1, 1), y, m, d);
  EXPECT_EQ(y, 1);
}

// Moments of the system clock and local date-times, through the time zone's
// rules (a fixed offset, and one with summer time).
TEST(DateTimeTest, SystemTimesBecomeLocalDateTimesAndBack) {
  using namespace std::chrono;
  struct Case {
    const char* zone;
    int64_t unixSeconds;
    int msec;
    TDateTime local;
  };
  // In these zone strings the sign is reversed: "CST-8" is eight hours ahead of UTC, so 12:00 UTC
  // becomes 20:00. The third row is one millisecond before 1970, -1 s + 999 ms. In the last zone
  // 10:00 UTC in July and 11:00 UTC in January both become 12:00, as summer time adds an hour.
  const std::vector<Case> cases = {
      {"CST-8", 1709294400, 500, EncodeDate(2024, 3, 1) + EncodeTime(20, 0, 0, 500)},
      {"CST-8", 0, 0, EncodeDate(1970, 1, 1) + EncodeTime(8, 0, 0, 0)},
      {"UTC0", -1, 999, EncodeDate(1969, 12, 31) + EncodeTime(23, 59, 59, 999)},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1719828000, 0, EncodeDate(2024, 7, 1) + EncodeTime(12, 0, 0, 0)},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1705316400, 0, EncodeDate(2024, 1, 15) + EncodeTime(12, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.unixSeconds));
    // Has to be in place before the conversions, which go by the process's time zone.
    const TimeZoneOverride zone(c.zone);
    const system_clock::time_point moment(seconds(c.unixSeconds) + milliseconds(c.msec));
    EXPECT_NEAR(SystemTimeToDateTime(moment), c.local, 0.5 / MSecsPerDay);
    // Exact on the way back, although the double is not: the result has to land on the whole
    // millisecond.
    EXPECT_EQ(DateTimeToSystemTime(c.local), moment);
  }
  EXPECT_THROW(DateTimeToSystemTime(EncodeDate(9999, 12, 31)), EConvertError) << "beyond the system clock";
}

}  // namespace
