/*
 * Checks the clock item from its arithmetic up to whole paints: hand angles and corner points,
 * time zones, the three hand styles, hand pictures and where they may come from, and the bounds
 * put on skin values. Paint tests fix the time with a clock scope, write a skin, create the item
 * and compare chosen pixels. The item keeps a face bitmap that is rebuilt when the minute changes,
 * with the second hand drawn over it at each paint; ChangedArea, asked before a paint, tells how
 * much of the panel that paint must renew.
 */
#include "panels/uItemClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "tests/ScopedProcessState.h"
#include "tests/panels/ItemsTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

using gdiplus::MakeARGB;
using gdiplus::TARGB;
using gdiplus::TGPPointF;

constexpr double kPi = std::numbers::pi;
constexpr TARGB kClear = 0;
constexpr TARGB kRed = MakeARGB(255, 255, 0, 0), kGreen = MakeARGB(255, 0, 255, 0), kBlue = MakeARGB(255, 0, 0, 255),
                kYellow = MakeARGB(255, 255, 255, 0), kBlack = MakeARGB(255, 0, 0, 0);

// Clear for kClear; otherwise mostly covered and near the colour.
bool Shows(TARGB Pixel, TARGB Want) {
  // Clear means an alpha of exactly 0. For a colour, half coverage and 40 steps per channel are
  // allowed, since smoothed edges mix with what lies below.
  if (Want == kClear) return Pixel >> 24 == 0;
  if (Pixel >> 24 < 128) return false;
  for (int shift : {16, 8, 0})
    if (std::abs(int(Pixel >> shift & 0xFF) - int(Want >> shift & 0xFF)) > 40) return false;
  return true;
}

// A position in the painted bitmap and the colour it must show, kClear meaning untouched.
struct TPixelWant {
  TPoint At;
  TARGB Colour;
};

void ExpectPixels(const gdiplus::TGPBitmap& Bitmap, const std::vector<TPixelWant>& Wants) {
  for (const TPixelWant& w : Wants)
    EXPECT_TRUE(Shows(Bitmap.GetPixel(w.At.X, w.At.Y), w.Colour))
        << "at " << w.At.X << "," << w.At.Y << ": " << std::hex << Bitmap.GetPixel(w.At.X, w.At.Y) << " for "
        << w.Colour;
}

// Got must hold at least as many points as Want; further points are not looked at.
void ExpectPoints(const TGPPointF* Got, const std::vector<TGPPointF>& Want) {
  for (size_t i = 0; i < Want.size(); ++i) {
    EXPECT_NEAR(Got[i].X, Want[i].X, 1e-3) << "point " << i;
    EXPECT_NEAR(Got[i].Y, Want[i].Y, 1e-3) << "point " << i;
  }
}

// The fixed date lies in summer, which matters to zones with daylight saving; Day serves results
// that cross midnight.
TDateTime At(int Hour, int Minute, int Second, int Day = 15) {
  return EncodeDate(2026, 7, Day) + EncodeTime(Hour, Minute, Second, 0);
}

// A 200 x 200 clock at (20, 10) on a 240 x 220 panel: its centre is the
// face's (100, 100), the panel's (120, 110); Radius 80 gives an hour hand of
// 40 pixels and minute and second hands of 72.
std::string ClockSkin(const std::string& Keys) {
  return "[Item1]\r\nType=clock\r\nRect=20/10/200/200\r\nRadius=80\r\nHourScale=0.5\r\nMinScale=0.9\r\n"
         "SecScale=0.9\r\n" +
         Keys;
}

TEST(ItemClockTest, Angles) {
  // Angles are in radians, clockwise from twelve: a minute is 2 pi / 60, so 15 gives pi / 2.
  EXPECT_DOUBLE_EQ(MinuteAngle(0), 0);
  EXPECT_DOUBLE_EQ(MinuteAngle(15), kPi / 2);
  EXPECT_DOUBLE_EQ(MinuteAngle(45), 3 * kPi / 2);
  struct Case {
    int h, m;
    double angle;
  } cases[] = {{15, 30, 1.8326}, {0, 0, 0}, {12, 0, 0}, {3, 0, kPi / 2}, {9, 45, 19.5 * kPi / 12}, {23, 59, 6.2745}};
  // The hour hand creeps with the minutes and wraps at twelve: 15:30 is 3.5 hours x pi / 6 =
  // 1.8326.
  for (const Case& c : cases) EXPECT_NEAR(HourAngle(c.h, c.m), c.angle, 1e-4) << c.h << ":" << c.m;
}

TEST(ItemClockTest, HandGeometry) {
  // Line hands: from 8 pixels behind the centre to the tip, truncated.
  struct LineCase {
    double cx, cy, angle, length;
    std::vector<TGPPointF> ends;
  } lines[] = {
      {100, 100, 0, 50, {{100, 108}, {100, 50}}},
      {100, 100, kPi / 2, 30, {{92, 100}, {130, 100}}},
      {50.7, 50.7, kPi / 4, 20, {{45, 56}, {64, 36}}},  // 45.04, 56.36 and 64.84, 36.55
  };
  // The tip is at (cx + length x sin, cy - length x cos), and y grows downwards. The fraction is
  // dropped from the finished sum: 50.7 + 20 x 0.7071 = 64.84 gives 64.
  for (const LineCase& c : lines) ExpectPoints(LineHandEnds(c.cx, c.cy, c.angle, c.length).data(), c.ends);

  // Arrow hands: tail, side, tip, side.
  struct ArrowCase {
    double angle, length;
    bool wide;
    std::vector<TGPPointF> corners;
  } arrows[] = {
      // Tail (90, 100); offsets (9.2, -3.9) and (9.2, 3.9) truncated.
      {kPi / 2, 40, true, {{90, 100}, {99, 97}, {140, 100}, {99, 103}}},
      // Tail (100, 118); offsets (-3.7, -17.6) and (3.7, -17.6).
      {0, 72, false, {{100, 118}, {97, 101}, {100, 28}, {103, 101}}},
      // Pointing down: tail (100, 90); offsets (3.9, 9.2) and (-3.9, 9.2).
      {kPi, 40, true, {{100, 90}, {103, 99}, {100, 140}, {97, 99}}},
  };
  // The tail lies 10 pixels behind the centre for a wide hand and 18 for a narrow one, and the
  // side corners are measured from it. Their offsets lose the fraction before they are added: -3.9
  // becomes -3, so 100 - 3 = 97, where cutting the sum 96.1 would give 96.
  for (const ArrowCase& c : arrows) ExpectPoints(ArrowHandCorners(100, 100, c.angle, c.length, c.wide).data(), c.corners);

  // Picture hands pointing right, turned onto the angle with the pivot on the centre.
  struct PictureCase {
    double angle, pivotX, pivotY;
    int w, h;
    double scale;
    std::vector<TGPPointF> corners;
  } pictures[] = {
      {kPi / 2, 10, 5, 50, 10, 1, {{90, 95}, {140, 95}, {90, 105}}},
      {0, 4, 3, 40, 6, 2, {{94, 108}, {94, 28}, {106, 108}}},
      {kPi, 10, 5, 50, 10, 1, {{105, 90}, {105, 140}, {95, 90}}},
      {3 * kPi / 2, 0, 0, 20, 4, 0.5, {{100, 100}, {90, 100}, {100, 98}}},
  };
  // The three points are where the picture's top left, top right and bottom left corners land.
  // Pictures point right, so pi / 2 leaves them unturned: the first starts at (100 - 10, 100 - 5)
  // and is 50 wide and 10 high. At angle 0 and scale 2, the pivot (4, 3) puts the top left corner
  // 8 below and 6 left of the centre, at (94, 108).
  for (const PictureCase& c : pictures)
    ExpectPoints(PictureHandCorners(100, 100, c.angle, c.pivotX, c.pivotY, c.w, c.h, c.scale).data(), c.corners);
}

TEST(ItemClockTest, HandPrimitivesDrawTheirShapes) {
  gdiplus::TGPBitmap target(200, 200);
  {
    // The inner block ends the drawing before the pixels are read.
    gdiplus::TGPGraphics g(target);
    DrawLineHand(g, kRed, 100, 100, 0, 50, 4);
    DrawArrowHand(g, kGreen, 100, 100, kPi / 2, 40, true);
    DrawCenterPoint(g, kBlue, 5, 50, 150);
  }
  // The line runs from y = 108 up to 50, so 107 and 51 are red while 109 and 48 stay clear. The
  // arrow's tip is at x = 140, but at 138 it is only about 0.3 pixels thick and must leave that
  // pixel clear.
  ExpectPixels(target, {{{100, 107}, kRed},
                        {{100, 51}, kRed},
                        {{100, 109}, kClear},
                        {{100, 48}, kClear},
                        {{103, 70}, kClear},
                        {{110, 100}, kGreen},
                        {{138, 100}, kClear},
                        {{105, 96}, kClear},
                        {{50, 150}, kBlue},
                        {{53, 152}, kBlue},
                        {{56, 150}, kClear}});
}

TEST(ItemClockTest, ZoneOffsets) {
  struct Case {
    const char* zone;
    double hours;
  } cases[] = {{"+08:00", 8},    {"-03:30", -3.5}, {"+05:45", 5.75}, {"-00:30", -0.5},
               {"+00:00", 0},    {"-11:00", -11},  {"+09", 9},       {"+05:xx", 5},
               {"abc", 8},       {"UTC", 8},       {"abc:30", 8.5},    {"+12:45", 12.75}};
  // The sign covers the minutes too, even after a zero hour: -00:30 is -0.5. Unreadable hours
  // count as 8 and unreadable minutes as 0, so abc:30 gives 8.5.
  for (const Case& c : cases) EXPECT_NEAR(ZoneOffsetDays(c.zone) * 24, c.hours, 1e-9) << c.zone;
}

TEST(ItemClockTest, TimeZoneBiasFollowsTheZoneAtNow) {
  struct Case {
    const char* rule;
    TDateTime now;
    double biasHours;
  } cases[] = {
      {"CST-8", At(12, 0, 0), -8},
      {"UTC0", At(12, 0, 0), 0},
      {"EST5EDT,M3.2.0,M11.1.0", EncodeDate(2026, 1, 15) + EncodeTime(12, 0, 0, 0), 5},
      {"EST5EDT,M3.2.0,M11.1.0", At(12, 0, 0), 4},
      {"<+0545>-5:45", At(12, 0, 0), -5.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // These rules count the other way round from usual zone names: CST-8 is eight hours ahead of
    // UTC. The bias is UTC minus local time, here -8 hours.
    const TimeZoneOverride zone(c.rule);
    // The bias must follow the installed clock and not the day the test runs: the same rule gives
    // 5 hours in January and 4 in July.
    TClockScope clock(c.now);
    EXPECT_NEAR(TimeZoneBiasDays() * 24, c.biasHours, 1e-9);
  }
}

TEST(ItemClockTest, ShowsTheTimeOfItsZoneAndShift) {
  const TimeZoneOverride zone("CST-8");  // local 14:05 is 06:05 UTC
  struct Case {
    const char* keys;
    TDateTime shows;
  } cases[] = {
      {"TimeZone=+08:00\r\n", At(14, 5, 0)}, {"TimeZone=-03:30\r\n", At(2, 35, 0)},
      {"TimeZone=+05:45\r\n", At(11, 50, 0)}, {"TimeZone=+00:00\r\n", At(6, 5, 0)},
      {"TimeZone=bad\r\n", At(14, 5, 0)},     {"", At(14, 5, 0)},
      {"DateInterval=hour/1\r\n", At(15, 5, 0)}, {"DateInterval=Hour/-15\r\n", At(23, 5, 0, 14)},
      {"DateInterval=hour/1\r\nTimeZone=-03:30\r\n", At(3, 35, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TClockScope clock(At(14, 5, 0));
    const TSkinFixture skin(ClockSkin(c.keys));
    auto item = skin.Create<TItemClock>("Item1", 240, 220);
    // The paint is what works out ItemDate.
    PaintItem(*item, 240, 220);
    // The time shown is now plus the bias, the zone's offset and the shift: 14:05 - 8 h - 3.5 h +
    // 1 h = 03:35. A zone that can't be read counts as +08:00, which is local time here. The
    // tolerance of 1e-8 days is just under a millisecond.
    EXPECT_NEAR(item->ItemDate, c.shows, 1e-8);
  }
}

TEST(ItemClockTest, HandsOfEachStyle) {
  // 3:00:30: the hour hand points right, the minute hand up, the second hand down.
  const std::string colours =
      "HourColor=clRed\r\nMinuteColor=clLime\r\nSecondColor=clBlue\r\nCenterPointColor=clYellow\r\n"
      "CenterPointRadius=6\r\n";
  struct Case {
    const char* name;
    std::string keys;
    std::vector<TPixelWant> pixels;
  } cases[] = {
      {"lines, ticking every second",
       "HandStyle=0\r\nInterval=1\r\n" + colours,
       {{{150, 110}, kRed},      // hour, face (130, 100)
        {{114, 110}, kRed},      // 6 pixels behind the centre
        {{110, 110}, kClear},    // beyond its 8-pixel tail
        {{162, 110}, kClear},    // beyond its tip at 140
        {{120, 60}, kGreen},     // minute
        {{120, 37}, kClear},     // beyond its tip at the panel's 38
        {{120, 160}, kBlue},     // second
        {{120, 190}, kClear}}},  // beyond its tip at 182
      {"lines, ticking every minute",
       "HandStyle=0\r\nInterval=60\r\n" + colours,
       {{{150, 110}, kRed}, {{120, 60}, kGreen}, {{120, 160}, kClear}, {{120, 125}, kClear}}},
      {"arrows with a centre point",
       "HandStyle=2\r\nInterval=1\r\n" + colours,
       {{{130, 110}, kRed},
        {{145, 110}, kRed},
        {{162, 110}, kClear},
        {{125, 105}, kClear},  // above the hour arrow's side corner
        {{120, 70}, kGreen},
        {{116, 70}, kClear},
        {{120, 160}, kBlue},
        {{120, 112}, kYellow},
        {{124, 108}, kYellow},
        {{127, 103}, kClear}}},
  };
  // Panel pixels are face pixels plus (20, 10). The second hand is drawn only when the item ticks
  // every second; with an interval of 60 its place stays clear. The centre point goes over the
  // hands, so (120, 112) is yellow and not a hand's colour.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClockScope clock(At(3, 0, 30));
    const TSkinFixture skin(ClockSkin(c.keys));
    auto item = skin.Create<TItemClock>("Item1", 240, 220);
    ExpectPixels(*PaintItem(*item, 240, 220), c.pixels);
  }
}

// Hand pictures in the resource folder's ClockHand/hands.ini. The hour hand
// (50 x 10, pivot 10, 5) has an orange tail, a red body and a magenta tip;
// the minute hand (40 x 6, pivot 4, 3) a dark green tail, a green body and a
// cyan tip; the centre picture is yellow.
class TClockHandsTest : public testing::Test {
 protected:
  static constexpr TARGB kOrange = MakeARGB(255, 255, 128, 0), kMagenta = MakeARGB(255, 255, 0, 255),
                         kDarkGreen = MakeARGB(255, 0, 100, 0), kCyan = MakeARGB(255, 0, 255, 255);

  // WriteHands points this process-wide path at the test's folder; TearDown puts it back even when
  // an assertion ends the test early.
  void SetUp() override { oldResPath_ = g_ResPath; }
  void TearDown() override { g_ResPath = oldResPath_; }

  // Call this before the item loads its keys, since it also redirects g_ResPath. SecondKeys
  // continue the [setting] section; second.png is written in any case but counts only when those
  // keys name it.
  void WriteHands(const TSkinFixture& Skin, const std::string& SecondKeys) {
    const std::string folder = Skin.Folder() + "../res/ClockHand/";
    ForceDirectories(folder);
    g_ResPath = Skin.Folder() + "../res/";
    WriteBytes(folder + "hands.ini",
               "[setting]\r\nHourFileName=hour.png\r\nHourCenterX=10\r\nHourCenterY=5\r\n"
               "MinuteFileName=minute.png\r\nMinuteCenterX=4\r\nMinuteCenterY=3\r\nCenterFileName=centre.png\r\n" +
                   SecondKeys);
    // Pixel gets only the column, so each picture is made of upright bands that show which part of
    // the hand landed where.
    const auto save = [&](const char* Name, int W, int H, auto Pixel) {
      QImage image(W, H, QImage::Format_ARGB32);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) image.setPixel(x, y, Pixel(x));
      image.save(QString::fromStdString(folder + Name), "PNG");
    };
    save("hour.png", 50, 10, [](int x) { return x < 10 ? kOrange : x < 45 ? kRed : kMagenta; });
    save("minute.png", 40, 6, [](int x) { return x < 4 ? kDarkGreen : x < 36 ? kGreen : kCyan; });
    save("second.png", 30, 4, [](int) { return kBlue; });
    save("centre.png", 4, 4, [](int) { return kYellow; });
  }

  std::string oldResPath_;
};

TEST_F(TClockHandsTest, PicturesTurnAboutTheirPivots) {
  struct Case {
    const char* name;
    std::string secondKeys;
    std::vector<TPixelWant> pixels;
  } cases[] = {
      {"no second picture: a black line",
       "",
       {{{112, 107}, kOrange},   // hour tail, face (92, 97)
        {{140, 110}, kRed},      // hour body
        {{157, 110}, kMagenta},  // hour tip at the face's 135..139
        {{161, 110}, kClear},
        {{140, 104}, kClear},  // above the hour picture's top at 95
        {{120, 117}, kDarkGreen},
        {{120, 70}, kGreen},
        {{120, 41}, kCyan},  // minute tip, face (100, 28..36)
        {{120, 36}, kClear},
        {{116, 106}, kYellow},  // the 10 x 10 centre picture on (120, 110)
        {{124, 114}, kYellow},
        {{126, 107}, kRed},
        {{80, 110}, kBlack},     // the second hand at 45 s points left, over the others
        {{126, 110}, kBlack}}},
      {"a second picture as wide as its pivot is not drawn",
       "SecondFileName=second.png\r\nSecondCenterX=30\r\nSecondCenterY=2\r\n",
       {{{140, 110}, kRed}, {{80, 110}, kClear}, {{100, 110}, kClear}}},
      {"a second picture",
       "SecondFileName=second.png\r\nSecondCenterX=2\r\nSecondCenterY=2\r\n",
       {{{140, 110}, kRed}, {{80, 110}, kBlue}, {{46, 110}, kClear}}},  // 72 px long: to the panel's 48
  };
  // A picture's scale is the hand's length over the width beyond its pivot. With the pivot at 30
  // in a picture 30 wide nothing is left beyond it, so no second hand appears, not even the line.
  // With the pivot at 2 the scale is 72 / 28, and the tip ends at 120 - 72 = 48.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClockScope clock(At(3, 0, 45));
    const TSkinFixture skin(ClockSkin("HandStyle=1\r\nHandSkinFile=hands\r\nInterval=1\r\nCenterPointRadius=10\r\n"));
    WriteHands(skin, c.secondKeys);
    auto item = skin.Create<TItemClock>("Item1", 240, 220);
    ExpectPixels(*PaintItem(*item, 240, 220), c.pixels);
    EXPECT_DOUBLE_EQ(item->HourHand.Scale, 1);  // 40 pixels over the 40 from pivot to edge
    // 72 pixels over the 40 - 4 = 36 beyond the pivot.
    EXPECT_DOUBLE_EQ(item->MinuteHand.Scale, 2);
  }
}

TEST_F(TClockHandsTest, CentrePictureSize) {
  struct Case {
    const char* keys;
    bool minutePicture;
    double radius;                // CenterPointRadius after the load
    std::vector<TPixelWant> pixels;  // around the centre (120, 110)
  } cases[] = {
      // 10 x 10 on (115..124, 105..114), over the minute hand's body.
      {"CenterPointRadius=10\r\n", true, 10, {{{115, 105}, kYellow}, {{124, 114}, kYellow}, {{114, 105}, kGreen}}},
      // 4 x 80 x 0.9 / 40: the centre as wide against the minute hand as in the pictures.
      {"", true, 7.2, {{{117, 107}, kYellow}, {{115, 105}, kGreen}}},
      // Natural size without a minute picture: 4 x 4 on (118..121, 108..111).
      {"", false, 0, {{{118, 108}, kYellow}, {{117, 108}, kOrange}, {{122, 111}, kRed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TClockScope clock(At(3, 0, 0));
    const TSkinFixture skin(ClockSkin(std::string("HandStyle=1\r\nHandSkinFile=hands\r\n") + c.keys));
    WriteHands(skin, "");
    if (!c.minutePicture) {
      ASSERT_TRUE(DeleteFile(g_ResPath + "ClockHand/minute.png"));
    }
    // A picture cached earlier must not stand in for the deleted one.
    gdiplus::TGPBitmap::ClearCache();
    auto item = skin.Create<TItemClock>("Item1", 240, 220);
    const auto bitmap = PaintItem(*item, 240, 220);
    // With a centre picture the value is its full side and not half of it: 10 covers 115 to 124.
    // Without a minute picture there is no scale to derive it from, so it stays 0 and the picture
    // keeps its 4 pixels.
    EXPECT_NEAR(item->CenterPointRadius, c.radius, 1e-9);
    ExpectPixels(*bitmap, c.pixels);
  }
}

TEST_F(TClockHandsTest, HandSkinsStayInTheirFolders) {
  struct Case {
    const char* handSkin;
    bool found;
  } cases[] = {
      {"hands", true},                       // the resource folder's ClockHand/hands.ini
      {"mine.ini", true},                    // a file in the skin's folder
      {"../skin/mine", false},               // no ClockHand/../skin/mine.ini; mine is no file
      {"../res/ClockHand/hands.ini", false},  // outside the skin's folder
      {"/etc/passwd", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handSkin);
    const TSkinFixture skin(ClockSkin(std::string("HandStyle=1\r\nHandSkinFile=") + c.handSkin + "\r\n"));
    // This puts a real hands.ini at the place the fourth name leads to, so that name fails only
    // because it leaves the skin's folder.
    WriteHands(skin, "");
    // A hand file in the skin's folder needs its pictures there as well, hence a second hour.png.
    WriteBytes(skin / "mine.ini", "[setting]\r\nHourFileName=hour.png\r\n");
    skin.WritePicture("hour.png", 20, 4, [](int, int) { return QColor(Qt::red); });
    auto item = skin.Create<TItemClock>("Item1", 240, 220);
    // Loading alone decides whether the picture is found; no paint is needed.
    item->LoadFromSkin();
    EXPECT_EQ(item->HourHand.Picture != nullptr, c.found);
  }
}

TEST(ItemClockTest, FaceIsRebuiltOnlyWhenTheMinuteChanges) {
  TClockScope clock(At(14, 4, 30));
  const TSkinFixture skin(ClockSkin("Interval=1\r\nHourColor=clRed\r\nMinuteColor=clLime\r\nSecondColor=clBlue\r\n"));
  auto item = skin.Create<TItemClock>("Item1", 240, 220);
  auto last = PaintItem(*item, 240, 220);
  // Qt gives an image a new key whenever its content changes or another image takes its place, so
  // an equal key means the face was left alone.
  qint64 faceKey = item->Face->Image().cacheKey();
  int rebuilds = 0, unchangedPaints = 0;
  // Starting at 14:04:30, the steps end at 14:05:31 and cross one full minute, at step 30.
  for (int second = 1; second <= 61; ++second) {
    clock.StepSeconds(1);
    auto painted = PaintItem(*item, 240, 220);
    if (item->Face->Image().cacheKey() != faceKey) {
      ++rebuilds;
      EXPECT_EQ(second, 30);  // 14:05:00
      faceKey = item->Face->Image().cacheKey();
    }
    if (SamePixels(*painted, *last)) ++unchangedPaints;  // the second hand moves at every paint
    last = std::move(painted);
  }
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(unchangedPaints, 0);

  // The minute has not changed since the last paint, so only the reload can cause this rebuild.
  item->NeedReload = true;  // a reload builds the face again
  PaintItem(*item, 240, 220);
  EXPECT_NE(item->Face->Image().cacheKey(), faceKey);
}

// Within a minute a tick repaints only where the second hand was and goes:
// drawn there over the last paint, the panel looks as if drawn whole.
TEST_F(TClockHandsTest, TickRepaintsOnlyTheSecondHand) {
  struct Case {
    const char* name;
    std::string keys;
    bool pictures;
  } cases[] = {
      {"lines", "HandStyle=0\r\nSecondColor=clBlue\r\n", false},
      {"arrows with a centre point", "HandStyle=2\r\nCenterPointColor=clYellow\r\nCenterPointRadius=6\r\n", false},
      {"pictures", "HandStyle=1\r\nHandSkinFile=hands\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TClockScope clock(At(14, 4, 50));
    const TSkinFixture skin(ClockSkin("Interval=1\r\nText=<#Hour>:<#Minute>\r\nTextRect=0/180/200/20\r\n" + c.keys));
    if (c.pictures) WriteHands(skin, "SecondFileName=second.png\r\nSecondCenterX=6\r\nSecondCenterY=2\r\n");
    auto item = skin.Create<TItemClock>("Item1", 240, 220);
    EXPECT_EQ(item->ChangedArea().Width(), item->Bounds.Width());  // nothing painted yet
    auto shown = PaintItem(*item, 240, 220);
    for (int tick = 1; tick <= 70; ++tick) {
      clock.StepSeconds(1);
      // Asked after the clock has moved and before the paint: the area must join the hand as last
      // painted with the hand as it will be.
      const TRect area = item->ChangedArea();
      // From 14:04:50, tick 10 is 14:05:00 and tick 70 is 14:06:00; there the face and the caption
      // change, so the whole item is due.
      const bool newMinute = tick == 10 || tick == 70;
      if (newMinute) {
        EXPECT_EQ(area.Width() * area.Height(), item->Bounds.Width() * item->Bounds.Height()) << "tick " << tick;
      } else {
        EXPECT_LT(area.Width() * area.Height(), item->Bounds.Width() * item->Bounds.Height() / 2) << "tick " << tick;
      }
      {
        gdiplus::TGPGraphics graphics(*shown);
        // The clip comes before the clearing, so everything outside the area keeps its old pixels.
        // An area that is too small would leave remains of the old hand or cut the new one.
        graphics.SetClip({float(area.Left), float(area.Top), float(area.Width()), float(area.Height())});
        graphics.Clear(0);
        item->Paint(&graphics);
      }
      // A new item has no earlier paint to build on and so gives the full picture to compare with.
      auto whole = skin.Create<TItemClock>("Item1", 240, 220);
      // Stops at the first difference, because the bitmap is carried from tick to tick and later
      // ones would inherit the damage.
      ASSERT_TRUE(SamePixels(*shown, *PaintItem(*whole, 240, 220))) << "tick " << tick;
    }
  }
}

TEST(ItemClockTest, ACaptionThatChangesRepaintsTheWholeClock) {
  TClockScope clock(At(14, 4, 50));
  const TSkinFixture skin(ClockSkin("Interval=1\r\nText=<#Second>\r\nTextRect=0/180/200/20\r\n"));
  auto item = skin.Create<TItemClock>("Item1", 240, 220);
  // Without an earlier paint the whole item would be due anyway, and the check below would say
  // nothing about the caption.
  PaintItem(*item, 240, 220);
  clock.StepSeconds(1);
  EXPECT_EQ(item->ChangedArea().Width(), item->Bounds.Width());
}

TEST(ItemClockTest, OtherClockStyles) {
  // Ten cells of 10 x 10, cell k red 10 + 20 k; the face picture is grey.
  const auto cellColour = [](int k) { return MakeARGB(255, uint8_t(10 + 20 * k), 0, 0); };
  struct Case {
    const char* style;
    std::vector<TPixelWant> pixels;
  } cases[] = {
      {"NumberClock", {{{25, 15}, cellColour(1)}, {{35, 15}, cellColour(4)}, {{50, 50}, kClear}}},
      {"text", {{{25, 15}, kClear}, {{50, 50}, kClear}}},
      {"bitmap", {{{25, 15}, MakeARGB(255, 128, 128, 128)}, {{50, 50}, MakeARGB(255, 128, 128, 128)}}},
  };
  // The item starts at (20, 10), so (25, 15) and (35, 15) fall into the first two digit cells, and
  // the 60 x 60 face picture covers both sample points. The text style must show neither digits
  // nor face, even though both pictures are named.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    TClockScope clock(At(3, 0, 0));
    const TSkinFixture skin(std::string("[Item1]\r\nType=clock\r\nRect=20/10/100/100\r\nClockStyle=") + c.style +
                            "\r\nBackgroundBitmapName=face.png\r\nNumberClockBitmapName=digits.png\r\n"
                            "NumberClockRect=0/0/0/0/0/1/0\r\n");
    skin.WritePicture("digits.png", 100, 10, [&](int x, int) { return QColor::fromRgba(cellColour(x / 10)); });
    skin.WritePicture("face.png", 60, 60, [](int, int) { return QColor(128, 128, 128); });
    auto item = skin.Create<TItemClock>("Item1", 140, 120);
    ExpectPixels(*PaintItem(*item, 140, 120), c.pixels);
  }
}

TEST(ItemClockTest, CaptionIsPlacedRelativeToTheItem) {
  TClockScope clock(At(3, 0, 0));
  const TSkinFixture skin(
      "[Item1]\r\nType=clock\r\nClockStyle=text\r\nRect=20/10/100/100\r\nText=<#Hour>\r\n"
      "TextRect=30/40/0/0/0/1\r\nTextFont=Arial/16/clRed/1/0/0/0\r\n");
  auto item = skin.Create<TItemClock>("Item1", 140, 120);
  const auto bitmap = PaintItem(*item, 140, 120);
  const TRect inked = PaintedArea(*bitmap);
  // TextRect counts from the item's corner: 20 + 30 and 10 + 40 put the text at (50, 50). The
  // upper limits leave room for the letters' own margins.
  EXPECT_GE(inked.Left, 50);
  EXPECT_GE(inked.Top, 50);
  EXPECT_LT(inked.Left, 60);
  EXPECT_LT(inked.Bottom, 70);
}

TEST(ItemClockTest, OutlandishNumbersAreBounded) {
  TClockScope clock(At(3, 0, 30));
  const TSkinFixture skin(
      "[Item1]\r\nType=clock\r\nRect=2147483000/2147483000/100/100\r\nInterval=1\r\nHandStyle=2\r\n"
      "Radius=1e300\r\nCenterX=-1e300\r\nCenterY=1e300\r\nHourScale=1e308\r\nMinScale=-5\r\nSecScale=3e38\r\n"
      "CenterPointRadius=1e300\r\nText=x\r\nTextRect=2147483647/2147483647/0/0/0/1\r\n"
      "[Item2]\r\nType=clock\r\nRect=0/0/2147483647/2147483647\r\nInterval=1\r\n");
  auto item = skin.Create<TItemClock>("Item1", 200, 200);
  // The paint is itself part of the check: adding TextRect's 2147483647 to the item's 2147483000
  // goes past 32 bits, and the hands are computed from the bounded values.
  PaintItem(*item, 200, 200);
  // Each value is pulled to the nearest end of its range and not replaced by a default: -1e300
  // becomes -65536, and a scale of -5 becomes 0.
  EXPECT_EQ(item->Radius, 4096);
  EXPECT_EQ(item->CenterX, -65536);
  EXPECT_EQ(item->CenterY, 65536);
  EXPECT_EQ(item->HourScale, 4);
  EXPECT_EQ(item->MinScale, 0);
  EXPECT_EQ(item->CenterPointRadius, 4096);

  auto huge = skin.Create<TItemClock>("Item2", 200, 200);
  PaintItem(*huge, 200, 200);
  EXPECT_EQ(huge->Face->GetWidth(), 4096);  // an empty face stays of bounded size
}

}  // namespace
