/*
 * Draws picture strips and item text onto small blank bitmaps and checks the pixels that come out.
 * The strip tests build pictures whose cells each have their own colour, so a pixel tells which
 * cell landed there; the text tests measure where the ink lies, since glyph shapes depend on the
 * fonts installed. InkBounds gives the extent of what was drawn and ExpectBlock the colour inside
 * a rectangle, and many strip tests need both, because neither alone shows that the right cell is
 * in the right place. Draw in both fixtures starts from a new bitmap, so results do not mix
 * between calls. The last tests parse font specs without drawing and check the fields and their
 * fallbacks.
 */
#include <QImage>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

#include "panels/uItem.h"
#include "platform/rtl/Text.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkGlobals.h"

using namespace gdiplus;

namespace {

// Cell i of a strip is coloured (20 i, 255 - 20 i, 100).
QColor CellColor(int i) { return QColor(20 * i, 255 - 20 * i, 100); }
// The same colour packed for comparison with GetPixel. Keep i at 12 or below: 20 * 13 = 260 no
// longer fits a colour byte.
TARGB CellARGB(int i) { return MakeARGB(255, 20 * i, 255 - 20 * i, 100); }

// Lays the cells out in one row or one column. The loops write each pixel of the image, which is
// needed because QImage's constructor leaves the contents uninitialised.
QImage Strip(int cells, int cellWidth, int cellHeight, bool sideBySide) {
  QImage image(sideBySide ? cells * cellWidth : cellWidth, sideBySide ? cellHeight : cells * cellHeight,
               QImage::Format_ARGB32);
  for (int i = 0; i < cells; ++i)
    for (int y = 0; y < cellHeight; ++y)
      for (int x = 0; x < cellWidth; ++x)
        image.setPixelColor(sideBySide ? i * cellWidth + x : x, sideBySide ? y : i * cellHeight + y, CellColor(i));
  return image;
}

// The smallest rectangle holding every pixel of at least MinAlpha whose
// colour passes Keep; empty when there is none.
QRect InkBounds(const TGPBitmap& b, int minAlpha = 1, const std::function<bool(TARGB)>& keep = nullptr) {
  // A default QRect is null, and uniting a null rectangle with another gives the other, so the
  // first matching pixel sets the bounds and needs no special case.
  QRect r;
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) {
      // Alpha sits in the top byte, so with minAlpha 1 even the faintest anti-aliased pixel counts
      // as ink.
      const TARGB p = b.GetPixel(x, y);
      if (int(p >> 24) >= minAlpha && (!keep || keep(p))) r |= QRect(x, y, 1, 1);
    }
  return r;
}

// Every pixel of the rectangle has the colour, and those around it are blank.
void ExpectBlock(const TGPBitmap& b, QRect block, TARGB color) {
  // QRect's bottom() and right() name the last pixel inside, hence <=. A failed ASSERT leaves just
  // this helper at the first wrong pixel, so a bad block gives one message and the calling test
  // goes on. Pixels outside the block are checked by the callers through InkBounds.
  for (int y = block.top(); y <= block.bottom(); ++y)
    for (int x = block.left(); x <= block.right(); ++x) ASSERT_EQ(b.GetPixel(x, y), color) << x << "," << y;
}

class StripTest : public testing::Test {
 protected:
  // The target is 80 x 80, so cells reaching past 79 are cut there and the expected ink in the
  // tests counts on that.
  TGPBitmap Draw(const TGPBitmap& picture, TGPRectF rect, const std::string& indexes, int n, uint8_t align,
                 int separation, bool horizontal, uint16_t drawMode, const TGPImageAttributes* attributes = nullptr) {
    TGPBitmap target(80, 80);
    TGPGraphics g(target);
    DrawStrip(&g, &picture, rect, indexes, n, align, separation, horizontal, drawMode, attributes);
    return target;
  }

  const TGPBitmap strip_{Strip(10, 10, 10, true)};  // 100 x 10
};

}  // namespace

// --- Strips ---

TEST_F(StripTest, ListedCellsSideBySideWithSeparation) {
  // Cells are drawn in list order, not strip order: cell 3 takes x 0 to 9, the separation 10 and
  // 11, cell 1 takes 12 to 21. The ink is therefore 10 + 2 + 10 = 22 wide.
  const TGPBitmap out = Draw(strip_, {0, 0, 0, 0}, "3,1", 10, 0, 2, true, 1);
  ExpectBlock(out, {0, 0, 10, 10}, CellARGB(3));
  ExpectBlock(out, {10, 0, 2, 10}, 0);
  ExpectBlock(out, {12, 0, 10, 10}, CellARGB(1));
  EXPECT_EQ(InkBounds(out), QRect(0, 0, 22, 10));
}

TEST_F(StripTest, CellsOneUnderAnotherAndInvalidEntriesKeepTheirPlace) {
  const TGPBitmap column(Strip(4, 10, 10, false));  // 10 x 40
  // With 4 components, "x", 9 and -1 name no cell but still use up a slot of 10 + 1 pixels. Cell 2
  // is in slot 1, at 5 + 11 = 16, and cell 0 in slot 4, at 5 + 44 = 49. The ink runs from 16 to
  // 58, which is 43 rows.
  const TGPBitmap out = Draw(column, {5, 5, 0, 0}, "x,2,9,-1,0", 4, 0, 1, false, 1);
  ExpectBlock(out, {5, 16, 10, 10}, CellARGB(2));
  ExpectBlock(out, {5, 49, 10, 10}, CellARGB(0));
  EXPECT_EQ(InkBounds(out), QRect(5, 16, 10, 43));
}

TEST_F(StripTest, CellSizeFollowsTheShapeOfThePicture) {
  struct Case {
    const char* name;
    QImage picture;
    int n;
    const char* indexes;
    QRect ink;
  };
  // A 40 x 40 picture counts as one whole cell although n is 4, so index 1 finds nothing to draw.
  // The 100 x 10 strip with n 10 has cells of 10 x 10, while with n 1 it is a single cell 100
  // wide.
  const Case cases[] = {
      {"square: one cell", Strip(1, 40, 40, true), 4, "0", {0, 0, 40, 40}},
      {"square: no second cell", Strip(1, 40, 40, true), 4, "1", {}},
      {"one component: whole picture", Strip(10, 10, 10, true), 1, "0", {0, 0, 80, 10}},  // clipped at 80
      {"empty list is cell 0", Strip(10, 10, 10, true), 10, "", {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGPBitmap out = Draw(TGPBitmap(c.picture), {0, 0, 0, 0}, c.indexes, c.n, 0, 0, true, 0);
    EXPECT_EQ(InkBounds(out), c.ink);
  }
  // The bounds would be the same for whichever single cell was drawn, so the colour is what
  // settles that an empty list means cell 0.
  EXPECT_EQ(Draw(strip_, {0, 0, 0, 0}, "", 10, 0, 0, true, 1).GetPixel(5, 5), CellARGB(0));
}

// For 0 to 8 the code is 3 * row + column, each counted near, centre, far. Align 4 centres the 20
// x 10 block in the 50 x 50 frame: 10 + (50 - 20) / 2 = 25 across and 10 + (50 - 10) / 2 = 30
// down. Align 8 gives 10 + 50 - 20 = 40 and 10 + 50 - 10 = 50. A code past 8, such as 12, acts as
// 0.
TEST_F(StripTest, AlignPlacesTheBlockInTheFrame) {
  struct Case {
    uint8_t align;
    TGPRectF rect;
    QPoint topLeft;
  };
  // Two cells side by side: a block of 20 x 10.
  const Case cases[] = {
      {0, {10, 10, 50, 50}, {10, 10}}, {4, {10, 10, 50, 50}, {25, 30}}, {8, {10, 10, 50, 50}, {40, 50}},
      {2, {10, 10, 50, 50}, {40, 10}}, {6, {10, 10, 50, 50}, {10, 50}}, {12, {10, 10, 50, 50}, {10, 10}},
      {4, {10, 10, 50, 0}, {25, 10}},  // no height: no vertical move
      {4, {10, 10, 0, 50}, {10, 30}},  // no width: no horizontal move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align));
    const TGPBitmap out = Draw(strip_, c.rect, "0,1", 10, c.align, 0, true, 1);
    EXPECT_EQ(InkBounds(out), QRect(c.topLeft, QSize(20, 10)));
  }
}

TEST_F(StripTest, DrawModeOneStretchesASingleCellToTheRect) {
  // The 10 x 10 cell fills the 20 x 30 rectangle without keeping its proportions. The colour is
  // checked up to the edges, so a neighbouring cell bleeding in while scaling would show.
  const TGPBitmap one = Draw(strip_, {5, 5, 20, 30}, "2", 10, 0, 0, true, 1);
  ExpectBlock(one, {5, 5, 20, 30}, CellARGB(2));
  EXPECT_EQ(InkBounds(one), QRect(5, 5, 20, 30));
  // Two cells or another mode keep the cell size.
  EXPECT_EQ(InkBounds(Draw(strip_, {5, 5, 20, 30}, "2,3", 10, 0, 0, true, 1)), QRect(5, 5, 20, 10));
  // Mode 0 places the cell at the rectangle's corner and ignores its size.
  EXPECT_EQ(InkBounds(Draw(strip_, {5, 5, 20, 30}, "2", 10, 0, 0, true, 0)), QRect(5, 5, 10, 10));
}

TEST_F(StripTest, DrawModeTwoStretchesThePictureLessItsBottomRow) {
  // The bottom row alone is blue, so any trace of it in the result is easy to see. Scaled from 30
  // to 60 rows, it would land at y 58 and 59.
  QImage picture(30, 30, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  for (int x = 0; x < 30; ++x) picture.setPixelColor(x, 29, Qt::blue);
  const TGPBitmap source(picture);
  // Blue must exceed 8 to count, which lets small rounding in the scaling pass but still catches a
  // visible blend with the blue row.
  const auto hasBlue = [](const TGPBitmap& b) {
    return !InkBounds(b, 1, [](TARGB p) { return (p & 0xFF) > 8; }).isEmpty();
  };

  const TGPBitmap two = Draw(source, {0, 0, 60, 60}, "0", 1, 4, 0, true, 2);
  EXPECT_EQ(InkBounds(two), QRect(0, 0, 60, 60));
  // Row 59 is the last one drawn: it must be pure red, so the shortened picture really fills the
  // rectangle to its end.
  EXPECT_EQ(two.GetPixel(30, 59), MakeARGB(255, 255, 0, 0));
  EXPECT_FALSE(hasBlue(two));
  // The counter-check: it proves that hasBlue can find the row when the row is drawn, so the check
  // above is not passing for want of detection.
  EXPECT_TRUE(hasBlue(Draw(source, {0, 0, 60, 60}, "0", 1, 4, 0, true, 1)));  // mode 1 shows the whole picture
}

// Separations, sizes and component counts at the ends of the int range: the
// cells land where exact arithmetic puts them, or off the picture.
TEST_F(StripTest, HostileSizesAndCountsAreReckonedWide) {
  // The minimum is written as -max - 1 because the literal 2147483648 does not fit an int.
  const int max = 2147483647, min = -max - 1;
  struct Case {
    const char* name;
    QImage picture;
    TGPRectF rect;
    const char* indexes;
    int n;
    uint8_t align;
    int separation;
    bool horizontal;
    QRect ink;
    int cell;  // the colour of the ink
  };
  const QImage row = Strip(10, 10, 10, true), column = Strip(4, 10, 10, false), square = Strip(1, 10, 10, true);
  // The far cells must not wrap back into view. Right-aligned, three cells and two separations are
  // wider than an int holds, yet the block ends at 80, so cell 2 lies at 70. With the lowest
  // separation the block is 20 + min high and its top is 80 - 20 - min = 60 - min; the second cell
  // comes 10 + min further on, at 70, and the first is far below the target.
  const Case cases[] = {
      {"second cell beyond the range", row, {0, 0, 0, 0}, "0,1", 10, 0, max, true, {0, 0, 10, 10}, 0},
      {"right-aligned block wider than an int", row, {0, 0, 80, 10}, "0,1,2", 10, 2, max, true, {70, 0, 10, 10}, 2},
      {"bottom-aligned, the lowest separation", column, {0, 0, 10, 80}, "0,1", 4, 6, min, false, {0, 70, 10, 10}, 1},
      {"one cell stretched wider than the range", row, {0, 0, 3e9f, 10}, "3", 10, 0, 0, true, {0, 0, 80, 10}, 3},
      {"a cell of a square picture far below it", square, {0, 0, 0, 0}, "2147483646", max, 0, 0, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGPBitmap out = Draw(TGPBitmap(c.picture), c.rect, c.indexes, c.n, c.align, c.separation, c.horizontal, 1);
    EXPECT_EQ(InkBounds(out), c.ink);
    // For an empty ink rectangle the cell number has no meaning, so the colour check is left out.
    if (!c.ink.isEmpty()) ExpectBlock(out, c.ink, CellARGB(c.cell));
  }
}

TEST_F(StripTest, ImageAttributesApplyToTheCells) {
  // Each colour channel becomes 1 - value: the diagonal gives -value and row 4 is the constant
  // that is added. Cell 1, (20, 235, 100), turns into (235, 20, 155).
  TColorMatrix invert;
  for (int i = 0; i < 3; ++i) {
    invert.m[i][i] = -1;
    invert.m[4][i] = 1;
  }
  // Alpha is passed on unchanged, so the inverted cells stay opaque.
  invert.m[3][3] = 1;
  TGPImageAttributes attributes;
  attributes.SetColorMatrix(invert);
  const TGPBitmap out = Draw(strip_, {0, 0, 0, 0}, "1,2", 10, 0, 0, true, 1, &attributes);
  EXPECT_EQ(out.GetPixel(3, 3), MakeARGB(255, 255 - 20, 20, 155));
  // x 13 lies in the second cell drawn, which shows that the attributes reach the later cells of a
  // list as well as the first.
  EXPECT_EQ(out.GetPixel(13, 3), MakeARGB(255, 255 - 40, 40, 155));
}

TEST_F(StripTest, NothingWithoutGraphicsPictureOrComponents) {
  // A component count of 0 leaves no cell size to work out, and nothing is drawn.
  EXPECT_TRUE(InkBounds(Draw(strip_, {0, 0, 0, 0}, "0", 0, 0, 0, true, 1)).isEmpty());
  TGPBitmap target(10, 10);
  TGPGraphics g(target);
  DrawStrip(&g, nullptr, {0, 0, 0, 0}, "0", 1, 0, 0, true, 1, nullptr);
  // Without graphics there is no pixel to examine; the call only has to return.
  DrawStrip(nullptr, &strip_, {0, 0, 0, 0}, "0", 1, 0, 0, true, 1, nullptr);
  DrawStripFromFile(&g, "/no/such/strip.png", {0, 0, 0, 0}, "0", 1, 0, 0, true, 1, nullptr);
  EXPECT_TRUE(InkBounds(target).isEmpty());
}

TEST(StripFromFile, DrawsTheFileAndFollowsItsChanges) {
  TempDir dir;
  const std::string file = dir / "digits.png";
  ASSERT_TRUE(Strip(10, 10, 10, true).save(QString::fromStdString(file)));
  // Each call draws on a new target, so the pixel returned comes from that draw alone.
  const auto draw = [&] {
    TGPBitmap target(40, 20);
    TGPGraphics g(target);
    DrawStripFromFile(&g, file, {0, 0, 0, 0}, "4", 10, 0, 0, true, 1, nullptr);
    return target.GetPixel(5, 5);
  };
  EXPECT_EQ(draw(), CellARGB(4));

  QImage changed = Strip(10, 10, 10, true).mirrored(true, false);  // cell 4 now shows cell 5's colour
  ASSERT_TRUE(changed.save(QString::fromStdString(file)));
  // Two saves in quick succession may carry the same file time. Moving it two seconds ahead makes
  // the change visible even where file times are coarse.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  EXPECT_EQ(draw(), CellARGB(5));
}

// --- Text ---

namespace {

class TextTest : public testing::Test {
 protected:
  // g_LangName is global and the font fallback test overwrites it. TearDown also runs after a
  // failed ASSERT, so the other tests get their language back in either case.
  void SetUp() override { savedLang_ = g_LangName; }
  void TearDown() override { g_LangName = savedLang_; }

  static TGPBitmap Draw(const std::string& text, TGPRectF rect, const std::string& spec, uint8_t align = 0,
                        bool strikeOut = false) {
    TGPBitmap target(200, 120);
    TGPGraphics g(target);
    DrawItemText(&g, text, rect, spec, align, strikeOut);
    return target;
  }

  std::string savedLang_;
};

bool SameImage(const TGPBitmap& a, const TGPBitmap& b) { return a.Image() == b.Image(); }

// The fields are face, size, colour and four style switches, of which the first is bold and the
// last strike-out.
constexpr const char* Red20 = "Arial/20/clRed/0/0/0/0";

}  // namespace

TEST_F(TextTest, SevenFieldsDrawAntiAliasedOpaqueColouredText) {
  const TGPBitmap bold = Draw("Hello", {10, 10, 180, 60}, "Arial/12/clRed/1/0/0/0");
  const QRect ink = InkBounds(bold);
  ASSERT_FALSE(ink.isEmpty());
  // Opaque pixels show the exact text colour, while partly transparent ones show that the edges
  // are smoothed. The test needs at least one of each.
  bool opaqueRed = false, partial = false;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x) {
      const TARGB p = bold.GetPixel(x, y);
      if (p >> 24 == 255) opaqueRed |= (p & 0xFFFFFF) == 0xFF0000;
      partial |= (p >> 24) > 0 && (p >> 24) < 255;
    }
  EXPECT_TRUE(opaqueRed);
  EXPECT_TRUE(partial);
  EXPECT_LE(ink.height(), 14);
  const QRect regular = InkBounds(Draw("Hello", {10, 10, 180, 60}, "Arial/12/clRed/0/0/0/0"));
  EXPECT_GT(ink.width(), regular.width());
}

TEST_F(TextTest, ShortOrUnreadableSpecsAndBlankTextDrawNothing) {
  // All seven fields must be there, and the size must be a whole number from 1 to 1000. 1001 is
  // the first size refused; FontSpecFieldsAndDefaults shows that 1000 is taken.
  const char* const specs[] = {"Arial/12",
                               "Arial/12/clRed/0/0/0",
                               "Arial/12.5/clRed/0/0/0/0",
                               "Arial/x/clRed/0/0/0/0",
                               "Arial/0/clRed/0/0/0/0",
                               "Arial/1001/clRed/0/0/0/0",
                               "Arial/2147483647/clRed/0/0/0/0"};
  for (const char* spec : specs) {
    SCOPED_TRACE(spec);
    EXPECT_TRUE(InkBounds(Draw("Hello", {0, 0, 200, 100}, spec)).isEmpty());
  }
  EXPECT_TRUE(InkBounds(Draw(" \t\r\n", {0, 0, 200, 100}, Red20)).isEmpty());
  DrawItemText(nullptr, "Hello", {0, 0, 10, 10}, Red20, 0, false);
}

TEST_F(TextTest, BlankSpecIsTheDefaultSpec) {
  const TGPBitmap blank = Draw("Hello", {5, 5, 190, 100}, "  ");
  ASSERT_FALSE(InkBounds(blank).isEmpty());
  EXPECT_TRUE(SameImage(blank, Draw("Hello", {5, 5, 190, 100}, DefaultFontSpec)));
  // clWindow's low bytes: almost black, seen in the most opaque pixel of the
  // anti-aliased (unhinted) text.
  TARGB darkest = 0;
  for (int y = 0; y < blank.GetHeight(); ++y)
    for (int x = 0; x < blank.GetWidth(); ++x)
      if (blank.GetPixel(x, y) >> 24 > darkest >> 24) darkest = blank.GetPixel(x, y);
  EXPECT_GT(darkest >> 24, 160u);
  // An empty spec parses to red 5 with green and blue 0. The margin of 2 allows for rounding at
  // partial alpha, whereas channels that are 0 have to stay exactly 0.
  EXPECT_NEAR(int(darkest >> 16 & 0xFF), 5, 2);
  EXPECT_EQ(darkest & 0xFFFF, 0u);
}

TEST_F(TextTest, AlignmentInsideARect) {
  struct Case {
    uint8_t align;
    int column, row;  // 0 near, 1 centre, 2 far
  };
  // The codes are the strips' own, 3 * row + column: 3 is the left of the middle row, 8 the lower
  // right corner, and 12 again acts as 0.
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 0, 1}, {4, 1, 1}, {8, 2, 2}, {12, 0, 0}};
  const QRectF rect(20, 10, 160, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align));
    const QRect ink = InkBounds(Draw("HH", {20, 10, 160, 100}, Red20, c.align));
    ASSERT_FALSE(ink.isEmpty());
    if (c.column == 0) { EXPECT_LE(ink.left() - rect.left(), 4); }
    if (c.column == 1) { EXPECT_NEAR(ink.center().x(), rect.center().x(), 3); }
    // rect.right() is the edge at 180, but ink.right() is the last inked pixel, 179 at most, so
    // text touching the edge gives 1. The margins in these checks leave room for the space a font
    // keeps around its glyphs.
    if (c.column == 2) { EXPECT_LE(rect.right() - ink.right(), 5); }
    if (c.row == 0) { EXPECT_LE(ink.top() - rect.top(), 8); }
    if (c.row == 1) { EXPECT_NEAR(ink.center().y(), rect.center().y(), 5); }
    if (c.row == 2) { EXPECT_LE(rect.bottom() - ink.bottom(), 8); }
    EXPECT_GE(ink.top(), rect.top());
    EXPECT_LE(ink.bottom(), rect.bottom());
  }
}

TEST_F(TextTest, AlignmentRelativeToAPoint) {
  // A rectangle without width and height is a point from which the text is hung: align 0 puts it
  // to the right and below, 8 to the left and above, 4 centres it on the point.
  struct Case {
    uint8_t align;
    int column, row;
  };
  const Case cases[] = {{0, 0, 0}, {4, 1, 1}, {8, 2, 2}, {2, 2, 0}, {6, 0, 2}};
  const QPoint at(100, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.align));
    const QRect ink = InkBounds(Draw("HH", {100, 60, 0, 0}, Red20, c.align));
    ASSERT_FALSE(ink.isEmpty());
    if (c.column == 0) { EXPECT_TRUE(ink.left() >= at.x() && ink.left() <= at.x() + 4) << ink.left(); }
    if (c.column == 1) { EXPECT_NEAR(ink.center().x(), at.x(), 3); }
    // Strictly less, because text that ends at x 100 has 99 as its last pixel.
    if (c.column == 2) { EXPECT_TRUE(ink.right() < at.x() && ink.right() >= at.x() - 5) << ink.right(); }
    if (c.row == 0) { EXPECT_TRUE(ink.top() >= at.y() && ink.top() <= at.y() + 8) << ink.top(); }
    if (c.row == 1) { EXPECT_NEAR(ink.center().y(), at.y(), 5); }
    if (c.row == 2) { EXPECT_TRUE(ink.bottom() < at.y() && ink.bottom() >= at.y() - 10) << ink.bottom(); }
  }
}

TEST_F(TextTest, RectWrapsAndClipsAndPointBreaksOnlyAtLineBreaks) {
  // The ink height of one line is the yardstick for the checks below, so they hold whatever the
  // font's real height is.
  const int oneLine = InkBounds(Draw("Hx", {0, 0, 200, 100}, Red20)).height();
  EXPECT_GT(InkBounds(Draw("Hx Hx Hx Hx", {0, 0, 60, 100}, Red20)).height(), 2 * oneLine);
  // There is no space to break at, so the word itself must be split to stay inside the 60 pixels.
  const QRect longWord = InkBounds(Draw("HxHxHxHxHx", {0, 0, 60, 100}, Red20));
  EXPECT_GT(longWord.height(), 2 * oneLine);
  EXPECT_LT(longWord.right(), 60);
  // Text of size 40 does not fit 20 rows. Ink reaching at least row 10 shows that it is cut at the
  // frame rather than dropped.
  const QRect clipped = InkBounds(Draw("Hx", {0, 0, 200, 20}, "Arial/40/clRed/0/0/0/0"));
  EXPECT_GE(clipped.bottom(), 10);
  EXPECT_LE(clipped.bottom(), 19);
  // The same words that wrapped above stay on one line here, as a point gives no width to wrap at.
  EXPECT_LT(InkBounds(Draw("Hx Hx Hx Hx", {0, 0, 0, 0}, Red20)).height(), 2 * oneLine);
  for (const char* breaks : {"Hx\r\nHx", "Hx\rHx", "Hx\nHx"}) {
    const QRect ink = InkBounds(Draw(breaks, {0, 0, 0, 0}, Red20));
    // More than one and a half lines high means a second line exists. The width check adds that
    // the parts are not also set side by side.
    EXPECT_GT(ink.height(), oneLine * 3 / 2);
    EXPECT_LT(ink.width(), InkBounds(Draw("Hx Hx", {0, 0, 0, 0}, Red20)).width());
  }
}

TEST_F(TextTest, AngleRotatesAboutThePanelOriginForThatTextAlone) {
  TGPBitmap target(200, 120);
  TGPGraphics g(target);
  // A quarter turn about (0, 0) takes (x, y) to (-y, x), so (50, -100) becomes (100, 50).
  DrawItemText(&g, "HHHH", {50, -100, 0, 0}, "Arial/20/clRed/0/0/0/0/90", 0, false);
  const QRect rotated = InkBounds(target);
  ASSERT_FALSE(rotated.isEmpty());
  // The text's origin lands at (100, 50); its lines run down, their tops face right.
  EXPECT_LE(rotated.right(), 100);
  EXPECT_GE(rotated.right(), 90);
  EXPECT_GE(rotated.top(), 50);
  EXPECT_LE(rotated.top(), 54);
  EXPECT_GT(rotated.height(), 2 * rotated.width());

  // The same graphics is used on purpose. Had the rotation stayed on it, this text would run down
  // to the left of x 0, outside the target, and the bounds would not reach the left edge.
  DrawItemText(&g, "HHHH", {0, 0, 0, 0}, Red20, 0, false);  // drawn afterwards: unrotated
  const QRect both = InkBounds(target);
  EXPECT_LE(both.left(), 2);
  EXPECT_LE(both.top(), 8);
}

TEST_F(TextTest, ShadowIsOffsetAndTextAlphaApplies) {
  // After the seven basic fields come angle, text alpha, shadow switch, shadow offsets across and
  // down, shadow colour, shadow alpha and render hint.
  const TGPBitmap shadowed = Draw("HH", {10, 10, 0, 0}, "Arial/30/clWhite/0/0/0/0/0/255/1/4/3/clBlack/255/1");
  // White text and black shadow are told apart by the blue byte. The alpha limit of 250 leaves out
  // smoothed edge pixels, whose colour would blur the measurement.
  const QRect text = InkBounds(shadowed, 250, [](TARGB p) { return (p & 0xFF) > 240; });
  const QRect shadow = InkBounds(shadowed, 250, [](TARGB p) { return (p & 0xFF) < 15; });
  ASSERT_FALSE(text.isEmpty());
  ASSERT_FALSE(shadow.isEmpty());
  // The right and bottom edges are compared because there the shadow, moved by 4 and 3, comes out
  // from under the text.
  EXPECT_NEAR(shadow.right() - text.right(), 4, 1);
  EXPECT_NEAR(shadow.bottom() - text.bottom(), 3, 1);

  const TGPBitmap faint = Draw("HH", {10, 10, 0, 0}, "Arial/30/clRed/0/0/0/0/0/128");
  const QRect ink = InkBounds(faint);
  // Pixels wholly inside a stroke carry the spec's full alpha, so the highest alpha found is the
  // one asked for.
  int maxAlpha = 0;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x) maxAlpha = std::max(maxAlpha, int(faint.GetPixel(x, y) >> 24));
  EXPECT_NEAR(maxAlpha, 128, 1);

  const TGPBitmap faintShadow = Draw("HH", {10, 10, 0, 0}, "Arial/30/clWhite/0/0/0/0/0/0/1/20/0/clBlue/100");
  EXPECT_TRUE(InkBounds(faintShadow, 101).isEmpty());  // the text itself is invisible, the shadow at 100
  // The limits 101 and 99 enclose the shadow's alpha of 100. It is not multiplied by the text's
  // alpha, which is 0 here.
  EXPECT_FALSE(InkBounds(faintShadow, 99).isEmpty());
}

TEST_F(TextTest, StrikeOutArgumentAddsTheLine) {
  const TGPBitmap plain = Draw("H H", {10, 10, 0, 0}, Red20);
  const TGPBitmap struck = Draw("H H", {10, 10, 0, 0}, Red20, 0, true);
  EXPECT_FALSE(SameImage(plain, struck));
  // The argument and the seventh field of the spec must give the very same image.
  EXPECT_TRUE(SameImage(struck, Draw("H H", {10, 10, 0, 0}, "Arial/20/clRed/0/0/0/1")));
}

TEST_F(TextTest, FontSpecFieldsAndDefaults) {
  TFontSpec s;
  ASSERT_TRUE(ParseFontSpec("Arial/12/clRed/1/1/1/1", s));
  EXPECT_EQ(s.Face, "Arial");
  EXPECT_EQ(s.Size, 12);
  EXPECT_EQ(s.Color, MakeARGB(255, 255, 0, 0));
  EXPECT_EQ(s.Style, FontStyleBold | FontStyleItalic | FontStyleUnderline | FontStyleStrikeout);
  EXPECT_EQ(s.Angle, 0);
  EXPECT_FALSE(s.Shadow);
  EXPECT_EQ(s.RenderHint, 1);

  // An unreadable optional field takes its default without failing the spec: angle "x" becomes 0
  // and alpha "y" 255. Shadow fields left out give offsets of 0.5 and black at alpha 200.
  ASSERT_TRUE(ParseFontSpec("Arial/12/nonsense/0/0/0/0/x/y/1", s));
  EXPECT_EQ(s.Color, MakeARGB(255, 8, 0, 0));  // clWindowText's low bytes
  EXPECT_EQ(s.Angle, 0);
  EXPECT_TRUE(s.Shadow);
  EXPECT_EQ(s.ShadowDX, 0.5f);
  EXPECT_EQ(s.ShadowDY, 0.5f);
  EXPECT_EQ(s.ShadowColor, MakeARGB(200, 0, 0, 0));
  EXPECT_EQ(s.RenderHint, 1);

  // A $ colour holds blue in its high byte, so $FF0000 is blue. Each shadow field falls back by
  // itself: "a" gives 0.5 while -2 is kept. The unreadable shadow colour becomes red 8, not the
  // black used when the field is absent.
  ASSERT_TRUE(ParseFontSpec("Arial/12/$FF0000/0/0/0/0/45/77/1/a/-2/bad/b/z", s));
  EXPECT_EQ(s.Color, MakeARGB(77, 0, 0, 255));
  EXPECT_EQ(s.Angle, 45);
  EXPECT_EQ(s.ShadowDX, 0.5f);
  EXPECT_EQ(s.ShadowDY, -2.0f);
  EXPECT_EQ(s.ShadowColor, MakeARGB(200, 8, 0, 0));
  EXPECT_EQ(s.RenderHint, 1);

  ASSERT_TRUE(ParseFontSpec("Arial/12/clRed/0/0/0/0/0/255/0/3/3/clBlue/10/2", s));
  EXPECT_FALSE(s.Shadow);
  EXPECT_EQ(s.ShadowDX, 0.5f);  // read only with the shadow on
  // The render hint is read even when the shadow is off.
  EXPECT_EQ(s.RenderHint, 2);

  ASSERT_TRUE(ParseFontSpec("Arial/1000/clRed/0/0/0/0/0/255/1/1e300/-1e300", s));
  EXPECT_EQ(s.Size, 1000);
  EXPECT_EQ(s.ShadowDX, 1e6f);  // offsets kept to the coordinate range
  EXPECT_EQ(s.ShadowDY, -1e6f);

  // A refused spec leaves the caller's value as it was, here the size of 99.
  TFontSpec untouched;
  untouched.Size = 99;
  EXPECT_FALSE(ParseFontSpec("Arial/12/clRed", untouched));
  EXPECT_EQ(untouched.Size, 99);
  ASSERT_TRUE(ParseFontSpec("", s));
  EXPECT_EQ(s.Face, "Arial");
  EXPECT_EQ(s.Size, 11);
  EXPECT_EQ(s.Color, MakeARGB(255, 5, 0, 0));
}

TEST_F(TextTest, FaceThatIsNotInstalledFallsBackByLanguage) {
  struct Case {
    const char* lang;
    std::string face, expected;
  };
  // The language is compared as a whole: "chinese traditional" does not get the face that
  // "chinese" does. Faces are matched without regard to case, and one that is accepted keeps the
  // spelling of the spec.
  const Case cases[] = {
      {"chinese", "No Such Face", "宋体"},
      {"chinese traditional", "No Such Face", "Arial"},
      {"english", "No Such Face", "Arial"},
      {"chinese", "DejaVu Sans", "DejaVu Sans"},
      {"english", "times new roman", "times new roman"},
      {"english", "黑体", "黑体"},
  };
  for (const Case& c : cases) {
    // The face names are held as GBK bytes and converted so that a failure message can be read.
    SCOPED_TRACE(std::string(c.lang) + " " + GbkToUtf8(c.face));
    g_LangName = c.lang;
    TFontSpec s;
    ASSERT_TRUE(ParseFontSpec(c.face + "/12/clRed/0/0/0/0", s));
    EXPECT_EQ(s.Face, c.expected);
  }
  // A fallback face draws.
  g_LangName = "chinese";
  EXPECT_FALSE(InkBounds(Draw("Hi 中文", {0, 0, 200, 100}, "No Such Face/16/clRed/0/0/0/0")).isEmpty());
}
