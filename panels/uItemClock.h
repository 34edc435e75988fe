#pragma once
// The analogue clock item: a face picture with hour and minute hands drawn
// as lines, filled arrows or turned hand pictures, a second hand, a centre
// point and a caption, optionally in another time zone. The face with its
// hour and minute hands is cached and rebuilt when the minute changes; each
// paint copies it and draws the second hand and the centre on top.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "panels/uItem.h"

// Angles are in radians, clockwise from 12 o'clock.

// The machine's current offset from UTC in days, as a bias: UTC = local +
// bias (so -1/3 for UTC+8). Taken for Now(); 0 when the zone cannot be read.
double TimeZoneBiasDays();
// The offset of a TimeZone key written like a UTC offset, sign, two digits
// of hours, a colon, two digits of minutes ("+05:45", "-03:30"), in days:
// hours that are not a number count as 8, minutes that are not one as 0,
// and the sign applies to the minutes too.
double ZoneOffsetDays(const std::string& TimeZone);

// N x pi / 30, for minutes and seconds.
double MinuteAngle(int N);
// ((H mod 12) x 2 pi + MinuteAngle(M)) / 12.
double HourAngle(int H, int M);

// The point at distance D from (CX, CY) in the direction Angle; a negative
// D lies behind the centre.
gdiplus::TGPPointF HandPoint(double CX, double CY, double Angle, double D);
// A line hand runs from 8 pixels behind the centre to Length, both ends
// truncated to whole pixels.
std::array<gdiplus::TGPPointF, 2> LineHandEnds(double CX, double CY, double Angle, double Length);
// An arrow hand's corners: the tail a quarter of Length behind the centre,
// a side corner a quarter of Length from the tail at 23 degrees (Wide) or
// 12 degrees left of the hand, the tip, the other side corner; every
// coordinate and offset truncated to whole pixels.
std::array<gdiplus::TGPPointF, 4> ArrowHandCorners(double CX, double CY, double Angle, double Length, bool Wide);
// Where a hand picture of Width x Height pointing right goes: its x axis
// along Angle, its y axis 90 degrees further, scaled by Scale, its pivot on
// the centre. Top-left, top-right and bottom-left corners.
std::array<gdiplus::TGPPointF, 3> PictureHandCorners(double CX, double CY, double Angle, double PivotX, double PivotY,
                                                     int Width, int Height, double Scale);

void DrawLineHand(gdiplus::TGPGraphics& Graphics, gdiplus::TARGB Color, double CX, double CY, double Angle,
                  double Length, double Width);
void DrawArrowHand(gdiplus::TGPGraphics& Graphics, gdiplus::TARGB Color, double CX, double CY, double Angle,
                   double Length, bool Wide);
// A filled circle of radius R around (CX, CY).
void DrawCenterPoint(gdiplus::TGPGraphics& Graphics, gdiplus::TARGB Color, double R, double CX, double CY);

class TItemClock : public TItem {
 public:
  using TItem::TItem;

  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Within a minute, where the second hand was and where it goes.
  TRect ChangedArea() override;

  // A hand picture and how it turns: the pivot that lies on the clock
  // centre, and the scale factor that makes it as long as its hand (0: the
  // hand is not drawn).
  struct THandPicture {
    std::shared_ptr<const gdiplus::TGPBitmap> Picture;
    double PivotX = 0, PivotY = 0;
    double Scale = 0;
  };

  int ClockStyle = 0;  // 0 hands, 1 text only, 2 digit strip
  int HandStyle = 0;   // 1 hand pictures, 2 arrows, other lines
  std::string HandSkinFile;
  std::string BackgroundBitmapName;
  std::shared_ptr<const gdiplus::TGPBitmap> Background;
  // The face with the hour and minute hands as last drawn; none until the
  // first paint after a load.
  std::unique_ptr<gdiplus::TGPBitmap> Face;
  THandPicture HourHand, MinuteHand, SecondHand;
  std::shared_ptr<const gdiplus::TGPBitmap> CenterPicture;
  double CenterX = 0, CenterY = 0;  // in face pixels
  double Radius = 0, CenterPointRadius = 0;
  double HourScale = 0.55, MinScale = 0.8, SecScale = 0.9;
  TDateTime TimeZoneOffset = 0;  // added to the local time
  gdiplus::TARGB HourColor = 0, MinuteColor = 0, SecondColor = 0, CenterPointColor = 0;
  int LastHour = 0, LastMinute = 0;  // the time of the cached face
  std::shared_ptr<const gdiplus::TGPBitmap> NumberClockImage;
  TRectRec NumberClockRect;
  std::string Text, TextFont;
  gdiplus::TGPRectF TextRect;  // on the panel
  uint8_t TextAlign = 0;

 private:
  // The time shown: every clock of one tick shows the tick's second.
  TDateTime ClockTime() const;
  // The second hand at Second with the centre on it, on the panel.
  TRect SecondHandArea(int Second) const;
  void LoadHandSkin();
  void BuildFace(int Hour, int Minute);
  void DrawHand(gdiplus::TGPGraphics& Graphics, const THandPicture& Picture, gdiplus::TARGB Color, double CX,
                double CY, double Angle, double Length, double LineWidth, bool Wide) const;
  void DrawPictureHand(gdiplus::TGPGraphics& Graphics, const THandPicture& Hand, double CX, double CY,
                       double Angle) const;

  std::optional<int> paintedSecond_;  // the second hand drawn last
  std::string paintedText_;           // the caption drawn last
  // The caption ChangedArea expanded, and for when.
  std::optional<std::pair<TDateTime, std::string>> expandedText_;
};
