/*
 * Drives a month grid widget through its public interface and checks what it builds, paints and
 * reports. The fixture fixes the clock and points the global settings and resource paths at test
 * locations, and records addresses sent to the desktop instead of opening them. Tests fill the
 * holiday, task and link lists, let SetCalDate or RebuildCells turn them into cell HTML, then read
 * that HTML back by day number. Tests that depend on geometry, such as clicks, tips and fitting
 * text, first show the grid and wait for its layout, because points are worked out from the
 * laid-out cell documents.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QUrl>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Shell.h"
#include "tests/TestSupport.h"
#include "tests/wkUnits/SkinLooksTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// The text a reader sees in a cell's rich text.
std::string Plain(const std::string& html) {
  // Parsing the HTML drops the tags and decodes entities, and a line break in the cell comes back
  // as \n. Expected texts can therefore be written as they are read, such as "6 十二\nThisYear".
  QTextDocument doc;
  doc.setHtml(ToQ(html));
  return FromQ(doc.toPlainText());
}

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock goes in before the test body constructs a grid, since a new grid shows today's
    // date. The old globals are kept first so that TearDown can put them back.
    InstallClock(&clock);
    oldIni = g_IniFile;
    oldRes = g_ResPath;
    g_IniFile = dir / "Tandrel.ini";
    g_ResPath = ResourceFile("Res/");
    // Returning true tells the caller the address was opened, while the test merely records it in
    // `opened`.
    win::InstallShellOpener([this](const std::string& target) {
      opened.push_back(target);
      return true;
    });
  }
  void TearDown() override {
    // The opener captures this fixture and the clock is one of its members, so both have to be
    // uninstalled before the fixture is destroyed.
    win::InstallShellOpener(nullptr);
    g_IniFile = oldIni;
    g_ResPath = oldRes;
    InstallClock(nullptr);
  }

  // The cell that shows day `day` of the grid's month.
  static QPoint CellOfDay(const TwkCalendar& grid, int day) {
    // Row 0 holds the weekday headings and column 0 the week numbers, so days are sought in the 6
    // by 7 block that starts at (1, 1). The result has the column in x and the row in y, whereas
    // model()->index() takes the row first.
    for (int row = 1; row < 7; ++row)
      for (int col = 1; col < 8; ++col)
        if (grid.DayOfCell(col, row) == day) return {col, row};
    // No cell shows that day. Callers pass days that exist in the shown month.
    return {-1, -1};
  }
  static std::string DayCell(const TwkCalendar& grid, int day) {
    const QPoint cell = CellOfDay(grid, day);
    return grid.Cells(cell.x(), cell.y());
  }
  // The days of the grid's month whose cell holds `text`.
  static std::vector<int> DaysShowing(const TwkCalendar& grid, const std::string& text) {
    // This is a substring match on the plain text, so captions used together in one grid must not
    // contain one another.
    std::vector<int> days;
    for (int day = 1; day <= grid.DaysInCurrentMonth(); ++day)
      if (Plain(DayCell(grid, day)).find(text) != std::string::npos) days.push_back(day);
    return days;
  }

  // Noon on Wednesday 20 May 2009: the fraction 0.5 is half a day. A new grid opens on this date,
  // and the year 2009 is why tests starting in 2009 see no change of year.
  TFakeClock clock{EncodeDate(2009, 5, 20) + 0.5};
  TempDir dir;
  std::string oldIni, oldRes;
  std::vector<std::string> opened;
};

TEST_F(CalendarTest, PlacesTheFirstDayInTheColumnOfItsWeekday) {
  // The last cell follows from the first. May 2009 starts in column 6, so five cells are blank and
  // day 31 is the 36th cell, which is row 6, column 1.
  const struct {
    int year, month, startOfWeek;
    int firstCol, lastCol, lastRow;
  } cases[] = {
      {2009, 5, 0, 6, 1, 6},  // Friday; Sunday first
      {2010, 5, 0, 7, 2, 6},  // Saturday in the last column: 31 days reach row 6
      {2009, 3, 1, 7, 2, 6},  // Sunday in the last column of a Monday week
      {2009, 6, 1, 1, 2, 5},  // Monday in the first column
      {2009, 2, 0, 1, 7, 4},  // 28 days from Sunday fill four rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " start " << c.startOfWeek);
    TwkCalendar grid;
    grid.SetCalStartOfWeek(c.startOfWeek);
    grid.SetCalDate(EncodeDate(c.year, c.month, 1));
    // The trailing space is part of the comparison; without it day 1 could not be told from days
    // 10 to 19.
    EXPECT_EQ(Plain(grid.Cells(c.firstCol, 1)).substr(0, 2), "1 ");
    for (int col = 1; col < c.firstCol; ++col) EXPECT_EQ(grid.Cells(col, 1), "") << col;
    const int days = DaysInAMonth(c.year, c.month);
    EXPECT_EQ(Plain(grid.Cells(c.lastCol, c.lastRow)).substr(0, 3), IntToStr(days) + " ");
    for (int col = c.lastCol + 1; col < 8; ++col) EXPECT_EQ(grid.Cells(col, c.lastRow), "") << col;
    // The heading follows the week's start, and every day sits under its weekday.
    EXPECT_EQ(Plain(grid.Cells(1, 0)), c.startOfWeek == 0 ? "周日" : "周一");
    EXPECT_EQ(Plain(grid.Cells(0, 0)), "周次");
    for (int day = 1; day <= days; ++day) {
      const QPoint cell = CellOfDay(grid, day);
      // Both sides count from Sunday as 0. In a Monday week column 7 gives (7 - 1 + 1) % 7 = 0,
      // which is Sunday, and DayOfWeek returns 1 for Sunday.
      EXPECT_EQ((cell.x() - 1 + c.startOfWeek) % 7, DayOfWeek(EncodeDate(c.year, c.month, day)) - 1) << day;
    }
  }
}

TEST_F(CalendarTest, HeadingColoursGoByTheColumnsWeekday) {
  // The day names are a process-wide setting, so they are replaced before the grids are built and
  // restored at the end. Other tests expect the Chinese headings.
  const TFormatSettings old = FormatSettings;
  FormatSettings.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int start : {0, 1}) {
    SCOPED_TRACE(start);
    TwkCalendar grid;
    grid.SetCalStartOfWeek(start);
    for (int col = 1; col < 8; ++col) {
      const std::string cell = grid.Cells(col, 0), name = Plain(cell);
      // Sunday is red and Saturday green wherever their columns fall. The other headings must name
      // no colour at all, or they could not follow the skin.
      if (name == "Sun" || name == "Sat")
        EXPECT_NE(LowerCase(cell).find(name == "Sun" ? "#ff0000" : "#008000"), std::string::npos) << cell;
      else  // in the window skin's text colour when painted
        EXPECT_EQ(LowerCase(cell).find("color"), std::string::npos) << cell;
    }
    EXPECT_EQ(Plain(grid.Cells(start == 0 ? 1 : 7, 0)), "Sun");
  }
  FormatSettings = old;
}

// The grid's background, heading band, grid lines, plain text and shown day
// take the window skin's colours, and follow a new skin without a rebuild;
// the Sunday colour and the lunar text keep theirs.
TEST_F(CalendarTest, TheGridWearsTheWindowSkinsColours) {
  TSkinLooks looks;
  TwkCalendar grid;
  // The month picture is turned off because it would cover the plain colours sampled below.
  grid.SetShowBackground(false);
  grid.SetCalUseCurrentDate(false);
  // With Sunday first, the month's Tuesday start leaves cell (1, 1) empty. The 16th falls in
  // column 4 of row 3, with Sunday the 13th in column 1 of the same row and the 17th just to its
  // right.
  grid.SetCalDate(EncodeDate(2026, 12, 16));  // December 2026 begins on a Tuesday
  grid.resize(640, 420);
  grid.show();
  // These texts are taken before a skin is loaded, so the loop can show that a new skin changes
  // the painting and not the HTML.
  const std::string sundayHeading = grid.Cells(1, 0), weekCell = grid.Cells(0, 2), day16 = DayCell(grid, 16);
  const auto rect = [&](int col, int row) { return grid.visualRect(grid.model()->index(row, col)); };
  const QPoint shown = CellOfDay(grid, 16);
  int changes = 0;
  grid.OnChange = [&] { ++changes; };
  for (const TSkinLooks::TLook& look : looks.Looks()) {
    SCOPED_TRACE(look.Name);
    look.Load();
    const QImage image = grid.viewport()->grab().toImage();
    const QRect heading = rect(4, 0), empty = rect(1, 1), day = rect(shown.x(), shown.y());
    // The samples lie near the lower right corner of a cell, away from its text, so that they hit
    // the background and not a glyph.
    EXPECT_EQ(image.pixelColor(heading.right() - 4, heading.bottom() - 2), SkinColor("clBtnFace"));
    EXPECT_EQ(image.pixelColor(empty.center()), SkinColor("clWindow"));
    // A cell's visual rectangle leaves out its grid line, so the line is the pixel just past the
    // right edge.
    EXPECT_EQ(image.pixelColor(empty.right() + 1, empty.center().y()), SkinColor("cl3DLight"));  // a grid line
    EXPECT_EQ(image.pixelColor(day.right() - 4, day.bottom() - 4), SkinColor("clMenuHighlight"));
    EXPECT_TRUE(HasPixel(image, rect(0, 2), SkinColor("clWindowText"))) << "the week number";
    EXPECT_TRUE(HasPixel(image, rect(shown.x() + 1, shown.y()), SkinColor("clWindowText"))) << "the 17th";
    const QRect sunday = rect(1, shown.y());  // the 13th
    EXPECT_TRUE(HasPixel(image, sunday, QColor(255, 0, 0))) << "Sunday keeps its colour";
    EXPECT_FALSE(HasPixel(image, sunday, SkinColor("clWindowText")));
    // The cells' texts stay as they were: nothing is rebuilt.
    EXPECT_EQ(grid.Cells(1, 0), sundayHeading);
    EXPECT_EQ(grid.Cells(0, 2), weekCell);
    EXPECT_EQ(DayCell(grid, 16), day16);
  }
  EXPECT_NE(LowerCase(sundayHeading).find("#ff0000"), std::string::npos);
  EXPECT_NE(LowerCase(day16).find("#808080"), std::string::npos) << "the lunar day in grey";
  // The handler was attached after the date was set, so a count above zero would mean that loading
  // a skin reports a change of date.
  EXPECT_EQ(changes, 0);
}

TEST_F(CalendarTest, LunarMonthNameOnItsFirstDayInBold) {
  TwkCalendar grid;
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  // 24 May 2009 began the fifth lunar month; 20 May is lunar 4/26.
  const std::string first = DayCell(grid, 24);
  EXPECT_EQ(Plain(first), "24 五月");
  EXPECT_NE(first.find("<b>24</b>"), std::string::npos) << first;
  // An ordinary day shows its lunar day, here the second, in place of the month name, and its
  // number is not bold.
  EXPECT_EQ(Plain(DayCell(grid, 25)), "25 初二");
  EXPECT_EQ(DayCell(grid, 25).find("<b>"), std::string::npos);
  grid.SetCalDate(EncodeDate(2009, 6, 1));
  // Lunar 2009 had a second, leap fifth month that began on 23 June. Its name carries the prefix 闰
  // to tell it from the one begun on 24 May.
  EXPECT_EQ(Plain(DayCell(grid, 23)), "23 闰五月");
}

TEST_F(CalendarTest, TodayInItsColourBold) {
  TwkCalendar grid;  // shows today, 20 May 2009 (a Wednesday)
  const std::string today = DayCell(grid, 20);
  EXPECT_NE(LowerCase(today).find("#ff00ff"), std::string::npos) << today;
  // Today's number is wrapped in an anchor without an address inside the bold tag, while the
  // Saturday and Sunday checked below have no bold tag.
  EXPECT_NE(today.find("<b><a>20</a></b>"), std::string::npos) << today;
  const std::string sunday = DayCell(grid, 17), saturday = DayCell(grid, 16);
  EXPECT_NE(LowerCase(sunday).find("#ff0000"), std::string::npos) << sunday;
  EXPECT_NE(LowerCase(saturday).find("#008000"), std::string::npos) << saturday;
  EXPECT_EQ(sunday.find("<b>"), std::string::npos);
  // A colour value holds red in its lowest byte, so 0x123456 is blue 12, green 34, red 56 and is
  // written #563412 in HTML. The field is plain data, so the cells show it after a rebuild.
  grid.Color_Today = 0x123456;
  grid.RebuildCells();
  EXPECT_NE(LowerCase(DayCell(grid, 20)).find("#563412"), std::string::npos);
}

TEST_F(CalendarTest, AnniversaryAfterTheCaptionAndNothingBeforeTheStartYear) {
  TwkCalendar grid;
  // A line reads month.day=items, and the anniversary is the shown year less StartYear: 2009 -
  // 1979 = 30. A start year equal to the shown year adds no count, a later one hides the entry,
  // and one that is not a number is ignored so that the caption still shows.
  grid.Holiday_Solar.Add("5.4=Caption=青年节,StartYear=1979");
  grid.Holiday_Solar.Add("5.5=Caption=Later,StartYear=2010");
  grid.Holiday_Solar.Add("5.6=Caption=ThisYear,StartYear=2009");
  grid.Holiday_Solar.Add("5.7=Caption=Odd,StartYear=x");
  // The key here is a lunar date: the 26th day of the fourth lunar month is 20 May 2009, and 2009
  // - 1999 gives the 10.
  grid.Holiday_Lunar.Add("4.26=Caption=生日,isLunar=1,StartYear=1999");
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  EXPECT_EQ(DaysShowing(grid, "青年节[30周年]"), std::vector<int>{4});
  EXPECT_TRUE(DaysShowing(grid, "Later").empty());
  EXPECT_EQ(Plain(DayCell(grid, 6)), "6 十二\nThisYear");
  EXPECT_EQ(Plain(DayCell(grid, 7)), "7 十三\nOdd");
  // A lunar holiday counts in the shown year too.
  EXPECT_EQ(DaysShowing(grid, "生日[10周年]"), std::vector<int>{20});
  // The same entry as text, with the anniversary in place and the line ended by CR LF.
  EXPECT_EQ(grid.GetHolidayText(false, EncodeDate(2009, 5, 4)), "青年节[30周年]\r\n");
}

TEST_F(CalendarTest, IconsShowOnlyWithTheirPicture) {
  TwkCalendar grid;
  grid.Holiday_Lunar.Add("4.26=Caption=Birthday,isLunar=1,Icon=29");
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  const QPoint cell = CellOfDay(grid, 20);
  // The image list is still empty, so index 29 has no picture and the tag is left out rather than
  // drawn broken.
  EXPECT_EQ(grid.Cells(cell.x(), cell.y()).find("<IMG"), std::string::npos);
  QPixmap cake(12, 12);
  cake.fill(Qt::magenta);
  // Thirty pictures make 29 the last valid index. Only that one is magenta, so a lookup that is
  // off by one fails the colour check.
  for (int i = 0; i < 30; ++i) grid.Images.append(i == 29 ? cake : QPixmap(12, 12));
  grid.RebuildCells();
  EXPECT_NE(grid.Cells(cell.x(), cell.y()).find("<IMG src=\"idx:29\"><FONT"), std::string::npos);
  // The cell's document resolves the name "idx:29" to the picture, which ties the tag in the HTML
  // to an entry of Images.
  const QVariant picture = grid.CellDocument(cell.x(), cell.y()).resource(QTextDocument::ImageResource, QUrl("idx:29"));
  EXPECT_EQ(picture.value<QPixmap>().toImage().pixelColor(5, 5), QColor(Qt::magenta));
}

TEST_F(CalendarTest, WeekdayRulesOfTheMonth) {
  // Without a day after the dot, the line is a rule for the month. Week N covers days 7N - 6 to
  // 7N, so week 3 begins on the 15th. Day runs from 1 for Monday to 7 for Sunday, and Week=-1
  // counts from the end of the month.
  const struct {
    const char* line;
    const char* caption;
    std::vector<int> days;  // in May 2009, which starts on a Friday
  } cases[] = {
      {"5=Week=2,Day=7,Caption=R1", "R1", {10}},          // the second Sunday
      {"5=Week=-1,Day=1,Caption=R2", "R2", {25}},         // the last Monday
      {"5=Week=2,Day=-1,Caption=R3", "R3", {11}},         // the Monday of days 8-14
      {"5=Week=5,Day=7,Caption=R4", "R4", {31}},          // days 29-31 only
      {"5=Caption=R5", "R5", {1}},                        // the month itself
      {"5=Week=3,Caption=R6", "R6", {15}},                // a week without a day: its first day
      {"5=Week=2,Day=7,Caption=R7,Enabled=0", "R7", {}},  // hidden
      {"6=Week=2,Day=7,Caption=R8", "R8", {}},            // another month
      {"5.10=Week=1,Day=1,Caption=R9", "R9", {10}},       // a fixed day ignores rule items
  };
  TwkCalendar grid;
  // All the rules share one grid, so the check also shows that a hidden rule or one for another
  // month does not disturb the rest.
  for (const auto& c : cases) grid.Holiday_Solar.Add(c.line);
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  for (const auto& c : cases) EXPECT_EQ(DaysShowing(grid, c.caption), c.days) << c.line;
  // Another separator for the rule's items.
  TwkCalendar other;
  // The setting replaces the separator between Week and Day, while the caption is still set off by
  // a comma.
  other.HolidayInterval = ";";
  other.Holiday_Solar.Add("5=Week=-1;Day=1,Caption=Memorial");
  other.SetCalDate(EncodeDate(2009, 5, 1));
  EXPECT_EQ(DaysShowing(other, "Memorial"), std::vector<int>{25});
}

// ISO 8601 week of a civil date, by the Thursday of its week.
int IsoWeek(std::chrono::sys_days day) {
  using namespace std::chrono;
  // iso_encoding counts Monday as 1 and Sunday as 7, so the subtraction goes back to Monday and
  // three more days reach Thursday.
  const sys_days thursday = day - days((weekday(day).iso_encoding() - 1)) + days(3);
  // The year is taken from the Thursday because a week at the turn of the year belongs to the year
  // that holds it. For 1 January 2010, a Friday, the Thursday is 31 December 2009, 364 days after
  // 1 January 2009: 364 / 7 + 1 = week 53.
  const year y = year_month_day(thursday).year();
  return (thursday - sys_days(y / January / 1)).count() / 7 + 1;
}

TEST_F(CalendarTest, WeekNumbersAgreeWithTheIsoCalendar) {
  using namespace std::chrono;
  for (int start : {0, 1}) {
    TwkCalendar grid;
    grid.SetCalStartOfWeek(start);
    // The range holds a leap year, 2008, and a year with 53 weeks, 2009, along with the turns of
    // the year around them.
    for (int y = 2008; y <= 2011; ++y)
      for (unsigned m = 1; m <= 12; ++m) {
        SCOPED_TRACE(testing::Message() << y << "-" << m << " start " << start);
        grid.SetCalDate(EncodeDate(y, m, 1));
        const sys_days first = year(y) / month(m) / 1;
        // c_encoding counts Sunday as 0. May 2009 starts on a Friday, so in a Monday week this is
        // (5 + 7 - 1) % 7 = 4 blank cells before the first.
        const unsigned firstCol = (weekday(first).c_encoding() + 7 - start) % 7;  // 0-based
        const sys_days lastDay = year(y) / month(m) / last;
        for (int row = 1; row <= 6; ++row) {
          const sys_days rowStart = first - days(firstCol) + days(7 * (row - 1));
          std::string expected;
          // In a Sunday week the row's first day still belongs to the previous ISO week, so the
          // number is taken from the Monday after it. Rows that begin after the month's last day
          // have no number.
          if (rowStart <= lastDay) expected = "[" + std::to_string(IsoWeek(rowStart + days(start == 0 ? 1 : 0))) + "]";
          EXPECT_EQ(Plain(grid.Cells(0, row)), expected) << row;
        }
      }
  }
}

TEST_F(CalendarTest, CustomWeekNumbersReplaceTheirWeeks) {
  // The key is the week number and the value is the text shown inside the brackets. The file is
  // written before the grid exists, so the entry is there whenever the grid reads it.
  WriteBytes(g_IniFile, "[CustomWeekNumbers]\r\n3=W3\r\n");
  TwkCalendar grid;
  grid.SetCalStartOfWeek(1);
  grid.SetCalDate(EncodeDate(2009, 1, 1));  // a Thursday: week 1 is row 1
  EXPECT_EQ(Plain(grid.Cells(0, 1)), "[1]");
  EXPECT_EQ(Plain(grid.Cells(0, 2)), "[2]");
  EXPECT_EQ(Plain(grid.Cells(0, 3)), "[W3]");
  EXPECT_EQ(Plain(grid.Cells(0, 4)), "[4]");
}

TEST_F(CalendarTest, AnotherYearBringsItsSolarTerms) {
  TwkCalendar grid;
  std::vector<int> yearsBefore;
  // The handler runs while the grid still holds the old year, so packing both into one number
  // checks the order as well: 2009 * 10000 + 2010. Setting a date in 2009 adds no entry because
  // the grid already shows that year.
  grid.OnYearBeforeChange = [&](TwkCalendar* sender, int year) {
    EXPECT_EQ(sender, &grid);
    yearsBefore.push_back(grid.CalYear() * 10000 + year);
  };
  grid.SetCalDate(EncodeDate(2009, 3, 1));
  // 春分 fell on 20 March in 2009 and on 21 March in 2010 (Beijing time).
  EXPECT_EQ(DaysShowing(grid, "春分"), std::vector<int>{20});
  grid.SetCalYear(2010);
  EXPECT_EQ(yearsBefore, std::vector<int>{2009'2010});
  EXPECT_EQ(DaysShowing(grid, "春分"), std::vector<int>{21});
  ASSERT_EQ(grid.SolarTerms().Count(), 24);
  // The 18 bytes are 13 up to the second equals sign, two for each Chinese character and one for
  // the space. What follows the space is not compared.
  EXPECT_EQ(grid.SolarTerms()[3].substr(0, 18), "3.21=caption=春分 ");
  grid.SetCalDate(EncodeDate(2023, 6, 1));
  EXPECT_EQ(DaysShowing(grid, "夏至"), std::vector<int>{21});
  // Like the other plain option fields, the flag takes effect at the next rebuild.
  grid.ShowHolidayLunarTerm = false;
  grid.RebuildCells();
  EXPECT_TRUE(DaysShowing(grid, "夏至").empty());
}

TEST_F(CalendarTest, ShownDateParts) {
  TwkCalendar grid;
  int changes = 0;
  grid.OnChange = [&] { ++changes; };
  grid.SetCalDate(EncodeDate(2009, 1, 31));
  EXPECT_TRUE(grid.CalUseCurrentDate());
  // February 2009 has no 31st, so the day is cut back to the 28th. Changing a part of the date
  // also stops the grid from following the current date, which SetCalDate did not do.
  grid.SetCalMonth(2);
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 2, 28));
  EXPECT_FALSE(grid.CalUseCurrentDate());
  // Index 1 is the year, 2 the month and 3 the day. The list holds values out of range, values
  // already set and an unknown index. None of them may move the date or raise OnChange, so the
  // count stays at the two real changes.
  for (auto [index, value] : std::vector<std::pair<int, int>>{{2, 13}, {2, 2}, {3, 29}, {3, 0}, {4, 5}, {1, 2009}})
    grid.SetCalPart(index, value);
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 2, 28));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(grid.GetCalPart(4), -1);
  // Going back to the current date takes the day from the clock and does not call OnChange.
  grid.SetCalUseCurrentDate(true);
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 5, 20));
  EXPECT_EQ(changes, 2);
}

// A shown grid of the page's size, laid out.
void Show(TwkCalendar& grid) {
  grid.resize(740, 380);
  grid.show();
  // Row heights settle while events are processed. Points computed before that would refer to
  // cells that later move.
  ProcessEventsUntil([&] { return grid.isVisible() && grid.rowHeight(1) > 40; });
}

void Click(QWidget* target, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
  // A double click is sent as its own event and a release, without the single press that comes
  // before it on a desktop. A click counted by a test therefore comes from the double click
  // itself.
  for (QEvent::Type t : type == QEvent::MouseButtonDblClick
                            ? std::vector<QEvent::Type>{QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}
                            : std::vector<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // On release the set of held buttons is already empty, as Qt reports it, though the event
    // still names the left button.
    QMouseEvent event(t, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                      t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
}

// The viewport point in the middle of `text` in the cell's document.
QPoint PointOfText(TwkCalendar& grid, int col, int row, const QString& text) {
  QTextDocument& doc = grid.CellDocument(col, row);
  // Layout is done on demand, and asking for the size forces it. Without it the block might have
  // no lines to measure.
  doc.documentLayout()->documentSize();  // lays the blocks out
  const QTextCursor found = doc.find(text);
  if (found.isNull()) return {-1, -1};
  const QTextBlock block = found.block();
  const QTextLayout* layout = block.layout();
  // The cursor counts from the start of the document and the text layout from the start of its
  // block, so the block's position is taken off.
  const int start = found.selectionStart() - block.position(), end = found.selectionEnd() - block.position();
  const QTextLine line = layout->lineForTextPosition(start);
  if (!line.isValid()) return {-1, -1};
  // Both ends are measured on the line that holds the start, so the text should not wrap. The
  // layout's own position turns line coordinates into document coordinates.
  const qreal x = (line.cursorToX(start) + line.cursorToX(end)) / 2 + layout->position().x();
  const qreal y = line.y() + line.height() / 2 + layout->position().y();
  // The document is taken to start at the cell's top left corner, so the sum is a point in the
  // viewport, as AnchorAt and the mouse events expect.
  return grid.visualRect(grid.model()->index(row, col)).topLeft() + QPoint(int(x), int(y));
}

TEST_F(CalendarTest, CaptionsAndAddressesAreEscapedAndCommasKept) {
  // The address is what follows the last Url= up to the end of the line, commas included, and the
  // caption stops at the first Url=. In the third row this leaves caption "x" and address "ID=9".
  const struct {
    const char* line;
    const char* caption;
    const char* anchor;
  } cases[] = {
      {"5.12=Caption=a<b & c, \"q\",Url=ID=7", "a<b & c, \"q\"", "ID=7"},
      {"5.12=Caption=Lunch, then call,Url=ID=8", "Lunch, then call", "ID=8"},
      {"5.12=Caption=x,Url=http://evil.example,Url=ID=9", "x", "ID=9"},  // the store writes Url last
      {"5.12=Caption=Site,Url=http://a.example/?p=1&q=\"2\",3", "Site", "http://a.example/?p=1&q=\"2\",3"},
  };
  // As a task's line, and as a reminder's link made of the caption and address.
  for (const auto& c : cases)
    for (const bool link : {false, true}) {
      SCOPED_TRACE(std::string(c.line) + (link ? " as a link" : ""));
      TwkCalendar grid;
      // A link brings month, day, caption and address as separate values, so nothing has to be
      // split. Escaping must still give the same result as for the task line.
      if (link)
        grid.SetOtherLinks({{5, 12, c.caption, c.anchor}});
      else
        grid.Holiday_Task.Add(c.line);
      grid.SetCalDate(EncodeDate(2009, 5, 1));
      const std::string cell = DayCell(grid, 12);
      EXPECT_EQ(Plain(cell), std::string("12 十八\n") + c.caption);
      // The two sources have their own colours, which also proves that the entry came by the
      // intended route.
      EXPECT_NE(LowerCase(cell).find(link ? "#0066cc" : "#ff6ffc"), std::string::npos) << cell;
      // Colours must be written as hex values; a name such as clRed would mean nothing in the
      // HTML.
      EXPECT_EQ(cell.find("cl"), std::string::npos) << cell;
      Show(grid);
      const QPoint cellPos = CellOfDay(grid, 12);
      const QPoint at = PointOfText(grid, cellPos.x(), cellPos.y(), ToQ(c.caption));
      // The anchor comes back decoded, so a host can compare it with the address it supplied.
      EXPECT_EQ(grid.AnchorAt(at), c.anchor);
    }
}

TEST_F(CalendarTest, ClickOnALinkReportsItsAnchor) {
  TwkCalendar grid;
  grid.SetOtherLinks({{5, 12, "Dentist", "ID=7"}});
  grid.Holiday_Task.Add("5.12=Caption=Report,Url=TaskID=3");
  grid.Holiday_Solar.Add("5.12=Caption=Site,Url=http://a.example/x?y=1&z=2");
  grid.Holiday_Solar.Add("5.13=Caption=Local,Url=/etc/passwd");
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  Show(grid);
  std::vector<std::string> anchors;
  grid.OnAnchorClick = [&](int col, int row, const std::string& anchor, bool& autoHandle) {
    EXPECT_EQ(QPoint(col, row), CellOfDay(grid, anchor == "/etc/passwd" ? 13 : 12));
    anchors.push_back(anchor);
    // The handler leaves autoHandle on for the web address and also for the path without an equals
    // sign. The path still does not reach the opener, so the grid applies its own limit after the
    // host has agreed.
    autoHandle = anchor.find('=') == std::string::npos || anchor.starts_with("http");
  };
  const QPoint c12 = CellOfDay(grid, 12), c13 = CellOfDay(grid, 13);
  for (const char* text : {"Dentist", "Report", "Site"})
    Click(grid.viewport(), PointOfText(grid, c12.x(), c12.y(), text));
  // Chinese literals go through ToQ because they are not UTF-8, which is what Qt assumes for a
  // plain char string.
  Click(grid.viewport(), PointOfText(grid, c12.x(), c12.y(), ToQ("十八")));  // no link there
  Click(grid.viewport(), PointOfText(grid, c13.x(), c13.y(), "Local"));
  EXPECT_EQ(anchors, (std::vector<std::string>{"ID=7", "TaskID=3", "http://a.example/x?y=1&z=2", "/etc/passwd"}));
  // Only the web address went to the desktop's opener; the shown day moved to the clicked one.
  EXPECT_EQ(opened, std::vector<std::string>{"http://a.example/x?y=1&z=2"});
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 5, 13));
  // A double click on a link is its click, not a double click of the day.
  int doubleClicks = 0;
  grid.OnDblClickCell = [&](int, int) { ++doubleClicks; };
  Click(grid.viewport(), PointOfText(grid, c12.x(), c12.y(), "Dentist"), QEvent::MouseButtonDblClick);
  Click(grid.viewport(), PointOfText(grid, c12.x(), c12.y(), ToQ("十八")), QEvent::MouseButtonDblClick);
  EXPECT_EQ(doubleClicks, 1);
}

TEST_F(CalendarTest, SelectionRules) {
  TwkCalendar grid;
  grid.SetCalDate(EncodeDate(2009, 5, 20));
  Show(grid);
  std::vector<TDateTime> seen;
  bool allow = true;
  grid.OnSelectCell = [&](int, int, bool& canSelect) {
    // The date is recorded inside the handler to show that the grid has already moved to the new
    // day when it asks, and has to move back on a refusal.
    seen.push_back(grid.CalDate());
    canSelect = allow;
  };
  const auto centre = [&](int col, int row) { return grid.visualRect(grid.model()->index(row, col)).center(); };
  const QPoint day3 = CellOfDay(grid, 3);
  Click(grid.viewport(), centre(day3.x(), day3.y()));
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 5, 3));
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(day3.y(), day3.x()));
  // Outside the month, the week column and the heading are refused before the host is asked.
  Click(grid.viewport(), centre(1, 1));
  Click(grid.viewport(), centre(0, 3));
  Click(grid.viewport(), centre(4, 0));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 5, 3));
  // The host refuses: the old day stays, though the host saw the new one.
  allow = false;
  const QPoint day9 = CellOfDay(grid, 9);
  Click(grid.viewport(), centre(day9.x(), day9.y()));
  EXPECT_EQ(seen.back(), EncodeDate(2009, 5, 9));
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 5, 3));
  allow = true;
  // Keys move the shown day within the month only.
  grid.setFocus();
  // The key is sent to the grid itself, not to its viewport as the mouse events are. From Sunday
  // the 3rd it moves one column right to the 4th.
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&grid, &right);
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 5, 4));
  int doubleClicks = 0;
  grid.OnDblClickCell = [&](int col, int row) {
    ++doubleClicks;
    EXPECT_EQ(QPoint(col, row), day9);
  };
  Click(grid.viewport(), centre(day9.x(), day9.y()), QEvent::MouseButtonDblClick);
  // A double click on an empty cell is not reported, so the count stays at one.
  Click(grid.viewport(), centre(1, 1), QEvent::MouseButtonDblClick);
  EXPECT_EQ(doubleClicks, 1);
}

TEST_F(CalendarTest, ReadOnlyGridStillFollowsTheHostsDate) {
  TwkCalendar grid;
  grid.CalReadOnly = true;
  Show(grid);
  std::vector<TDateTime> seen;
  // The handler leaves the permission argument alone, so the grid's default applies. It is called
  // once for the date set by the host, and the later click and key must not add to what the user
  // can change.
  grid.OnSelectCell = [&](int, int, bool&) { seen.push_back(grid.CalDate()); };
  grid.SetCalDate(EncodeDate(2009, 7, 15));
  const QPoint day15 = CellOfDay(grid, 15);
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(day15.y(), day15.x()));
  EXPECT_EQ(seen, std::vector<TDateTime>{EncodeDate(2009, 7, 15)});
  const QPoint day16 = CellOfDay(grid, 16);
  // Read-only blocks the mouse and the keys alike: both the date and the current cell stay on the
  // 15th.
  Click(grid.viewport(), grid.visualRect(grid.model()->index(day16.y(), day16.x())).center());
  grid.setFocus();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(&grid, &right);
  EXPECT_EQ(grid.CalDate(), EncodeDate(2009, 7, 15));
  EXPECT_EQ(grid.currentIndex(), grid.model()->index(day15.y(), day15.x()));
}

TEST_F(CalendarTest, EntriesThatDoNotFitBecomeTheCellsComment) {
  TwkCalendar grid;
  std::vector<TCalendarLink> links;
  // Five entries and the line with the day number make six lines, more than a row holds at this
  // size.
  for (const char* caption : {"One", "Two", "Three", "Four", "Five"}) links.push_back({5, 12, caption, "ID=1"});
  grid.SetOtherLinks(std::move(links));
  grid.Holiday_Task.Add("5.13=Caption=Alone,Url=TaskID=1");
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  Show(grid);
  const QPoint c12 = CellOfDay(grid, 12), c13 = CellOfDay(grid, 13);
  // The comment lists all the entries, including those that fit, with CR LF after each.
  EXPECT_EQ(grid.CellComment(c12.x(), c12.y()), "One\r\nTwo\r\nThree\r\nFour\r\nFive\r\n");
  EXPECT_EQ(grid.CellComment(c13.x(), c13.y()), "");
  // In a smaller font all six lines fit the row; in a larger one they do not.
  QFont small = grid.font();
  small.setPixelSize(6);
  grid.setFont(small);
  // This guards the assumption of the next check: if six lines did not fit at 6 pixels, an empty
  // comment would not be expected.
  ASSERT_LT(FontPixelHeight(small) * 6, grid.rowHeight(c12.y()));
  EXPECT_EQ(grid.CellComment(c12.x(), c12.y()), "");
  EXPECT_EQ(grid.CellDocument(c12.x(), c12.y()).defaultFont().pixelSize(), 6);
  QFont large = grid.font();
  large.setPixelSize(14);
  grid.setFont(large);
  EXPECT_NE(grid.CellComment(c12.x(), c12.y()), "");
  // The font stays at 14 pixels and the rows grow instead, so fitting has to be worked out again
  // after a resize as well as after a change of font.
  grid.resize(740, 2000);
  ProcessEventsUntil([&] { return grid.rowHeight(1) > 200; });
  EXPECT_EQ(grid.CellComment(c12.x(), c12.y()), "");
}

// The comment shows as the cell's tip; a cell whose entries fit has none,
// and only the lines that fit are laid out.
TEST_F(CalendarTest, TheTipOfACellIsItsComment) {
  TwkCalendar grid;
  std::vector<TCalendarLink> links;
  for (int i = 1; i <= 40; ++i) links.push_back({5, 12, "Entry " + IntToStr(i), "ID=" + IntToStr(i)});
  links.push_back({5, 13, "Alone", "ID=41"});
  grid.SetOtherLinks(std::move(links));
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  Show(grid);
  const auto tipAt = [&](const QPoint& cell) {
    const QRect r = grid.visualRect(grid.model()->index(cell.y(), cell.x()));
    QHelpEvent help(QEvent::ToolTip, r.center(), grid.viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(grid.viewport(), &help);
    // The tip belongs to the whole application, so its visibility is checked before its text is
    // read.
    return QToolTip::isVisible() ? FromQ(QToolTip::text()) : std::string();
  };
  const QPoint c12 = CellOfDay(grid, 12), c13 = CellOfDay(grid, 13);
  const std::string comment = grid.CellComment(c12.x(), c12.y());
  EXPECT_EQ(comment.substr(0, 18), "Entry 1\r\nEntry 2\r\n");
  // The cell without a tip is asked first; a tip already raised for the 12th could still be on
  // screen and be mistaken for its own.
  EXPECT_EQ(tipAt(c13), "");
  EXPECT_FALSE(grid.HasComment(c13.x(), c13.y()));
  EXPECT_EQ(tipAt(c12), comment);
  EXPECT_TRUE(grid.HasComment(c12.x(), c12.y()));
  // The document holds just the entries that fit, while the cell's HTML still has all 40.
  const int shown = grid.CellDocument(c12.x(), c12.y()).toPlainText().count(QStringLiteral("Entry"));
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 40);
  EXPECT_NE(grid.Cells(c12.x(), c12.y()).find("Entry 40</FONT>"), std::string::npos);
}

// A rebuild reads the entries again only when a list, the month or an
// option has changed; otherwise the cells keep their laid-out documents.
TEST_F(CalendarTest, ARebuildReadsTheEntriesOnlyAfterAChange) {
  TwkCalendar grid;
  grid.SetOtherLinks({{5, 12, "First", "ID=1"}});
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  Show(grid);
  const QPoint c12 = CellOfDay(grid, 12);
  // The document's address serves as its identity: the same pointer after a rebuild means the
  // layout was kept.
  const QTextDocument* laidOut = &grid.CellDocument(c12.x(), c12.y());
  grid.RebuildCells();
  EXPECT_EQ(&grid.CellDocument(c12.x(), c12.y()), laidOut);
  // The cases run in order on one grid and build on each other. SetString(0, ...) replaces the
  // line that the first case added.
  const struct {
    const char* name;
    std::function<void()> change;
    std::string part;
  } cases[] = {
      {"a line added", [&] { grid.Holiday_Task.Add("5.12=Caption=Second,Url=TaskID=2"); }, "Second"},
      {"a line changed", [&] { grid.Holiday_Task.SetString(0, "5.12=Caption=Changed,Url=TaskID=2"); }, "Changed"},
      {"the links handed over", [&] { grid.SetOtherLinks({{5, 12, "Handed", "ID=1"}}); }, "Handed"},
      {"a colour", [&] { grid.Color_Other = clRed; }, ColorToHtmlStr(clRed)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    grid.RebuildCells();
    EXPECT_NE(grid.Cells(c12.x(), c12.y()).find(c.part), std::string::npos);
  }
  // Turning off this option also hides the task entry left by the cases above.
  grid.ShowHolidy = false;
  grid.RebuildCells();
  EXPECT_EQ(grid.Cells(c12.x(), c12.y()).find("Changed"), std::string::npos);
}

// Links handed over show from the next rebuild on, the cells drawing the
// ones they were made with until then; links with the same texts keep the
// cells' documents.
TEST_F(CalendarTest, HandedOverLinksShowFromTheNextRebuild) {
  TwkCalendar grid;
  grid.SetOtherLinks({{5, 12, "First", "ID=1"}, {5, 12, "Second", "ID=2"}});
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  Show(grid);
  const QPoint c12 = CellOfDay(grid, 12);
  grid.SetOtherLinks({{5, 12, "Other", "ID=3"}});
  // Painting between the handover and the rebuild makes the cells use their old links, which must
  // still exist although a new list has been set.
  grid.repaint();
  EXPECT_NE(grid.Cells(c12.x(), c12.y()).find("Second"), std::string::npos);
  grid.RebuildCells();
  const std::string cell = grid.Cells(c12.x(), c12.y());
  EXPECT_NE(cell.find("<A href=\"ID=3\"><FONT color=\"" + ColorToHtmlStr(grid.Color_Other) + "\">Other</FONT></A>"),
            std::string::npos)
      << cell;
  EXPECT_EQ(cell.find("First"), std::string::npos);
  // The name marks this one document. A replacement would have an empty name even if it were
  // created at the same address, so this is a stricter test than comparing pointers.
  grid.CellDocument(c12.x(), c12.y()).setObjectName("laid out");
  grid.SetOtherLinks({{5, 12, "Other", "ID=3"}});
  grid.RebuildCells();
  EXPECT_EQ(grid.CellDocument(c12.x(), c12.y()).objectName(), "laid out");
  // The caption is the same and just the address differs, yet the cell has to be made again or a
  // click would report the old anchor.
  grid.SetOtherLinks({{5, 12, "Other", "ID=4"}});
  grid.RebuildCells();
  EXPECT_EQ(grid.CellDocument(c12.x(), c12.y()).objectName(), "");
  grid.repaint();
}

TEST_F(CalendarTest, TakenLinksComeBackEmptyInTheirRoomAndNoCellShowsThem) {
  TwkCalendar grid;
  std::vector<TCalendarLink> links;
  // The links go round days 1 to 28, so the 12th gets numbers 11, 39, 67 and 95.
  for (int i = 0; i < 100; ++i) links.push_back({5, 1 + i % 28, "Link " + std::to_string(i), "ID=" + std::to_string(i)});
  grid.SetOtherLinks(std::move(links));
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  Show(grid);
  const QPoint c12 = CellOfDay(grid, 12);
  ASSERT_NE(grid.Cells(c12.x(), c12.y()).find("Link 11"), std::string::npos);
  // The buffer's address is noted so that the test can tell whether the same allocation comes
  // back.
  const TCalendarLink* room = grid.OtherLinks().data();
  std::vector<TCalendarLink> taken = grid.TakeOtherLinks();
  // The vector returns empty but keeps its buffer and capacity, so a host can refill it without
  // allocating again. The cells drop their links in the same call, because their texts are gone.
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(taken.data(), room);
  EXPECT_GE(taken.capacity(), 100u);
  EXPECT_TRUE(grid.OtherLinks().empty());
  EXPECT_EQ(grid.Cells(c12.x(), c12.y()).find("Link"), std::string::npos);
  taken.push_back({5, 12, "After", "ID=200"});
  grid.SetOtherLinks(std::move(taken));
  grid.repaint();
  grid.RebuildCells();
  EXPECT_NE(grid.Cells(c12.x(), c12.y()).find("After"), std::string::npos);
  EXPECT_EQ(grid.Cells(c12.x(), c12.y()).find("Link"), std::string::npos);
  // Taken before a rebuild showed them: the cells keep pointing at those
  // they show.
  grid.SetOtherLinks({{5, 12, "Newer", "ID=300"}});
  // A capacity of 1 shows that the list handed back is the new one with a single link, not the
  // large buffer whose links the cells still show.
  EXPECT_EQ(grid.TakeOtherLinks().capacity(), 1u);
  grid.repaint();
  EXPECT_NE(grid.Cells(c12.x(), c12.y()).find("After"), std::string::npos);
  // The pending list was taken, so this rebuild finds no links and the old entry finally goes.
  grid.RebuildCells();
  EXPECT_EQ(grid.Cells(c12.x(), c12.y()).find("After"), std::string::npos);
}

TEST_F(CalendarTest, SavesTheCellsAsAnHtmlTable) {
  TwkCalendar grid;
  grid.SetOtherLinks({{5, 12, "Dentist", "ID=7"}});
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  const std::string file = dir / "month.htm";
  ASSERT_TRUE(grid.SaveToHTML(file));
  const std::string html = ReadBytes(file);
  EXPECT_NE(html.find("charset=gbk"), std::string::npos);
  // Headings and days are written with the same HTML that Cells returns, so the page matches the
  // grid.
  EXPECT_NE(html.find("<th>" + grid.Cells(1, 0) + "</th>"), std::string::npos);
  EXPECT_NE(html.find("<td>" + DayCell(grid, 12) + "</td>"), std::string::npos);
  EXPECT_NE(html.find("Dentist"), std::string::npos);
  size_t rows = 0;
  for (size_t pos = html.find("<tr>"); pos != std::string::npos; pos = html.find("<tr>", pos + 1)) ++rows;
  // One heading row and six week rows, even when the month does not fill the last one.
  EXPECT_EQ(rows, 7u);
  // The folder does not exist, so the file cannot be created, and the failure comes back as false.
  EXPECT_FALSE(grid.SaveToHTML(dir / "missing/month.htm"));
}

TEST_F(CalendarTest, MonthPictureBehindTheCells) {
  TwkCalendar grid;
  grid.SetCalDate(EncodeDate(2009, 5, 1));
  Show(grid);
  // The picture is chosen by month number, here 5 for May. Its size is asserted because the offset
  // below depends on it.
  const QImage picture(QString::fromStdString(NativePath(g_ResPath + "Calendar/5.png")));
  ASSERT_EQ(picture.size(), QSize(417, 235));
  const QSize area = grid.viewport()->size();
  // The picture is centred as if it were 427 by 250, which is 10 wider and 15 taller than it is,
  // so it sits 5 pixels left of the true centre and a little above it.
  const QPoint origin((area.width() - 427) / 2, (area.height() - 250) / 2);
  // A point low in an empty part of a day cell that is not the shown day.
  const QPoint at = grid.visualRect(grid.model()->index(3, 4)).bottomLeft() + QPoint(20, -6);
  const QImage withPicture = grid.viewport()->grab().toImage();
  EXPECT_EQ(withPicture.pixelColor(at), picture.pixelColor(at - origin));
  grid.SetShowBackground(false);
  const QImage plain = grid.viewport()->grab().toImage();
  EXPECT_NE(plain.pixelColor(at), picture.pixelColor(at - origin));
  // With the picture off, the point matches one in the bottom left corner, which lies outside the
  // picture's area and so has the plain background.
  EXPECT_EQ(plain.pixelColor(at), plain.pixelColor(QPoint(2, area.height() - 3)));
}

}  // namespace
