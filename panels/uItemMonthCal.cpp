/*
 * Draws a month as day numbers with lunar words, a header and week numbers, and maps a point back
 * to its day for hints and new reminders. LoadFromSkin turns the ini section into parts and
 * styles, the special styles falling back to the ordinary ones. Paint derives the month, cell size
 * and grid origin from ItemDate and those parts, then draws. GetHint and DblClick reach a day
 * through DayAt, which uses what the last Paint left, so a new ItemDate counts there only after a
 * repaint. Holidays, terms and reminder days are looked up in shared lists by "month.day" keys.
 */
#include "panels/uItemMonthCal.h"

#include <algorithm>
#include <cstdlib>

#include "panels/uPanelGlobals.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkClasses.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkLunar.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"

using namespace gdiplus;

namespace {

using TRasterizer = TItemMonthCal::TRasterizer;
using TStyle = TItemMonthCal::TStyle;
using TPart = TItemMonthCal::TPart;

// Skin geometry is kept within this many pixels either way, so that sums and
// products of it stay far from overflow.
constexpr int kMaxPixels = 1 << 16;

int ClampPixels(int64_t Value) { return static_cast<int>(std::clamp<int64_t>(Value, -kMaxPixels, kMaxPixels)); }
int ClampInt(int64_t Value) { return static_cast<int>(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX)); }

// How a Rasterizer key is read.
enum class TRasterRule {
  Exact,      // exactly "BITMAP" or "FONT", else nothing
  AnyCase,    // "BITMAP" or "FONT" in any case, else nothing
  FontIfNot,  // "BITMAP" in any case, anything else fonts
};

// The value "bitmap" reads as None under Exact but as Bitmap under the other two rules. An empty
// value is None under Exact, which leaves the part undrawn, and Font under FontIfNot.
TRasterizer ReadRasterizer(const std::string& Value, TRasterRule Rule) {
  const bool bitmap = Rule == TRasterRule::Exact ? Value == "BITMAP" : SameText(Value, "BITMAP");
  if (bitmap) return TRasterizer::Bitmap;
  if (Rule == TRasterRule::FontIfNot) return TRasterizer::Font;
  return (Rule == TRasterRule::Exact ? Value == "FONT" : SameText(Value, "FONT")) ? TRasterizer::Font
                                                                                  : TRasterizer::None;
}

bool Differs(const TStyle& A, const TStyle& B) { return !(A == B); }

// Draws the cell list from the style's strip in Rect with the part's cells,
// separation and the Rect string's alignment.
void DrawCells(TGPGraphics& G, const TPart& Part, const TStyle& Style, const TGPRectF& Rect, const std::string& Cells,
               uint16_t DrawMode) {
  // Cells is a comma-separated list of cell numbers counted from 0, such as "2,3".
  DrawStrip(&G, Style.Picture.get(), Rect, Cells, Part.NumOfComponents, Part.Rect.Align, Part.Separation,
            Part.Rect.Horizontal, DrawMode, nullptr);
}

// A day number as cells: digits for a 10-cell strip, else one cell per number.
std::string DayCells(int Day, int NumOfComponents) {
  // Day 23 gives "2,3" for a 10-cell strip and "23" for others; day 7 gives "7" without a leading
  // zero.
  return NumOfComponents == 10 && Day >= 10 ? IntToStr(Day / 10) + "," + IntToStr(Day % 10) : IntToStr(Day);
}

std::string DayKey(int Month, int Day) { return IntToStr(Month) + "." + IntToStr(Day); }

// The lunar date code of the day after one of code Code: the next day of the
// same lunar month before day 29 (a month has 29 or 30 days), else looked up.
int NextLunarDateCode(int Code, TDateTime Next) {
  // The last two digits of a code are the day, the ones before it the month. Code 415 gives 416,
  // while 1229 is looked up because either day 30 or a new month may follow. A negative code
  // counts down, so -415 gives -416 and its absolute value still grows by one day.
  if (std::abs(Code) % 100 >= 29) return LunarDateCode(Next);
  return Code < 0 ? Code - 1 : Code + 1;
}

bool HasName(const TStringList& List, const std::string& Name) { return List.IndexOfName(Name) >= 0; }

// Binds one ini section to the skin's folder so that a part can be read by its key prefix. Rects
// and separations are clamped here, and the layout arithmetic relies on that.
class TSkinReader {
 public:
  TSkinReader(const std::string& IniFile, const std::string& Section, const std::string& SkinPath)
      : ini_(IniFile), section_(Section), skinPath_(SkinPath) {}

  std::string String(const std::string& Key, const std::string& Default = "") const {
    return ini_.ReadString(section_, Key, Default);
  }
  int Integer(const std::string& Key, int Default) const { return ini_.ReadInteger(section_, Key, Default); }
  bool Bool(const std::string& Key, bool Default) const { return ini_.ReadBool(section_, Key, Default); }

  TRectRec Rect(const std::string& Key, const std::string& Default) const {
    TRectRec r = ParseRectRec(String(Key, Default));
    r.Left = ClampPixels(r.Left);
    r.Top = ClampPixels(r.Top);
    r.Width = ClampPixels(r.Width);
    r.Height = ClampPixels(r.Height);
    return r;
  }

  // The strip and font of BitmapKey and FontKey; a strip that does not load
  // and a blank font take Fallback's.
  TStyle Style(const std::string& BitmapKey, const std::string& FontKey, const TStyle& Fallback) const {
    // File name and picture are replaced together or not at all. DrawDays depends on this when it
    // compares file names to see whether a lunar holiday strip is separate.
    TStyle style = Fallback;
    const std::string file = ResolveSkinFile(skinPath_, String(BitmapKey));
    if (auto picture = file.empty() ? nullptr : TGPBitmap::FromFile(file)) {
      style.PictureFile = file;
      style.Picture = std::move(picture);
    }
    style.Font = Font(FontKey, Fallback.Font);
    return style;
  }

  // A blank font spec is Fallback.
  std::string Font(const std::string& Key, const std::string& Fallback) const {
    const std::string font = String(Key);
    return Trim(font).empty() ? Fallback : font;
  }

  // The keys Prefix + Rect, Rasterizer, BitmapName, NumOfComponents,
  // Separation and Font.
  TPart Part(const std::string& Prefix, const std::string& RectDefault, const std::string& RasterizerDefault,
             TRasterRule Rule) const {
    TPart part;
    part.Rect = Rect(Prefix + "Rect", RectDefault);
    part.Rasterizer = ReadRasterizer(String(Prefix + "Rasterizer", RasterizerDefault), Rule);
    part.NumOfComponents = Integer(Prefix + "NumOfComponents", 1);
    part.Separation = ClampPixels(Integer(Prefix + "Separation", 0));
    // The part's own style has an empty fallback; the special styles in turn use this one as
    // theirs.
    part.Style = Style(Prefix + "BitmapName", Prefix + "Font", {});
    return part;
  }

  // "/"-separated names, Defaults when the key is blank.
  void Names(const std::string& Key, TStringList& Names, const TStringList& Defaults) const {
    const std::string text = String(Key);
    if (Trim(text).empty())
      Names.Assign(Defaults);
    else
      SplitToStringList(text, "/", &Names);
  }

 private:
  win::TIniFile ini_;
  std::string section_, skinPath_;
};

// A value outside 0..52 is taken modulo 52.
int WeekAdjust(int Value) {
  if (Value >= 0 && Value <= 52) return Value;
  // The second addition makes negative values positive: -1 becomes 51 and 60 becomes 8.
  return static_cast<int>((int64_t(Value) % 52 + 52) % 52);
}

// The lunar words of a day as the two LunarChars entries.
std::pair<int, int> LunarEntries(int Month, int Day, int NumOfComponents, int TermCode) {
  // Other strip sizes and days outside 1..30 give the pair 0, 0.
  if ((NumOfComponents != 15 && NumOfComponents != 45) || Day < 1 || Day > 30) return {0, 0};
  // The first day of a lunar month names the month, and as this test comes first it does so even
  // on a solar term.
  if (Day == 1) return Month >= 1 && Month <= 12 ? std::pair{Month, 13} : std::pair{0, 0};
  // A term code packs two entries in one number: 618 gives 24 and 36. Only the 45-cell layout has
  // them.
  if (NumOfComponents == 45 && TermCode > 0) return {18 + TermCode / 100, 18 + TermCode % 100};
  // The remaining days split into tens and units: 10 gives 0, 10, day 15 gives 10, 5 and day 25
  // gives 14, 5. Days 20 and 30 have no units and take pairs of their own.
  if (Day <= 10) return {0, Day};
  if (Day < 20) return {10, Day - 10};
  if (Day == 20) return {2, 10};
  if (Day < 30) return {14, Day - 20};
  return {3, 10};
}

}  // namespace

// Gives the number of blank cells before day 1, with weekdays counted from 0 for Sunday. A month
// starting on Sunday in a grid starting on Monday has (0 - 1) % 7 = -1, which the added 7 turns
// into 6.
int MonthGridOffset(int FirstWeekday, int StartWeekday) { return ((FirstWeekday - StartWeekday) % 7 + 7) % 7; }

std::vector<int> MonthWeekNumbers(int Year, int Month, int StartWeekday, int Adjust) {
  const TDateTime first = EncodeDate(Year, Month, 1);
  const int offset = MonthGridOffset(DayOfWeek(first) - 1, StartWeekday);
  // Adding 6 rounds up to whole weeks: offset 2 with 31 days gives 39 / 7 = 5 rows, offset 6 gives
  // 43 / 7 = 6.
  const int rows = (offset + DaysInAMonth(Year, Month) + 6) / 7;
  // The row's cell that is a Monday: its first when weeks start on Monday.
  const int mondayCell = MonthGridOffset(1, StartWeekday);
  const int adjust = WeekAdjust(Adjust);
  std::vector<int> numbers;
  for (int row = 0; row < rows; ++row) {
    // The row is numbered by its Monday, so in a grid starting on Sunday the leading Sunday takes
    // the number of the days after it. The first row's date may lie in the month before.
    int n = WeekOfTheYear(first - offset + row * 7 + mondayCell) + adjust;
    // Wrapping makes a negative adjustment work: -1 arrives as 51, and week 10 becomes 61, then 60
    // % 52 + 1 = 9. Without an adjustment a genuine week 53 is kept.
    if (adjust != 0 && n > 52) n = (n - 1) % 52 + 1;
    numbers.push_back(n);
  }
  return numbers;
}

int SolarTermCodeOn(int Month, int Day) {
  const int i = SolarTermList.IndexOfName(DayKey(Month, Day));
  // A day that is not listed, or whose entry carries no integer object, gives 0, which callers
  // take as no term. The key has no year, so the answer holds for the year the list was filled
  // for.
  const auto* code = i >= 0 ? dynamic_cast<const TIntObject*>(SolarTermList.Objects(i)) : nullptr;
  return code ? code->Value : 0;
}

std::string LunarDayText(int LunarMonth, int LunarDay, int NumOfComponents, int TermCode, bool AsCells) {
  const auto [a, b] = LunarEntries(LunarMonth, LunarDay, NumOfComponents, TermCode);
  if (AsCells) return IntToStr(a) + "," + IntToStr(b);
  // An entry beyond the loaded words gives an empty string instead of an access outside the list.
  const auto word = [](int Entry) { return Entry >= 0 && Entry < int(LunarChars.size()) ? LunarChars[Entry] : ""; };
  return word(a) + word(b);
}

// --- TItemMonthCal ---

void TItemMonthCal::LoadFromSkin() {
  TItem::LoadFromSkin();
  const TSkinReader skin(IniFile, Section, SkinPath);
  enable_ = skin.Bool("Enable", true);
  DaysLayout = skin.Integer("DaysLayout", 0);

  // The special day styles below copy days_.Style as their fallback, so days_ must be read first.
  // The same holds for lunar_ and its two styles.
  days_ = skin.Part("Days", "0/0/0/0/0/1/1", "BITMAP", TRasterRule::AnyCase);
  daysHoliday_ = skin.Style("DaysHolidayBitmapName", "DaysHolidayFont", days_.Style);
  daysEvent_ = skin.Style("DaysEventBitmapName", "DaysEventFont", days_.Style);
  daysWeekend_ = skin.Style("DaysWeekendBitmapName", "DaysWeekendFont", days_.Style);

  today_ = skin.Part("Today", "0/0/0/0/0/1", "BITMAP", TRasterRule::FontIfNot);
  today_.Enable = skin.Bool("TodayEnable", true);
  ignoreToday_ = skin.Integer("DaysIgnoreToday", 0) == 1;

  lunar_ = skin.Part("LunarDays", "0/0/0/0/0/1", "BITMAP", TRasterRule::FontIfNot);
  lunar_.Enable = skin.Bool("LunarDaysEnable", true);
  lunarHoliday_ = skin.Style("LunarDaysHolidayBitmapName", "LunarDaysHolidayFont", lunar_.Style);
  lunarWeekend_ = skin.Style("LunarDaysWeekendBitmapName", "LunarDaysWeedendFont", lunar_.Style);
  lunarSeparation_ = ClampPixels(skin.Integer("DaysAndLunarDaysSeparation", 0));

  month_ = skin.Part("Month", "0/0/0/0/0/0", "", TRasterRule::Exact);
  month_.Enable = skin.Bool("MonthEnable", true);
  // A month strip has one cell per month, whatever the skin's key says; the weekday strip is fixed
  // at 7 in the same way.
  month_.NumOfComponents = 12;
  TStringList defaults;
  for (const std::string& name : FormatSettings.ShortMonthNames) defaults.Add(name);
  skin.Names("MonthNames", monthNames_, defaults);

  year_ = skin.Part("Year", "0/0/0/0/0/1", "", TRasterRule::Exact);
  year_.Enable = skin.Bool("YearEnable", true);

  weekdays_ = skin.Part("Weekdays", "0/0/0/0/0/1", "", TRasterRule::Exact);
  weekdays_.Enable = skin.Bool("WeekdaysEnable", true);
  weekdays_.NumOfComponents = 7;
  // Without a font of their own the weekend names use the weekday font, so this follows the load
  // of weekdays_.
  weekendFont_ = skin.Font("WeekenddaysFont", weekdays_.Style.Font);
  defaults.Clear();
  // The names start with Sunday, matching the weekday numbers that DrawHeader uses as index.
  for (int w = 0; w < 7; ++w) defaults.Add(GetLangString("rsShortWeek" + IntToStr(w)));
  skin.Names("WeekdayNames", weekdayNames_, defaults);

  weekNumbers_ = skin.Part("WeekNumbers", "0/0/0/0/0/1", "", TRasterRule::Exact);
  weekNumbers_.Enable = skin.Bool("WeekNumbersEnable", true);
  weekAdjust_ = skin.Integer("WeekNumbersAdjust", 0);
}

void TItemMonthCal::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  DecodeDate(ItemDate, Year, Month, Day);
  DaysInMonth = DaysInAMonth(Year, Month);
  // DayOfWeek counts from 1 for Sunday; the grid code counts from 0.
  FirstWeekday = DayOfWeek(EncodeDate(Year, Month, 1)) - 1;
  TryWriteLog("Init Month cal");
  // A disabled calendar has already updated its month fields, but its cell size, grid origin and
  // Bounds stay as they were.
  if (!enable_) return;

  const int dw = days_.Rect.Width, dh = days_.Rect.Height;
  // A hidden lunar part takes no room itself, though the separation still counts in the cell size.
  const int lw = lunar_.Enable ? lunar_.Rect.Width : 0, lh = lunar_.Enable ? lunar_.Rect.Height : 0;
  // Horizontal puts the lunar words beside the number and widens the cell; otherwise they go below
  // it. A number 20 high, words 12 high and a separation of 2 then make a cell 34 high.
  CellWidth = Horizontal ? dw + lw + lunarSeparation_ : dw;
  CellHeight = Horizontal ? dh : dh + lh + lunarSeparation_;
  gridLeft_ = int64_t(Left) + days_.Rect.Left;
  gridTop_ = int64_t(Top) + days_.Rect.Top;
  gridOffset_ = MonthGridOffset(FirstWeekday, StartWeekdays % 7);
  // The area is always seven columns by six rows, even for a month that fills fewer. The sums are
  // made in 64 bits and cut to the int range.
  Bounds = {ClampInt(gridLeft_), ClampInt(gridTop_), ClampInt(gridLeft_ + 7 * int64_t(CellWidth)),
            ClampInt(gridTop_ + 6 * int64_t(CellHeight))};
  if (!Graphics) return;

  // The drawing methods add their skin offsets to the x and y given here, not to Left and Top. The
  // days come last and so lie over the header and week numbers where they overlap.
  DrawThroughPicture(*Graphics, picture_, [this](TGPGraphics& g, double x, double y) {
    DrawHeader(g, x, y);
    DrawWeekNumbers(g, x, y);
    DrawDays(g, x, y);
  });
  TryWriteLog("draw days and lunar days");
}

// The month name, the year and the weekday header.
void TItemMonthCal::DrawHeader(TGPGraphics& G, double X, double Y) const {
  const auto rect = [&](const TRectRec& R, double Dx) {
    return TGPRectF{float(X + R.Left + Dx), float(Y + R.Top), float(R.Width), float(R.Height)};
  };
  if (month_.Enable) {
    const TGPRectF r = rect(month_.Rect, 0);
    // Strip cells and names both count from 0, so March is number 2. A name list too short for the
    // month draws no name.
    if (month_.Rasterizer == TRasterizer::Bitmap)
      DrawCells(G, month_, month_.Style, r, IntToStr(Month - 1), 0);
    else if (month_.Rasterizer == TRasterizer::Font && monthNames_.Count() >= Month)
      DrawItemText(&G, monthNames_[Month - 1], r, month_.Style.Font, month_.Rect.Align, false);
  }
  if (year_.Enable) {
    const TGPRectF r = rect(year_.Rect, 0);
    // The strip always gets four digits, one cell each: 2024 becomes "2,0,2,4".
    if (year_.Rasterizer == TRasterizer::Bitmap)
      DrawCells(G, year_, year_.Style, r,
                IntToStr(Year / 1000) + "," + IntToStr(Year / 100 % 10) + "," + IntToStr(Year / 10 % 10) + "," +
                    IntToStr(Year % 10),
                0);
    else if (year_.Rasterizer == TRasterizer::Font)
      DrawItemText(&G, IntToStr(Year), r, year_.Style.Font, year_.Rect.Align, false);
  }
  if (weekdays_.Enable && weekdays_.Rasterizer != TRasterizer::None) {
    for (int c = 0; c < 7; ++c) {
      // Columns step by the grid's cell width, not by the header rect's own width, which keeps the
      // names in line with the days.
      const TGPRectF r = rect(weekdays_.Rect, double(c) * CellWidth);
      // With weeks starting on Monday (1), the last column gives (1 + 6) % 7 = 0, Sunday.
      const int w = (StartWeekdays + c) % 7;
      if (weekdays_.Rasterizer == TRasterizer::Bitmap)
        DrawCells(G, weekdays_, weekdays_.Style, r, IntToStr(w), 0);
      else if (w < weekdayNames_.Count())
        DrawItemText(&G, weekdayNames_[w], r, w == 0 || w == 6 ? weekendFont_ : weekdays_.Style.Font,
                     weekdays_.Rect.Align, false);
    }
  }
}

// One number per grid row that holds days of the month.
void TItemMonthCal::DrawWeekNumbers(TGPGraphics& G, double X, double Y) const {
  if (!weekNumbers_.Enable || weekNumbers_.Rasterizer == TRasterizer::None) return;
  TStringList custom;
  // The replacement texts come from the program's ini file, not the skin's, and are read at every
  // draw, so an edit shows at the next paint.
  win::TIniFile(g_IniFile).ReadSectionValues("CustomWeekNumbers", custom);
  const std::vector<int> numbers = MonthWeekNumbers(Year, Month, StartWeekdays % 7, weekAdjust_);
  const TRectRec& wr = weekNumbers_.Rect;
  for (size_t row = 0; row < numbers.size(); ++row) {
    const TGPRectF r{float(X + wr.Left), float(Y + wr.Top + double(row) * CellHeight), float(wr.Width),
                     float(wr.Height)};
    const std::string key = IntToStr(numbers[row]);
    const std::string text = custom.IndexOfName(key) >= 0 ? custom.Values(key) : key;
    int m;
    // A font can show a replacement text of any kind. A strip needs a number, so 12 is drawn as
    // "1,2" and a text that is not an integer is left out.
    if (weekNumbers_.Rasterizer == TRasterizer::Font)
      DrawItemText(&G, text, r, weekNumbers_.Style.Font, wr.Align, false);
    else if (TryStrToInt(Trim(text), m))
      DrawCells(G, weekNumbers_, weekNumbers_.Style, r,
                m < 10 ? IntToStr(m) : IntToStr(m / 10) + "," + IntToStr(m % 10), 0);
  }
}

void TItemMonthCal::DrawDays(TGPGraphics& G, double X, double Y) const {
  const TRectRec &dr = days_.Rect, &tr = today_.Rect, &lr = lunar_.Rect;
  // The today marker needs ItemDate itself to be the current date; when another date of the same
  // month is selected, no day is marked.
  const bool today = today_.Enable && Trunc(ItemDate) == Trunc(Date());
  const TDateTime first = EncodeDate(Year, Month, 1);

  const auto drawNumber = [&](const TStyle& Style, const TGPRectF& R, int D) {
    if (days_.Rasterizer == TRasterizer::Bitmap)
      DrawCells(G, days_, Style, R, DayCells(D, days_.NumOfComponents), dr.DrawMode);
    else if (days_.Rasterizer == TRasterizer::Font)
      DrawItemText(&G, IntToStr(D), R, Style.Font, dr.Align, false);
  };

  // The first day's code is looked up and the later ones are counted on from it, which spares a
  // lookup for most days.
  int lunarDateCode = LunarDateCode(first);
  for (int d = 1; d <= DaysInMonth; ++d) {
    double x = dr.Left, y = dr.Top;
    // Layout 1 puts the month in one row, layout 2 in one column, and other values in the weekly
    // grid. With offset 2, day 10 has k = 11 and lies in column 4 of the second row.
    if (DaysLayout == 1) {
      x += double(d - 1) * CellWidth;
    } else if (DaysLayout == 2) {
      y += double(d - 1) * CellHeight;
    } else {
      const int k = gridOffset_ + d - 1;
      x += double(k % 7) * CellWidth;
      y += double(k / 7) * CellHeight;
    }
    x += X;
    y += Y;
    const TGPRectF numberRect{float(x), float(y), float(dr.Width), float(dr.Height)};

    const TDateTime date = first + d - 1;
    const std::string key = DayKey(Month, d);
    // Each code builds on the one of the day before, so no day may be skipped ahead of this line.
    if (d > 1) lunarDateCode = NextLunarDateCode(lunarDateCode, date);
    // The sign is dropped before the split, so code -415 is matched as lunar month 4, day 15.
    const int lunarCode = std::abs(lunarDateCode);
    const int lunarMonth = lunarCode / 100, lunarDay = lunarCode % 100;
    const int termCode = SolarTermCodeOn(Month, d);
    const bool event = HasName(RemindDayList, key);
    const bool solarHoliday = HasName(SolarHolidayList, key);
    const bool lunarMark = termCode != 0 || HasName(LunarHolidayList, DayKey(lunarMonth, lunarDay));
    // A month starting on Friday (5) has its third day at (5 + 2) % 7 = 0, Sunday.
    const int weekday = (FirstWeekday + d - 1) % 7;
    const bool weekend = weekday == 0 || weekday == 6;
    const bool isToday = today && d == Day;

    // The number's style: event, holiday, weekend or ordinary.
    const bool holiday = solarHoliday || (!isToday && !lunar_.Enable && lunarMark);
    // Event comes before holiday and holiday before weekend, but the first two count only when
    // their style differs from the ordinary one. A holiday without a look of its own thus still
    // shows as a weekend day. Lunar marks reach the number only while the lunar words are hidden,
    // and not on today.
    const TStyle& style = event && Differs(daysEvent_, days_.Style)       ? daysEvent_
                          : holiday && Differs(daysHoliday_, days_.Style) ? daysHoliday_
                          : weekend                                       ? daysWeekend_
                                                                          : days_.Style;
    // Today's part takes one of three forms: the number in a font, a single picture placed by the
    // Today rect relative to the cell, or the number from a strip of 10 or 32 cells. Other cell
    // counts draw no marker.
    if (isToday) {
      if (today_.Rasterizer == TRasterizer::Font) {
        DrawItemText(&G, IntToStr(d), numberRect, today_.Style.Font, dr.Align, false);
      } else if (today_.NumOfComponents == 1) {
        DrawCells(G, today_, today_.Style, {float(x + tr.Left), float(y + tr.Top), float(tr.Width), float(tr.Height)},
                  "0", tr.DrawMode);
      } else if (today_.NumOfComponents == 10 || today_.NumOfComponents == 32) {
        DrawCells(G, today_, today_.Style, numberRect, DayCells(d, today_.NumOfComponents), tr.DrawMode);
      }
      // The ordinary number goes over the marker, so it must be drawn second. With ignoreToday_
      // set, the marker has to show the day by itself.
      if (!ignoreToday_) drawNumber(style, numberRect, d);
    } else {
      drawNumber(style, numberRect, d);
    }

    if (!lunar_.Enable) continue;
    // The offset from the number matches the one used for the cell size in Paint; the lunar rect's
    // Left and Top are then added to it.
    const TGPRectF lunarRect{float((Horizontal ? x + dr.Width + lunarSeparation_ : x) + lr.Left),
                             float((Horizontal ? y : y + dr.Height + lunarSeparation_) + lr.Top), float(lr.Width),
                             float(lr.Height)};
    if (lunar_.Rasterizer == TRasterizer::Font) {
      // Only the fonts are compared here, and only the picture files in the strip case, so a skin
      // may set apart one of the two.
      const std::string& font = lunarMark && lunarHoliday_.Font != lunar_.Style.Font ? lunarHoliday_.Font
                                : weekend                                            ? lunarWeekend_.Font
                                                                                     : lunar_.Style.Font;
      // The fixed 45 lets solar terms appear in font mode whatever the skin's cell count; with a
      // strip, only a real count of 45 shows them.
      DrawItemText(&G, LunarDayText(lunarMonth, lunarDay, 45, termCode, false), lunarRect, font, lr.Align, false);
    } else {
      const TStyle& strip = lunarMark && lunarHoliday_.PictureFile != lunar_.Style.PictureFile ? lunarHoliday_
                            : weekend                                                          ? lunarWeekend_
                                                                                               : lunar_.Style;
      DrawCells(G, lunar_, strip, lunarRect, LunarDayText(lunarMonth, lunarDay, lunar_.NumOfComponents, termCode, true),
                lr.DrawMode);
    }
  }
}

void TItemMonthCal::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  // The base class is not asked, so a point outside the days gives the plain key and an empty
  // hint. Over a day the number is added, so each day has a key of its own.
  Key = "MonthCal";
  Hint.clear();
  const int day = DayAt(Pt);
  if (day == 0) return;
  // Year and Month are those of the last paint, which is also the month DayAt counted in.
  Hint = HolidayTextForDay(0, EncodeDate(Year, Month, day));
  Key = "MonthCal" + IntToStr(day);
}

void TItemMonthCal::DblClick(const TPoint& Pt) {
  TItem::DblClick(Pt);
  const int day = DayAt(Pt);
  // The hook is optional; while it is not set, a double click on a day does nothing beyond the
  // base class's part.
  if (day != 0 && g_PanelHooks.NewRemindAt) g_PanelHooks.NewRemindAt(EncodeDate(Year, Month, day));
}

int TItemMonthCal::DayAt(const TPoint& Pt) const {
  // Only layout 0 can be mapped back to a day. The size test also keeps the divisions below from
  // dividing by zero.
  if (DaysLayout != 0 || CellWidth <= 0 || CellHeight <= 0) return 0;
  const int64_t px = Pt.X - gridLeft_, py = Pt.Y - gridTop_;
  // Points left of or above the grid must be refused before dividing, since -5 / 30 truncates to 0
  // and would land in the first column.
  if (px < 0 || py < 0 || px > 7 * int64_t(CellWidth) || py > 6 * int64_t(CellHeight)) return 0;
  // A point on the grid's right or bottom edge is in the last column or row.
  const int64_t col = std::min<int64_t>(px / CellWidth, 6), row = std::min<int64_t>(py / CellHeight, 5);
  // With cells of 30 x 20 and offset 2, the point (65, 25) is in column 2 of row 1, which gives 7
  // + 2 - 2 + 1 = day 8. Blank cells before and after the month fall outside 1..DaysInMonth and
  // give 0.
  const int64_t day = row * 7 + col - gridOffset_ + 1;
  return day >= 1 && day <= DaysInMonth ? static_cast<int>(day) : 0;
}
