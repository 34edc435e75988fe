/*
 * Paints the animated strip item onto a bitmap and tells from exact pixel colours which cell it
 * showed. Each test writes a skin section and a strip whose cells differ in colour, creates the
 * item, and alternates Paint with Tick. The item shows the first cell before any tick, moves on
 * one cell per tick and wraps after the last; without a usable cell it paints nothing.
 */
#include "panels/uItemAni.h"

#include <gtest/gtest.h>

#include "tests/panels/ItemsTestSupport.h"

namespace {

// Cell k of a strip is green 40 + 50 k.
QColor CellColour(int k) { return QColor(0, 40 + 50 * k, 0); }

// The cell whose colour the pixel has; -1 for none.
int CellAt(const gdiplus::TGPBitmap& Bitmap, int X, int Y) {
  // The match is exact (green 40, 90, 140 or 190), so a blended or scaled edge gives -1 as well.
  for (int k = 0; k < 4; ++k)
    if (Bitmap.GetPixel(X, Y) == gdiplus::MakeARGB(255, 0, uint8_t(40 + 50 * k), 0)) return k;
  return -1;
}

TEST(ItemAniTest, AStripShowsOneCellPerTick) {
  struct Case {
    const char* name;
    bool sideBySide;
    int width, height;
  } cases[] = {{"side by side", true, 160, 40}, {"one under another", false, 40, 160}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last field of Rect picks the layout: 1 cuts the strip across its width, 0 down its
    // height.
    const TSkinFixture skin(std::string("[Item1]\r\nType=ani\r\nBitmapName=strip.png\r\nNumOfComponents=4\r\n"
                                        "Interval=1\r\nRect=10/5/40/40/0/") +
                            (c.sideBySide ? "1" : "0") + "\r\n");
    skin.WritePicture("strip.png", c.width, c.height,
                      [&](int x, int y) { return CellColour((c.sideBySide ? x : y) / 40); });
    auto item = skin.Create<TItemAni>("Item1", 100, 100);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
      // The first paint comes before any tick, so six paints see five steps: 0, 1, 2, 3, then back
      // to 0 and 1.
      if (i > 0) item->Tick();
      const auto bitmap = PaintItem(*item, 100, 100);
      const TRect area = PaintedArea(*bitmap);
      EXPECT_EQ(area.Left, 10);
      EXPECT_EQ(area.Top, 5);
      EXPECT_EQ(area.Right, 49);
      EXPECT_EQ(area.Bottom, 44);
      // Opposite corners of the box must show the same cell; a cut at the wrong offset is recorded
      // as -1.
      shown.push_back(CellAt(*bitmap, 49, 44) == CellAt(*bitmap, 10, 5) ? CellAt(*bitmap, 10, 5) : -1);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 0, 1}));
  }
}

TEST(ItemAniTest, TheCellCountIsKeptIn16Bits) {
  // 65540 is 4 in 16 bits.
  const TSkinFixture skin(
      "[Item1]\r\nType=ani\r\nBitmapName=strip.png\r\nNumOfComponents=65540\r\nRect=0/0/40/40/0/1\r\n");
  skin.WritePicture("strip.png", 160, 40, [](int x, int) { return CellColour(x / 40); });
  auto item = skin.Create<TItemAni>("Item1", 100, 100);
  EXPECT_EQ(CellAt(*PaintItem(*item, 100, 100), 20, 20), 0);  // the first paint loads the keys
  EXPECT_EQ(item->NumOfComponents, 4);
  EXPECT_EQ(item->CellWidth, 40);
  item->Tick();
  EXPECT_EQ(CellAt(*PaintItem(*item, 100, 100), 20, 20), 1);
}

TEST(ItemAniTest, NothingIsDrawnWithoutCellsOrStrip) {
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"no cells", "BitmapName=strip.png\r\n"},
      {"0 cells", "BitmapName=strip.png\r\nNumOfComponents=0\r\n"},
      {"more cells than pixels", "BitmapName=strip.png\r\nNumOfComponents=1000\r\n"},
      {"no strip", "BitmapName=missing.png\r\nNumOfComponents=4\r\n"},
      {"a strip outside the skin", "BitmapName=../strip.png\r\nNumOfComponents=4\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSkinFixture skin("[Item1]\r\nType=ani\r\nRect=0/0/40/40/0/1\r\n" + c.keys);
    skin.WritePicture("strip.png", 160, 40, [](int x, int) { return CellColour(x / 40); });
    // The picture really exists beside the skin's folder, so that case stays blank because of its
    // path and not for want of a file.
    WriteBytes(skin / "../strip.png", ReadBytes(skin / "strip.png"));
    auto item = skin.Create<TItemAni>("Item1", 100, 100);
    EXPECT_TRUE(Blank(*PaintItem(*item, 100, 100)));
    item->Tick();
    EXPECT_TRUE(Blank(*PaintItem(*item, 100, 100)));
  }
}

}  // namespace
