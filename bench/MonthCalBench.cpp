// One full paint of a month calendar of about 300 x 260 pixels (the weekday
// header, week numbers, day numbers with their lunar days, today, holidays
// and reminder days), as a panel refresh paints it: inside one profile
// snapshot, onto a cleared back buffer. Drawn with fonts, and from picture
// strips generated here.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <string>

#include "bench/BenchMain.h"
#include "panels/uItemMonthCal.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"

namespace {

// The layout below fills this size: 20 for the week numbers plus 7 columns of 40 is 300 across,
// and 40 of headers plus 6 rows of 36 is 256 down. The Rect key repeats both numbers as text, so a
// change here must be made there too.
constexpr int kWidth = 300, kHeight = 260;

// Cells of 40 x 36: the number 40 x 22, the lunar day 40 x 14 below it; the
// week numbers left of the grid, the weekday header above it.
const char* const kLayout =
    "[Calendar]\r\nType=monthcal\r\nRect=0/0/300/260/0/0\r\nDaysRect=20/40/40/22/4/1/0\r\n"
    "LunarDaysRect=0/0/40/14/1/1/0\r\nWeekdaysRect=20/22/40/18/4/1\r\nWeekNumbersRect=0/40/20/22/4/1\r\n"
    "MonthRect=20/0/120/20/0/1\r\nYearRect=200/0/80/20/2/1\r\nTodayEnable=1\r\nTodayRect=0/0/40/36/4/1/1\r\n";

// Appended to kLayout, these keys stay in its [Calendar] section, so they must not open one of
// their own. The today mark is a picture here as well, so this variant needs today.png too.
const char* const kFonts =
    "DaysRasterizer=FONT\r\nDaysFont=Arial/14/clWhite/1/0/0/0\r\nDaysHolidayFont=Arial/14/clRed/1/0/0/0\r\n"
    "DaysEventFont=Arial/14/clYellow/1/0/0/0\r\nDaysWeekendFont=Arial/14/clAqua/1/0/0/0\r\n"
    "TodayRasterizer=BITMAP\r\nTodayBitmapName=today.png\r\n"
    "LunarDaysRasterizer=FONT\r\nLunarDaysFont=宋体/10/clSilver/0/0/0/0\r\n"
    "LunarDaysHolidayFont=宋体/10/clRed/0/0/0/0\r\nLunarDaysWeedendFont=宋体/10/clAqua/0/0/0/0\r\n"
    "WeekdaysRasterizer=FONT\r\nWeekdaysFont=Arial/11/clWhite/1/0/0/0\r\nWeekenddaysFont=Arial/11/clAqua/1/0/0/0\r\n"
    "WeekdayNames=Sun/Mon/Tue/Wed/Thu/Fri/Sat\r\n"
    "WeekNumbersRasterizer=FONT\r\nWeekNumbersFont=Arial/9/clGray/0/0/0/0\r\n"
    "MonthRasterizer=FONT\r\nMonthFont=Arial/14/clWhite/1/0/0/0\r\nYearRasterizer=FONT\r\n"
    "YearFont=Arial/14/clWhite/1/0/0/0\r\n";

// Each NumOfComponents must match the cells WriteStrip draws into that strip: 10 for digits, 45
// for lunar days. digits.png serves the day numbers, the week numbers and the year.
const char* const kBitmaps =
    "DaysRasterizer=BITMAP\r\nDaysBitmapName=digits.png\r\nDaysHolidayBitmapName=digits_red.png\r\n"
    "DaysEventBitmapName=digits_yellow.png\r\nDaysWeekendBitmapName=digits_aqua.png\r\nDaysNumOfComponents=10\r\n"
    "TodayRasterizer=BITMAP\r\nTodayBitmapName=today.png\r\n"
    "LunarDaysRasterizer=BITMAP\r\nLunarDaysBitmapName=lunar.png\r\nLunarDaysHolidayBitmapName=lunar_red.png\r\n"
    "LunarDaysWeekendBitmapName=lunar_aqua.png\r\nLunarDaysNumOfComponents=45\r\n"
    "WeekdaysRasterizer=BITMAP\r\nWeekdaysBitmapName=weekdays.png\r\n"
    "WeekNumbersRasterizer=BITMAP\r\nWeekNumbersBitmapName=digits.png\r\nWeekNumbersNumOfComponents=10\r\n"
    "MonthRasterizer=BITMAP\r\nMonthBitmapName=months.png\r\nYearRasterizer=BITMAP\r\nYearBitmapName=digits.png\r\n"
    "YearNumOfComponents=10\r\n";

// A strip of Cells cells of CellWidth x CellHeight, each with a filled box
// and a frame, in Colour.
void WriteStrip(const std::string& FileName, int Cells, int CellWidth, int CellHeight, QColor Colour) {
  // Ten digits of 11 x 18 make one picture of 110 x 18. A new QImage holds undefined pixels, so
  // the transparent fill must come before any drawing.
  QImage image(Cells * CellWidth, CellHeight, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  for (int i = 0; i < Cells; ++i) {
    p.setPen(Colour);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the 3 taken
    // off leaves a free pixel on every side: in a cell 11 wide the frame covers columns 1 to 9.
    p.drawRect(i * CellWidth + 1, 1, CellWidth - 3, CellHeight - 3);
    // The box moves down by i % 4 and darkens by i % 5, so 20 cells pass before a look repeats and
    // the ten digits all differ. At its lowest it ends on row CellHeight - 3, just inside the
    // frame.
    p.fillRect(i * CellWidth + 3, 3 + i % 4, CellWidth - 6, CellHeight - 8, Colour.darker(150 + 10 * (i % 5)));
  }
  p.end();
  image.save(QString::fromStdString(FileName), "PNG");
}

// Returns the path of the ini it writes. File names are joined straight on, so Folder must end
// with a slash.
std::string MakeSkin(const std::string& Folder, const char* Keys) {
  ForceDirectories(Folder);
  WriteStrip(Folder + "digits.png", 10, 11, 18, Qt::white);
  WriteStrip(Folder + "digits_red.png", 10, 11, 18, Qt::red);
  WriteStrip(Folder + "digits_yellow.png", 10, 11, 18, Qt::yellow);
  WriteStrip(Folder + "digits_aqua.png", 10, 11, 18, Qt::cyan);
  WriteStrip(Folder + "lunar.png", 45, 13, 13, Qt::lightGray);
  WriteStrip(Folder + "lunar_red.png", 45, 13, 13, Qt::red);
  WriteStrip(Folder + "lunar_aqua.png", 45, 13, 13, Qt::cyan);
  WriteStrip(Folder + "weekdays.png", 7, 30, 16, Qt::white);
  WriteStrip(Folder + "months.png", 12, 60, 18, Qt::white);
  WriteStrip(Folder + "today.png", 1, 40, 36, QColor(255, 128, 0, 160));
  const std::string ini = Folder + "calendar.ini";
  WriteFileAtomic(ini, std::string(kLayout) + Keys);
  return ini;
}

// The lists are global and the library may call a benchmark several times to settle its iteration
// count, so each is cleared before it is filled. A line starts with month.day, or with the month
// alone when Week and Day pick the date. The reminders all lie in December, the month painted.
void FillCalendarLists() {
  SolarHolidayList.Clear();
  for (const char* line : {"1.1=Caption=New Year", "2.14=Caption=Valentine", "3.8=Caption=Women", "3.12=Caption=Trees",
                           "4.1=Caption=Fools", "5.1=Caption=Labour", "5.4=Caption=Youth", "6.1=Caption=Children",
                           "7.1=Caption=Party", "8.1=Caption=Army", "9.10=Caption=Teachers", "10.1=Caption=National",
                           "12.24=Caption=Christmas Eve", "12.25=Caption=Christmas", "5=Caption=Mother,Week=2,Day=7",
                           "6=Caption=Father,Week=3,Day=7", "11=Caption=Thanks,Week=4,Day=4"})
    SolarHolidayList.Add(line);
  LunarHolidayList.Clear();
  for (const char* line :
       {"1.1=Caption=Spring,isLunar=1", "1.15=Caption=Lantern,isLunar=1", "5.5=Caption=Dragon Boat,isLunar=1",
        "7.7=Caption=Qixi,isLunar=1", "8.15=Caption=Mid-Autumn,isLunar=1", "9.9=Caption=Double Ninth,isLunar=1",
        "12.8=Caption=Laba,isLunar=1", "12.23=Caption=Little New Year,isLunar=1"})
    LunarHolidayList.Add(line);
  RemindDayList.Clear();
  for (const char* line : {"12.3=Dentist", "12.9=Meeting", "12.17=Party", "12.22=Trip"}) RemindDayList.Add(line);
}

// The fonts and fonts_2080 runs share one folder, so the later one overwrites the other's files.
void BM_MonthCalPaint(benchmark::State& state, const char* name, const char* keys, int year) {
  const std::string folder = QDir::tempPath().toStdString() + "/tandrel-monthcal-bench/" + name + "/";
  const std::string ini = MakeSkin(folder, keys);
  TFakeClock clock(EncodeDate(year, 12, 15) + EncodeTime(14, 5, 9, 0));
  // The clock lives in this function's frame: it goes in before Now() is read for g_CurDate, and
  // must be taken out again before the function returns.
  InstallClock(&clock);
  g_CurDate = Now();
  LoadSolarTermsOfYear(g_CurDate);
  FillCalendarLists();
  StartWeekdays = 1;

  TItemMonthCal item(ini, kWidth, kHeight);
  item.SetSection("Calendar");
  gdiplus::TGPBitmap backBuffer(kWidth, kHeight);
  for (auto _ : state) {
    const win::TProfileSnapshot skinFiles;
    gdiplus::TGPGraphics graphics(backBuffer);
    graphics.SetSmoothingMode(gdiplus::TSmoothingMode::AntiAlias);
    // The back buffer is kept between iterations; without the clear, see-through and anti-aliased
    // pixels would pile up over the last paint.
    graphics.Clear(0);
    item.Paint(&graphics);
  }
  backBuffer.Image().save(QString::fromStdString(folder + "painted.png"), "PNG");
  state.SetLabel(std::to_string(item.CellWidth) + " x " + std::to_string(item.CellHeight) + " cells, picture in " +
                 folder);
  InstallClock(nullptr);
}
BENCHMARK_CAPTURE(BM_MonthCalPaint, fonts, "fonts", kFonts, 2026)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MonthCalPaint, bitmaps, "bitmaps", kBitmaps, 2026)->Unit(benchmark::kMicrosecond);
// A year beyond the lunar table: the lunar days come from the astronomical calendar.
BENCHMARK_CAPTURE(BM_MonthCalPaint, fonts_2080, "fonts", kFonts, 2080)->Unit(benchmark::kMicrosecond);

}  // namespace

// No leaving function is given, so the folder with painted.png stays after the run.
const TBenchSetup setup{[] { g_IniFile = QDir::tempPath().toStdString() + "/tandrel-monthcal-bench/Tandrel.ini"; }};
