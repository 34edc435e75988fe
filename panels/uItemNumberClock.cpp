/*
 * Draws a digital clock in two layers: a cached bitmap, Face, and the seconds, which go straight
 * onto the panel. LoadFromSkin reads keys and pictures and drops Face. Paint takes the time from
 * ClockTime, calls BuildFace when there is no face or the hour or minute has changed, then copies
 * the face and adds the seconds. ChangedArea makes the same comparison to tell how much needs
 * painting again, so its tests must stay in step with Paint's.
 */
#include "panels/uItemNumberClock.h"

#include <algorithm>

#include "panels/uOrderIndex.h"
#include "panels/uReplaceMacros.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"

using namespace gdiplus;

namespace {

// A larger item gets a face cut off at this side length, so a huge Width or Height cannot demand a
// huge bitmap.
constexpr int kMaxFaceSide = 4096;

TGPRectF RectOf(const TRectRec& R) { return MovedRect(R, 0, 0); }

}  // namespace

void TItemNumberClock::LoadFromSkin() {
  TItem::LoadFromSkin();
  // Dropped before the Enable test, so a disabled item holds on to no pictures; without a Face the
  // next paint builds a new one.
  Background = Digits = MinDigits = SecDigits = Weekdays = AMPM = nullptr;
  Face.reset();
  const win::TIniFile ini(IniFile);
  if (!ini.ReadBool(Section, "Enable", true)) return;

  const auto read = [&](const std::string& Key, const std::string& Default) {
    return ini.ReadString(Section, Key, Default);
  };
  const auto picture = [&](const std::string& Name) { return TGPBitmap::FromFile(ConfinedFileName(SkinPath, Name)); };
  Is24Hour = ini.ReadInteger(Section, "is24Hour", 1) != 0;
  Digits = picture(read("DigitsBitmapName", ""));
  MinDigits = picture(read("MinDigitsBitmapName", ""));
  SecDigits = picture(ReplaceMacros(ExpandOrderIndex(read("SecDigitsBitmapName", ""), OrderIndexState), 0));
  SecDigitsNumOfComponents = ini.ReadInteger(Section, "SecDigitsNumOfComponents", 10);
  for (int i = 0; i < 6; ++i) DigitsRect[i] = ParseRectRec(read("Digits" + IntToStr(i) + "Rect", "0/0/0/0/0/0"));

  AMPMBitmapName = read("AMPMBitmapName", "");
  AMPM = picture(AMPMBitmapName);
  AMPMRect = ParseRectRec(read("AMPMRect", "0/0/0/0/0/0"));
  AMPMNumOfComponents = ini.ReadInteger(Section, "AMPMNumOfComponents", 2);
  const std::string weekdays = ConfinedFileName(SkinPath, read("WeekdaysBitmapName", ""));
  // Holds the resolved name, or '' when there is no such file, whereas AMPMBitmapName keeps the
  // key's text as read.
  WeekdaysBitmapName = !weekdays.empty() && FileExists(weekdays) ? weekdays : "";
  Weekdays = TGPBitmap::FromFile(WeekdaysBitmapName);
  WeekdaysRect = ParseRectRec(read("WeekdaysRect", "0/0/0/0/0/0"));

  Text = read("Text", "");
  TextRect = ParseRectRec(read("TextRect", "0/0/0/0/0/1"));
  TextFont = read("TextFont", DefaultFontSpec);
  Background = picture(read("BackgroundBitmapName", ""));
}

void TItemNumberClock::BuildFace(int Hour, int Minute) {
  Face = std::make_unique<TGPBitmap>(std::clamp(Width, 0, kMaxFaceSide), std::clamp(Height, 0, kMaxFaceSide));
  TGPGraphics graphics(*Face);
  if (Background) {
    const float w = float(Background->GetWidth()), h = float(Background->GetHeight());
    graphics.DrawImage(*Background, {0, 0, w, h}, {0, 0, w, h});
  }
  // Passes fixed values where digit passes Align, Horizontal and DrawMode, so those settings do
  // not reach the weekday and AM/PM cells.
  const auto cell = [&](const TGPBitmap* Strip, int NumOfComponents, const TRectRec& R, int Index) {
    DrawStrip(&graphics, Strip, RectOf(R), IntToStr(Index), NumOfComponents, 0, 0, true, 0, nullptr);
  };
  const auto digit = [&](const TGPBitmap* Strip, int Place, int Value) {
    DrawStrip(&graphics, Strip, RectOf(DigitsRect[Place]), IntToStr(Value), 10, Align, 0, Horizontal, DrawMode,
              nullptr);
  };

  // DayOfWeek counts from 1 for Sunday, so Sunday takes cell 0 and Saturday cell 6.
  if (Weekdays) cell(Weekdays.get(), 7, WeekdaysRect, DayOfWeek(ItemDate) - 1);
  // Twelve-hour digits run 12, 1, ..., 11.
  int hour = Hour;
  if (!Is24Hour) hour = Hour % 12 == 0 ? 12 : Hour % 12;
  // In twelve-hour mode 13:05 gives the digits 0, 1, 0, 5 and 0:05 gives 1, 2, 0, 5.
  digit(Digits.get(), 0, hour / 10);
  digit(Digits.get(), 1, hour % 10);
  const TGPBitmap* minutes = MinDigits ? MinDigits.get() : Digits.get();
  digit(minutes, 2, Minute / 10);
  digit(minutes, 3, Minute % 10);
  // Takes the unconverted Hour, since the twelve-hour value no longer tells morning from
  // afternoon. A count other than 2 or 24 draws no cell.
  if (AMPM && AMPMNumOfComponents == 2) cell(AMPM.get(), 2, AMPMRect, Hour < 12 ? 0 : 1);
  if (AMPM && AMPMNumOfComponents == 24) cell(AMPM.get(), 24, AMPMRect, Hour);
  // The face lies at the item's place: the caption lands at twice its offset.
  if (!Text.empty())
    DrawItemText(&graphics, ReplaceMacros(ExpandOrderIndex(Text, OrderIndexState), ItemDate),
                 MovedRect(TextRect, Left, Top), TextFont, TextRect.Align, false);
  LastHour = Hour;
  LastMinute = Minute;
}

TDateTime TItemNumberClock::ClockTime() const { return ShiftDate(DateUnit, DateCount, vcl::TickNow()); }

TRect TItemNumberClock::ChangedArea() {
  const int count = SecDigitsNumOfComponents;
  if (Interval != 1 || !SecDigits || count < 1) return Bounds;
  // A seconds' cell is drawn inside its rectangle when the rectangle holds
  // a whole cell or the cell is stretched to it.
  const int w = SecDigits->GetWidth(), h = SecDigits->GetHeight();
  // The strip is divided along its longer side: ten cells in 200 x 30 make a cell of 20 x 30. A
  // square strip or a count of 1 is measured whole.
  const int cellWidth = count >= 2 && h < w ? w / count : w, cellHeight = count >= 2 && h > w ? h / count : h;
  TRect area;
  // Ten cells mean separate tens and ones at places 4 and 5; with other counts the second takes
  // place 4 alone, as in Paint.
  for (int place = 4; place < (count == 10 ? 6 : 5); ++place) {
    const TRectRec& r = DigitsRect[place];
    if (DrawMode != 1 && (r.Width < cellWidth || r.Height < cellHeight)) return Bounds;
    const TRect cell{r.Left, r.Top, r.Left + r.Width, r.Top + r.Height};
    area = place == 4 ? cell : UnionRect(area, cell);
  }
  int hour, minute, second, msec;
  DecodeTime(ClockTime(), hour, minute, second, msec);
  // The seconds may lie outside the item: the new face and they.
  if (!Face || hour != LastHour || minute != LastMinute) area = UnionRect(area, Bounds);
  return area;
}

void TItemNumberClock::Paint(TGPGraphics* Graphics) {
  if (!win::TIniFile(IniFile).ReadBool(Section, "Enable", true)) return;
  TItem::Paint(Graphics);
  // Must come before BuildFace, which takes the weekday and the caption's macros from ItemDate.
  ItemDate = ClockTime();
  int hour, minute, second, msec;
  DecodeTime(ItemDate, hour, minute, second, msec);
  if (!Face || hour != LastHour || minute != LastMinute) BuildFace(hour, minute);
  // Tested only after the face is built, so a call without Graphics still brings ItemDate and Face
  // up to date.
  if (!Graphics) return;

  const float w = float(Face->GetWidth()), h = float(Face->GetHeight());
  Graphics->DrawImage(*Face, {float(Left), float(Top), w, h}, {0, 0, w, h});
  if (Interval != 1) return;
  // The seconds' rectangles are panel coordinates.
  const int count = SecDigitsNumOfComponents;
  const auto cell = [&](int Place, int Index) {
    DrawStrip(Graphics, SecDigits.get(), RectOf(DigitsRect[Place]), IntToStr(Index), count, Align, 0, Horizontal,
              DrawMode, nullptr);
  };
  if (count == 10) {
    cell(4, second / 10);
    cell(5, second % 10);
  } else if (count >= 1) {
    // One cell for the whole second: 37 shows cell 37 of 60, and with 4 cells 37 % 4 = 1.
    cell(4, second % count);
  }
}
