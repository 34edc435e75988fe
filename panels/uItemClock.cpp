/*
 * Draws a clock from a skin section: moving hands, a strip of digits or just a caption.
 * LoadFromSkin reads the settings and drops the cached face; Paint rebuilds that face when hour or
 * minute differ, copies it to the panel and adds second hand, centre and caption. ChangedArea runs
 * before a paint and predicts what it will alter, so its geometry must agree with Paint's. The two
 * share the last painted second, the last caption and a caption expanded in advance. The free
 * functions above the class turn times into angles and angles into corner points.
 */
#include "panels/uItemClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>

#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkGraphics.h"

using namespace gdiplus;

namespace {

// Bounds of the skin's numbers: lengths and radii, hand lengths as a
// fraction of the radius, centres and pivots, and the sides of an empty face.
constexpr double kMaxLength = 4096;
constexpr double kMaxScale = 4;
constexpr double kMaxCoordinate = 65536;
constexpr int kMaxFaceSide = 4096;

constexpr TARGB kBlack = MakeARGB(255, 0, 0, 0);

// The clamp applies to the default too, so a default has to lie within Low and High to come
// through unchanged.
double ReadReal(const win::TIniFile& Ini, const std::string& Section, const std::string& Key, double Default,
                double Low, double High) {
  return std::clamp(Ini.ReadFloat(Section, Key, Default), Low, High);
}

// A TColor has red in its lowest byte, whereas MakeARGB takes alpha, red, green, blue: 0x0000FF
// becomes opaque red. ColorToRGB first turns system colour constants into real colours.
TARGB Opaque(TColor Color) {
  const TColor rgb = ColorToRGB(Color);
  return MakeARGB(255, rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF);
}

// Truncation goes towards zero, so 10.9 becomes 10 and -2.7 becomes -2.
TGPPointF Truncated(double X, double Y) { return {float(std::trunc(X)), float(std::trunc(Y))}; }

// The whole pixels that Points reach, Margin more on each side.
TRect BoxAround(std::initializer_list<TGPPointF> Points, double Margin) {
  // The infinities let the first point set all four bounds. An empty list would leave them
  // infinite, so callers must pass at least one point.
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const TGPPointF& p : Points) {
    left = std::min(left, double(p.X));
    top = std::min(top, double(p.Y));
    right = std::max(right, double(p.X));
    bottom = std::max(bottom, double(p.Y));
  }
  // Rounding goes outwards so that partly covered pixels count: a leftmost point at 10.4 with a
  // margin of 2 gives floor(8.4) = 8.
  return {RoundCoord(std::floor(left - Margin)), RoundCoord(std::floor(top - Margin)),
          RoundCoord(std::ceil(right + Margin)), RoundCoord(std::ceil(bottom + Margin))};
}

}  // namespace

double TimeZoneBiasDays() {
  try {
    const time_t moment = std::chrono::system_clock::to_time_t(DateTimeToSystemTime(Now()));
    tm local{};
    // A null result means the time could not be converted; the bias is then 0, as it is when Now()
    // cannot be turned into a system time.
    if (!localtime_r(&moment, &local)) return 0;
    // tm_gmtoff counts seconds east of UTC, hence the minus sign: 28800 for UTC+8 gives -28800 /
    // 86400 = -1/3.
    return -double(local.tm_gmtoff) / SecsPerDay;
  } catch (const EConvertError&) {
    return 0;
  }
}

double ZoneOffsetDays(const std::string& TimeZone) {
  const std::string hoursText = TimeZone.substr(0, 3);
  int hours;
  const bool hoursRead = TryStrToInt(hoursText, hours);
  if (!hoursRead) hours = 8;
  // The sign is taken from the text because "-00" parses to 0 and would lose it: "-00:30" still
  // gives -30 minutes. Requiring hoursRead keeps the fallback of 8 hours an eastern offset.
  const bool west = hoursRead && hoursText.find('-') != std::string::npos;
  // Position 3 is the separator and is not checked. The size test keeps substr from starting
  // beyond the end of a short text, which would throw.
  const int minutes = StrToIntDef(TimeZone.size() > 4 ? TimeZone.substr(4, 2) : "", 0);
  // Hours already carry their sign, so the minutes need the same one: "-03:30" gives (-180 - 30) /
  // 1440, about -0.146 days, and "+05:45" gives 345 / 1440, about 0.24.
  return (hours * 60.0 + (west ? -minutes : minutes)) / 1440.0;
}

// A full turn is 60 steps: N = 15 gives pi / 2, which points at 3 o'clock.
double MinuteAngle(int N) { return N * std::numbers::pi / 30; }

// The minutes push the hour hand on between two hours: 15:30 gives (3 x 2 pi + pi) / 12 = 7 pi /
// 12, or 105 degrees.
double HourAngle(int H, int M) { return ((H % 12) * 2 * std::numbers::pi + MinuteAngle(M)) / 12; }

// Sine goes to x and the negated cosine to y because angles start at 12 o'clock and y grows
// downwards: Angle 0 gives (CX, CY - D).
TGPPointF HandPoint(double CX, double CY, double Angle, double D) {
  return {float(CX + D * std::sin(Angle)), float(CY - D * std::cos(Angle))};
}

// For a centre of (50, 50), Angle 0 and Length 40 the ends are (50, 58) and (50, 10).
std::array<TGPPointF, 2> LineHandEnds(double CX, double CY, double Angle, double Length) {
  const double s = std::sin(Angle), c = std::cos(Angle);
  return {Truncated(CX - 8 * s, CY + 8 * c), Truncated(CX + Length * s, CY - Length * c)};
}

// The corners come in order around the outline, as FillPolygon needs them. For a centre of (50,
// 50), Angle 0, Length 40 and Wide, the quarter is 10 and the corners are (50, 60), (47, 51), (50,
// 10) and (53, 51).
std::array<TGPPointF, 4> ArrowHandCorners(double CX, double CY, double Angle, double Length, bool Wide) {
  const double quarter = Length / 4, delta = (Wide ? 23 : 12) * std::numbers::pi / 180;
  const TGPPointF tail = Truncated(CX - quarter * std::sin(Angle), CY + quarter * std::cos(Angle));
  // The side corners start from the tail after its truncation, and their offsets are truncated
  // separately, so summing first and truncating once could move them by a pixel.
  const auto side = [&](double a) {
    return TGPPointF{tail.X + float(std::trunc(quarter * std::sin(a))),
                     tail.Y + float(std::trunc(-quarter * std::cos(a)))};
  };
  return {tail, side(Angle - delta), Truncated(CX + Length * std::sin(Angle), CY - Length * std::cos(Angle)),
          side(Angle + delta)};
}

std::array<TGPPointF, 3> PictureHandCorners(double CX, double CY, double Angle, double PivotX, double PivotY,
                                            int Width, int Height, double Scale) {
  const double ux = std::sin(Angle), uy = -std::cos(Angle);  // along the hand
  const double vx = std::cos(Angle), vy = std::sin(Angle);   // across it
  // Going back from the centre by the scaled pivot puts the pivot on the centre. At 3 o'clock the
  // picture stands unturned: centre (100, 100), pivot (10, 5) and Scale 2 give a top-left corner
  // of (80, 90).
  const double left = CX - Scale * (PivotX * ux + PivotY * vx), top = CY - Scale * (PivotX * uy + PivotY * vy);
  return {TGPPointF{float(left), float(top)},
          TGPPointF{float(left + Scale * Width * ux), float(top + Scale * Width * uy)},
          TGPPointF{float(left + Scale * Height * vx), float(top + Scale * Height * vy)}};
}

void DrawLineHand(TGPGraphics& Graphics, TARGB Color, double CX, double CY, double Angle, double Length,
                  double Width) {
  const auto ends = LineHandEnds(CX, CY, Angle, Length);
  Graphics.DrawLine({Color, float(Width)}, ends[0].X, ends[0].Y, ends[1].X, ends[1].Y);
}

void DrawArrowHand(TGPGraphics& Graphics, TARGB Color, double CX, double CY, double Angle, double Length,
                   bool Wide) {
  const auto corners = ArrowHandCorners(CX, CY, Angle, Length, Wide);
  Graphics.FillPolygon(Color, corners.data(), int(corners.size()));
}

void DrawCenterPoint(TGPGraphics& Graphics, TARGB Color, double R, double CX, double CY) {
  Graphics.FillEllipse(Color, float(CX - R), float(CY - R), float(2 * R), float(2 * R));
}

// --- TItemClock ---

void TItemClock::LoadFromSkin() {
  TItem::LoadFromSkin();
  // These resets come before the Enable check, so a disabled clock drops its old pictures as well.
  // Without a Face the next Paint builds a new one, and without paintedSecond_ ChangedArea answers
  // the whole bounds until a second hand has been painted.
  Face.reset();
  HourHand = MinuteHand = SecondHand = {};
  CenterPicture.reset();
  LastHour = LastMinute = 0;
  paintedSecond_.reset();
  const win::TIniFile ini(IniFile);
  if (!ini.ReadBool(Section, "Enable", true)) return;

  const std::string style = LowerCase(ini.ReadString(Section, "ClockStyle", "Bitmap"));
  // An unknown style counts as a clock with hands.
  ClockStyle = style == "text" ? 1 : style == "numberclock" ? 2 : 0;
  BackgroundBitmapName = ini.ReadString(Section, "BackgroundBitmapName", "");
  Background = TGPBitmap::FromFile(ResolveSkinFile(SkinPath, BackgroundBitmapName));
  CenterX = ReadReal(ini, Section, "CenterX", 0, -kMaxCoordinate, kMaxCoordinate);
  CenterY = ReadReal(ini, Section, "CenterY", 0, -kMaxCoordinate, kMaxCoordinate);
  // Zero stands for a missing centre and becomes the middle of the face, 100 for a background 200
  // pixels wide. Without a background the item's clamped size is used, the same size BuildFace
  // gives the face.
  if (CenterX == 0) CenterX = (Background ? Background->GetWidth() : std::clamp(Width, 0, kMaxFaceSide)) / 2.0;
  if (CenterY == 0) CenterY = (Background ? Background->GetHeight() : std::clamp(Height, 0, kMaxFaceSide)) / 2.0;

  const std::string zone = ini.ReadString(Section, "TimeZone", "");
  // The bias takes local time to UTC and the zone's offset takes it on from there. On a machine at
  // UTC+8 a key of "+05:45" gives -480 + 345 = -135 minutes, or -0.09375 days. An empty key keeps
  // local time.
  TimeZoneOffset = zone.empty() ? 0 : TimeZoneBiasDays() + ZoneOffsetDays(zone);
  Radius = ReadReal(ini, Section, "Radius", 0, 0, kMaxLength);
  CenterPointRadius = ReadReal(ini, Section, "CenterPointRadius", 0, 0, kMaxLength);
  HourScale = ReadReal(ini, Section, "HourScale", 0.55, 0, kMaxScale);
  MinScale = ReadReal(ini, Section, "MinScale", 0.8, 0, kMaxScale);
  SecScale = ReadReal(ini, Section, "SecScale", 0.9, 0, kMaxScale);
  HandStyle = ini.ReadInteger(Section, "HandStyle", 0);
  HandSkinFile = ini.ReadString(Section, "HandSkinFile", "");

  // The hand skin is loaded after Radius and the three scales are read, because LoadHandSkin works
  // out its picture scales from them.
  if (ClockStyle == 0 && HandStyle == 1) {
    LoadHandSkin();
  } else if (ClockStyle == 0) {
    const auto colour = [&](const char* Key) { return Opaque(StrToColor(ini.ReadString(Section, Key, ""))); };
    HourColor = colour("HourColor");
    MinuteColor = colour("MinuteColor");
    SecondColor = colour("SecondColor");
    CenterPointColor = colour("CenterPointColor");
  } else if (ClockStyle == 2) {
    NumberClockImage =
        TGPBitmap::FromFile(ConfinedFileName(SkinPath, ini.ReadString(Section, "NumberClockBitmapName", "")));
    NumberClockRect = ParseRectRec(ini.ReadString(Section, "NumberClockRect", "0/0/0/0/0/0"));
  }

  Text = ini.ReadString(Section, "Text", "");
  if (!Text.empty()) {
    const TRectRec r = ParseRectRec(ini.ReadString(Section, "TextRect", "0/0/0/0/0/1"));
    // The rectangle is moved to panel coordinates here, so it goes by Left and Top as they stand
    // at load time.
    TextRect = MovedRect(r, Left, Top);
    TextAlign = r.Align;
    TextFont = ini.ReadString(Section, "TextFont", DefaultFontSpec);
  }
}

// The hand skin: the resource folder's ClockHand/<name>.ini, else the file
// named in the skin's folder; its pictures lie beside it.
void TItemClock::LoadHandSkin() {
  std::string file = ConfinedFileName(g_ResPath + "ClockHand/", HandSkinFile + ".ini");
  // The second try takes the name as written, without adding ".ini".
  if (file.empty() || !FileExists(file)) file = ConfinedFileName(SkinPath, HandSkinFile);
  // Giving up here leaves the hand pictures empty: no hour or minute hand is drawn, and the second
  // hand becomes a plain line.
  if (file.empty() || !FileExists(file)) return;
  const win::TIniFile hand(file);
  const std::string folder = ExtractFilePath(file);
  const auto picture = [&](const std::string& Key) {
    return TGPBitmap::FromFile(ConfinedFileName(folder, hand.ReadString("setting", Key, "")));
  };
  // Length is the wanted reach in pixels. With Radius 100 and HourScale 0.55, a picture 120 wide
  // with its pivot at 10 gets the scale 55 / 110 = 0.5. A pivot on or beyond the right edge leaves
  // Scale at 0.
  const auto load = [&](const std::string& Name, double Length) {
    THandPicture h;
    h.Picture = picture(Name + "FileName");
    h.PivotX = ReadReal(hand, "setting", Name + "CenterX", 0, -kMaxCoordinate, kMaxCoordinate);
    h.PivotY = ReadReal(hand, "setting", Name + "CenterY", 0, -kMaxCoordinate, kMaxCoordinate);
    // The hand runs from the pivot to the picture's right edge.
    if (h.Picture && h.Picture->GetWidth() > h.PivotX) h.Scale = Length / (h.Picture->GetWidth() - h.PivotX);
    return h;
  };
  HourHand = load("Hour", Radius * HourScale);
  MinuteHand = load("Minute", Radius * MinScale);
  SecondHand = load("Second", Radius * SecScale);
  CenterPicture = picture("CenterFileName");
  // An unset size makes the centre picture shrink by the ratio of the minute hand's length to its
  // picture's width: 20 pixels wide, Radius 100, MinScale 0.8 and a minute picture 160 wide give
  // 20 x 80 / 160 = 10. This runs after the hands are loaded because it needs the minute picture.
  if (CenterPointRadius == 0 && CenterPicture && MinuteHand.Picture)
    CenterPointRadius =
        std::min(kMaxLength, CenterPicture->GetWidth() * Radius * MinScale / MinuteHand.Picture->GetWidth());
}

void TItemClock::DrawPictureHand(TGPGraphics& Graphics, const THandPicture& Hand, double CX, double CY,
                                 double Angle) const {
  if (!Hand.Picture || Hand.Scale <= 0) return;
  const auto corners = PictureHandCorners(CX, CY, Angle, Hand.PivotX, Hand.PivotY, Hand.Picture->GetWidth(),
                                          Hand.Picture->GetHeight(), Hand.Scale);
  // Three corners are enough for DrawImage, which completes the parallelogram itself.
  Graphics.DrawImage(*Hand.Picture, corners.data());
}

void TItemClock::DrawHand(TGPGraphics& Graphics, const THandPicture& Picture, TARGB Color, double CX, double CY,
                          double Angle, double Length, double LineWidth, bool Wide) const {
  if (HandStyle == 1)
    DrawPictureHand(Graphics, Picture, CX, CY, Angle);
  else if (HandStyle == 2)
    DrawArrowHand(Graphics, Color, CX, CY, Angle, Length, Wide);
  else
    DrawLineHand(Graphics, Color, CX, CY, Angle, Length, LineWidth * Length);
}

void TItemClock::BuildFace(int Hour, int Minute) {
  // The hands go into a copy, because Background is shared and is needed without hands for the
  // next minute.
  Face = Background ? std::make_unique<TGPBitmap>(Background->Image())
                    : std::make_unique<TGPBitmap>(std::clamp(Width, 0, kMaxFaceSide), std::clamp(Height, 0, kMaxFaceSide));
  TGPGraphics graphics(*Face);
  graphics.SetSmoothingMode(TSmoothingMode::AntiAlias);
  // Positions are relative to the face, so Left and Top are not added here. The minute hand is
  // drawn second and lies over the hour hand.
  DrawHand(graphics, HourHand, HourColor, CenterX, CenterY, HourAngle(Hour, Minute), Radius * HourScale, 0.1, true);
  DrawHand(graphics, MinuteHand, MinuteColor, CenterX, CenterY, MinuteAngle(Minute), Radius * MinScale, 0.05, false);
}

// Paint and ChangedArea both take their time from here, which lets Paint recognise by an exact
// comparison the moment ChangedArea expanded the caption for.
TDateTime TItemClock::ClockTime() const { return ShiftDate(DateUnit, DateCount, vcl::TickNow()) + TimeZoneOffset; }

// This repeats the positions and sizes Paint uses. A change to the second hand or the centre there
// has to be made here too, or traces of the old hand stay on the panel.
TRect TItemClock::SecondHandArea(int Second) const {
  const double cx = Left + CenterX, cy = Top + CenterY, angle = MinuteAngle(Second);
  TRect area;
  if (HandStyle == 1 && SecondHand.Picture) {
    const auto c =
        PictureHandCorners(cx, cy, angle, SecondHand.PivotX, SecondHand.PivotY, SecondHand.Picture->GetWidth(),
                           SecondHand.Picture->GetHeight(), SecondHand.Scale);
    // The fourth corner is top-right plus bottom-left minus top-left, as PictureHandCorners
    // returns just three.
    area = BoxAround({c[0], c[1], c[2], {c[1].X + c[2].X - c[0].X, c[1].Y + c[2].Y - c[0].Y}}, 2);
  } else {
    const double length = Radius * SecScale;
    const auto ends = LineHandEnds(cx, cy, angle, length);
    // The margin is half the line's width of 0.03 x length, plus 2 pixels for soft edges: 3.35 for
    // a length of 90.
    area = BoxAround({ends[0], ends[1]}, 0.015 * length + 2);
  }
  // Paint draws the centre over the hand, so its whole extent has to be repainted along with the
  // hand.
  if (HandStyle == 1 && CenterPicture) {
    const double dw = CenterPointRadius > 0 ? CenterPointRadius : CenterPicture->GetWidth();
    const double dh = CenterPointRadius > 0 ? CenterPointRadius : CenterPicture->GetHeight();
    area = UnionRect(
        area, BoxAround({{float(cx - dw / 2), float(cy - dh / 2)}, {float(cx + dw / 2), float(cy + dh / 2)}}, 1));
  } else if (HandStyle == 2 && CenterPointRadius > 0) {
    const double r = CenterPointRadius;
    area = UnionRect(area, BoxAround({{float(cx - r), float(cy - r)}, {float(cx + r), float(cy + r)}}, 2));
  }
  return area;
}

TRect TItemClock::ChangedArea() {
  // Within a minute only the second hand moves, with the centre on it.
  if (ClockStyle != 0 || Interval != 1 || !Face || !paintedSecond_) return Bounds;
  // From here on a cached face and an earlier second hand exist, so a partial repaint is possible
  // if hour, minute and caption are unchanged.
  const TDateTime t = ClockTime();
  int hour, minute, second, msec;
  DecodeTime(t, hour, minute, second, msec);
  if (hour != LastHour || minute != LastMinute) return Bounds;
  if (!Text.empty()) {
    // The expanded caption is kept with its time so that Paint need not run the macros again.
    expandedText_ = {t, ReplaceMacros(Text, t)};
    // A changed caption may lie anywhere in the item, beyond the reach of the second hand, so the
    // whole item is repainted.
    if (expandedText_->second != paintedText_) return Bounds;
  }
  // The old place has to be covered by the face again and the new one needs the hand: going from
  // second 14 to 15 repaints both.
  return UnionRect(SecondHandArea(*paintedSecond_), SecondHandArea(second));
}

void TItemClock::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  const TDateTime t = ClockTime();
  // ItemDate takes the clock's shifted time, and the caption's macros are expanded for it.
  ItemDate = t;
  int hour, minute, second, msec;
  DecodeTime(t, hour, minute, second, msec);
  const bool midnight = hour == 0 && minute == 0 && second == 0 && msec == 0;
  // The cached face serves while hour and minute match the last paint; a load empties it, and
  // exactly midnight rebuilds it regardless.
  if (ClockStyle == 0 && (!Face || hour != LastHour || minute != LastMinute || midnight)) BuildFace(hour, minute);
  LastHour = hour;
  LastMinute = minute;
  // A call without Graphics still brings the face and the last time up to date, but leaves
  // paintedSecond_ alone since no hand was drawn.
  if (!Graphics) return;

  if (ClockStyle == 0) {
    // The face is drawn at its own size, so a background larger or smaller than the item is not
    // stretched.
    const float w = float(Face->GetWidth()), h = float(Face->GetHeight());
    Graphics->DrawImage(*Face, {float(Left), float(Top), w, h}, {0, 0, w, h});
    const double cx = Left + CenterX, cy = Top + CenterY;
    if (Interval == 1) {
      const double angle = MinuteAngle(second), length = Radius * SecScale;
      // The hand colours are not loaded for picture hands, so a missing second hand picture is
      // replaced by a black line.
      if (HandStyle == 1 && SecondHand.Picture)
        DrawPictureHand(*Graphics, SecondHand, cx, cy, angle);
      else
        DrawLineHand(*Graphics, HandStyle == 1 ? kBlack : SecondColor, cx, cy, angle, length, 0.03 * length);
      paintedSecond_ = second;
    }
    if (HandStyle == 1 && CenterPicture) {
      const int pw = CenterPicture->GetWidth(), ph = CenterPicture->GetHeight();
      // For a centre picture CenterPointRadius is the full side of the square it is drawn in,
      // while for arrows it is a true radius. Zero means the picture's own size.
      const double dw = CenterPointRadius > 0 ? CenterPointRadius : pw;
      const double dh = CenterPointRadius > 0 ? CenterPointRadius : ph;
      Graphics->DrawImage(*CenterPicture, {float(cx - dw / 2), float(cy - dh / 2), float(dw), float(dh)},
                          {0, 0, float(pw), float(ph)});
    } else if (HandStyle == 2 && CenterPointRadius > 0) {
      DrawCenterPoint(*Graphics, CenterPointColor, CenterPointRadius, cx, cy);
    }
  } else if (ClockStyle == 2) {
    const TRectRec& r = NumberClockRect;
    DrawStrip(Graphics, NumberClockImage.get(), MovedRect(r, Left, Top), "1,4", 10, r.Align, 0, r.Horizontal,
              r.DrawMode, nullptr);
  }
  if (Text.empty()) return;
  // The caption ChangedArea expanded for this moment, else expanded now.
  paintedText_ = expandedText_ && expandedText_->first == ItemDate ? std::move(expandedText_->second)
                                                                   : ReplaceMacros(Text, ItemDate);
  // The text may have been moved out, so the pair is dropped and cannot serve a second paint.
  expandedText_.reset();
  DrawItemText(Graphics, paintedText_, TextRect, TextFont, TextAlign, false);
}
