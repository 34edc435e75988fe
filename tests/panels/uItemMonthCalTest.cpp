#include "panels/uItemMonthCal.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDate>
#include <climits>
#include <map>
#include <vector>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "tests/panels/ItemsTestSupport.h"
#include "tests/panels/PanelTestSupport.h"
#include "wkUnits/wkDateUtils.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkLunar.h"

namespace {

// Strips of 10 x 10 cells; cell k of a strip of kind K is red 5 k and blue
// 10 + 50 K, so that a pixel tells the strip and the cell it came from. The
// day strips are opaque only in their left half, so that a today marker
// under a number shows on the right.
enum TKind { kOrdinary, kHoliday, kEvent, kWeekend, kToday };
constexpr int kCell = 10;

QColor CellColour(int Kind, int Cell) { return QColor(5 * Cell, 0, 10 + 50 * Kind); }

struct TShown {
  int Kind = -1, Cell = -1;  // -1: nothing drawn there
  bool operator==(const TShown&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const TShown& S) {
  return Out << "{kind " << S.Kind << ", cell " << S.Cell << "}";
}

TShown ShownAt(const gdiplus::TGPBitmap& Bitmap, int X, int Y) {
  const gdiplus::TARGB p = Bitmap.GetPixel(X, Y);
  if (p >> 24 == 0) return {};
  const int red = p >> 16 & 0xFF, blue = p & 0xFF;
  if (p >> 24 != 255 || (p >> 8 & 0xFF) != 0 || red % 5 != 0 || (blue - 10) % 50 != 0) return {-2, -2};
  return {(blue - 10) / 50, red / 5};
}

void WriteStrip(const TSkinFixture& Skin, const std::string& Name, int Kind, int Cells, bool LeftHalf = false) {
  Skin.WritePicture(Name, Cells * kCell, kCell, [=](int x, int) {
    return LeftHalf && x % kCell >= kCell / 2 ? QColor(0, 0, 0, 0) : CellColour(Kind, x / kCell);
  });
}

// A calendar of 10 x 10 day cells at (5, 7) + (3, 4) on a 400 x 400 panel,
// drawn from a 32-cell strip (one cell per day number), without lunar days.
// Keys come first: the first of equal keys counts.
std::string CalSkin(const std::string& Keys) {
  return "[Item1]\r\nType=monthcal\r\n" + Keys +
         "Rect=5/7/390/390/0/0\r\nDaysRect=3/4/10/10/0/1/0\r\nDaysBitmapName=days.png\r\nDaysNumOfComponents=32\r\n"
         "LunarDaysEnable=0\r\n";
}
constexpr int kGridLeft = 8, kGridTop = 11;
constexpr int kPanelWidth = 400, kPanelHeight = 400;

// Who draws what: the number's left half and right half of one cell.
TShown NumberAt(const gdiplus::TGPBitmap& B, int Col, int Row, int CellWidth = kCell, int CellHeight = kCell) {
  return ShownAt(B, kGridLeft + Col * CellWidth + 2, kGridTop + Row * CellHeight + 5);
}
TShown RightHalfAt(const gdiplus::TGPBitmap& B, int Col, int Row) {
  return ShownAt(B, kGridLeft + Col * kCell + 8, kGridTop + Row * kCell + 5);
}

std::vector<int> Edges(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }

int PaintedPixels(const gdiplus::TGPBitmap& B, int Left, int Top, int Width, int Height) {
  int n = 0;
  for (int y = Top; y < Top + Height; ++y)
    for (int x = Left; x < Left + Width; ++x) n += B.GetPixel(x, y) >> 24 != 0;
  return n;
}

class MonthCalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {g_CurDate, StartWeekdays, g_IniFile, g_PanelHooks};
    savedLists_ = {SolarHolidayList, LunarHolidayList, RemindDayList};
    g_IniFile = settings_ / "Tandrel.ini";
    // Far from every month shown, unless a test moves it.
    clock_.Set(EncodeDate(1999, 3, 3) + 0.5);
    InstallClock(&clock_);
    SolarHolidayList.Clear();
    LunarHolidayList.Clear();
    RemindDayList.Clear();
    g_PanelHooks.NewRemindAt = [this](TDateTime Date) { Reminders.push_back(Date); };
    g_PanelHooks.RunCommand = [this](const std::string& Command) { Commands.push_back(Command); };
  }
  void TearDown() override {
    InstallClock(nullptr);
    g_CurDate = saved_.curDate;
    StartWeekdays = saved_.startWeekdays;
    g_IniFile = saved_.iniFile;
    g_PanelHooks = saved_.hooks;
    SolarHolidayList.Assign(savedLists_[0]);
    LunarHolidayList.Assign(savedLists_[1]);
    RemindDayList.Assign(savedLists_[2]);
    LoadSolarTermsOfYear(0);
  }

  // The calendar of the month painted with weeks starting on Start.
  std::unique_ptr<gdiplus::TGPBitmap> Paint(TItemMonthCal& Item, int Year, int Month, int Start = 1, int Day = 15) {
    g_CurDate = EncodeDate(Year, Month, Day);
    LoadSolarTermsOfYear(g_CurDate);
    StartWeekdays = static_cast<uint16_t>(Start);
    return PaintItem(Item, kPanelWidth, kPanelHeight);
  }

  static std::unique_ptr<TItemMonthCal> Create(const TSkinFixture& Skin) {
    return Skin.Create<TItemMonthCal>("Item1", kPanelWidth, kPanelHeight);
  }

  TFakeClock clock_;
  TempDir settings_;
  std::vector<TDateTime> Reminders;
  std::vector<std::string> Commands;

 private:
  struct {
    TDateTime curDate;
    uint16_t startWeekdays;
    std::string iniFile;
    TPanelHooks hooks;
  } saved_;
  std::vector<TStringList> savedLists_;
};

// A log that cannot be written, with logging on, does not stop a panel's
// calendar from opening and painting, time after time.
TEST(MonthCalLogTest, ALogThatCannotBeOpenedLeavesThePanelPainting) {
  TPanelFixture f;
  TempDir logs;
  WriteBytes(logs / "file", "");  // a file where the log's folder would be
  const auto saved = std::make_pair(g_AutoLog, g_LogFile);
  g_AutoLog = true;
  g_LogFile = logs / "file/Tandrel.log";
  f.WritePicture("cal/bg.png", kPanelWidth, kPanelHeight, Qt::white);
  f.WritePicture("cal/days.png", 32 * kCell, kCell, Qt::red);
  f.WriteSkin("cal/cal.ini", "[system]\r\nBackgroundBitmapName=bg.png\r\n" + CalSkin(""));
  EXPECT_NO_THROW({
    EXPECT_TRUE(OpenSkin("cal\\cal.ini", false));
    if (TFrmSkin* panel = f.Panel("cal\\cal.ini")) {
      panel->RefreshSkin(true);
      // The grid's third row is full in every month.
      EXPECT_EQ(BufferPixel(*panel, kGridLeft + 3 * kCell + 2, kGridTop + 2 * kCell + 5), QColor(Qt::red));
    } else {
      ADD_FAILURE() << "the panel did not open";
    }
  });
  EXPECT_FALSE(FileExists(g_LogFile));
  std::tie(g_AutoLog, g_LogFile) = saved;
}

// --- Layout ---

TEST_F(MonthCalTest, DaysFollowEachOtherFromTheFirstsWeekday) {
  struct Case {
    int year, month, start;
    int firstCol, firstRow, lastCol, lastRow;
  } cases[] = {
      {2021, 8, 1, 6, 0, 1, 5},  // 1 August a Sunday: alone in the first row
      {2021, 8, 0, 0, 0, 2, 4},
      {2021, 2, 1, 0, 0, 6, 3},  // 28 days from a Monday: exactly four rows
      {2015, 2, 0, 0, 0, 6, 3},  // 28 days from a Sunday
      {2024, 2, 1, 3, 0, 3, 4},  // 29 days from a Thursday
  };
  const TSkinFixture skin(CalSkin(""));
  WriteStrip(skin, "days.png", kOrdinary, 32, true);
  auto item = Create(skin);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + " start " + std::to_string(c.start));
    const auto bitmap = Paint(*item, c.year, c.month, c.start);
    const int first = c.firstRow * 7 + c.firstCol, days = DaysInAMonth(c.year, c.month);
    EXPECT_EQ(c.lastRow * 7 + c.lastCol, first + days - 1);
    for (int k = 0; k < 42; ++k) {
      const int day = k - first + 1;
      const TShown want = day >= 1 && day <= days ? TShown{kOrdinary, day} : TShown{};
      // Day 1, 8, 15 ... fall on Sundays and Saturdays too: one strip here.
      EXPECT_EQ(NumberAt(*bitmap, k % 7, k / 7), want) << "cell " << k;
    }
    // The grid always spans six rows.
    EXPECT_EQ(Edges(item->Bounds), (std::vector<int>{kGridLeft, kGridTop, kGridLeft + 70, kGridTop + 60}));
    EXPECT_EQ(item->DaysInMonth, days);
    EXPECT_EQ(item->CellWidth, kCell);
    EXPECT_EQ(item->CellHeight, kCell);
  }
}

TEST_F(MonthCalTest, RowAndColumnLayoutsPlaceDaysInALine) {
  struct Case {
    int layout, dx, dy;
  } cases[] = {{1, kCell, 0}, {2, 0, kCell}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const TSkinFixture skin(CalSkin("DaysLayout=" + std::to_string(c.layout) + "\r\n"));
    WriteStrip(skin, "days.png", kOrdinary, 32, true);
    auto item = Create(skin);
    const auto bitmap = Paint(*item, 2021, 8, 1);
    for (int d = 1; d <= 31; ++d)
      EXPECT_EQ(ShownAt(*bitmap, kGridLeft + (d - 1) * c.dx + 2, kGridTop + (d - 1) * c.dy + 5),
                (TShown{kOrdinary, d}))
          << d;
    // Nothing is drawn off the line, and the bounds stay the grid's.
    EXPECT_EQ(NumberAt(*bitmap, c.layout == 1 ? 0 : 1, c.layout == 1 ? 1 : 0), TShown{});
    EXPECT_EQ(Edges(item->Bounds), (std::vector<int>{kGridLeft, kGridTop, kGridLeft + 70, kGridTop + 60}));
  }
}

TEST_F(MonthCalTest, LunarTextBesideOrBelowGrowsTheCell) {
  struct Case {
    const char* rect;
    int cellWidth, cellHeight;
    int lunarX, lunarY;  // of day 1's lunar cells, in the grid
  } cases[] = {{"0/0/300/150/0/1", 10 + 20 + 2, 10, 10 + 2 + 1, 0}, {"0/0/300/150/0/0", 10, 10 + 10 + 2, 1, 10 + 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect);
    const TSkinFixture skin(std::string("[Item1]\r\nType=monthcal\r\nRect=") + c.rect +
                            "\r\nDaysRect=8/11/10/10/0/1/0\r\nDaysBitmapName=days.png\r\nDaysNumOfComponents=32\r\n"
                            "TodayEnable=0\r\nLunarDaysRect=1/0/20/10/0/1/0\r\nLunarDaysBitmapName=lunar.png\r\n"
                            "LunarDaysNumOfComponents=15\r\nDaysAndLunarDaysSeparation=2\r\n");
    WriteStrip(skin, "days.png", kOrdinary, 32, true);
    WriteStrip(skin, "lunar.png", kHoliday, 15);
    auto item = Create(skin);
    // 2021-08-08, a Sunday, is the first of the seventh lunar month: cells 7 and 13.
    ASSERT_EQ(LunarDateCode(EncodeDate(2021, 8, 8)), 701);
    const auto bitmap = Paint(*item, 2021, 8, 1);
    EXPECT_EQ(item->CellWidth, c.cellWidth);
    EXPECT_EQ(item->CellHeight, c.cellHeight);
    const int x = kGridLeft + c.cellWidth * 6 + c.lunarX, y = kGridTop + c.cellHeight + c.lunarY;
    EXPECT_EQ(ShownAt(*bitmap, x + 5, y + 5), (TShown{kHoliday, 7}));
    EXPECT_EQ(ShownAt(*bitmap, x + 15, y + 5), (TShown{kHoliday, 13}));
    EXPECT_EQ(item->Bounds.Right, kGridLeft + 7 * c.cellWidth);
    EXPECT_EQ(item->Bounds.Bottom, kGridTop + 6 * c.cellHeight);
  }
}

// --- Lunar day words ---

TEST(MonthCalLunarTextTest, DayWordsMonthWordsAndSolarTerms) {
  struct Case {
    int month, day, count, term;
    const char* cells;
    const char* text;
  } cases[] = {
      {3, 1, 15, 0, "3,13", "三月"},     {11, 1, 45, 0, "11,13", "冬月"},  {12, 1, 15, 0, "12,13", "腊月"},
      {5, 2, 45, 0, "0,2", "初二"},      {5, 9, 15, 0, "0,9", "初九"},     {5, 10, 15, 0, "0,10", "初十"},
      {5, 11, 15, 0, "10,1", "十一"},    {5, 19, 45, 0, "10,9", "十九"},   {5, 20, 15, 0, "2,10", "二十"},
      {5, 21, 15, 0, "14,1", "廿一"},    {5, 29, 45, 0, "14,9", "廿九"},   {5, 30, 15, 0, "3,10", "三十"},
      // A solar term replaces the day only in a 45-cell strip, never day 1.
      {1, 22, 45, 405, "22,23", "惊蛰"}, {1, 22, 15, 405, "14,2", "廿二"}, {5, 12, 45, 1722, "35,40", "大寒"},
      {1, 1, 45, 1, "1,13", "一月"},
      // Other counts show entry 0 twice.
      {5, 12, 10, 0, "0,0", "初初"},     {5, 12, 1, 405, "0,0", "初初"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "." + std::to_string(c.day) + " of " + std::to_string(c.count));
    EXPECT_EQ(LunarDayText(c.month, c.day, c.count, c.term, true), c.cells);
    EXPECT_EQ(LunarDayText(c.month, c.day, c.count, c.term, false), c.text);
  }
}

TEST(MonthCalLunarTextTest, SolarTermCodesOfTheLoadedYear) {
  LoadSolarTermsOfYear(EncodeDate(2021, 6, 1));
  struct Case {
    int month, day, code;
  } cases[] = {{3, 5, 405}, {4, 4, 708}, {6, 21, 1015}, {3, 6, 0}, {6, 20, 0}};
  for (const Case& c : cases) EXPECT_EQ(SolarTermCodeOn(c.month, c.day), c.code) << c.month << "." << c.day;
  LoadSolarTermsOfYear(0);
}

// Cells of 20 x 20: the number on top, the lunar cells below it.
std::string LunarSkin(const std::string& Keys) {
  return CalSkin(Keys + "DaysRect=3/4/20/10/0/1/0\r\nLunarDaysEnable=1\r\nLunarDaysRect=0/0/20/10/0/1/0\r\n"
                        "LunarDaysBitmapName=lunar.png\r\n");
}

// The two lunar cells under day Day of a month starting in column First.
std::string LunarCellsShown(const gdiplus::TGPBitmap& B, int First, int Day) {
  const int k = First + Day - 1, x = kGridLeft + k % 7 * 20, y = kGridTop + k / 7 * 20 + 10;
  return std::to_string(ShownAt(B, x + 5, y + 5).Cell) + "," + std::to_string(ShownAt(B, x + 15, y + 5).Cell);
}

TEST_F(MonthCalTest, LunarDaysFollowTheLunarCalendar) {
  const TSkinFixture skin(LunarSkin("LunarDaysNumOfComponents=15\r\n"));
  WriteStrip(skin, "lunar.png", kOrdinary, 15);
  auto item = Create(skin);
  // A new year, a leap month (the second of 2023 follows 22 March), a year
  // beyond the lunar table.
  for (const auto& [year, month] : std::vector<std::pair<int, int>>{{2021, 2}, {2023, 3}, {2023, 4}, {2080, 6}}) {
    const auto bitmap = Paint(*item, year, month, 1);
    const int first = MonthGridOffset(item->FirstWeekday, 1);
    for (int d = 1; d <= item->DaysInMonth; ++d) {
      const int code = std::abs(LunarDateCode(EncodeDate(year, month, d)));
      EXPECT_EQ(LunarCellsShown(*bitmap, first, d), LunarDayText(code / 100, code % 100, 15, 0, true))
          << year << "-" << month << "-" << d;
    }
  }
}

TEST_F(MonthCalTest, LunarStripShowsSolarTermsAndItsOwnKinds) {
  const TSkinFixture skin(LunarSkin(
      "LunarDaysHolidayBitmapName=lunarholiday.png\r\nLunarDaysWeekendBitmapName=lunarweekend.png\r\n"
      "LunarDaysNumOfComponents=45\r\n"));
  WriteStrip(skin, "days.png", kOrdinary, 32, true);
  WriteStrip(skin, "lunar.png", kOrdinary, 45);
  WriteStrip(skin, "lunarholiday.png", kHoliday, 45);
  WriteStrip(skin, "lunarweekend.png", kWeekend, 45);
  LunarHolidayList.Add("1.27=Caption=Lunar,isLunar=1");
  auto item = Create(skin);
  const auto bitmap = Paint(*item, 2021, 3, 1);  // 1 March 2021 is a Monday
  struct Case {
    int day, lunar;  // the lunar month and day as 100 m + d
    TShown first, second;
  } cases[] = {
      {5, 122, {kHoliday, 22}, {kHoliday, 23}},  // 惊蛰, a solar term: the holiday strip
      {8, 125, {kOrdinary, 14}, {kOrdinary, 5}},
      {10, 127, {kHoliday, 14}, {kHoliday, 7}},  // a lunar holiday
      {6, 123, {kWeekend, 14}, {kWeekend, 3}},   // a Saturday
      {13, 201, {kWeekend, 2}, {kWeekend, 13}},  // the second month begins, on a Saturday
      {15, 203, {kOrdinary, 0}, {kOrdinary, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    uint16_t lunarYear, lunarMonth, lunarDay;
    DecodeLunarDate(EncodeDate(2021, 3, c.day), lunarYear, lunarMonth, lunarDay);
    ASSERT_EQ(lunarMonth * 100 + lunarDay, c.lunar);
    const int x = kGridLeft + (c.day - 1) % 7 * 20, y = kGridTop + (c.day - 1) / 7 * 20 + 10;
    EXPECT_EQ(ShownAt(*bitmap, x + 5, y + 5), c.first);
    EXPECT_EQ(ShownAt(*bitmap, x + 15, y + 5), c.second);
    EXPECT_EQ(ShownAt(*bitmap, x + 2, y - 5), (TShown{kOrdinary, c.day}));
  }
}

// --- The day under a point ---

TEST_F(MonthCalTest, DayUnderAPoint) {
  const TSkinFixture skin(CalSkin(""));
  WriteStrip(skin, "days.png", kOrdinary, 32, true);
  auto item = Create(skin);
  EXPECT_EQ(item->DayAt({kGridLeft + 5, kGridTop + 15}), 0) << "before the first paint";
  struct Case {
    int month, dx, dy, day;
  } cases[] = {
      // August 2021 with weeks from Monday: day 1 alone in the last column.
      {8, 65, 5, 1},   {8, 70, 5, 1},    {8, 71, 5, 0},   {8, 70, 15, 8},  {8, 0, 15, 2},  {8, 0, 10, 2},
      {8, 9, 9, 0},    {8, -1, 15, 0},   {8, 5, -1, 0},   {8, 15, 55, 31}, {8, 15, 60, 31}, {8, 15, 61, 0},
      {8, 25, 55, 0},  // after the last day
      // September 2021 has 30 days from a Wednesday: where day 31 would be is empty.
      {9, 35, 45, 30}, {9, 45, 45, 0},   {9, 5, 5, 0},    {9, 25, 5, 1},
  };
  for (const Case& c : cases) {
    Paint(*item, 2021, c.month, 1);
    EXPECT_EQ(item->DayAt({kGridLeft + c.dx, kGridTop + c.dy}), c.day) << c.month << " at " << c.dx << ", " << c.dy;
  }
}

TEST_F(MonthCalTest, OnlyTheGridAnswersDays) {
  struct Case {
    const char* keys;
  } cases[] = {{"DaysLayout=1\r\n"}, {"DaysLayout=2\r\n"}, {"DaysRect=3/4/0/10/0/1/0\r\n"}, {"Enable=0\r\n"}};
  for (const Case& c : cases) {
    const TSkinFixture skin(CalSkin(c.keys));
    auto item = Create(skin);
    Paint(*item, 2021, 8, 1);
    for (const TPoint pt : {TPoint{kGridLeft + 65, kGridTop + 5}, TPoint{kGridLeft + 15, kGridTop + 15}})
      EXPECT_EQ(item->DayAt(pt), 0) << c.keys;
  }
}

TEST_F(MonthCalTest, HintListsTheDaysCaptions) {
  SolarHolidayList.Add("8.2=Caption=Alpha");
  SolarHolidayList.Add("8.2=Caption=Beta");
  SolarHolidayList.Add("8.3=Caption=Gamma");
  RemindDayList.Add("8.3=Dentist");
  const TSkinFixture skin(CalSkin(""));
  auto item = Create(skin);
  Paint(*item, 2021, 8, 1);
  struct Case {
    int dx, dy;
    const char* key;
    const char* hint;
  } cases[] = {
      {5, 15, "MonthCal2", "Alpha\r\nBeta\r\n"},
      {15, 15, "MonthCal3", "Dentist\r\nGamma\r\n"},
      {25, 15, "MonthCal4", ""},  // a day without captions
      {5, 5, "MonthCal", ""},     // an empty cell
  };
  for (const Case& c : cases) {
    std::string key = "x", hint = "x";
    item->GetHint({kGridLeft + c.dx, kGridTop + c.dy}, key, hint);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(hint, c.hint);
  }
}

TEST_F(MonthCalTest, DoubleClickOpensANewReminderOnTheDay) {
  const TSkinFixture skin(CalSkin("DBClick=<!Run=notes.txt>\r\n"));
  auto item = Create(skin);
  struct Case {
    int month, dx, dy;
    TDateTime want;  // 0: no reminder
  } cases[] = {
      {8, 5, 15, EncodeDate(2021, 8, 2)},
      {8, 70, 55, 0},                        // after the last day
      {8, 5, 5, 0},                          // before the first
      {9, 45, 45, 0},                        // day 31 of a 30-day month
      {9, 35, 45, EncodeDate(2021, 9, 30)},
  };
  for (const Case& c : cases) {
    Paint(*item, 2021, c.month, 1);
    Reminders.clear();
    Commands.clear();
    item->DblClick({kGridLeft + c.dx, kGridTop + c.dy});
    EXPECT_EQ(Commands, std::vector<std::string>{"<!Run=notes.txt>"});
    EXPECT_EQ(Reminders, c.want ? std::vector<TDateTime>{c.want} : std::vector<TDateTime>{})
        << c.month << " at " << c.dx << ", " << c.dy;
  }
  g_PanelHooks.NewRemindAt = nullptr;
  item->DblClick({kGridLeft + 5, kGridTop + 15});  // an empty hook does nothing
}

// --- Week numbers ---

// The Monday of each row that holds days of the month, from Qt's calendar.
std::vector<QDate> RowMondays(int Year, int Month, int Start) {
  const QDate first(Year, Month, 1), last(Year, Month, first.daysInMonth());
  const QDate rowStart = first.addDays(-(Start == 1 ? first.dayOfWeek() - 1 : first.dayOfWeek() % 7));
  std::vector<QDate> mondays;
  for (QDate row = rowStart; row <= last; row = row.addDays(7)) mondays.push_back(row.addDays(Start == 1 ? 0 : 1));
  return mondays;
}

TEST(MonthCalWeekNumbersTest, EveryRowShowsTheIsoWeekOfItsMonday) {
  for (int year = 1990; year <= 2100; ++year)
    for (int month = 1; month <= 12; ++month)
      for (int start : {0, 1}) {
        std::vector<int> want;
        for (const QDate& monday : RowMondays(year, month, start)) {
          ASSERT_EQ(monday.dayOfWeek(), 1);
          want.push_back(monday.weekNumber());
        }
        ASSERT_EQ(MonthWeekNumbers(year, month, start, 0), want) << year << "-" << month << " start " << start;
      }
}

TEST(MonthCalWeekNumbersTest, NewYearMonthsAndAdjustments) {
  struct Case {
    int year, month, start, adjust;
    std::vector<int> want;
  } cases[] = {
      {2021, 1, 1, 0, {53, 1, 2, 3, 4}},
      {2021, 1, 0, 0, {53, 1, 2, 3, 4, 5}},  // 31 January, a Sunday, opens a row of its own
      {2024, 12, 1, 0, {48, 49, 50, 51, 52, 1}},
      {2020, 12, 1, 0, {49, 50, 51, 52, 53}},      // a year of 53 weeks
      {2017, 12, 0, 0, {48, 49, 50, 51, 52, 1}},   // ends on a Sunday in a year of 52 weeks
      {2021, 2, 1, 0, {5, 6, 7, 8}},               // only the four rows with days
      {2021, 1, 1, -1, {52, 52, 1, 2, 3}},         // -1 is taken as 51
      {2024, 12, 1, -1, {47, 48, 49, 50, 51, 52}},
      {2021, 1, 1, 1, {2, 2, 3, 4, 5}},
      {2021, 1, 1, 53, {2, 2, 3, 4, 5}},           // 53 is taken as 1
      {2021, 1, 1, 52, {1, 1, 2, 3, 4}},
      {2021, 1, 1, -53, {52, 52, 1, 2, 3}},
      {2021, 1, 1, INT_MIN, MonthWeekNumbers(2021, 1, 1, 28)},
      {2021, 1, 1, INT_MAX, MonthWeekNumbers(2021, 1, 1, 23)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MonthWeekNumbers(c.year, c.month, c.start, c.adjust), c.want)
        << c.year << "-" << c.month << " start " << c.start << " adjust " << c.adjust;
  // Only no adjustment (0, or a multiple of 52 outside 0..52) shows week 53.
  for (int adjust = -200; adjust <= 200; ++adjust)
    for (const int n : MonthWeekNumbers(2020, 12, 1, adjust)) {
      ASSERT_GE(n, 1) << adjust;
      ASSERT_LE(n, adjust % 52 == 0 && adjust != 52 ? 53 : 52) << adjust;
    }
}

// A 10-cell digit strip for week numbers, right of the grid.
std::string WeekSkin(const std::string& Keys) {
  return CalSkin(Keys +
                 "WeekNumbersRect=80/4/20/10/0/1\r\nWeekNumbersBitmapName=digits.png\r\n"
                 "WeekNumbersNumOfComponents=10\r\n");
}

// The digit cells of each of the six rows of the week-number column.
std::vector<std::vector<int>> WeekDigits(const gdiplus::TGPBitmap& B) {
  std::vector<std::vector<int>> rows;
  for (int row = 0; row < 6; ++row) {
    std::vector<int> cells;
    for (int x : {85 + 2, 95 + 2}) {
      const TShown s = ShownAt(B, x, kGridTop + row * kCell + 5);
      if (s.Kind == kHoliday) cells.push_back(s.Cell);
    }
    rows.push_back(cells);
  }
  return rows;
}

TEST_F(MonthCalTest, WeekNumberColumnFromTheDigitStrip) {
  WriteBytes(g_IniFile, "[CustomWeekNumbers]\r\n1=7\r\n3=abc\r\n4=12\r\n");
  struct Case {
    const char* keys;
    int year, month, start;
    std::vector<std::vector<int>> want;
  } cases[] = {
      {"WeekNumbersRasterizer=BITMAP\r\n", 2021, 1, 1, {{5, 3}, {7}, {2}, {}, {1, 2}, {}}},
      {"WeekNumbersRasterizer=BITMAP\r\n", 2021, 2, 1, {{5}, {6}, {7}, {8}, {}, {}}},
      {"WeekNumbersRasterizer=BITMAP\r\nWeekNumbersAdjust=10\r\n", 2021, 2, 1,
       {{1, 5}, {1, 6}, {1, 7}, {1, 8}, {}, {}}},
      {"WeekNumbersRasterizer=bitmap\r\n", 2021, 1, 1, {{}, {}, {}, {}, {}, {}}},
      {"WeekNumbersRasterizer=BITMAP\r\nWeekNumbersEnable=0\r\n", 2021, 1, 1, {{}, {}, {}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const TSkinFixture skin(WeekSkin(c.keys));
    WriteStrip(skin, "digits.png", kHoliday, 10, true);
    auto item = Create(skin);
    EXPECT_EQ(WeekDigits(*Paint(*item, c.year, c.month, c.start)), c.want);
  }
}

TEST_F(MonthCalTest, WeekNumberColumnWithAFont) {
  WriteBytes(g_IniFile, "[CustomWeekNumbers]\r\n3=abc\r\n");
  const TSkinFixture skin(
      CalSkin("WeekNumbersRect=80/4/30/10/0/1\r\nWeekNumbersRasterizer=FONT\r\n"
              "WeekNumbersFont=Arial/9/clRed/0/0/0/0\r\n"));
  auto item = Create(skin);
  // February 2021 from Monday: weeks 5 to 8 in four rows, "abc" for week 3 of January.
  for (const auto& [month, rows] : std::map<int, int>{{1, 5}, {2, 4}}) {
    const auto bitmap = Paint(*item, 2021, month, 1);
    for (int row = 0; row < 6; ++row)
      EXPECT_EQ(PaintedPixels(*bitmap, 85, kGridTop + row * kCell, 30, kCell) > 0, row < rows) << month << " " << row;
  }
}

// --- Today, kinds of days, digits ---

TEST_F(MonthCalTest, TodayMarkerUnderTheNumber) {
  struct Case {
    const char* keys;
    int today, shownDay;  // days of August 2021: the clock's, and g_CurDate's
    TShown left, right;   // the halves of today's cell
  } cases[] = {
      {"", 10, 10, {kOrdinary, 10}, {kToday, 0}},
      {"DaysIgnoreToday=1\r\n", 10, 10, {kToday, 0}, {kToday, 0}},
      {"", 10, 11, {kOrdinary, 10}, {}},  // the panel shows another day of the month
      {"TodayEnable=0\r\n", 10, 10, {kOrdinary, 10}, {}},
      {"TodayNumOfComponents=32\r\nTodayBitmapName=today32.png\r\n", 10, 10, {kOrdinary, 10}, {kToday, 10}},
      {"TodayNumOfComponents=10\r\nTodayBitmapName=today10.png\r\nDaysIgnoreToday=1\r\n", 5, 5, {kToday, 5},
       {kToday, 5}},
      {"TodayNumOfComponents=5\r\n", 10, 10, {kOrdinary, 10}, {}},  // no marker for other counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    clock_.Set(EncodeDate(2021, 8, c.today) + 0.75);
    const TSkinFixture skin(CalSkin(std::string(c.keys) + "TodayBitmapName=today.png\r\n"));
    WriteStrip(skin, "days.png", kOrdinary, 32, true);
    WriteStrip(skin, "today.png", kToday, 1);
    WriteStrip(skin, "today32.png", kToday, 32);
    WriteStrip(skin, "today10.png", kToday, 10);
    auto item = Create(skin);
    const auto bitmap = Paint(*item, 2021, 8, 1, c.shownDay);
    // With weeks from Monday day d of August 2021 is cell d + 5.
    const int k = c.today + 5, next = k + 1;
    EXPECT_EQ(NumberAt(*bitmap, k % 7, k / 7), c.left);
    EXPECT_EQ(RightHalfAt(*bitmap, k % 7, k / 7), c.right);
    EXPECT_EQ(RightHalfAt(*bitmap, next % 7, next / 7), TShown{}) << "the next day has no marker";
  }
}

TEST_F(MonthCalTest, TodayWithAFont) {
  clock_.Set(EncodeDate(2021, 8, 10) + 0.75);
  const TSkinFixture skin(CalSkin("TodayEnable=1\r\nTodayRasterizer=FONT\r\nTodayFont=Arial/9/clRed/1/0/0/0\r\n"
                                  "DaysRasterizer=Nothing\r\n"));
  auto item = Create(skin);
  const auto bitmap = Paint(*item, 2021, 8, 1, 10);
  EXPECT_GT(PaintedPixels(*bitmap, kGridLeft + 10, kGridTop + 20, kCell, kCell), 0);
  // The days themselves draw nothing with an unknown rasterizer.
  EXPECT_EQ(PaintedPixels(*bitmap, 0, 0, kPanelWidth, kPanelHeight),
            PaintedPixels(*bitmap, kGridLeft + 10, kGridTop + 20, kCell, kCell));
}

TEST_F(MonthCalTest, EachDayTakesTheStyleOfItsKind) {
  RemindDayList.Add("8.2=Meeting");
  RemindDayList.Add("8.3=Call");
  SolarHolidayList.Add("8.2=Caption=Fest");
  SolarHolidayList.Add("8.4=Caption=Other");
  SolarHolidayList.Add("8.14=Caption=On a Saturday");
  uint16_t lunarYear, lunarMonth, lunarDay;
  DecodeLunarDate(EncodeDate(2021, 8, 5), lunarYear, lunarMonth, lunarDay);
  LunarHolidayList.Add(std::to_string(lunarMonth) + "." + std::to_string(lunarDay) + "=Caption=Lunar,isLunar=1");
  const std::string strips =
      "DaysHolidayBitmapName=holiday.png\r\nDaysWeekendBitmapName=weekend.png\r\n";
  struct Case {
    std::string keys;
    std::map<int, int> kinds;  // day -> strip
  } cases[] = {
      {strips + "DaysEventBitmapName=event.png\r\n",
       {{2, kEvent}, {3, kEvent}, {4, kHoliday}, {5, kHoliday}, {6, kOrdinary}, {8, kWeekend}, {14, kHoliday},
        {7, kHoliday}}},  // 7 August 2021, a Saturday, is 立秋: a solar term is a lunar mark
      // A missing event strip is the ordinary one: the holiday shows instead.
      {strips + "DaysEventBitmapName=missing.png\r\n", {{2, kHoliday}, {3, kOrdinary}, {4, kHoliday}}},
      // With its lunar text shown a lunar holiday's number is ordinary.
      {strips + "LunarDaysEnable=1\r\nLunarDaysRect=0/0/0/0/0/1\r\n", {{5, kOrdinary}, {4, kHoliday}, {7, kWeekend}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const TSkinFixture skin(CalSkin(c.keys));
    WriteStrip(skin, "days.png", kOrdinary, 32, true);
    WriteStrip(skin, "holiday.png", kHoliday, 32, true);
    WriteStrip(skin, "event.png", kEvent, 32, true);
    WriteStrip(skin, "weekend.png", kWeekend, 32, true);
    auto item = Create(skin);
    const auto bitmap = Paint(*item, 2021, 8, 1);
    for (const auto& [day, kind] : c.kinds) {
      const int k = day + 5;
      EXPECT_EQ(NumberAt(*bitmap, k % 7, k / 7), (TShown{kind, day})) << day;
    }
  }
}

TEST_F(MonthCalTest, DayNumbersAsDigitsOrOneCellEach) {
  struct Case {
    int count, day;
    TShown first, second;
  } cases[] = {
      {10, 15, {kOrdinary, 1}, {kOrdinary, 5}}, {32, 15, {kOrdinary, 15}, {}},
      {10, 5, {kOrdinary, 5}, {}},              {10, 31, {kOrdinary, 3}, {kOrdinary, 1}},
      {15, 20, {}, {}},  // no cell 20 in the strip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " cells, day " + std::to_string(c.day));
    const TSkinFixture skin(CalSkin("DaysRect=3/4/20/10/0/1/0\r\nDaysNumOfComponents=" + std::to_string(c.count) +
                                    "\r\n"));
    WriteStrip(skin, "days.png", kOrdinary, c.count);
    auto item = Create(skin);
    const auto bitmap = Paint(*item, 2021, 8, 1);
    const int k = c.day + 5, x = kGridLeft + k % 7 * 20, y = kGridTop + k / 7 * kCell + 5;
    EXPECT_EQ(ShownAt(*bitmap, x + 5, y), c.first);
    EXPECT_EQ(ShownAt(*bitmap, x + 15, y), c.second);
  }
}

// --- Month, year, weekday header ---

TEST_F(MonthCalTest, HeaderFromStrips) {
  const std::string keys =
      "MonthRect=0/0/10/10/0/0\r\nMonthBitmapName=months.png\r\nYearRect=20/0/0/0/0/1\r\nYearBitmapName=digits.png\r\n"
      "YearNumOfComponents=10\r\nWeekdaysRect=3/-7/10/10/0/1\r\nWeekdaysBitmapName=weekdays.png\r\n";
  struct Case {
    std::string keys;
    int start;
    TShown month;
    std::vector<int> year, weekdays;
  } cases[] = {
      {keys + "MonthRasterizer=BITMAP\r\nYearRasterizer=BITMAP\r\nWeekdaysRasterizer=BITMAP\r\n", 1, {kEvent, 7},
       {2, 0, 2, 1}, {1, 2, 3, 4, 5, 6, 0}},
      {keys + "MonthRasterizer=BITMAP\r\nYearRasterizer=BITMAP\r\nWeekdaysRasterizer=BITMAP\r\n", 0, {kEvent, 7},
       {2, 0, 2, 1}, {0, 1, 2, 3, 4, 5, 6}},
      // These rasterizers are read exactly: other spellings draw nothing.
      {keys + "MonthRasterizer=Bitmap\r\nYearRasterizer=bitmap\r\nWeekdaysRasterizer=BITMAP \r\n", 1, {}, {},
       {1, 2, 3, 4, 5, 6, 0}},
      {keys + "MonthRasterizer=BITMAP\r\nMonthEnable=0\r\nYearRasterizer=BITMAP\r\nYearEnable=0\r\n", 1, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const TSkinFixture skin(CalSkin(c.keys));
    WriteStrip(skin, "months.png", kEvent, 12);
    WriteStrip(skin, "digits.png", kHoliday, 10);
    WriteStrip(skin, "weekdays.png", kWeekend, 7);
    auto item = Create(skin);
    const auto bitmap = Paint(*item, 2021, 8, c.start);
    EXPECT_EQ(ShownAt(*bitmap, 5 + 5, 7 + 5), c.month);
    std::vector<int> year, weekdays;
    for (int i = 0; i < 4; ++i)
      if (const TShown s = ShownAt(*bitmap, 5 + 20 + i * kCell + 5, 7 + 5); s.Kind == kHoliday) year.push_back(s.Cell);
    for (int col = 0; col < 7; ++col)
      if (const TShown s = ShownAt(*bitmap, kGridLeft + col * kCell + 5, 4 + 5); s.Kind == kWeekend)
        weekdays.push_back(s.Cell);
    EXPECT_EQ(year, c.year);
    EXPECT_EQ(weekdays, c.weekdays);
  }
}

// The columns of the weekday header that hold red and blue text.
struct TColumns {
  std::vector<int> red, blue;
};
TColumns HeaderColumns(const gdiplus::TGPBitmap& B, int CellWidth) {
  TColumns columns;
  for (int c = 0; c < 7; ++c) {
    bool red = false, blue = false;
    for (int y = 7; y < 27; ++y)
      for (int x = kGridLeft + c * CellWidth; x < kGridLeft + (c + 1) * CellWidth; ++x) {
        const gdiplus::TARGB p = B.GetPixel(x, y);
        if (p >> 24 == 0) continue;
        red |= (p >> 16 & 0xFF) > 128 && (p & 0xFF) < 64;
        blue |= (p & 0xFF) > 128 && (p >> 16 & 0xFF) < 64;
      }
    if (red) columns.red.push_back(c);
    if (blue) columns.blue.push_back(c);
  }
  return columns;
}

TEST_F(MonthCalTest, HeaderWithFonts) {
  const std::string fonts =
      "DaysRect=3/24/30/10/0/1/0\r\nWeekdaysRect=3/0/30/20/0/1\r\nWeekdaysRasterizer=FONT\r\n"
      "WeekdaysFont=Arial/11/clBlue/1/0/0/0\r\nWeekenddaysFont=Arial/11/clRed/1/0/0/0\r\n";
  struct Case {
    std::string keys;
    int start;
    std::vector<int> red, blue;
  } cases[] = {
      {fonts + "WeekdayNames=Su/Mo/Tu/We/Th/Fr/Sa\r\n", 1, {5, 6}, {0, 1, 2, 3, 4}},
      {fonts + "WeekdayNames=Su/Mo/Tu/We/Th/Fr/Sa\r\n", 0, {0, 6}, {1, 2, 3, 4, 5}},
      // Two names: only Sunday's and Monday's columns have one.
      {fonts + "WeekdayNames=Su/Mo\r\n", 1, {6}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const TSkinFixture skin(CalSkin(c.keys));
    auto item = Create(skin);
    const TColumns columns = HeaderColumns(*Paint(*item, 2021, 8, c.start), 30);
    EXPECT_EQ(columns.red, c.red);
    EXPECT_EQ(columns.blue, c.blue);
  }
}

TEST_F(MonthCalTest, DaysMonthAndYearWithFonts) {
  const TSkinFixture skin(CalSkin(
      "DaysRect=3/44/20/12/0/1/0\r\nDaysRasterizer=font\r\nDaysFont=Arial/9/clBlue/0/0/0/0\r\n"
      "MonthRect=0/0/60/20/0/0\r\nMonthRasterizer=FONT\r\nMonthNames=Jan/Feb/Mar/Apr/May/Jun/Jul/Aug\r\n"
      "MonthFont=Arial/12/clRed/0/0/0/0\r\nYearRect=80/0/60/20/0/1\r\nYearRasterizer=FONT\r\n"
      "YearFont=Arial/12/clRed/0/0/0/0\r\n"));
  auto item = Create(skin);
  struct Case {
    int month;
    bool monthName;  // only eight names are given
  } cases[] = {{8, true}, {9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    const auto bitmap = Paint(*item, 2021, c.month, 1);
    EXPECT_EQ(PaintedPixels(*bitmap, 5, 7, 60, 20) > 0, c.monthName);
    EXPECT_GT(PaintedPixels(*bitmap, 85, 7, 60, 20), 0);
    const int offset = MonthGridOffset(item->FirstWeekday, 1);
    for (int k = 0; k < 42; ++k) {
      const int day = k - offset + 1;
      EXPECT_EQ(PaintedPixels(*bitmap, kGridLeft + k % 7 * 20, 7 + 44 + k / 7 * 12, 20, 12) > 0,
                day >= 1 && day <= item->DaysInMonth)
          << "cell " << k;
    }
  }
}

TEST_F(MonthCalTest, HugeSkinValuesStayInRange) {
  const std::string big = "2147483647", small = "-2147483648";
  const TSkinFixture skin(CalSkin("Rect=0/0/" + big + "/" + big + "/0/1\r\nDaysRect=" + small + "/" + big + "/" + big +
                                  "/" + big + "/8/1/1\r\nLunarDaysRect=" + big + "/" + big + "/" + big + "/" + big +
                                  "\r\nDaysAndLunarDaysSeparation=" + big + "\r\nDaysSeparation=" + small +
                                  "\r\nDaysNumOfComponents=" + big + "\r\nLunarDaysEnable=1\r\nWeekNumbersAdjust=" +
                                  small + "\r\nWeekNumbersRasterizer=FONT\r\nWeekNumbersRect=" + big + "/" + big +
                                  "\r\nWeekdaysRasterizer=BITMAP\r\nWeekdaysRect=" + big + "/" + small +
                                  "\r\nTodayEnable=1\r\nDaysLayout=1\r\n"));
  WriteStrip(skin, "days.png", kOrdinary, 32, true);
  auto item = Create(skin);
  clock_.Set(EncodeDate(2021, 8, 10));
  Paint(*item, 2021, 8, 1, 10);
  EXPECT_GT(item->CellWidth, 0);
  EXPECT_LE(item->Bounds.Left, item->Bounds.Right);
  EXPECT_EQ(item->DayAt({INT_MAX, INT_MAX}), 0);
}

}  // namespace
