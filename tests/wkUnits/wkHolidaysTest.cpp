// The holiday lists, what falls on a day and in the days ahead, the year's
// solar terms, the lunar words and the date texts of the languages; and the
// lunar words, month names and holiday files of res/Lang.
#include "wkUnits/wkHolidays.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Profile.h"
#include "tests/TestSupport.h"
#include "tests/wkUnits/LunarTestSupport.h"
#include "wkUnits/wkClasses.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }
std::string DayStamp(TDateTime t) { return FormatDateTime("yyyy-mm-dd", t); }

// The position of a word is its index in LunarChars, 45 in all: 0 to 17 are the numerals and
// calendar words, and 18 to 44 the characters that form the solar terms. 冬 therefore stands twice,
// at 11 and at 43.
const char* const kSimplifiedWords =
    "初一二三四五六七八九十冬腊月廿日年闰立春雨水惊蛰分清明谷夏小满芒种至暑大秋处白露寒霜降冬雪";
const char* const kTraditionalWords =
    "初一二三四五六七八九十冬臘月廿日年閏立春雨水驚蟄分清明谷夏小滿芒種至暑大秋處白露寒霜降冬雪";
// Indexed by month minus one.
const char* const kEnglishMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

// A message table of the given lines, installed for the test, and the
// calendar state of a fresh program.
class HolidaysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // LoadLunarChars overwrites this global array, so the words are saved for the other tests.
    savedLunarChars_ = LunarChars;
    UseMessages({});
    InstallClock(&clock_);
  }
  void TearDown() override {
    // The table and the clock are members of the fixture, so the program's pointers to them are
    // cleared before they are destroyed.
    InstallMessageTable(nullptr);
    InstallClock(nullptr);
    // The lists are global and do not own the objects attached to their lines, so these are freed
    // along with the lines.
    for (TStringList* list : {&SolarHolidayList, &LunarHolidayList, &SolarTermList, &RemindDayList})
      FreeListObjects(*list);
    g_LangName.clear();
    ShowHolidayDays = 7;
    LunarChars = savedLunarChars_;
  }

  // English month names, "Today", "周年" as the anniversary word and the
  // Simplified lunar words; an extra line comes first and so wins.
  void UseMessages(const std::vector<std::string>& extra) {
    TStringList lines;
    for (const std::string& line : extra) lines.Add(line);
    for (int m = 1; m <= 12; ++m) lines.Add("rsLongMonth" + std::to_string(m) + "=" + kEnglishMonths[m - 1]);
    lines.Add("rsToday=Today");
    lines.Add("rsAnniversary=周年");
    lines.Add(std::string("rsLunarChar=") + kSimplifiedWords);
    // Uninstalled first because the assignment below destroys the previous table. Tests call this
    // method again after SetUp, and the installed pointer would otherwise dangle in between.
    InstallMessageTable(nullptr);
    table_ = std::make_unique<TwkMsgLangRes>(&owner_, false, lines);
    InstallMessageTable(table_.get());
  }

  void WriteHolidays(const std::string& text) {
    // Goes through a real file, since LoadHolidays takes a path. Each call replaces both holiday
    // lists.
    WriteBytes(dir_ / "Holidays.dat", text);
    LoadHolidays(dir_ / "Holidays.dat");
  }

  // The days of the year whose solar text holds the caption.
  static std::vector<std::string> DaysShowing(int year, const std::string& caption) {
    std::vector<std::string> days;
    // Adding 1 moves a TDateTime by one day. Selector 1 asks for everything but the lunar
    // holidays, and a caption counts wherever it stands in the day's text.
    for (TDateTime d = Day(year, 1, 1); d <= Day(year, 12, 31); d += 1)
      if (HolidayTextForDay(1, d).find(caption) != std::string::npos) days.push_back(DayStamp(d));
    return days;
  }

  std::array<std::string, 45> savedLunarChars_;
  QWidget owner_;
  // Declared after owner_, so it is destroyed first, while the widget it was built with still
  // exists.
  std::unique_ptr<TwkMsgLangRes> table_;
  // Noon on 1 March 2024. Calls that take their date from the clock see this year unless a test
  // sets another.
  TFakeClock clock_{Day(2024, 3, 1) + 0.5};
  TempDir dir_;
};

TEST_F(HolidaysTest, LoadHolidaysSortsLinesByTheirEntries) {
  // Entries are found by name, not by searching the line: the caption "Enabled=0 party" does not
  // disable its line, and the caption "isLunar=1" does not make one lunar. Only the exact value 1
  // means lunar, so isLunar=10 stays solar. A line without Enabled counts as enabled, and disabled
  // lines reach neither list.
  WriteHolidays(
      "1.1=Caption=元旦,Enabled=1\r\n"
      "5=Week=2,Day=7,Caption=母亲节,Enabled=1\r\n"
      "8.15=Caption=中秋节,isLunar=1,Enabled=1\r\n"
      "3.8=Caption=妇女节,Enabled=0\r\n"
      "9.9=Caption=Enabled=0 party,Enabled=1\r\n"
      "10.10=Caption=十全十美,isLunar=10,Enabled=1\r\n"
      "7.7=Caption=七夕,ISLUNAR=1,enabled=1\r\n"
      "2.2=Caption=龙抬头,isLunar=1,ENABLED=0\r\n"
      "4.1=Caption=isLunar=1\r\n"
      "6.1=Caption=儿童节\r\n");
  // Accepted lines keep their text and their order in the file.
  EXPECT_EQ(SolarHolidayList.Text(),
            "1.1=Caption=元旦,Enabled=1\r\n"
            "5=Week=2,Day=7,Caption=母亲节,Enabled=1\r\n"
            "9.9=Caption=Enabled=0 party,Enabled=1\r\n"
            "10.10=Caption=十全十美,isLunar=10,Enabled=1\r\n"
            "4.1=Caption=isLunar=1\r\n"
            "6.1=Caption=儿童节\r\n");
  EXPECT_EQ(LunarHolidayList.Text(),
            "8.15=Caption=中秋节,isLunar=1,Enabled=1\r\n"
            "7.7=Caption=七夕,ISLUNAR=1,enabled=1\r\n");
}

TEST_F(HolidaysTest, AMissingFileKeepsTheLists) {
  WriteHolidays("1.1=Caption=元旦\r\n8.15=Caption=中秋节,isLunar=1\r\n");
  LoadHolidays(dir_ / "missing.dat");
  EXPECT_EQ(SolarHolidayList.Count(), 1);
  EXPECT_EQ(LunarHolidayList.Count(), 1);
  // A load that succeeds replaces both lists, so the lunar one becomes empty although the new file
  // names no lunar holiday.
  WriteHolidays("2.14=Caption=情人节\r\n");
  EXPECT_EQ(SolarHolidayList.Text(), "2.14=Caption=情人节\r\n");
  EXPECT_EQ(LunarHolidayList.Count(), 0);
}

TEST_F(HolidaysTest, CaptionsCountTheYearsFromTheirStartYear) {
  struct Case {
    std::string entry;
    bool lunar;
    int year;
    std::string caption, shortCaption;
  };
  // The count is the year minus the start year, 2024 - 1980 = 44, and a year not after the start
  // gives no caption at all. A start year that is not a number is ignored. 2024 + 2147483648 is
  // 2147485672, more than a 32-bit int holds. The asterisk marks lunar entries, and the short form
  // leaves out only the years and the line end.
  const std::vector<Case> cases = {
      {"3.8=Caption=纪念,StartYear=1980", false, 1981, "纪念 - (1周年)\r\n", "纪念"},
      {"3.8=Caption=纪念,StartYear=1980", false, 2024, "纪念 - (44周年)\r\n", "纪念"},
      {"3.8=Caption=纪念,StartYear=1980", false, 1980, "", "纪念"},
      {"3.8=Caption=纪念,StartYear=1980", false, 1900, "", "纪念"},
      {"3.8=Caption=纪念,StartYear=19x0", false, 1970, "纪念\r\n", "纪念"},
      // A start year far back counts the years without overflowing.
      {"3.8=Caption=纪念,StartYear=-2147483648", false, 2024, "纪念 - (2147485672周年)\r\n", "纪念"},
      {"4.8=Caption=生日,isLunar=1,STARTYEAR=2000,Icon=29", true, 2024, "生日 - (24周年)*\r\n", "生日*"},
      {"4.8=Caption=生日,isLunar=1", true, 2024, "生日*\r\n", "生日*"},
      {"5.1=Enabled=1", false, 2024, "\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry + " in " + std::to_string(c.year));
    EXPECT_EQ(HolidayCaption(c.entry, c.lunar, c.year), c.caption);
    EXPECT_EQ(HolidayShortCaption(c.entry, c.lunar), c.shortCaption);
  }
}

TEST_F(HolidaysTest, AFixedHolidayWithAStartYearShowsFromTheYearAfter) {
  WriteHolidays("3.8=Caption=纪念日,StartYear=1980,Enabled=1\r\n");
  EXPECT_EQ(HolidayTextForDay(1, Day(1980, 3, 8)), "");
  EXPECT_EQ(HolidayTextForDay(1, Day(1979, 3, 8)), "");
  // The added 0.75 is 18:00: a time of day must not keep the date from matching.
  EXPECT_EQ(HolidayTextForDay(1, Day(1981, 3, 8) + 0.75), "纪念日 - (1周年)\r\n");
  EXPECT_EQ(HolidayTextForDay(0, Day(2024, 3, 8)), "纪念日 - (44周年)\r\n");
  // Selector 2 asks for lunar holidays only, so the solar one is absent.
  EXPECT_EQ(HolidayTextForDay(2, Day(2024, 3, 8)), "");
  EXPECT_EQ(HolidayTextForDay(1, Day(2024, 3, 9)), "");
}

TEST_F(HolidaysTest, RuleLinesApplyOnTheirWeekdays) {
  struct Case {
    std::string rule;
    std::vector<std::string> days;
  };
  // Without a Day, week n opens on day 7n - 6: week 3 on the 15th and week 5 on the 29th. Counted
  // from the end, week -1 of October opens on 31 - 6 = 25.
  const std::vector<Case> cases = {
      {"5=Week=2,Day=7", {"2024-05-12"}},            // the second Sunday
      {"5=Week=2,Day=-1", {"2024-05-13"}},           // the Monday of the second week
      {"5=Week=-1,Day=1", {"2024-05-27"}},           // the last Monday
      {"5=Week=5,Day=4", {"2024-05-30"}},            // a fifth Thursday
      {"6=Week=5,Day=4", {}},                        // June 2024 has four
      {"11=Week=4,Day=4", {"2024-11-28"}},           // the fourth Thursday
      {"10=Icon=28", {"2024-10-01"}},                // no Week: the 1st
      {"10=Day=3", {"2024-10-01"}},                  // Day without Week: the 1st too
      {"10=Week=1", {"2024-10-01"}},                 // Week without Day: its first day
      {"10=Week=3", {"2024-10-15"}},
      {"10=Week=5", {"2024-10-29"}},
      {"2=Week=5", {"2024-02-29"}},                  // the leap day opens a fifth week
      {"10=Week=-1", {"2024-10-25"}},                // the first of the last seven days
      {"10=Week=6", {}},
      {"5=Week=02,Day=7", {}},                       // compared as texts
      {"5=week=2,DAY=7,enabled=1", {"2024-05-12"}},  // names without regard to case
      {"5=Week=2,Day=7,Enabled=0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // The rule goes straight into the list, past LoadHolidays, so the case with Enabled=0 shows
    // that the day lookup tests that entry as well.
    SolarHolidayList.Clear();
    SolarHolidayList.Add(c.rule + ",Caption=规则");
    EXPECT_EQ(DaysShowing(2024, "规则"), c.days);
  }
}

TEST_F(HolidaysTest, LinesWithoutAnEqualsSignMatchNothing) {
  // A bare "5" must not be taken for a month line falling on 1 May. The dates below are those the
  // bare lines would name, 10 February 2024 being the first day of the lunar year.
  for (const char* line : {"5", "5.1", "3.8"}) SolarHolidayList.Add(line);
  LunarHolidayList.Add("1.1");
  for (TDateTime d : {Day(2024, 5, 1), Day(2024, 3, 8), Day(2024, 2, 10)}) EXPECT_EQ(HolidayTextForDay(0, d), "");
}

TEST_F(HolidaysTest, TheDayTextJoinsLunarHolidaysTermsRemindersAndSolarHolidays) {
  WriteHolidays(
      "3=Caption=三月,Enabled=1\r\n"
      "12.15=Caption=腊月十五,isLunar=1,Enabled=1\r\n"
      "3.5=Caption=固定,Enabled=1\r\n"
      "3=Week=1,Day=2,Caption=第一个周二,Enabled=1\r\n");
  SolarTermList.Add("3.5=惊蛰(10:22)");
  RemindDayList.Add("3.5=两个提醒");
  RemindDayList.Add("3.6=明天");
  // Added after WriteHolidays, which refills this list.
  LunarHolidayList.Add("1.25=Caption=正月廿五,isLunar=1,StartYear=2000");
  // 2024-03-05 is 正月廿五 and the first Tuesday of March.
  EXPECT_EQ(HolidayTextForDay(2, Day(2024, 3, 5)), "正月廿五 - (24周年)*\r\n");
  // The order is the solar term, the reminder, then the solar holidays. The line for March without
  // a Week belongs to the 1st and is absent here, as is the reminder for the next day.
  EXPECT_EQ(HolidayTextForDay(1, Day(2024, 3, 5)), "惊蛰(10:22)\r\n两个提醒\r\n固定\r\n第一个周二\r\n");
  EXPECT_EQ(HolidayTextForDay(0, Day(2024, 3, 5)),
            "正月廿五 - (24周年)*\r\n惊蛰(10:22)\r\n两个提醒\r\n固定\r\n第一个周二\r\n");
  // The same line appears on the 1st.
  EXPECT_EQ(HolidayTextForDay(3, Day(2024, 3, 1)), "三月\r\n");
}

TEST_F(HolidaysTest, LunarHolidaysFallOnTheirLunarDaysAlsoInALeapMonth) {
  WriteHolidays(
      "8.15=Caption=中秋节,isLunar=1,Enabled=1\r\n"
      "12.8=Caption=腊八,isLunar=1,StartYear=2000,Enabled=1\r\n");
  EXPECT_EQ(HolidayTextForDay(2, Day(2024, 9, 17)), "中秋节*\r\n");
  // The lunar year 1995 has its eighth month twice, so the holiday falls in September and again in
  // October.
  EXPECT_EQ(HolidayTextForDay(2, Day(1995, 9, 9)), "中秋节*\r\n");
  EXPECT_EQ(HolidayTextForDay(2, Day(1995, 10, 9)), "中秋节*\r\n");  // 15th of the leap 8th month
  EXPECT_EQ(HolidayTextForDay(1, Day(2024, 9, 17)), "");
  // 2024-01-18 is 腊月初八 of the lunar year 2023.
  EXPECT_EQ(HolidayTextForDay(0, Day(2024, 1, 18)), "腊八 - (23周年)*\r\n");
}

TEST_F(HolidaysTest, UpcomingHolidaysListTheDaysAhead) {
  g_LangName = "english";
  clock_.Set(Day(2024, 9, 30) + 0.25);
  // With the starting day included, twelve days from 30 September reach 11 October, the day of the
  // lunar holiday.
  ShowHolidayDays = 12;
  // National Day has a start year still ahead and is listed all the same, because the list uses
  // the short caption. A month line without a Week is labelled with the month alone.
  WriteHolidays(
      "9.30=Caption=Eve,Enabled=1\r\n"
      "10=Caption=Month of October,Enabled=1\r\n"
      "10.1=Caption=National Day,StartYear=2049,Enabled=1\r\n"
      "10=Week=1,Day=4,Caption=First Thursday,Enabled=1\r\n"
      "10=Week=2,Caption=Second week,Enabled=1\r\n"
      "9.9=Caption=Double Ninth,isLunar=1,Enabled=1\r\n"
      "10.5=Caption=Off,Enabled=0\r\n");
  SolarTermList.Add("10.8=寒露(02:59)");
  // Reminders belong to the text of a day and stay out of the list of days ahead.
  RemindDayList.Add("10.2=not listed");
  TStringList list;
  list.Add("old line");
  // The list is emptied first, so "old line" disappears. The clock stands at 06:00 and the
  // argument at 21:36, and the day still counts as today.
  GetUpcomingHolidays(list, 0, Day(2024, 9, 30) + 0.9);
  EXPECT_EQ(list.Text(),
            "[Today] Eve\r\n"
            "[October] Month of October\r\n"
            "[October 1] National Day\r\n"
            "[October 3] First Thursday\r\n"
            "[October 8] 寒露(02:59)\r\n"
            "[October 8] Second week\r\n"
            "[October 11] Double Ninth*\r\n");
  GetUpcomingHolidays(list, 2, Day(2024, 9, 30));
  EXPECT_EQ(list.Text(), "[October 11] Double Ninth*\r\n");
  // The clock still says 30 September, so the starting day is given by its date: "Today" follows
  // the clock, not the argument.
  GetUpcomingHolidays(list, 1, Day(2024, 10, 3));
  EXPECT_EQ(list.Text(), "[October 3] First Thursday\r\n[October 8] 寒露(02:59)\r\n[October 8] Second week\r\n");
  ShowHolidayDays = 0;
  // Zero days leave out even the holiday of the starting day.
  GetUpcomingHolidays(list, 0, Day(2024, 9, 30));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(HolidaysTest, UpcomingHolidaysInChineseNameTheDayByNumbers) {
  g_LangName = "chinese";
  // These two lines take precedence over the English ones that UseMessages adds.
  UseMessages({"rsToday=今天", "rsLongMonth10=十月"});
  ShowHolidayDays = 3;
  // Both lines fall on 1 October and are listed in file order. The dated one is shown by numbers,
  // the month line by the name of the month.
  WriteHolidays("10.1=Caption=国庆节,Enabled=1\r\n10=Caption=十月份,Enabled=1\r\n");
  TStringList list;
  GetUpcomingHolidays(list, 0, Day(2024, 9, 30));
  EXPECT_EQ(list.Text(), "[10月1日] 国庆节\r\n[十月] 十月份\r\n");
}

TEST_F(HolidaysTest, SolarTermsOfAYearMatchTheReference) {
  for (int year : {1901, 2024, 2050}) {
    // Only the year of the argument matters, so a moment in the middle of it serves as well.
    LoadSolarTermsOfYear(Day(year, 6, 30) + 0.5);
    ASSERT_EQ(SolarTermList.Count(), 24);
    for (const TReferenceTerm& t : ReferenceTerms(year, year)) {
      // The reference counts from 春分 and the list from 立春: index 0 becomes term 4, and index 21
      // wraps round to term 1.
      const int term = (t.angleIndex + 3) % 24 + 1;
      SCOPED_TRACE(std::to_string(year) + " term " + std::to_string(term));
      const std::string& line = SolarTermList[term - 1];
      int month = 0, day = 0, hour = 0, minute = 0;
      ASSERT_EQ(std::sscanf(SolarTermList.Names(term - 1).c_str(), "%d.%d", &month, &day), 2) << line;
      const std::string value = SolarTermList.ValueFromIndex(term - 1);
      // A word takes two bytes, so the name fills the first four. A time such as "(10:22)" adds
      // seven, which makes the eleven checked below.
      EXPECT_EQ(value.substr(0, 4), SolarTermName(term)) << line;
      ASSERT_EQ(std::sscanf(value.c_str() + 4, "(%2d:%2d)", &hour, &minute), 2) << line;
      EXPECT_EQ(value.size(), 11u) << line;  // two-digit hour and minute
      // The reference gives universal time, and the list shows Beijing time, eight hours ahead.
      const TDateTime beijing = t.instantUT + 8.0 / 24;
      const TDateTime shown = Day(year, month, day) + (hour * 60 + minute) / 1440.0;
      EXPECT_NEAR(shown, beijing, 2.5 / 1440) << line;  // the minute cut off and the astronomy's 1 minute
      // Each line carries its term's code as an attached object; TermCodesSpellTheTermNames shows
      // how a code is read.
      EXPECT_EQ(static_cast<TIntObject*>(SolarTermList.Objects(term - 1))->Value, SolarTermCodes[term - 1]);
    }
  }
}

TEST_F(HolidaysTest, SolarTermsFollowTheLunarWordsAndTheClock) {
  UseMessages({std::string("rsLunarChar=") + kTraditionalWords});
  // Has to come between installing the messages and loading the terms, because the names are put
  // together from the words loaded at that moment.
  LoadLunarChars();
  // A zero date stands for the year of the clock. The third term then falls on 5 March, and on 6
  // March when 2023 is asked for below.
  LoadSolarTermsOfYear(0);  // 2024 by the clock
  EXPECT_EQ(SolarTermList.Names(2), "3.5");
  EXPECT_EQ(SolarTermList.ValueFromIndex(2).substr(0, 4), "驚蟄");
  // The list follows the order of the terms and not of the dates, so its last line lies in
  // January.
  EXPECT_EQ(SolarTermList.Names(23), "1.20");  // 大寒 in January of the same year
  LoadSolarTermsOfYear(Day(2023, 1, 1));
  EXPECT_EQ(SolarTermList.Names(2), "3.6");
  EXPECT_EQ(SolarTermList.Count(), 24);
}

TEST_F(HolidaysTest, TermCodesSpellTheTermNames) {
  for (int term = 1; term <= 24; ++term) {
    const int code = SolarTermCodes[term - 1];
    // A code holds two positions counted from index 18, the first in the hundreds. 惊蛰 stands at 22
    // and 23, which gives 405: 405 / 100 = 4 and 405 % 100 = 5.
    EXPECT_EQ(LunarChars[18 + code / 100] + LunarChars[18 + code % 100], SolarTermName(term)) << term;
  }
}

TEST_F(HolidaysTest, LunarCharsComeTwoBytesAWordFromTheLanguage) {
  UseMessages({std::string("rsLunarChar=") + kTraditionalWords});
  LoadLunarChars();
  EXPECT_EQ(LunarChars[12], "臘");
  EXPECT_EQ(LunarChars[17], "閏");
  EXPECT_EQ(LunarChars[44], "雪");
  for (size_t i = 0; i < LunarChars.size(); ++i) EXPECT_EQ(LunarChars[i], LunarCharsTraditional[i]) << i;

  // A text that is too short fills what it can: the single byte left over becomes a word of its
  // own, and the entries after it are emptied rather than keeping the earlier words.
  UseMessages({"rsLunarChar=初一二X"});
  LoadLunarChars();
  EXPECT_EQ(LunarChars[2], "二");
  EXPECT_EQ(LunarChars[3], "X");
  EXPECT_EQ(LunarChars[4], "");

  UseMessages({"rsLunarChar="});
  LoadLunarChars();
  for (const std::string& word : LunarChars) EXPECT_EQ(word, "");
  g_LangName = "chinese";
  // Day 21 is spelt from LunarChars, which is empty now, so the result is empty too.
  EXPECT_EQ(DayText(21, true), "");
  g_LangName = "chinese traditional";
  EXPECT_EQ(DayText(21, true), "廿一");  // the Traditional table is built in
}

struct TDateWordsCase {
  std::string language;
  // The days are those where the spelling changes: 21 has a short form of its own while 31 is
  // written in full, and 34 is too high for the Chinese words but is still printed as digits in
  // English.
  std::string day21, day30, day34, day11, day20, day31, year2008, monthDay, monthDayNumerals, date, dateNumerals;
};

TEST_F(HolidaysTest, DateWordsOfEachLanguage) {
  const std::vector<TDateWordsCase> cases = {
      {"chinese", "廿一", "三十", "", "十一", "二十", "三十一", "二〇〇八年", "3月20日", "三月二十日", "2024年3月20日",
       "二〇二四年三月二十日"},
      {"chinese traditional", "廿一", "三十", "", "十一", "二十", "三十一", "二〇〇八年", "3月20日", "三月二十日",
       "2024年3月20日", "二〇二四年三月二十日"},
      {"english", "21", "30", "34", "11", "20", "31", "2008", "March 20", "March 20", "March 20, 2024",
       "March 20, 2024"},
  };
  for (const TDateWordsCase& c : cases) {
    SCOPED_TRACE(c.language);
    g_LangName = c.language;
    // Only the name of March is needed. It overrides the English default, so the Chinese cases do
    // not mix languages.
    UseMessages({c.language == "english" ? "rsLongMonth3=March" : "rsLongMonth3=三月"});
    EXPECT_EQ(DayText(21, true), c.day21);
    EXPECT_EQ(DayText(30, true), c.day30);
    EXPECT_EQ(DayText(34, true), c.day34);
    EXPECT_EQ(DayText(11, true), c.day11);
    EXPECT_EQ(DayText(20, true), c.day20);
    EXPECT_EQ(DayText(31, true), c.day31);
    // Without numerals, the day and the year are plain digits in each of the languages.
    EXPECT_EQ(DayText(21, false), "21");
    EXPECT_EQ(YearText(2008, true), c.year2008);
    EXPECT_EQ(YearText(2008, false), "2008");
    EXPECT_EQ(MonthDayText(3, 20, false), c.monthDay);
    EXPECT_EQ(MonthDayText(3, 20, true), c.monthDayNumerals);
    EXPECT_EQ(DateText(2024, 3, 20, false), c.date);
    EXPECT_EQ(DateText(2024, 3, 20, true), c.dateNumerals);
  }
  g_LangName = "chinese";
  EXPECT_EQ(DayText(0, true), "");
  EXPECT_EQ(DayText(5, true), "五");
  EXPECT_EQ(DayText(10, true), "十");
  EXPECT_EQ(DayText(33, true), "三十三");
  // The table has no line for a thirteenth month, and the lookup gives an empty text.
  EXPECT_EQ(LongMonthName(13), "");
}

TEST_F(HolidaysTest, FreeListObjectsFreesAndClears) {
  TStringList list;  // does not own its objects
  // The list takes no ownership of what AddObject attaches, so clearing it alone would leak the
  // three objects.
  for (int i = 0; i < 3; ++i) list.AddObject("line", new TIntObject);
  FreeListObjects(list);  // the sanitizer reports what is not freed
  EXPECT_EQ(list.Count(), 0);
}

// The lunar words and month names of res/Lang, read as the message table
// reads them.
struct TLanguageCase {
  // The name of the folder below res/Lang that holds language.ini and Holidays.dat.
  std::string folder;
  const char* lunarWords;
  std::string march, mothersDay, fathersDay, thanksgiving, midAutumn;
};

const std::vector<TLanguageCase> kLanguages = {
    {"Chinese", kSimplifiedWords, "三月", "母亲节", "父亲节", "感恩节", "中秋节"},
    {"Chinese Traditional", kTraditionalWords, "三月", "母親節", "父親節", "感恩節", "中秋節"},
    {"English", kSimplifiedWords, "March", "Mother's Day", "Father's Day", "Thanksgiving Day", "Mid-Autumn Festival"},
};

// Requires a carriage return before every line feed and a line end after the last line, so an
// empty file fails. Testing i == 0 first keeps the look at the byte before it inside the text.
bool LinesEndInCrLf(const std::string& bytes) {
  for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
    if (i == 0 || bytes[i - 1] != '\r') return false;
  return !bytes.empty() && bytes.back() == '\n';
}

TEST_F(HolidaysTest, LanguageFilesHoldTheLunarWordsAndMonthNames) {
  for (const TLanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.folder);
    const std::string file = ResourceFile("Lang/" + c.folder + "/language.ini");
    EXPECT_TRUE(LinesEndInCrLf(ReadBytes(file)));
    const win::TIniFile ini(file);
    // A missing key reads as empty but still takes precedence over the defaults of UseMessages, so
    // a month left out of the file shows up as an empty name below.
    std::vector<std::string> lines = {"rsLunarChar=" + ini.ReadString("TFrmMain", "rsLunarChar", "")};
    for (int m = 1; m <= 12; ++m) {
      const std::string name = "rsLongMonth" + std::to_string(m);
      lines.push_back(name + "=" + ini.ReadString("TFrmMain", name, ""));
    }
    UseMessages(lines);
    LoadLunarChars();
    EXPECT_EQ(GetLangString("rsLunarChar"), c.lunarWords);
    for (int m = 1; m <= 12; ++m) EXPECT_NE(LongMonthName(m), "") << m;
    EXPECT_EQ(LongMonthName(3), c.march);
  }
}

TEST_F(HolidaysTest, HolidayFilesOfTheLanguagesAgreeAndFallOnTheirDays) {
  std::vector<std::string> shapes;
  for (const TLanguageCase& c : kLanguages) {
    SCOPED_TRACE(c.folder);
    const std::string file = ResourceFile("Lang/" + c.folder + "/Holidays.dat");
    EXPECT_TRUE(LinesEndInCrLf(ReadBytes(file)));
    // Replaces the lists of the previous language, so a caption found below comes from this file.
    LoadHolidays(file);
    EXPECT_EQ(DaysShowing(2024, c.mothersDay), std::vector<std::string>{"2024-05-12"});
    // A second year shows that the day follows from the rule and is not a fixed date.
    EXPECT_EQ(DaysShowing(2025, c.mothersDay), std::vector<std::string>{"2025-05-11"});
    EXPECT_EQ(DaysShowing(2024, c.fathersDay), std::vector<std::string>{"2024-06-16"});
    EXPECT_EQ(DaysShowing(2024, c.thanksgiving), std::vector<std::string>{"2024-11-28"});
    EXPECT_EQ(DaysShowing(2025, c.thanksgiving), std::vector<std::string>{"2025-11-27"});
    EXPECT_EQ(HolidayTextForDay(2, Day(2024, 9, 17)), c.midAutumn + "*\r\n");
    // Every language holds the same definitions: only the captions differ.
    TStringList lines;
    lines.LoadFromFile(file);
    std::string shape;
    for (int i = 0; i < lines.Count(); ++i) {
      const std::string& line = lines[i];
      const size_t caption = line.find("Caption="), end = line.find(',', caption);
      // Cuts out the caption's name and value: "1.1=Caption=元旦,Enabled=1" becomes
      // "1.1=,Enabled=1". Each line needs a caption followed by a comma, because substr throws
      // when the position is npos.
      shape += line.substr(0, caption) + line.substr(end) + "\n";
    }
    shapes.push_back(shape);
  }
  // The shapes stand in the order of kLanguages, so the second and third files are each compared
  // with the first.
  EXPECT_EQ(shapes[1], shapes[0]);
  EXPECT_EQ(shapes[2], shapes[0]);
}

}  // namespace
