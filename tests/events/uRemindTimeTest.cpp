// Next occurrences: every unit, weekday lists, lead times, end dates,
// clamped days of month, all-day reminders, and dates before 1899-12-30.
#include "events/uRemindTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "events/uEventTime.h"
#include "platform/rtl/Classes.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkLunar.h"
#include "tests/events/EventsTestSupport.h"

namespace {

// Zero stands for "no occurrence" and prints as "0", so a missing alarm shows up plainly beside a
// date. Comparing texts to the second keeps small rounding differences in TDateTime arithmetic
// from failing a test. Midnight of 1899-12-30 is also 0 and would print the same way.
std::string Text(TDateTime t) { return t == 0 ? "0" : FormatDateTime("yyyy-mm-dd hh:nn:ss", t); }

struct Case {
  const char* name;
  TRemindRec remind;
  TDateTime asked;
  // The alarm wanted, with the lead already taken off, or 0 where nothing is due.
  TDateTime expected;
  // Passed on as the second argument of NextRemindTime. Rows that leave it out ask about a moment
  // rather than a whole day.
  bool dayOnly = false;
};

// The trace puts the row's name into a failure's output; without it all rows would fail at the
// same line with nothing to tell them apart.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(NextRemindTime(c.remind, c.dayOnly, c.asked)), Text(c.expected));
  }
}

const TDateTime kJan1 = DT(2024, 1, 1, 9, 0);  // a Monday

TRemindRec OneOff(TDateTime start, int leadMinutes) {
  TRemindRec r = MakeRemind(srkNone, 1, start);
  r.AheadMinutes = leadMinutes;
  return r;
}

// A one-off answers with its own alarm whatever the moment asked about: in 2025 it is still
// 2024-03-01 09:00 less 15 minutes, 08:45. With no start the answer is a plain 0, not 0 less the
// lead.
TEST(NextRemindTimeTest, OneOffs) {
  Check({
      {"lead of 15 minutes, asked a year later", OneOff(DT(2024, 3, 1, 9, 0), 15), DT(2025, 1, 1),
       DT(2024, 3, 1, 8, 45)},
      {"asked before", OneOff(DT(2024, 3, 1, 9, 0), 0), DT(2024, 1, 1), DT(2024, 3, 1, 9, 0)},
      {"no start is no occurrence", OneOff(0, 15), DT(2024, 1, 1), 0},
  });
}

// The loop starts at srkNone, so a one-off needs an interval of at least one too, although it does
// not repeat.
TEST(NextRemindTimeTest, AnIntervalBelowOneNeverOccurs) {
  for (int type = srkNone; type <= srkYearly; ++type)
    for (int every : {0, -1}) {
      TRemindRec r = MakeRemind(static_cast<TRecurringType>(type), every, kJan1);
      // A valid list, so that the weekly kind's 0 comes from the interval and not from a missing
      // weekday.
      r.WeekN = "1";
      EXPECT_EQ(NextRemindTime(r, false, DT(2024, 6, 1)), 0) << type << " " << every;
    }
}

// An occurrence counts when it is not before the moment. Every 2 days from Jan 1 gives Jan 3 and
// Jan 5, so Jan 4 10:00 leads to Jan 5. At 08:00 sharp the hourly alarm of 08:00 still counts, but
// 0.4 seconds later the answer is 09:00, so the moment must not be rounded to the second first.
TEST(NextRemindTimeTest, MinutesHoursAndDays) {
  Check({
      {"every 2 days", MakeRemind(srkDaily, 2, kJan1), DT(2024, 1, 4, 10, 0), DT(2024, 1, 5, 9, 0)},
      {"an occurrence at the moment counts", MakeRemind(srkHourly, 1, DT(2024, 1, 1, 8, 0)), DT(2024, 1, 1, 8, 0),
       DT(2024, 1, 1, 8, 0)},
      {"a moment within the second after it does not",
       MakeRemind(srkHourly, 1, DT(2024, 1, 1, 8, 0)), DT(2024, 1, 1, 8, 0) + 0.4 / SecsPerDay,
       DT(2024, 1, 1, 9, 0)},
      {"asked one second later", MakeRemind(srkHourly, 1, DT(2024, 1, 1, 8, 0)), DT(2024, 1, 1, 8, 0, 1),
       DT(2024, 1, 1, 9, 0)},
      {"every 15 minutes for ten years", MakeRemind(srkMinute, 15, DT(2014, 5, 20)), DT(2024, 5, 20, 14, 3, 7),
       DT(2024, 5, 20, 14, 15)},
      {"asked before the start", MakeRemind(srkDaily, 1, kJan1), DT(2023, 6, 1), kJan1},
  });
}

// Checks the computed answer against a plain loop that walks the series. The spans keep that loop
// short: at most 28,800 steps for minutes over 20 days, 7,200 for hours and 3,000 for days.
TEST(NextRemindTimeTest, ArithmeticStepsMatchSteppingOneByOne) {
  const struct {
    TRecurringType type;
    int seconds;
    double spanDays;  // how far after the start the moments reach
  } units[] = {{srkMinute, 60, 20}, {srkHourly, 3600, 300}, {srkDaily, 86400, 3000}};
  // The last start lies before 1899-12-30, so its longer series cross day 0, where the sign of a
  // TDateTime changes.
  const TDateTime starts[] = {DT(2014, 5, 20, 0, 0, 30), DT(2023, 12, 31, 23, 59, 59), DT(1899, 12, 25, 13, 7)};
  for (const auto& unit : units)
    for (int every : {1, 7, 61})
      for (TDateTime start : starts)
        for (double part : {-0.5, 0.0, 0.013, 0.5, 1.0}) {
          // A part of -0.5 puts the moment before the start, where the start itself is the answer.
          // The extra 7 ms keep the moment just off a step: with part 0.0 it falls right after the
          // start, so one full step is expected.
          const TDateTime moment = IncMilliSecond(start, static_cast<int64_t>(part * unit.spanDays * MSecsPerDay) + 7);
          // The loop steps in whole milliseconds. Its product begins as int64_t because 1000 *
          // 86400 * 61 is 5,270,400,000, too much for 32 bits.
          TDateTime t = start;
          while (CompareDateTime(t, moment) < 0) t = IncMilliSecond(t, int64_t{1000} * unit.seconds * every);
          EXPECT_EQ(Text(NextRemindTime(MakeRemind(unit.type, every, start), false, moment)), Text(t))
              << unit.type << " every " << every << " from " << Text(start) << " at " << Text(moment);
        }
}

// AheadType selects the unit of AheadMinutes: 0 is minutes, 1 hours, 2 days, and 3 or -1 mean no
// lead at all. The occurrence is Jan 5 09:00 throughout. One day's lead gives Jan 4 09:00, which
// is earlier than the moment asked about, so callers cannot take the result to lie in the future.
TEST(NextRemindTimeTest, LeadTimes) {
  TRemindRec r = MakeRemind(srkDaily, 1, kJan1);
  const struct {
    int type, amount;
    TDateTime expected;
  } cases[] = {{0, 90, DT(2024, 1, 5, 7, 30)}, {1, 2, DT(2024, 1, 5, 7, 0)}, {2, 1, DT(2024, 1, 4, 9, 0)},
               {3, 5, DT(2024, 1, 5, 9, 0)}, {-1, 5, DT(2024, 1, 5, 9, 0)}};
  for (const auto& c : cases) {
    r.AheadType = c.type;
    r.AheadMinutes = c.amount;
    // The occurrence is the first one not before the moment; the lead comes off it.
    EXPECT_EQ(Text(NextRemindTime(r, false, DT(2024, 1, 4, 10, 0))), Text(c.expected)) << c.type;
  }
}

// Once the next occurrence would fall after the end, the answer is the stored RemindTime. If that
// is 0, it is the last day at the start's time of day: Jan 10 09:00, not the 17:00 that EndTime
// carries.
TEST(NextRemindTimeTest, EndDates) {
  TRemindRec ended = MakeRemind(srkDaily, 1, kJan1);
  ended.isHaveFinishTime = true;
  ended.EndTime = DT(2024, 1, 10, 17, 0);
  ended.RemindTime = DT(2024, 1, 10, 9, 0);
  TRemindRec neverStored = ended;
  neverStored.RemindTime = 0;
  TRemindRec ignored = ended;
  ignored.isHaveFinishTime = false;
  TRemindRec weekly = ended;
  weekly.RecurringType = srkWeekly;
  // Monday, Wednesday and Friday. Jan 10 2024 is a Wednesday, so it is both a listed day and the
  // last one; the next would be Friday Jan 12, past the end.
  weekly.WeekN = "1,3,5";
  Check({
      {"past the end: the stored alarm", ended, DT(2024, 1, 11), DT(2024, 1, 10, 9, 0)},
      {"past the end, none stored: the end", neverStored, DT(2024, 1, 11), DT(2024, 1, 10, 9, 0)},
      {"the last day counts", ended, DT(2024, 1, 10, 8, 0), DT(2024, 1, 10, 9, 0)},
      {"an end date that is switched off", ignored, DT(2024, 1, 11), DT(2024, 1, 11, 9, 0)},
      {"weekly past the end", weekly, DT(2024, 1, 11), DT(2024, 1, 10, 9, 0)},
      {"weekly on the last day", weekly, DT(2024, 1, 10, 8, 0), DT(2024, 1, 10, 9, 0)},
  });
}

// A start at midnight makes a reminder all-day. Asked by day, the moment's time is dropped, so Jan
// 3 15:00 still answers Jan 3. The row at 23:59:59.6 would answer Jan 4 if the moment were rounded
// to the second before its day is taken. With a start at 09:00 the flag changes nothing.
TEST(NextRemindTimeTest, AllDayRemindersByDay) {
  const TRemindRec allDay = MakeRemind(srkDaily, 1, DT(2024, 1, 1));
  Check({
      {"by day: that day", allDay, DT(2024, 1, 3, 15, 0), DT(2024, 1, 3), true},
      {"by day in the day's last second: that day", allDay, DT(2024, 1, 3, 23, 59, 59) + 0.6 / SecsPerDay,
       DT(2024, 1, 3), true},
      {"not by day: the next", allDay, DT(2024, 1, 3, 15, 0), DT(2024, 1, 4), false},
      {"by day with a time of day: as usual", MakeRemind(srkDaily, 1, kJan1), DT(2024, 1, 3, 15, 0),
       DT(2024, 1, 4, 9, 0), true},
  });
}

// Each step begins from the day the last one landed on, so a clamped day is not restored: Jan 31,
// Feb 29, Mar 29, Apr 29. Months jumped over do not clamp: five months from Oct 31 land on Mar 31,
// although February lies between.
TEST(NextRemindTimeTest, MonthsAndYearsKeepAClampedDay) {
  const TRemindRec jan31 = MakeRemind(srkMonthly, 1, DT(2024, 1, 31, 8, 0));
  const TRemindRec mar31 = MakeRemind(srkMonthly, 1, DT(2023, 3, 31));
  const TRemindRec feb29 = MakeRemind(srkYearly, 1, DT(2024, 2, 29, 7, 0));
  Check({
      {"Jan 31 to Feb 29", jan31, DT(2024, 2, 1), DT(2024, 2, 29, 8, 0)},
      {"then Mar 29", jan31, DT(2024, 3, 1), DT(2024, 3, 29, 8, 0)},
      {"then Apr 29", jan31, DT(2024, 4, 1), DT(2024, 4, 29, 8, 0)},
      {"the start itself", jan31, DT(2024, 1, 31, 7, 0), DT(2024, 1, 31, 8, 0)},
      {"Mar 31 to Apr 30", mar31, DT(2023, 4, 1), DT(2023, 4, 30)},
      {"then May 30", mar31, DT(2023, 5, 1), DT(2023, 5, 30)},
      {"every 5 months lands on a 31st", MakeRemind(srkMonthly, 5, DT(2024, 10, 31)), DT(2025, 1, 1),
       DT(2025, 3, 31)},
      {"every 13 months across a year", MakeRemind(srkMonthly, 13, DT(2023, 12, 15, 6, 30)), DT(2024, 1, 1),
       DT(2025, 1, 15, 6, 30)},
      {"Feb 29 to Feb 28", feb29, DT(2024, 3, 1), DT(2025, 2, 28, 7, 0)},
      {"then Feb 28", feb29, DT(2025, 3, 1), DT(2026, 2, 28, 7, 0)},
      {"still Feb 28 in a leap year", feb29, DT(2027, 3, 1), DT(2028, 2, 28, 7, 0)},
      {"every 4 years stays on Feb 29", MakeRemind(srkYearly, 4, DT(2024, 2, 29)), DT(2024, 3, 1), DT(2028, 2, 29)},
  });
}

TEST(NextRemindTimeTest, MonthlyAndYearlyJumpsMatchSteppingOneByOne) {
  for (int every : {1, 2, 5, 12, 24, 25})
    for (int startDay : {1, 15, 28, 29, 30, 31})
      for (int startMonth : {1, 2, 3, 8, 12}) {
        TDateTime start;
        // Feb 29, 30 and 31 do not exist in 2001 and are skipped.
        if (!TryEncodeDate(2001, startMonth, startDay, start)) continue;
        start += EncodeTime(6, 15, 0, 0);
        for (TDateTime moment : {DT(2001, 1, 1), DT(2003, 3, 1, 6, 15), DT(2016, 2, 29, 7, 0), DT(2024, 12, 31)}) {
          // One month after another, the day clamped and kept clamped.
          int year = 2001, month = startMonth, day = startDay;
          TDateTime t = start;
          while (t < moment) {
            // Months are carried with a zero-based division: December plus 1 is 13, which gives
            // year + 12 / 12 and month 12 % 12 + 1 = 1. Without the -1, a landing in December
            // would count as the next year.
            month += every;
            year += (month - 1) / 12;
            month = (month - 1) % 12 + 1;
            day = std::min(day, DaysInAMonth(year, month));
            t = EncodeDate(year, month, day) + EncodeTime(6, 15, 0, 0);
          }
          EXPECT_EQ(Text(NextRemindTime(MakeRemind(srkMonthly, every, start), false, moment)), Text(t))
              << "every " << every << " from " << Text(start) << " at " << Text(moment);
          // Whole years must agree with the same number of months, so an interval of 24 is checked
          // again as a yearly series of 2.
          if (every % 12 == 0) {
            TRemindRec yearly = MakeRemind(srkYearly, every / 12, start);
            EXPECT_EQ(Text(NextRemindTime(yearly, false, moment)), Text(t))
                << "yearly " << every / 12 << " from " << Text(start) << " at " << Text(moment);
          }
        }
      }
}

TRemindRec Lunar(TRecurringType type, int every, TDateTime start) {
  TRemindRec r = MakeRemind(type, every, start);
  r.isLunar = true;
  return r;
}

// Twelve lunar months and one lunar year from the New Year of 2023 both give 2024-02-10, because
// the leap month in between is not counted.
TEST(NextRemindTimeTest, LunarMonthsAndYears) {
  const TDateTime newYear = DT(2023, 1, 22, 10, 30);  // 正月初一
  Check({
      {"a lunar month on", Lunar(srkMonthly, 1, newYear), DT(2023, 1, 23), DT(2023, 2, 20, 10, 30)},
      {"twelve lunar months on", Lunar(srkMonthly, 12, newYear), DT(2023, 1, 23), DT(2024, 2, 10, 10, 30)},
      {"a lunar year on", Lunar(srkYearly, 1, newYear), DT(2023, 2, 1), DT(2024, 2, 10, 10, 30)},
      {"the start", Lunar(srkYearly, 1, newYear), DT(2023, 1, 1), newYear},
      // 2023 has a leap second month from 2023-03-22; the series skips it.
      {"over the leap month", Lunar(srkMonthly, 1, DT(2023, 2, 20)), DT(2023, 3, 1), DT(2023, 4, 20)},
  });
}

TEST(NextRemindTimeTest, ALunarThirtiethKeepsTheTwentyNinth) {
  // A year whose first lunar month has 30 days and whose second has 29.
  for (int year = 2000; year < 2040; ++year) {
    const TDateTime thirtieth = LunarToSolarDate(year, 1, 30), secondEnd = LunarToSolarDate(year, 2, 30);
    // The code is month * 100 + day, so 130 is the 30th of month 1 and 229 the 29th of month 2.
    // The second check finds out whether the request for a 30th ended on the 29th, which shows
    // that the month is short.
    if (LunarDateCode(thirtieth) != 130 || LunarDateCode(secondEnd) != 229) continue;
    const TRemindRec r = Lunar(srkMonthly, 1, thirtieth + EncodeTime(8, 0, 0, 0));
    // Midnight after the first occurrence is already past its 08:00, so the answer has to come
    // from month 2.
    TDateTime at = NextRemindTime(r, false, thirtieth + 1);
    EXPECT_EQ(Text(at), Text(secondEnd + EncodeTime(8, 0, 0, 0)));
    for (int month = 3; month <= 12; ++month) {  // the 29th from then on, also in 30-day months
      at = NextRemindTime(r, false, at + 1);
      EXPECT_EQ(LunarDateCode(at), month * 100 + 29) << Text(at);
    }
    // One fitting year is enough; the FAIL below is reached when no year of the range fits.
    return;
  }
  FAIL() << "no such year";
}

TEST(NextRemindTimeTest, LunarJumpsMatchSteppingOneByOne) {
  const TDateTime starts[] = {DT(2001, 1, 24, 7, 0) /* 正月初一 */, DT(2006, 4, 27, 9, 0), DT(2012, 5, 21) /* 闰四月 */,
                              DT(2020, 2, 22, 23, 59) /* 正月廿九 */, DT(2019, 3, 6, 12, 0), DT(1999, 2, 15)};
  for (TRecurringType type : {srkMonthly, srkYearly})
    for (int every : {1, 2, 13})
      for (TDateTime start : starts)
        for (int years : {0, 3, 11, 24}) {
          // The 17.3 days put the moment between two occurrences even with 0 years, since a lunar
          // month has 29 or 30 days.
          const TDateTime moment = start + years * 365.25 + 17.3;
          TDateTime t = start;
          while (CompareDateTime(t, moment) < 0)
            t = type == srkMonthly ? IncLunarMonths(t, every) : IncLunarYears(t, every);
          const TDateTime got = NextRemindTime(Lunar(type, every, start), false, moment);
          EXPECT_EQ(Text(got), Text(t)) << type << " every " << every << " from " << Text(start) << " at "
                                        << Text(moment);
          // The moment lies after the start in all cases, so even the series that starts in a leap
          // month must answer with a regular one.
          EXPECT_GT(LunarDateCode(got), 0) << "in a leap month: " << Text(got);
        }
}

// Asked before the start, the start is returned without any lunar conversion. A later occurrence
// would need one, so the answer is 0 instead of a guessed date.
TEST(NextRemindTimeTest, ALunarSeriesFromADayWithoutALunarDateHasNoLaterOccurrence) {
  // Lunar dates begin with the lunar year 1.
  for (TRecurringType type : {srkMonthly, srkYearly}) {
    const TRemindRec r = Lunar(type, 1, DT(1, 6, 1, 8, 0));
    EXPECT_EQ(Text(NextRemindTime(r, false, DT(1, 5, 1))), Text(r.StartTime)) << int{type};
    EXPECT_EQ(Text(NextRemindTime(r, false, DT(2024, 1, 1))), "0") << int{type};
  }
}

TEST(NextRemindTimeTest, StepsPastTheLastYearEndTheSeries) {
  for (bool lunar : {false, true})
    for (TRecurringType type : {srkMonthly, srkYearly})
      for (int every : {INT32_MAX, 10000 * 12}) {
        TRemindRec r = MakeRemind(type, every, DT(2023, 1, 22, 10, 30));
        r.isLunar = lunar;
        // The answer expected once the series has run out.
        r.RemindTime = DT(2023, 1, 22, 10, 30);
        EXPECT_EQ(Text(NextRemindTime(r, false, DT(2024, 1, 1))), Text(r.RemindTime))
            << "lunar " << lunar << " type " << int{type} << " every " << every;
      }
}

// Weeks are counted from the one that holds the start. Every second week from Jan 1 means the
// weeks of Jan 1, Jan 15 and Jan 29, so Saturday Jan 6 leads to Jan 15, and Jan 31 12:00 to Friday
// Feb 2.
TEST(NextRemindTimeTest, Weekdays) {
  TRemindRec mwf = MakeRemind(srkWeekly, 2, kJan1);
  mwf.WeekN = "1,3,5";
  TRemindRec sunday = MakeRemind(srkWeekly, 1, kJan1);
  sunday.WeekN = "0";
  TRemindRec seven = sunday;
  seven.WeekN = "7";
  TRemindRec wednesday = MakeRemind(srkWeekly, 1, kJan1);
  wednesday.WeekN = "3";
  wednesday.AheadMinutes = 10;
  Check({
      {"later that week", mwf, DT(2024, 1, 2), DT(2024, 1, 3, 9, 0)},
      {"two weeks on", mwf, DT(2024, 1, 6), DT(2024, 1, 15, 9, 0)},
      {"in the fifth week", mwf, DT(2024, 1, 31, 12, 0), DT(2024, 2, 2, 9, 0)},
      {"the start", mwf, DT(2024, 1, 1, 8, 0), kJan1},
      {"0 is Sunday", sunday, DT(2024, 1, 2), DT(2024, 1, 7, 9, 0)},
      {"so is 7", seven, DT(2024, 1, 2), DT(2024, 1, 7, 9, 0)},
      // A start on a day that is not listed is no occurrence; the series
      // begins on the first listed day after it.
      {"a Monday start for Wednesdays, asked before it", wednesday, DT(2023, 12, 20), DT(2024, 1, 3, 8, 50)},
      {"and asked after it", wednesday, DT(2024, 1, 4), DT(2024, 1, 10, 8, 50)},
  });
}

// "1/3" is not read as 1 and 3, and 8 and 9 are no weekdays. Even asked before the start the
// answer is 0, since the start does not count as an occurrence by itself.
TEST(NextRemindTimeTest, WeeklyListsWithoutAWeekdayNeverOccur) {
  for (const char* list : {"", "/", "1/3", "a,b", "8,9"}) {
    TRemindRec r = MakeRemind(srkWeekly, 1, kJan1);
    r.WeekN = list;
    r.AheadMinutes = 30;  // no occurrence is 0, not 0 less the lead
    EXPECT_EQ(NextRemindTime(r, false, DT(2030, 1, 1)), 0) << list;
    EXPECT_EQ(NextRemindTime(r, false, DT(2020, 1, 1)), 0) << list;
    EXPECT_EQ(NextWeeklyTime(r, true, kJan1, DT(2030, 1, 1)), 0) << list;
  }
}

TEST(NextRemindTimeTest, WeeklySeriesAgreeWithAnIndependentRecurrenceEngine) {
  // tests/data/events/weekly.txt comes from tools/make_weekly_reference.py (dateutil's rrule).
  TStringList lines;
  lines.LoadFromFile(TestDataFile("events/weekly.txt"));
  // Keeps an empty or shortened reference file from passing unnoticed.
  ASSERT_GE(lines.Count(), 100);
  auto read = [](const std::string& text) {
    int y, m, d, h, n, s;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this lambda must return
    // a date.
    EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &m, &d, &h, &n, &s), 6) << text;
    return DT(y, m, d, h, n, s);
  };
  for (int i = 0; i < lines.Count(); ++i) {
    std::vector<std::string> f;
    std::stringstream line(lines[i]);
    for (std::string field; std::getline(line, field, '|');) f.push_back(field);
    // The fields are start, interval, weekday list, moment and expected answer, the last one
    // written in the form that Text prints.
    ASSERT_EQ(f.size(), 5u) << lines[i];
    TRemindRec r = MakeRemind(srkWeekly, std::stoi(f[1]), read(f[0]));
    r.WeekN = f[2];
    EXPECT_EQ(Text(NextRemindTime(r, false, read(f[3]))), f[4]) << lines[i];
  }
}

// Dec 29 06:00 is -1.25: day -1 plus a quarter. Adding 1 gives -0.25, still 06:00 on day 0, but
// adding 1 again gives 0.75, which is 18:00. Steps must therefore treat day and time apart.
TEST(NextRemindTimeTest, StepsAcrossTheStartOfTheDayCount) {
  // Before 1899-12-30 the fraction is the time of day.
  Check({
      {"daily into 1899-12-31", MakeRemind(srkDaily, 1, DT(1899, 12, 28, 6, 0)), DT(1899, 12, 31),
       DT(1899, 12, 31, 6, 0)},
      {"daily onto day 0", MakeRemind(srkDaily, 1, DT(1899, 12, 28, 6, 0)), DT(1899, 12, 29, 7, 0),
       DT(1899, 12, 30, 6, 0)},
      {"hourly before day 0", MakeRemind(srkHourly, 5, DT(1899, 12, 28, 6, 0)), DT(1899, 12, 29, 0, 30),
       DT(1899, 12, 29, 2, 0)},
      {"monthly into 1900", MakeRemind(srkMonthly, 1, DT(1899, 11, 30, 12, 0)), DT(1900, 1, 5),
       DT(1900, 1, 30, 12, 0)},
  });
}

// A unit outside the known ones still yields its start when asked before it, and 0 afterwards.
TEST(NextRemindTimeTest, OtherUnitsOccurOnlyAtTheStart) {
  const TRemindRec r = MakeRemind(static_cast<TRecurringType>(9), 1, kJan1);
  EXPECT_EQ(NextRemindTime(r, false, DT(2023, 1, 1)), kJan1);
  EXPECT_EQ(NextRemindTime(r, false, DT(2024, 2, 1)), 0);
}

// With true the search stops at the first occurrence past the end: Jan 5 is after Jan 3 and comes
// back although the moment is Jan 6. With false the end is ignored and Friday Jan 12 follows.
TEST(NextWeeklyTimeTest, StopsAtTheEndWithinTheFirstWeek) {
  TRemindRec r = MakeRemind(srkWeekly, 1, kJan1);
  r.WeekN = "5";
  r.isHaveFinishTime = true;
  r.EndTime = DT(2024, 1, 3);
  EXPECT_EQ(Text(NextWeeklyTime(r, true, kJan1, DT(2024, 1, 6))), Text(DT(2024, 1, 5, 9, 0)));
  EXPECT_EQ(Text(NextWeeklyTime(r, false, kJan1, DT(2024, 1, 6))), Text(DT(2024, 1, 12, 9, 0)));
}


TEST(DayAlarmsTest, AnswerAsNextRemindTimeForEveryDay) {
  // Every kind, around starts before 1899-12-30, in 2024 and at the runtime's
  // last days, with leads either way, ends, stored alarms and weekday lists.
  int asked = 0;
  for (TDateTime start : {DT(1850, 3, 30, 7, 15), DT(1899, 12, 29), DT(2024, 2, 27, 23, 30), DT(9999, 12, 20, 6, 0)})
    for (TRecurringType type : {srkNone, srkMinute, srkHourly, srkDaily, srkWeekly, srkMonthly, srkYearly})
      for (int variant = 0; variant < 6; ++variant) {
        // The intervals are 1, 2, 3, 1, 2 and 0, and for minutes 1, 98, 195, 1, 98 and 0. The last
        // variant covers the interval that has no occurrence.
        TRemindRec r = MakeRemind(type, variant == 5 ? 0 : 1 + variant % 3 * (type == srkMinute ? 97 : 1), start);
        // A lead of -300 puts the alarm five hours after its occurrence, and three days put it
        // well before the day asked about.
        r.AheadMinutes = std::vector<int>{0, 90, 3 * 1440, -300, 0, 10}[size_t(variant)];
        r.WeekN = variant % 2 ? "2,4" : variant == 4 ? "" : "0";
        r.isHaveFinishTime = variant >= 3;
        r.EndTime = start + 9;
        r.RemindTime = variant == 4 ? 0 : start + 2.5;
        // One object answers for the whole run of days, while NextRemindTime starts afresh for
        // each of them.
        const TDayAlarms alarms(r);
        for (int day = -3; day < 30; ++day) {
          // Truncation is right on both sides of day 0, because the whole part is the day there
          // too; rounding down would give the day before.
          const TDateTime date = std::trunc(start) + day;
          if (date < DT(1, 1, 1) || date > DT(9999, 12, 31)) continue;
          SCOPED_TRACE(Text(start) + " kind " + std::to_string(type) + " variant " + std::to_string(variant) +
                       " day " + Text(date));
          EXPECT_EQ(alarms.On(DayStartSeconds(date)), DateTimeToSeconds(NextRemindTime(r, true, date)));
          ++asked;
        }
      }
  // Shows that the skipped dates did not empty the test: 4 starts, 7 kinds, 6 variants and 33 days
  // make 5,544, less 756 days past 9999-12-31, leaves 4,788.
  EXPECT_GT(asked, 4000);
}

}  // namespace
