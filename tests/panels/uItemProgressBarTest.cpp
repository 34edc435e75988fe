/*
 * Checks that the progress bar paints the share of its picture that Value has of MaxValue, and
 * nothing when there is no share to paint. Each test builds a skin with one item, paints it on a
 * bitmap and measures the painted area. The pictures carry a colour ramp, so a pixel's red also
 * tells which picture column or row landed there, and a stretched bar can be told from a cut one.
 */
#include "panels/uItemProgressBar.h"

#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "tests/panels/ItemsTestSupport.h"

namespace {

// Column x of the horizontal bar (row y of the vertical one) is red 2 x.
QColor BarColour(int k) { return QColor(2 * k, 0, 200); }

// The red of the pixel, which tells the bar's column or row it shows.
int Red(gdiplus::TARGB Pixel) { return Pixel >> 16 & 0xFF; }

void WriteBars(const TSkinFixture& Skin) {
  Skin.WritePicture("horz.png", 100, 20, [](int x, int) { return BarColour(x); });
  Skin.WritePicture("vert.png", 20, 100, [](int, int y) { return BarColour(y); });
}

std::string BarSkin(const std::string& Keys) { return "[Item1]\r\nType=progressbar\r\n" + Keys; }

// The full length is the item's width, or the picture's where no Rect is given, and the value
// takes at most all of it. Stretched: 30 / 60 of 200 gives columns 0..99, and column 90 shows
// picture column 45, red 90. Cut: half of 100 gives columns 0..49, and column 40 shows picture
// column 40, red 80.
TEST(ItemProgressBarTest, TheValueShowsItsPartOfTheBar) {
  struct Case {
    const char* name;
    std::string keys;
    int panelWidth;      // the item's Rect is 0/0/0/0 unless the keys say otherwise
    int wantRight;       // last painted column; -1 for nothing
    int wantBottom;      // last painted row
    int probe, wantRed;  // along the bar: the red of that column or row
  } cases[] = {
      {"stretched to the item's width", "Rect=0/0/200/20\r\nValue=30\r\nMaxValue=60\r\nBitmapName=horz.png\r\n", 220,
       99, 19, 90, 90},
      {"cut at the picture's own width", "Rect=0/0/100/20\r\nValue=30\r\nMaxValue=60\r\nBitmapName=horz.png\r\n", 220,
       49, 19, 40, 80},
      {"an item without width", "Value=30\r\nMaxValue=60\r\nBitmapName=horz.png\r\n", 0, 49, 19, 40, 80},
      {"the value above the maximum", "Rect=0/0/200/20\r\nValue=90\r\nMaxValue=60\r\nBitmapName=horz.png\r\n", 220, 199,
       19, 0, 0},
      {"a vertical quarter",
       "Rect=0/0/20/100\r\nProgressbarType=Vert\r\nValue=25\r\nMaxValue=100\r\n"
       "BitmapName=vert.png\r\n",
       220, 19, 24, 20, 40},
      {"the type in any case",
       "Rect=0/0/100/20\r\nProgressbarType=HORZ\r\nValue=1\r\nMaxValue=1\r\n"
       "BitmapName=horz.png\r\n",
       220, 99, 19, 70, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(BarSkin(c.keys));
    WriteBars(skin);
    auto item = skin.Create<TItemProgressBar>("Item1", c.panelWidth, 120);
    const auto bitmap = PaintItem(*item, 220, 120);
    const TRect area = PaintedArea(*bitmap);
    EXPECT_EQ(area.Left, 0);
    EXPECT_EQ(area.Top, 0);
    EXPECT_EQ(area.Right, c.wantRight);
    EXPECT_EQ(area.Bottom, c.wantBottom);
    // The key says Vert but BarType is compared in lower case; were it kept as written, the probe
    // would go to x 20, just outside the 20 wide bar.
    const bool vertical = item->BarType == "vert";
    // Red steps by 2, so 3 tolerates a shift of one picture column but not of two.
    EXPECT_NEAR(Red(bitmap->GetPixel(vertical ? 10 : c.probe, vertical ? c.probe : 10)), c.wantRed, 3);
  }
}

TEST(ItemProgressBarTest, NothingIsDrawnWithoutAPartToShow) {
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"below 0", "Value=-10\r\nMaxValue=60\r\nBitmapName=horz.png\r\n"},
      {"0", "Value=0\r\nMaxValue=60\r\nBitmapName=horz.png\r\n"},
      {"maximum 0", "Value=30\r\nMaxValue=0\r\nBitmapName=horz.png\r\n"},
      {"maximum not a number", "Value=30\r\nMaxValue=lots\r\nBitmapName=horz.png\r\n"},
      {"value not a number", "Value=half\r\nMaxValue=60\r\nBitmapName=horz.png\r\n"},
      {"values beyond single precision", "Value=1e300\r\nMaxValue=-1e300\r\nBitmapName=horz.png\r\n"},
      {"no picture", "Value=30\r\nMaxValue=60\r\nBitmapName=missing.png\r\n"},
      {"a picture outside the skin", "Value=30\r\nMaxValue=60\r\nBitmapName=../horz.png\r\n"},
      {"another type", "ProgressbarType=round\r\nValue=30\r\nMaxValue=60\r\nBitmapName=horz.png\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin(BarSkin("Rect=0/0/100/20\r\n" + c.keys));
    WriteBars(skin);
    // A real picture lies outside the skin's directory, so the ../horz.png case stays blank
    // because of where the file is, not because it is absent.
    WriteBytes(skin / "../horz.png", ReadBytes(skin / "horz.png"));
    auto item = skin.Create<TItemProgressBar>("Item1", 120, 120);
    EXPECT_TRUE(Blank(*PaintItem(*item, 120, 120)));
  }
}

TEST(ItemProgressBarTest, TheValueIsReadAtEveryPaintAndTheMaximumAtLoad) {
  const TSkinFixture skin(BarSkin("Rect=0/0/100/20\r\nValue=<#Day>\r\nMaxValue=<#Day>0\r\nBitmapName=horz.png\r\n"));
  WriteBars(skin);
  TFakeClock clock(EncodeDate(2026, 12, 5) + EncodeTime(9, 0, 0, 0));
  InstallClock(&clock);
  auto item = skin.Create<TItemProgressBar>("Item1", 120, 120);
  EXPECT_EQ(item->MaxValue, 50);  // loaded at once, for day 5
  EXPECT_EQ(PaintedArea(*PaintItem(*item, 120, 120)).Right, 9);
  clock.Set(EncodeDate(2026, 12, 20) + EncodeTime(9, 0, 0, 0));
  // Day 20 against the kept maximum of 50 gives 40 columns, 0..39; a maximum read again would be
  // 200 and give only 10.
  EXPECT_EQ(PaintedArea(*PaintItem(*item, 120, 120)).Right, 39);
  EXPECT_EQ(item->CurValue, 20);
  // The clock is a local of this test, so the installed pointer must not outlive it.
  InstallClock(nullptr);
}

}  // namespace
