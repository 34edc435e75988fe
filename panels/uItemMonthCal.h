#pragma once
// The month calendar item: the month of the item's date as a grid of day
// numbers with their lunar days, marking today, holidays, days with
// reminders and weekends, with the month name, the year, the weekday header
// and a column of week numbers. Every part is drawn from picture strips
// ("BITMAP") or with fonts ("FONT"). The hint shows the holidays and
// reminders of the day under the mouse; a double-click on a day opens a new
// reminder for it.
#include <memory>
#include <string>
#include <vector>

#include "panels/uItem.h"
#include "platform/rtl/Classes.h"

class TItemMonthCal : public TItem {
 public:
  using TItem::TItem;

  // The base keys, then every key of the calendar; the strips are loaded here.
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Key "MonthCal", or "MonthCal" and the day number over a day; Hint the
  // day's holidays, solar terms and reminders, one a line.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;
  // The DBClick command, then over a day the reminder editor for that day.
  void DblClick(const TPoint& Pt) override;

  // The day of the month under Pt (panel pixels) in the grid last painted;
  // 0 for none (before the first paint, outside the grid, an empty cell, a
  // layout other than the grid).
  int DayAt(const TPoint& Pt) const;

  int Year = 0, Month = 0, Day = 0;  // of ItemDate
  int DaysInMonth = 0;
  int FirstWeekday = 0;               // of the month's 1st: 0 Sunday .. 6 Saturday
  int CellWidth = 0, CellHeight = 0;  // one day cell, set by Paint
  int DaysLayout = 0;                 // 0 month grid, 1 one row of days, 2 one column

  enum class TRasterizer { None, Bitmap, Font };
  // A strip (the picture that loaded, '' and nullptr when none did) and a font.
  struct TStyle {
    std::string PictureFile;
    std::shared_ptr<const gdiplus::TGPBitmap> Picture;
    std::string Font;
    bool operator==(const TStyle& Other) const { return PictureFile == Other.PictureFile && Font == Other.Font; }
  };
  // One part of the calendar: where, how, and its ordinary style.
  struct TPart {
    bool Enable = true;
    TRectRec Rect;
    TRasterizer Rasterizer = TRasterizer::None;
    int NumOfComponents = 1, Separation = 0;
    TStyle Style;
  };

 private:
  void DrawHeader(gdiplus::TGPGraphics& G, double X, double Y) const;
  void DrawWeekNumbers(gdiplus::TGPGraphics& G, double X, double Y) const;
  void DrawDays(gdiplus::TGPGraphics& G, double X, double Y) const;

  bool enable_ = true;
  TPart days_, today_, lunar_, month_, year_, weekdays_, weekNumbers_;
  TStyle daysHoliday_, daysEvent_, daysWeekend_, lunarHoliday_, lunarWeekend_;
  std::string weekendFont_;
  TStringList monthNames_, weekdayNames_;
  bool ignoreToday_ = false;
  int lunarSeparation_ = 0;
  int weekAdjust_ = 0;
  // The grid last painted: its top-left (panel pixels) and empty cells before day 1.
  int64_t gridLeft_ = 0, gridTop_ = 0;
  int gridOffset_ = 0;
  // The month picture, kept between paints of the same size.
  std::unique_ptr<gdiplus::TGPBitmap> picture_;
};

// Empty cells before day 1 in a grid whose weeks start on StartWeekday
// (0 Sunday, 1 Monday), FirstWeekday being the 1st's (0 Sunday .. 6 Saturday).
int MonthGridOffset(int FirstWeekday, int StartWeekday);

// The week number of each grid row that holds days of the month: the ISO week
// of the row's Monday, plus Adjust (a value outside 0..52 taken modulo 52);
// with an adjustment, numbers above 52 come round to 1..52.
std::vector<int> MonthWeekNumbers(int Year, int Month, int StartWeekday, int Adjust);

// The code (100 * a + b) of the solar term that SolarTermList puts on
// Month.Day; 0 when none.
int SolarTermCodeOn(int Month, int Day);

// The two lunar words of a day as LunarChars entries, as the cell list "a,b"
// (AsCells) or as the text of both words. NumOfComponents is the strip's
// cell count: 15 holds the day words, 45 also the solar terms' characters,
// which then replace the day of a solar term (TermCode, 0 for none); any
// other count gives entries 0 and 0. Day 1 is the month's numeral and the
// word for month.
std::string LunarDayText(int LunarMonth, int LunarDay, int NumOfComponents, int TermCode, bool AsCells);
