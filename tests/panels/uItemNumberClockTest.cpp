/*
 * Checks a clock item that draws its digits, AM/PM sign and weekday as cells cut from picture
 * strips. The strips are generated with one colour per cell, so reading a pixel back tells which
 * cell was drawn there. Each test sets the time with a TClockScope, builds the item through Make,
 * paints it and looks up cells with CellAt. The hours, minutes and the other parts of the face
 * move with the item and are kept in a Face bitmap, while the seconds are placed on the panel
 * itself.
 */
#include "panels/uItemNumberClock.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/DateTime.h"
#include "tests/panels/ItemsTestSupport.h"

namespace {

using gdiplus::MakeARGB;
using gdiplus::TARGB;

// The cell colours of the generated strips.
TARGB HourCell(int k) { return MakeARGB(255, uint8_t(10 + 20 * k), 0, 0); }
TARGB MinuteCell(int k) { return MakeARGB(255, 0, uint8_t(10 + 20 * k), 0); }
TARGB SecondCell(int k) { return MakeARGB(255, 0, 0, uint8_t(10 + 20 * k)); }
// Steps of 10 instead of 20, because this strip can have 24 cells: the last one gives 5 + 10 * 23
// = 235, which still fits in a byte.
TARGB AMPMCell(int k) { return MakeARGB(255, uint8_t(5 + 10 * k), 100, 50); }
TARGB WeekdayCell(int k) { return MakeARGB(255, 100, uint8_t(10 + 20 * k), 200); }
constexpr TARGB kGrey = MakeARGB(255, 128, 128, 128);

// A strip of Count side-by-side 10 x 10 cells.
void WriteStrip(const TSkinFixture& Skin, const std::string& Name, int Count, TARGB (*Cell)(int)) {
  // Dividing x by 10 gives the cell index, so the ten columns of a cell share one colour.
  Skin.WritePicture(Name, 10 * Count, 10, [&](int x, int) { return QColor::fromRgba(Cell(x / 10)); });
}

// The cell of the strip (Count cells) shown at the pixel; -1 when clear, -2
// for anything else.
int CellAt(const gdiplus::TGPBitmap& Bitmap, int X, int Y, TARGB (*Cell)(int), int Count) {
  const TARGB pixel = Bitmap.GetPixel(X, Y);
  // Only the alpha byte is looked at, so a fully clear pixel counts as no cell whatever its colour
  // bits are.
  if (pixel >> 24 == 0) return -1;
  for (int k = 0; k < Count; ++k)
    if (pixel == Cell(k)) return k;
  return -2;
}

TDateTime At(int Hour, int Minute, int Second, int Day = 15) {
  return EncodeDate(2026, 7, Day) + EncodeTime(Hour, Minute, Second, 0);
}

// A 100 x 40 number clock at (20, 10) on a 160 x 80 panel. In the face: the
// hour digits at x 0 and 10, the minutes at 25 and 35, AM/PM at 50, the
// weekday at 70. On the panel: the seconds at (60, 50) and (70, 50).
class TNumberClockTest : public testing::Test {
 protected:
  // Builds the skin and its pictures first and the item last. As the first of two equal keys
  // counts, a test can override any default below, Rect included. Each call replaces skin_, so
  // after a second call it refers to the newest skin only.
  std::unique_ptr<TItemNumberClock> Make(const std::string& Keys) {
    // The first of two equal keys counts: Keys come first.
    skin_ = std::make_unique<TSkinFixture>(
        "[Item1]\r\n" + Keys +
        "Type=numberclock\r\nRect=20/10/100/40/0/1/0\r\nDigitsBitmapName=hours.png\r\n"
        "SecDigitsBitmapName=seconds.png\r\nDigits0Rect=0/0/10/10\r\nDigits1Rect=10/0/10/10\r\n"
        "Digits2Rect=25/0/10/10\r\nDigits3Rect=35/0/10/10\r\nDigits4Rect=60/50/10/10\r\nDigits5Rect=70/50/10/10\r\n"
        "AMPMRect=50/0/10/10\r\nWeekdaysRect=70/0/10/10\r\n");
    WriteStrip(*skin_, "hours.png", 10, HourCell);
    WriteStrip(*skin_, "minutes.png", 10, MinuteCell);
    WriteStrip(*skin_, "seconds.png", 10, SecondCell);
    WriteStrip(*skin_, "seconds6.png", 6, SecondCell);
    WriteStrip(*skin_, "ampm.png", 2, AMPMCell);
    WriteStrip(*skin_, "ampm24.png", 24, AMPMCell);
    WriteStrip(*skin_, "weekdays.png", 7, WeekdayCell);
    skin_->WritePicture("back.png", 100, 40, [](int, int) { return QColor::fromRgba(kGrey); });
    return skin_->Create<TItemNumberClock>("Item1", 160, 80);
  }

  std::unique_ptr<gdiplus::TGPBitmap> Paint(TItemNumberClock& Item) { return PaintItem(Item, 160, 80); }

  std::unique_ptr<TSkinFixture> skin_;
};

TEST_F(TNumberClockTest, HourAndMinuteDigitsWithAMPM) {
  // With is24Hour=0 both midnight and noon read 12, and only the AM/PM cell tells them apart: 0
  // for midnight, 1 for noon. With 24 components the hour itself picks the cell, so 17:00 shows
  // cell 17; with 12 components hour 17 has no cell and nothing is drawn. DateInterval=hour/1
  // moves 14:05 to 15:05.
  struct Case {
    const char* keys;
    TDateTime time;
    std::vector<int> digits;  // hour tens, hour ones, minute tens, minute ones
    int ampm;
  } cases[] = {
      {"", At(17, 5, 0), {1, 7, 0, 5}, -1},
      {"", At(0, 5, 0), {0, 0, 0, 5}, -1},
      {"is24Hour=0\r\n", At(12, 5, 0), {1, 2, 0, 5}, -1},
      {"is24Hour=0\r\nAMPMBitmapName=ampm.png\r\n", At(12, 5, 0), {1, 2, 0, 5}, 1},
      {"is24Hour=0\r\nAMPMBitmapName=ampm.png\r\n", At(0, 5, 0), {1, 2, 0, 5}, 0},
      {"is24Hour=0\r\nAMPMBitmapName=ampm.png\r\n", At(17, 5, 0), {0, 5, 0, 5}, 1},
      {"is24Hour=0\r\nAMPMBitmapName=ampm.png\r\n", At(9, 30, 0), {0, 9, 3, 0}, 0},
      {"is24Hour=0\r\nAMPMBitmapName=ampm.png\r\n", At(11, 59, 0), {1, 1, 5, 9}, 0},
      {"AMPMBitmapName=ampm24.png\r\nAMPMNumOfComponents=24\r\n", At(17, 0, 0), {1, 7, 0, 0}, 17},
      {"AMPMBitmapName=ampm24.png\r\nAMPMNumOfComponents=12\r\n", At(17, 0, 0), {1, 7, 0, 0}, -1},
      {"AMPMBitmapName=missing.png\r\n", At(17, 0, 0), {1, 7, 0, 0}, -1},
      {"DateInterval=hour/1\r\nInterval=60\r\n", At(14, 5, 0), {1, 5, 0, 5}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys << " at " << FormatDateTime("hh:nn", c.time));
    TClockScope clock(c.time);
    auto item = Make(c.keys);
    const auto bitmap = Paint(*item);
    // Each probe is the middle of a cell: the cell's x in the face, plus 20 for the item, plus 5.
    // The minute tens at 25 are therefore read at 50, and y is 10 + 5.
    const std::vector<int> digits = {CellAt(*bitmap, 25, 15, HourCell, 10), CellAt(*bitmap, 35, 15, HourCell, 10),
                                     CellAt(*bitmap, 50, 15, HourCell, 10), CellAt(*bitmap, 60, 15, HourCell, 10)};
    EXPECT_EQ(digits, c.digits);
    EXPECT_EQ(CellAt(*bitmap, 75, 15, AMPMCell, 24), c.ampm);
  }
}

TEST_F(TNumberClockTest, MinutesFromTheirOwnStrip) {
  TClockScope clock(At(8, 47, 0));
  auto item = Make("MinDigitsBitmapName=minutes.png\r\n");
  const auto bitmap = Paint(*item);
  EXPECT_EQ(CellAt(*bitmap, 35, 15, HourCell, 10), 8);
  EXPECT_EQ(CellAt(*bitmap, 50, 15, MinuteCell, 10), 4);
  EXPECT_EQ(CellAt(*bitmap, 60, 15, MinuteCell, 10), 7);
}

TEST_F(TNumberClockTest, WeekdayCellStartsOnSunday) {
  struct Case {
    int day;  // of July 2026
    // Index into the weekday strip, counted from Sunday: the 19th is a Sunday and gives 0, the
    // 15th a Wednesday and gives 3, the 18th a Saturday and gives 6.
    int cell;
  } cases[] = {{19, 0}, {20, 1}, {15, 3}, {18, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    TClockScope clock(At(10, 0, 0, c.day));
    auto item = Make("WeekdaysBitmapName=weekdays.png\r\n");
    EXPECT_EQ(CellAt(*Paint(*item), 95, 15, WeekdayCell, 7), c.cell);
  }
  TClockScope clock(At(10, 0, 0, 19));
  auto item = Make("WeekdaysBitmapName=none.png\r\n");
  // A strip that cannot be found leaves the name empty in the item, and no weekday is drawn.
  EXPECT_EQ(item->WeekdaysBitmapName, "");
  EXPECT_EQ(CellAt(*Paint(*item), 95, 15, WeekdayCell, 7), -1);
}

TEST_F(TNumberClockTest, SecondsOnThePanelOnlyWithIntervalOne) {
  struct Case {
    const char* keys;
    // With ten components the second 47 shows as the digits 4 and 7. With six components one cell
    // is drawn, in the first rectangle only: 47 mod 6 = 5. A count of zero or below draws nothing,
    // and so does an interval other than 1.
    std::vector<int> cells;  // at the panel's (60, 50) and (70, 50)
  } cases[] = {
      {"Interval=1\r\n", {4, 7}},
      {"Interval=1\r\nSecDigitsNumOfComponents=6\r\nSecDigitsBitmapName=seconds6.png\r\n", {5, -1}},
      {"Interval=60\r\n", {-1, -1}},
      {"Interval=1\r\nSecDigitsNumOfComponents=0\r\n", {-1, -1}},
      {"Interval=1\r\nSecDigitsNumOfComponents=-2147483648\r\n", {-1, -1}},
      {"Interval=1\r\nSecDigitsBitmapName=seconds<#Order_Index(6..6)>.png\r\nSecDigitsNumOfComponents=6\r\n",
       {5, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TClockScope clock(At(14, 5, 47));
    auto item = Make(c.keys);
    const auto bitmap = Paint(*item);
    EXPECT_EQ((std::vector<int>{CellAt(*bitmap, 65, 55, SecondCell, 10), CellAt(*bitmap, 75, 55, SecondCell, 10)}),
              c.cells);
    // Seconds placed relative to the item would have their first cell's middle at 60 + 20 + 5 and
    // 50 + 10 + 5, which is this pixel.
    EXPECT_EQ(CellAt(*bitmap, 85, 65, SecondCell, 10), -1);  // not moved by the item's place
  }
}

TEST_F(TNumberClockTest, FaceIsRebuiltOnlyWhenTheMinuteChanges) {
  TClockScope clock(At(14, 4, 30));
  // Order_Index moves on each time the caption is evaluated, so OrderIndexState shows how often
  // the face was built.
  auto item = Make("Interval=1\r\nText=<#Order_Index(1..9)>\r\n");
  auto last = Paint(*item);
  EXPECT_EQ(item->OrderIndexState, "1");
  // Qt changes an image's cache key when the image is altered or replaced, so an equal key means
  // the face was not touched.
  qint64 faceKey = item->Face->Image().cacheKey();
  int rebuilds = 0;
  // Runs from 14:04:31 to 14:05:31 and so crosses exactly one minute boundary, at second 30.
  for (int second = 1; second <= 61; ++second) {
    clock.StepSeconds(1);
    auto painted = Paint(*item);
    if (item->Face->Image().cacheKey() != faceKey) {
      ++rebuilds;
      EXPECT_EQ(second, 30);  // 14:05:00
      faceKey = item->Face->Image().cacheKey();
    }
    EXPECT_FALSE(SamePixels(*painted, *last)) << second;  // the seconds change at every paint
    EXPECT_EQ(CellAt(*painted, 75, 55, SecondCell, 10), (30 + second) % 10);
    last = std::move(painted);
  }
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(item->OrderIndexState, "2");  // the caption counts the faces built
  EXPECT_EQ(CellAt(*last, 60, 15, HourCell, 10), 5);

  // The flag forces a new face even though the minute is still the same.
  item->NeedReload = true;
  Paint(*item);
  EXPECT_NE(item->Face->Image().cacheKey(), faceKey);
}

// Within a minute a tick repaints only the seconds' cells, which lie on the
// panel outside the item here; drawn there over the last paint, the panel
// looks as if drawn whole.
TEST_F(TNumberClockTest, TickRepaintsOnlyTheSeconds) {
  TClockScope clock(At(14, 4, 50));
  auto item = Make("Interval=1\r\n");
  auto shown = Paint(*item);
  for (int tick = 1; tick <= 70; ++tick) {
    clock.StepSeconds(1);
    // Asked after the clock has moved but before the paint, so it describes what that paint is
    // going to change.
    const TRect area = item->ChangedArea();
    // Starting at 14:04:50, tick 10 is 14:05:00 and tick 70 is 14:06:00. At these the area must
    // cover both the item and the seconds below it, hence the bottom of 60 instead of 50.
    const bool newMinute = tick == 10 || tick == 70;
    // The seconds at (60, 50) to (80, 60); the item at (20, 10) to (120, 50).
    const TRect want = newMinute ? TRect{20, 10, 120, 60} : TRect{60, 50, 80, 60};
    EXPECT_EQ((std::vector<int>{area.Left, area.Top, area.Right, area.Bottom}),
              (std::vector<int>{want.Left, want.Top, want.Right, want.Bottom}))
        << tick;
    {
      gdiplus::TGPGraphics graphics(*shown);
      // Clearing and painting are confined to the reported area, and everything else stays from
      // earlier ticks. An area that is too small would leave stale pixels for the comparison below
      // to find.
      graphics.SetClip({float(area.Left), float(area.Top), float(area.Width()), float(area.Height())});
      graphics.Clear(0);
      item->Paint(&graphics);
    }
    // A new item painted whole at the same time is the reference. Later ticks build on this
    // bitmap, so the test stops at the first difference.
    ASSERT_TRUE(SamePixels(*shown, *Paint(*Make("Interval=1\r\n")))) << tick;
  }
  // Cells smaller than a digit may be drawn beyond them: the whole item.
  auto small = Make("Interval=1\r\nDigits4Rect=60/50/4/4\r\n");
  Paint(*small);
  EXPECT_EQ(small->ChangedArea().Left, small->Bounds.Left);
  EXPECT_EQ(small->ChangedArea().Right, small->Bounds.Right);
}

TEST_F(TNumberClockTest, CaptionLandsAtTwiceTheItemsOffset) {
  TClockScope clock(At(14, 5, 0));
  // The empty name comes before the default one and wins, which leaves the caption as the only
  // thing painted.
  auto item = Make("DigitsBitmapName=\r\nText=88\r\nTextRect=5/5/0/0/0/1\r\nTextFont=Arial/14/clRed/1/0/0/0\r\n");  // no digits
  const TRect inked = PaintedArea(*Paint(*item));
  ASSERT_GE(inked.Right, inked.Left);
  // The ink may begin a little to the right of the text origin because of the glyph's side
  // bearing, so a small range is allowed.
  EXPECT_GE(inked.Left, 45);  // 20 + 20 + 5
  EXPECT_LT(inked.Left, 50);
  EXPECT_GE(inked.Top, 25);  // 10 + 10 + 5
  EXPECT_LT(inked.Bottom, 50);  // inside the face
}

TEST_F(TNumberClockTest, BackgroundLiesUnderTheDigits) {
  TClockScope clock(At(14, 5, 0));
  auto item = Make("BackgroundBitmapName=back.png\r\n");
  const auto bitmap = Paint(*item);
  EXPECT_EQ(CellAt(*bitmap, 25, 15, HourCell, 10), 1);
  EXPECT_EQ(bitmap->GetPixel(110, 45), kGrey);  // the face's (90, 35)
  // This pixel is the face's (1, 1), inside the hour tens of 14, so the digit must cover the grey.
  EXPECT_EQ(bitmap->GetPixel(21, 11), HourCell(1));
  EXPECT_EQ(bitmap->GetPixel(19, 11), 0u);  // nothing outside the item

  auto bare = Make("");
  EXPECT_EQ(Paint(*bare)->GetPixel(110, 45), 0u);
}

TEST_F(TNumberClockTest, DisabledAtPaintDrawsNothing) {
  TClockScope clock(At(14, 5, 0));
  auto item = Make("");
  EXPECT_FALSE(Blank(*Paint(*item)));
  const std::string ini = ReadBytes(skin_->IniFile());
  // [Item1] is the last section of the file, so a key appended at the end belongs to it.
  WriteBytes(skin_->IniFile(), ini + "Enable=0\r\n");
  // Set by hand, so that the check below can see whether the paint got far enough to clear it.
  item->Dirty = true;
  EXPECT_TRUE(Blank(*Paint(*item)));
  EXPECT_TRUE(item->Dirty);  // not even the base paint ran
}

TEST_F(TNumberClockTest, OutlandishRectanglesAreDrawnWithoutOverflow) {
  TClockScope clock(At(14, 5, 0));
  // Places the item, the caption, the hour tens and the tens of the seconds at or near the limits
  // of int, where adding an offset or a size would overflow. Only the ones of the seconds keep
  // their usual place.
  auto item = Make(
      "Interval=1\r\nDigits4Rect=2147483647/2147483647/2147483647/2147483647\r\n"
      "Digits0Rect=-2147483648/-2147483648/10/10\r\nText=x\r\nTextRect=2147483647/2147483647/0/0/0/1\r\n"
      "Rect=2147483000/2147483000/100/40/0/1/0\r\n");
  const auto bitmap = Paint(*item);
  const TRect inked = PaintedArea(*bitmap);  // only the seconds' ones, which lie on the panel
  // The painted area includes its last pixels: a 10 x 10 cell at (70, 50) ends at (79, 59).
  EXPECT_EQ((std::vector<int>{inked.Left, inked.Top, inked.Right, inked.Bottom}), (std::vector<int>{70, 50, 79, 59}));
  EXPECT_EQ(item->Face->GetWidth(), 100);
}

}  // namespace
