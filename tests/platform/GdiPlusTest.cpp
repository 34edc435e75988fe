/*
 * Draws into small bitmaps through TGPGraphics and reads the pixels back with GetPixel, so clips,
 * rotation, shapes, pictures, colour matrices and text are judged by what reached the raster.
 * Expected places are worked out from the geometry, with a tolerance where edges or colour
 * rounding may differ. The file tests save pictures to a temporary folder and load them through
 * TGPBitmap, whose cache outlives a single test; the ones that depend on its content clear it
 * first. The last test compares repeated text drawings with first drawings made on fresh threads.
 */
#include "platform/gdiplus/GdiPlus.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "platform/rtl/Text.h"
#include "platform/rtl/Types.h"
#include "tests/TestSupport.h"

using namespace gdiplus;

namespace {

// Format_ARGB32 holds straight alpha, so a translucent colour arrives unmultiplied and the bitmap
// has to convert it. A new QImage has undefined pixels until fill() sets them.
QImage Filled(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(c);
  return image;
}

// A failed ASSERT leaves only this helper, not the test that called it. The name is read as UTF-8.
void SavePng(const QImage& image, const std::string& fileName) {
  ASSERT_TRUE(image.save(QString::fromStdString(fileName), "PNG"));
}

// The smallest rectangle (edges included) of the pixels that are not fully
// transparent; Right < Left when there are none.
struct TInk {
  int Left, Top, Right, Bottom;
  bool Partial;  // some pixel is neither clear nor opaque
};
TInk Inked(const TGPBitmap& b) {
  // The edges start beyond the opposite sides, so the first pixel with ink replaces all four. With
  // no ink Right stays -1, which is what the test for points outside the raster looks at.
  TInk ink{b.GetWidth(), b.GetHeight(), -1, -1, false};
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) {
      // Pixels are ARGB with alpha in the top byte, so this is 0 for clear and 255 for opaque.
      const TARGB alpha = b.GetPixel(x, y) >> 24;
      if (alpha == 0) continue;
      ink.Left = std::min(ink.Left, x);
      ink.Top = std::min(ink.Top, y);
      ink.Right = std::max(ink.Right, x);
      ink.Bottom = std::max(ink.Bottom, y);
      if (alpha != 255) ink.Partial = true;
    }
  return ink;
}

}  // namespace

TEST(GdiPlusBitmap, StartsTransparentAndReadsStraightAlpha) {
  TGPBitmap blank(3, 2);
  EXPECT_EQ(blank.GetPixel(2, 1), 0u);
  EXPECT_EQ(blank.Image().format(), QImage::Format_ARGB32_Premultiplied);

  TGPBitmap half(Filled(2, 2, QColor(200, 100, 50, 128)));
  EXPECT_EQ(half.Image().format(), QImage::Format_ARGB32_Premultiplied);
  const TARGB p = half.GetPixel(1, 1);
  EXPECT_EQ(p >> 24, 128u);
  // The picture is stored premultiplied, which costs a little precision: 200 * 128 / 255 is kept
  // as 100, and 100 * 255 / 128 gives back 199. Hence the tolerance of 1.
  EXPECT_NEAR(int(p >> 16 & 0xFF), 200, 1);
  EXPECT_NEAR(int(p >> 8 & 0xFF), 100, 1);
  EXPECT_NEAR(int(p & 0xFF), 50, 1);
  // Column 5 of a picture 2 wide: reading outside gives clear black and does not touch other
  // memory.
  EXPECT_EQ(half.GetPixel(5, 0), 0u);  // outside
}

TEST(GdiPlusGraphics, ClearFillsEveryPixelIgnoringTheRotation) {
  TGPBitmap target(4, 4);
  TGPGraphics g(target);
  // Were the fill turned with the world, a 4 x 4 square at 45 degrees about the corner would leave
  // part of the target uncovered.
  g.RotateTransform(45);
  g.Clear(MakeARGB(255, 1, 2, 3));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(target.GetPixel(x, y), MakeARGB(255, 1, 2, 3));
}

TEST(GdiPlusGraphics, TheClipBoundsClearingPicturesAndText) {
  TGPBitmap target(40, 20);
  const TGPBitmap red(Filled(40, 20, Qt::red));
  const TGPFont font("Arial", 14, 0);
  TGPGraphics g(target);
  // The clip covers columns 10 to 19 over the full height. Everything below is drawn under it: the
  // blue clearing, the red picture over the upper half and the green text in the lower half.
  g.SetClip({10, 0, 10, 20});
  g.Clear(MakeARGB(255, 0, 0, 255));
  g.DrawImage(red, {0, 0, 20, 10}, {0, 0, 20, 10});
  g.DrawString("WWWW", font, {22, 0, 18, 20}, {}, MakeARGB(255, 255, 255, 255));  // wholly outside
  g.DrawString("WWWW", font, {0, 10, 40, 10}, {}, MakeARGB(255, 0, 255, 0));      // crosses it
  const auto alpha = [&](int x, int y) { return target.GetPixel(x, y) >> 24; };
  // Clear keeps to the clip as well, so column 9 was never painted.
  EXPECT_EQ(alpha(9, 15), 0u);
  EXPECT_EQ(target.GetPixel(10, 0), MakeARGB(255, 255, 0, 0));
  EXPECT_EQ(target.GetPixel(19, 5), MakeARGB(255, 255, 0, 0));
  EXPECT_EQ(alpha(20, 5), 0u);
  int inked = 0, outside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inClip = x >= 10 && x < 20;
      // Only the text has any green: the clearing is pure blue and the picture pure red. A set
      // green byte in the lower half therefore proves that some of the crossing text was drawn.
      if (inClip && y >= 10 && (target.GetPixel(x, y) & 0xFF00) != 0) ++inked;
      if (!inClip && alpha(x, y) != 0) ++outside;
    }
  EXPECT_GT(inked, 0);
  EXPECT_EQ(outside, 0);
}

TEST(GdiPlusGraphics, IsVisibleMeetsTheTargetTheClipAndTheRotation) {
  TGPBitmap target(40, 20);
  TGPGraphics g(target);
  struct Case {
    TGPRectF rect;
    bool visible;
  } unclipped[] = {{{39, 19, 5, 5}, true},  {{40, 0, 5, 5}, false}, {{-5, -5, 5, 5}, false},
                   {{-5, -5, 6, 6}, true},  {{10, 10, 0, 5}, false}, {{0, 100, 40, 5}, false}};
  for (const Case& c : unclipped)
    EXPECT_EQ(g.IsVisible(c.rect), c.visible) << c.rect.X << "," << c.rect.Y << " " << c.rect.Width;
  // With the clip on columns 10 to 19, a rectangle that ends at 10 or starts at 20 only touches it
  // and counts as hidden.
  g.SetClip({10, 0, 10, 20});
  EXPECT_FALSE(g.IsVisible({0, 0, 10, 20}));
  EXPECT_TRUE(g.IsVisible({19, 0, 5, 5}));
  EXPECT_FALSE(g.IsVisible({20, 0, 5, 5}));
  // Resetting and turning the world leave the clip where it was: the rectangle that lands on
  // columns 0 to 4 is still refused.
  g.ResetTransform();
  g.RotateTransform(90);  // (x, y) lands at (-y, x)
  EXPECT_TRUE(g.IsVisible({5, -20, 5, 5}));   // lands at (15..20, 5..10), inside the clip
  EXPECT_FALSE(g.IsVisible({5, -5, 5, 5}));   // lands at (0..5, 5..10), left of it
  EXPECT_FALSE(g.IsVisible({-20, 5, 5, 5}));  // lands above the target
}

// Text drawn from a point under a clip is, inside the clip, what it is
// without one: a glyph reaching past the text's box into the clip is kept.
TEST(GdiPlusGraphics, TextFromAPointUnderAClipKeepsEveryPixelInsideIt) {
  // A large italic f leans out of its own advance width, which gives ink outside the measured box
  // of the text.
  const TGPFont font("Times New Roman", 60, FontStyleItalic);
  // A null clip means none. The graphics object is local, so it is gone before the caller reads
  // the pixels of the bitmap it gets.
  const auto draw = [&](const TGPRectF* clip) {
    auto target = std::make_unique<TGPBitmap>(160, 100);
    TGPGraphics g(*target);
    if (clip) g.SetClip(*clip);
    g.DrawString("fWf", font, 30, 10, {}, MakeARGB(255, 0, 0, 0));
    return target;
  };
  const auto whole = draw(nullptr);
  // Collects the bounds of all inked pixels. QRect counts its edges as inside, so right() and
  // bottom() are the last column and row with ink.
  QRect ink;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 160; ++x)
      if (whole->GetPixel(x, y) >> 24) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  // The first four clips leave just one column or row of ink at each side: first column, last
  // column, top row, bottom row. The fifth ends one pixel before the ink, so everything must stay
  // clear.
  const TGPRectF clips[] = {{0, 0, float(ink.left()) + 1, 100},  {float(ink.right()), 0, 160, 100},
                            {0, 0, 160, float(ink.top()) + 1},   {0, float(ink.bottom()), 160, 100},
                            {0, 0, float(ink.left()) - 1, 100}};
  for (const TGPRectF& clip : clips) {
    SCOPED_TRACE(std::to_string(clip.X) + "," + std::to_string(clip.Y));
    const auto clipped = draw(&clip);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 160; ++x) {
        const bool inClip = x >= clip.X && x < clip.X + clip.Width && y >= clip.Y && y < clip.Y + clip.Height;
        // ASSERT stops at the first wrong pixel; otherwise one shifted glyph would report
        // thousands of them.
        ASSERT_EQ(clipped->GetPixel(x, y), inClip ? whole->GetPixel(x, y) : 0u) << x << "," << y;
      }
  }
}

TEST(GdiPlusGraphics, RotationTurnsTheWorldClockwiseAboutTheOrigin) {
  // A 2 x 2 red square at (10, -30) with the world turned 90 degrees lands at
  // (-y, x): the columns 28..29 and rows 10..11 (the square turns with it).
  TGPBitmap target(40, 40);
  const TGPBitmap red(Filled(2, 2, Qt::red));
  TGPGraphics g(target);
  g.RotateTransform(90);
  g.DrawImage(red, {10, -30, 2, 2}, {0, 0, 2, 2});
  // Without the reset the second square would be turned as well and land on columns -2 and -1, off
  // the target.
  g.ResetTransform();
  g.DrawImage(red, {0, 0, 2, 2}, {0, 0, 2, 2});
  EXPECT_EQ(target.GetPixel(28, 10) >> 24, 255u);
  EXPECT_EQ(target.GetPixel(29, 11) >> 24, 255u);
  EXPECT_EQ(target.GetPixel(27, 10) >> 24, 0u);
  EXPECT_EQ(target.GetPixel(28, 12) >> 24, 0u);
  EXPECT_EQ(target.GetPixel(0, 0) >> 24, 255u);  // after the reset: unrotated
}

TEST(GdiPlusGraphics, HighQualityScalingAveragesTheSourceWhenShrinking) {
  // Black and white columns shrunk to one pixel give grey with high quality.
  QImage stripes(8, 1, QImage::Format_ARGB32);
  // Even columns are black and odd ones white, so their mean is about 128, while picking a single
  // column would give 0 or 255. The bounds of 90 and 165 leave room for the weights of the filter.
  for (int x = 0; x < 8; ++x) stripes.setPixelColor(x, 0, x % 2 ? Qt::white : Qt::black);
  const TGPBitmap source(stripes);
  TGPBitmap target(1, 1);
  TGPGraphics g(target);
  g.SetInterpolationMode(TInterpolationMode::HighQualityBilinear);
  g.DrawImage(source, {0, 0, 1, 1}, {0, 0, 8, 1});
  const int red = target.GetPixel(0, 0) >> 16 & 0xFF;
  EXPECT_GT(red, 90);
  EXPECT_LT(red, 165);
}

TEST(GdiPlusShapes, AliasedShapesCoverThePixelsInsideThem) {
  constexpr TARGB red = MakeARGB(255, 255, 0, 0);
  // A right angle at (10, 10); the long side is the line x + y = 50, so (30, 30) lies beyond it
  // and (20, 18) well within.
  const TGPPointF triangle[] = {{10, 10}, {40, 10}, {10, 40}};
  struct Case {
    const char* name;
    std::function<void(TGPGraphics&)> draw;
    // The last column and row are included here, as in TInk, so a line from x = 10 to 50 has 49 as
    // its right edge.
    std::array<int, 4> area;  // left, top, right, bottom
    // Points inside must have exactly the drawing colour and points outside must be untouched.
    // They are chosen away from slanted edges, where the rasteriser may decide either way.
    std::vector<TPoint> inside, outside;
  };
  // A pen straddles its line: width 4 on y = 20 covers rows 18 to 21, and width 2 on x = 30 covers
  // columns 29 and 30. The vertical line is drawn upwards, which must not change the result.
  const Case cases[] = {
      {"horizontal line", [](TGPGraphics& g) { g.DrawLine({red, 4}, 10, 20, 50, 20); }, {10, 18, 49, 21},
       {{10, 18}, {49, 21}, {30, 20}}, {{9, 20}, {50, 20}, {30, 17}, {30, 22}}},
      {"vertical line", [](TGPGraphics& g) { g.DrawLine({red, 2}, 30, 45, 30, 5); }, {29, 5, 30, 44},
       {{29, 5}, {30, 44}}, {{28, 20}, {31, 20}, {30, 4}, {30, 45}}},
      {"triangle", [&](TGPGraphics& g) { g.FillPolygon(red, triangle, 3); }, {10, 10, 39, 39},
       {{10, 10}, {38, 10}, {10, 38}, {20, 18}}, {{30, 30}, {25, 26}, {9, 20}, {20, 9}}},
      {"ellipse", [](TGPGraphics& g) { g.FillEllipse(red, 10, 10, 40, 20); }, {10, 10, 49, 29},
       {{30, 20}, {11, 20}, {48, 19}, {30, 12}, {30, 28}},
       {{11, 11}, {48, 28}, {11, 28}, {30, 8}, {30, 31}, {8, 20}, {51, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGPBitmap target(60, 60);
    {
      // The inner block ends the graphics object before the pixels are read.
      TGPGraphics g(target);
      c.draw(g);
    }
    const TInk ink = Inked(target);
    // Edges within a pixel: the rasteriser has its own rule for pixels the edge halves.
    const std::array<int, 4> inked{ink.Left, ink.Top, ink.Right, ink.Bottom};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(inked[i], c.area[i], 1) << "edge " << i;
    // Without a smoothing mode each pixel is painted in full or not at all.
    EXPECT_FALSE(ink.Partial);
    for (const TPoint& p : c.inside) EXPECT_EQ(target.GetPixel(p.X, p.Y), red) << p.X << "," << p.Y;
    for (const TPoint& p : c.outside) EXPECT_EQ(target.GetPixel(p.X, p.Y), 0u) << p.X << "," << p.Y;
  }
}

TEST(GdiPlusShapes, AntiAliasingBlendsTheEdgesOnly) {
  constexpr TARGB blue = MakeARGB(255, 0, 0, 255);
  const TGPPointF slanted[] = {{5, 5}, {50, 12}, {20, 50}};
  const std::function<void(TGPGraphics&)> shapes[] = {
      [](TGPGraphics& g) { g.DrawLine({blue, 3}, 5, 5, 50, 40); },
      [&](TGPGraphics& g) { g.FillPolygon(blue, slanted, 3); },
      [](TGPGraphics& g) { g.FillEllipse(blue, 8, 8, 40, 30); },
  };
  // Every shape is drawn in both modes, so the aliased run shows that the partial pixels come from
  // the smoothing and not from the shape itself.
  for (size_t i = 0; i < std::size(shapes); ++i) {
    for (const bool antiAlias : {false, true}) {
      SCOPED_TRACE(testing::Message() << "shape " << i << (antiAlias ? ", anti-aliased" : ", aliased"));
      TGPBitmap target(60, 60);
      {
        TGPGraphics g(target);
        g.SetSmoothingMode(antiAlias ? TSmoothingMode::AntiAlias : TSmoothingMode::Default);
        shapes[i](g);
      }
      const TInk ink = Inked(target);
      EXPECT_EQ(ink.Partial, antiAlias);
      // The shapes span columns 5 to 50 at most, and the line is 3 wide. The bounds allow for that
      // and the blended fringe, but not for a blur that spreads further.
      EXPECT_GE(ink.Left, 3);
      EXPECT_LE(ink.Right, 52);
    }
  }
  TGPBitmap target(60, 60);
  TGPGraphics g(target);
  g.SetSmoothingMode(TSmoothingMode::AntiAlias);
  g.FillEllipse(blue, 8, 8, 40, 30);
  // This is the centre of the ellipse: 8 + 40 / 2 = 28 and 8 + 30 / 2 = 23.
  EXPECT_EQ(target.GetPixel(28, 23), blue);  // the inside stays solid
}

TEST(GdiPlusShapes, PointsOutsideTheRasterDrawNothing) {
  // Two kinds of bad coordinate: 1e9 is a valid number far outside any raster, and NaN compares
  // false with everything, so a simple range test can let it through.
  const float huge = 1e9f, nan = std::nanf("");
  const TGPPointF farOff[] = {{0, 0}, {huge, 0}, {0, 10}};
  const TGPPointF notFinite[] = {{0, 0}, {nan, 0}, {0, 10}};
  const TGPBitmap picture(Filled(2, 2, Qt::red));
  TGPBitmap target(20, 20);
  TGPGraphics g(target);
  // Two of the three corners lie on the target, but one bad corner has to drop the whole shape
  // instead of leaving a distorted part. The same goes for pictures, lines, the pen width and the
  // size of an ellipse.
  g.FillPolygon(MakeARGB(255, 0, 0, 0), farOff, 3);
  g.FillPolygon(MakeARGB(255, 0, 0, 0), notFinite, 3);
  g.DrawImage(picture, farOff);
  g.DrawImage(picture, notFinite);
  g.DrawLine({MakeARGB(255, 0, 0, 0), 2}, 0, 0, huge, 5);
  g.DrawLine({MakeARGB(255, 0, 0, 0), nan}, 0, 0, 10, 5);
  g.FillEllipse(MakeARGB(255, 0, 0, 0), 0, 0, nan, 5);
  EXPECT_LT(Inked(target).Right, 0);
}

TEST(GdiPlusGraphics, PictureOntoAParallelogram) {
  // Four 2 x 2 cells: red, green on the first row, blue, white on the second.
  const QColor cellColours[2][2] = {{Qt::red, Qt::green}, {Qt::blue, Qt::white}};
  QImage cells(4, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) cells.setPixelColor(x, y, cellColours[y / 2][x / 2]);
  const TGPBitmap picture(cells);
  const TARGB colours[2][2] = {{MakeARGB(255, 255, 0, 0), MakeARGB(255, 0, 255, 0)},
                               {MakeARGB(255, 0, 0, 255), MakeARGB(255, 255, 255, 255)}};
  struct Case {
    const char* name;
    // Three corners fix the parallelogram; the fourth follows as top-right plus bottom-left minus
    // top-left. In the quarter turn the picture's x axis runs down the target and its y axis to
    // the left.
    TGPPointF dest[3];  // top-left, top-right, bottom-left
  } cases[] = {
      {"scaled", {{10, 10}, {50, 10}, {10, 30}}},
      {"turned a quarter clockwise", {{40, 10}, {40, 50}, {20, 10}}},
      {"sheared", {{5, 5}, {45, 5}, {15, 45}}},
      {"turned half way", {{50, 50}, {10, 50}, {50, 10}}},
      {"mirrored", {{50, 10}, {10, 10}, {50, 50}}},
  };
  // Drawn by QPainter, and anti-aliased by our own blend.
  for (const TSmoothingMode smoothing : {TSmoothingMode::Default, TSmoothingMode::AntiAlias})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (smoothing == TSmoothingMode::AntiAlias ? ", anti-aliased" : ""));
      TGPBitmap target(60, 60);
      {
        TGPGraphics g(target);
        g.SetSmoothingMode(smoothing);
        g.DrawImage(picture, c.dest);
      }
      // The point at picture coordinates (u, v) of the 4 x 4 picture.
      const auto at = [&](float u, float v) {
        // Walks from the top-left corner by u quarters of the top side and v quarters of the left
        // side. In the quarter turn (1, 1) gives x = 40 - 20 / 4 = 35 and y = 10 + 40 / 4 = 20,
        // which must be red.
        const auto& d = c.dest;
        return TPoint{int(std::floor(d[0].X + (d[1].X - d[0].X) * u / 4 + (d[2].X - d[0].X) * v / 4)),
                      int(std::floor(d[0].Y + (d[1].Y - d[0].Y) * u / 4 + (d[2].Y - d[0].Y) * v / 4))};
      };
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
          // Cells are two picture pixels wide, so 1 and 3 are their centres, as far as possible
          // from the borders where neighbouring colours may blend.
          const TPoint p = at(2 * col + 1, 2 * row + 1);
          const TARGB got = target.GetPixel(p.X, p.Y), want = colours[row][col];
          SCOPED_TRACE(testing::Message() << "cell " << col << "," << row << " at " << p.X << "," << p.Y);
          // All four bytes are compared one by one; the slack of 8 absorbs rounding and
          // interpolation but not a neighbour's colour.
          for (int shift : {24, 16, 8, 0}) EXPECT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 8);
        }
      // Points 0.6 of a picture pixel beyond each side have to stay clear. In the scaled case the
      // left one is 10 - 6 = 4, six pixels away from the edge, so blending along the border does
      // not reach it.
      for (const auto& [u, v] : {std::pair{-0.6f, 2.0f}, {4.6f, 2.0f}, {2.0f, -0.6f}, {2.0f, 4.6f}}) {
        const TPoint p = at(u, v);
        EXPECT_EQ(target.GetPixel(p.X, p.Y) >> 24, 0u) << u << "," << v;
      }
    }
}

TEST(GdiPlusGraphics, AnAntiAliasedTurnedPictureBlendsOverWhatIsThereInsideTheClip) {
  QImage red(20, 4, QImage::Format_ARGB32);
  red.fill(QColor(255, 0, 0));
  QImage halfRed(20, 4, QImage::Format_ARGB32);
  halfRed.fill(QColor(255, 0, 0, 128));
  // Turned 30 degrees about (10, 10), three times its size: from (10, 10)
  // along (cos 30, sin 30) for 60 pixels, 12 pixels thick.
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  // The top side goes from (10, 10) along the angle, and the left side stands at a right angle to
  // it, (-sin, cos). 20 x 4 picture pixels become 60 x 12, so nothing is sheared.
  const TGPPointF dest[3] = {{10, 10}, {float(10 + 60 * c), float(10 + 60 * s)}, {float(10 - 12 * s), float(10 + 12 * c)}};
  // Turns a place on the picture into a target pixel. The middle, a = 30 and b = 6, gives x = 10 +
  // 25.98 - 3 = 32 and y = 10 + 15 + 5.2 = 30, both rounded down.
  const auto along = [&](double a, double b) {  // a pixels along the picture, b across it
    return TPoint{int(std::floor(10 + a * c - b * s)), int(std::floor(10 + a * s + b * c))};
  };
  const auto draw = [&](const QImage& picture, bool clipped) {
    auto target = std::make_unique<TGPBitmap>(80, 60);
    TGPGraphics g(*target);
    // Cleared before the clip is set, so blue lies under the whole target and parts the clip cuts
    // off can be recognised by it.
    g.Clear(MakeARGB(255, 0, 0, 255));
    g.SetSmoothingMode(TSmoothingMode::AntiAlias);
    if (clipped) g.SetClip({0, 0, 40, 60});
    g.DrawImage(TGPBitmap(picture), dest);
    return target;
  };
  const auto opaque = draw(red, false);
  EXPECT_EQ(opaque->GetPixel(along(30, 6).X, along(30, 6).Y), MakeARGB(255, 255, 0, 0));
  // The picture is 12 thick, so 16 lies 4 pixels past its far side and -4 the same distance before
  // the near one.
  EXPECT_EQ(opaque->GetPixel(along(30, 16).X, along(30, 16).Y), MakeARGB(255, 0, 0, 255));
  EXPECT_EQ(opaque->GetPixel(along(30, -4).X, along(30, -4).Y), MakeARGB(255, 0, 0, 255));
  // Along a side, the pixels mix the two colours.
  int mixed = 0;
  for (int x = 0; x < 80; ++x)
    for (int y = 0; y < 60; ++y) {
      const TARGB p = opaque->GetPixel(x, y);
      // Pure red and pure blue each have one of the two channels at 0, so only blended pixels pass
      // both tests.
      if ((p >> 16 & 0xFF) > 20 && (p & 0xFF) > 20) ++mixed;
    }
  // The outline is 2 * (60 + 12) = 144 pixels long. Far fewer mixed pixels would mean hard edges,
  // far more a picture blurred into its inside.
  EXPECT_GT(mixed, 60);
  EXPECT_LT(mixed, 300);

  const TARGB half = draw(halfRed, false)->GetPixel(along(30, 6).X, along(30, 6).Y);
  // Red at alpha 128 over opaque blue leaves 128 of red and 255 - 128 = 127 of blue, and the
  // target stays opaque.
  EXPECT_NEAR(int(half >> 16 & 0xFF), 128, 2);
  EXPECT_NEAR(int(half & 0xFF), 127, 2);
  EXPECT_EQ(half >> 24, 255u);

  const auto clipped = draw(red, true);
  // The point 10 along lies at x = 15, inside the clip that ends at 40; the one 50 along lies at x
  // = 50 and keeps the blue background.
  EXPECT_EQ(clipped->GetPixel(along(10, 6).X, along(10, 6).Y), MakeARGB(255, 255, 0, 0));
  EXPECT_EQ(clipped->GetPixel(along(50, 6).X, along(50, 6).Y), MakeARGB(255, 0, 0, 255));
}

TEST(GdiPlusImageAttributes, ColorMatrixTransformsStraightChannels) {
  struct Case {
    const char* name;
    TColorMatrix matrix;
    TARGB expected;
  };
  // Only the diagonal is set here, so the other entries have to be zero from the start.
  TColorMatrix identity;
  for (int i = 0; i < 5; ++i) identity.m[i][i] = 1;
  TColorMatrix halfAlpha = identity;
  halfAlpha.m[3][3] = 0.5f;
  TColorMatrix invert = identity;
  // Rows stand for the source channels and columns for the result, with row 4 a constant added at
  // full scale. -1 on the diagonal plus 1 makes 255 - v: 200, 100 and 0 become 55, 155 and 255.
  for (int i = 0; i < 3; ++i) {
    invert.m[i][i] = -1;
    invert.m[4][i] = 1;
  }
  TColorMatrix grey{};  // every colour channel the mean of red and green, clamped blue
  // Red and green each give half to all three colours: 100 + 50 = 150. Blue gets a constant of 2
  // on top, far past full scale, and has to stop at 255 instead of wrapping.
  grey.m[0][0] = grey.m[0][1] = grey.m[0][2] = 0.5f;
  grey.m[1][0] = grey.m[1][1] = grey.m[1][2] = 0.5f;
  grey.m[4][2] = 2;  // pushes blue past 1: clamped
  grey.m[3][3] = 1;
  const Case cases[] = {
      {"identity", identity, MakeARGB(255, 200, 100, 0)},
      {"half alpha", halfAlpha, MakeARGB(128, 200, 100, 0)},
      {"invert", invert, MakeARGB(255, 55, 155, 255)},
      {"grey, clamped", grey, MakeARGB(255, 150, 150, 255)},
  };
  // Three different channel values, one of them 0, so swapped rows and columns cannot give the
  // right result by chance.
  const TGPBitmap source(Filled(2, 2, QColor(200, 100, 0)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGPImageAttributes attributes;
    attributes.SetColorMatrix(c.matrix);
    TGPBitmap target(2, 2);
    TGPGraphics g(target);
    g.DrawImage(source, {0, 0, 2, 2}, {0, 0, 2, 2}, &attributes);
    const TARGB p = target.GetPixel(1, 1);
    for (int shift : {24, 16, 8, 0}) EXPECT_NEAR(int(p >> shift & 0xFF), int(c.expected >> shift & 0xFF), 2);
  }
}

TEST(GdiPlusImageAttributes, ResultIsKeptForTheSameImageAndMatrix) {
  TColorMatrix invert;
  for (int i = 0; i < 3; ++i) {
    invert.m[i][i] = -1;
    invert.m[4][i] = 1;
  }
  invert.m[3][3] = 1;
  // One object is used throughout, because the kept result lives in it and each step below depends
  // on what the one before left there.
  TGPImageAttributes attributes;
  EXPECT_EQ(attributes.Apply(Filled(1, 1, Qt::red)).pixelColor(0, 0), QColor(Qt::red));  // no matrix
  attributes.SetColorMatrix(invert);
  QImage image = Filled(1, 1, Qt::black);
  const QImage first = attributes.Apply(image);
  EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::white));
  // QImage gives copies that share their data the same cacheKey. Equal keys therefore mean that
  // the second call handed out the kept result and did not compute an equal one.
  EXPECT_EQ(attributes.Apply(image).cacheKey(), first.cacheKey());

  image.setPixelColor(0, 0, Qt::white);  // a changed image is transformed again
  // Writing to a QImage changes its key, so the old result no longer fits it, although the
  // variable is the same.
  EXPECT_EQ(attributes.Apply(image).pixelColor(0, 0), QColor(Qt::black));

  TColorMatrix keep;
  for (int i = 0; i < 5; ++i) keep.m[i][i] = 1;
  attributes.SetColorMatrix(keep);  // so is the same image under a new matrix
  EXPECT_EQ(attributes.Apply(image).pixelColor(0, 0), QColor(Qt::white));
}

TEST(GdiPlusPictureCache, SharesAnUnchangedPictureAndRereadsAChangedOne) {
  TempDir dir;
  const std::string file = dir / "strip.png";
  SavePng(Filled(4, 2, Qt::red), file);
  // The cache is shared by the whole process; pictures left from other tests must not take part in
  // this one.
  TGPBitmap::ClearCache();

  const auto first = TGPBitmap::FromFile(file);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 4);
  // Pointers are compared, not pixels: the same object has to come back.
  EXPECT_EQ(TGPBitmap::FromFile(file), first);  // not decoded again

  // Same size and bytes count, other colour, a later file time.
  SavePng(Filled(4, 2, Qt::blue), file);
  // Two saves in quick succession can carry the same file time on a coarse clock. Moving the time
  // ahead by two seconds makes sure that the change can be seen.
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  const auto second = TGPBitmap::FromFile(file);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->GetPixel(0, 0), MakeARGB(255, 0, 0, 255));
  EXPECT_EQ(first->GetPixel(0, 0), MakeARGB(255, 255, 0, 0));  // a holder keeps the old picture

  TGPBitmap::ClearCache();
  // second is still held here, so its address cannot be reused; a different pointer proves that
  // the file was decoded again.
  EXPECT_NE(TGPBitmap::FromFile(file), second);
}

TEST(GdiPlusPictureCache, UnreadableFilesGiveNothing) {
  TempDir dir;
  WriteBytes(dir / "broken.png", "not a picture");
  // Undecodable content and a missing file both give a null pointer and no exception, so callers
  // have to test the result.
  EXPECT_EQ(TGPBitmap::FromFile(dir / "broken.png"), nullptr);
  EXPECT_EQ(TGPBitmap::FromFile(dir / "missing.png"), nullptr);
}

TEST(GdiPlusPictureCache, ThePictureSizeIsKnownBeforeDecodingAndFollowsChanges) {
  TempDir dir;
  const std::string file = dir / "wide.png";
  SavePng(Filled(30, 2, Qt::red), file);
  TGPBitmap::ClearCache();
  // A failed read becomes QSize(), which is -1 by -1 and equal to no real size, so one comparison
  // covers success and both numbers.
  const auto size = [&] {
    int width = -1, height = -1;
    return TGPBitmap::ReadSize(file, width, height) ? QSize(width, height) : QSize();
  };
  EXPECT_EQ(size(), QSize(30, 2));
  ASSERT_NE(TGPBitmap::FromFile(file), nullptr);
  // Asked again with the picture in the cache, the answer has to be the same as the one read from
  // the file.
  EXPECT_EQ(size(), QSize(30, 2));

  SavePng(Filled(5, 40, Qt::red), file);
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  EXPECT_EQ(size(), QSize(5, 40));

  int width = -1, height = -1;
  WriteBytes(dir / "broken.png", "not a picture");
  EXPECT_FALSE(TGPBitmap::ReadSize(dir / "broken.png", width, height));
  EXPECT_FALSE(TGPBitmap::ReadSize(dir / "missing.png", width, height));
  // A failed read leaves the caller's variables as they were, here still at -1 after two failures.
  EXPECT_EQ(QSize(width, height), QSize(-1, -1));
}

TEST(GdiPlusPictureCache, DropsTheLeastRecentlyUsedBeyondItsBound) {
  // Three pictures of 16 MB each: a fourth pushes out the one used longest ago.
  TempDir dir;
  TGPBitmap::ClearCache();
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(dir / ("big" + std::to_string(i) + ".png"));
    // 2048 * 2048 pixels of 4 bytes are 16 MB in memory, however small the file is; the bound goes
    // by the decoded size.
    SavePng(Filled(2048, 2048, Qt::green), files.back());
  }
  // Only addresses are kept, for comparison and never to be followed. The pointers returned are
  // dropped at once, so the test itself keeps no picture alive.
  const auto a = TGPBitmap::FromFile(files[0]).get();
  const auto b = TGPBitmap::FromFile(files[1]).get();
  TGPBitmap::FromFile(files[2]);
  EXPECT_EQ(TGPBitmap::FromFile(files[0]).get(), a);  // now the most recent
  // The fetch above made the first picture the newest, so the order from oldest is now 1, 2, 0,
  // and the fourth pushes out 1. Without that fetch it would have been 0.
  TGPBitmap::FromFile(files[3]);
  EXPECT_EQ(TGPBitmap::FromFile(files[0]).get(), a);
  EXPECT_NE(TGPBitmap::FromFile(files[1]).get(), b);
  // Gives back the memory of the large pictures before other tests run.
  TGPBitmap::ClearCache();
}

TEST(GdiPlusScaledPicture, DecodesAtTheSizeFitMakesOfItsOwn) {
  struct Case {
    const char* name;
    const char* format;
    // The size the callback asks for. The fourth case, 7 x 50 from 120 x 80, changes the
    // proportions, and the third asks for the picture's own size.
    int fitWidth, fitHeight;
  } cases[] = {{"p.png", "PNG", 30, 20}, {"p.jpg", "JPG", 30, 20}, {"p.bmp", "BMP", 120, 80}, {"q.jpg", "JPG", 7, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(Filled(120, 80, QColor(40, 160, 220)).save(QString::fromStdString(dir / c.name), c.format));
    int ownWidth = 0, ownHeight = 0;
    // The callback receives the picture's own size through its references and overwrites it with
    // the wanted one. The own size is stored first, since the assignments that follow destroy it.
    const auto picture = TGPBitmap::FromFileScaled(dir / c.name, [&](int& Width, int& Height) {
      ownWidth = Width;
      ownHeight = Height;
      Width = c.fitWidth;
      Height = c.fitHeight;
    });
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(ownWidth, 120);
    EXPECT_EQ(ownHeight, 80);
    EXPECT_EQ(picture->GetWidth(), c.fitWidth);
    EXPECT_EQ(picture->GetHeight(), c.fitHeight);
    const TARGB p = picture->GetPixel(c.fitWidth / 2, c.fitHeight / 2);
    EXPECT_EQ(p >> 24, 255u);
    // The picture has one colour, so scaling cannot change it; the slack of 4 is for the loss in
    // JPEG coding.
    EXPECT_NEAR(int(p >> 16 & 0xFF), 40, 4);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 160, 4);
    EXPECT_NEAR(int(p & 0xFF), 220, 4);
  }
}

TEST(GdiPlusScaledPicture, NothingWithoutAPictureOrPixels) {
  TempDir dir;
  SavePng(Filled(10, 10, Qt::red), dir / "p.png");
  WriteBytes(dir / "broken.png", "not a picture");
  std::filesystem::create_directory(dir / "folder.png");
  struct Case {
    std::string file;
    int width, height;
  } cases[] = {{"broken.png", 5, 5}, {"missing.png", 5, 5}, {"folder.png", 5, 5}, {"p.png", 0, 5}, {"p.png", 5, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.width));
    EXPECT_EQ(TGPBitmap::FromFileScaled(dir / c.file,
                                        [&](int& Width, int& Height) {
                                          Width = c.width;
                                          Height = c.height;
                                        }),
              nullptr);
  }
}

TEST(GdiPlusScaledPicture, ReadsTheFileEachTimeAndNeverFromTheCache) {
  // A picture rewritten with the same size and file time: the cache still
  // holds the old one.
  TempDir dir;
  const std::string file = dir / "p.bmp";
  // Leaves the size untouched, so the picture is decoded at its own.
  const auto keep = [](int&, int&) {};
  // BMP, because without compression the file size depends only on the dimensions: the red and the
  // blue picture take the same number of bytes.
  ASSERT_TRUE(Filled(4, 2, Qt::red).save(QString::fromStdString(file), "BMP"));
  const auto time = std::filesystem::last_write_time(file);
  TGPBitmap::ClearCache();
  ASSERT_NE(TGPBitmap::FromFile(file), nullptr);
  ASSERT_TRUE(Filled(4, 2, Qt::blue).save(QString::fromStdString(file), "BMP"));
  // Puts the old time back, so nothing in the file's size or time tells the cache of the change.
  // It then has to answer red, while the scaled read has to find the blue that is in the file.
  std::filesystem::last_write_time(file, time);
  EXPECT_EQ(TGPBitmap::FromFile(file)->GetPixel(0, 0), MakeARGB(255, 255, 0, 0));
  EXPECT_EQ(TGPBitmap::FromFileScaled(file, keep)->GetPixel(0, 0), MakeARGB(255, 0, 0, 255));
  TGPBitmap::ClearCache();
}

TEST(GdiPlusFonts, CommonFacesMapToInstalledLookAlikes) {
  struct Case {
    std::string face;
    const char* family;
  };
  // The wanted families must be installed on the machine that runs the test. Chinese faces are
  // given by their GBK names and by Latin ones, and a face that is itself installed maps to
  // itself.
  const Case cases[] = {
      {"Arial", "Liberation Sans"},       {"ARIAL", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"}, {"宋体", "WenQuanYi Micro Hei"},
      {"微软雅黑", "WenQuanYi Micro Hei"}, {"SimHei", "WenQuanYi Micro Hei"},
      {"Microsoft YaHei", "WenQuanYi Micro Hei"}, {"DejaVu Serif", "DejaVu Serif"},
  };
  for (const Case& c : cases) {
    // The face is GBK, so it is converted to be readable in the test output.
    SCOPED_TRACE(GbkToUtf8(c.face));
    EXPECT_TRUE(FontFamilyInstalled(c.face));
    // Bold is requested on purpose: the style must not change which family is chosen.
    EXPECT_EQ(TGPFont(c.face, 12, FontStyleBold).Font().family(), c.family);
  }
  // A real family name is found without regard to case; an unknown or an empty one is not.
  EXPECT_TRUE(FontFamilyInstalled("liberation sans"));
  EXPECT_FALSE(FontFamilyInstalled("No Such Face"));
  EXPECT_FALSE(FontFamilyInstalled(""));
}

TEST(GdiPlusFonts, SizeIsInPixelsAndStyleBitsApply) {
  // Bold is left out so that the checks also show a bit that was not given staying off.
  const TGPFont font("Arial", 20, FontStyleItalic | FontStyleUnderline | FontStyleStrikeout);
  EXPECT_EQ(font.Font().pixelSize(), 20);
  EXPECT_FALSE(font.Font().bold());
  EXPECT_TRUE(font.Font().italic());
  EXPECT_TRUE(font.Font().underline());
  EXPECT_TRUE(font.Font().strikeOut());
  // Sizes are kept to 1..MaxFontSize pixels.
  struct Case {
    float size;
    // Fractions are rounded and the ends are cut off. As a float 2147483647 becomes 2147483648,
    // one more than an int holds, so the limit has to come before the conversion; NaN ends at 1.
    int pixels;
  } sizes[] = {{12.4f, 12}, {0.4f, 1}, {-5, 1}, {1000, 1000}, {2147483647.0f, 1000}, {std::nanf(""), 1}};
  for (const Case& c : sizes) EXPECT_EQ(TGPFont("Arial", c.size, 0).Font().pixelSize(), c.pixels) << c.size;
}

// A text drawn again and again (a panel's tick) looks as its first drawing
// did, over any background and under any clip, and any change of the text,
// its font, colour, size, place within a pixel or the drawing's hints shows.
TEST(GdiPlusText, TextDrawnAgainLooksAsDrawnTheFirstTime) {
  struct Case {
    const char* name;
    std::string text;
    TGPFont font;
    TGPRectF rect;
    TStringFormat format;
    TARGB color;
    // Turns on the smoothing mode in addition to the text hint that every drawing sets.
    bool smooth;
  };
  const TGPFont arial("Arial", 13, 0), bold("Arial", 13, FontStyleBold), marked("Arial", 13, FontStyleUnderline);
  const TGPFont song("宋体", 14, 0);
  const std::string date = "12月18日 星期五";
  // Several rows differ from the first in one thing only: colour, text or position, down to a
  // quarter of a pixel. A kept drawing that ignored any of these would be used for the wrong row.
  const Case cases[] = {
      {"date", date, song, {10, 6, 120, 20}, {}, MakeARGB(255, 107, 115, 128), false},
      {"another colour", date, song, {10, 6, 120, 20}, {}, MakeARGB(255, 255, 255, 255), false},
      {"translucent", date, song, {10, 6, 120, 20}, {}, MakeARGB(180, 200, 30, 30), false},
      {"another text", "12月19日 星期六", song, {10, 6, 120, 20}, {}, MakeARGB(255, 107, 115, 128), false},
      {"within a pixel", date, song, {10.5f, 6.25f, 120, 20}, {}, MakeARGB(255, 107, 115, 128), false},
      {"elsewhere", date, song, {31, 15, 120, 20}, {}, MakeARGB(255, 107, 115, 128), false},
      {"narrower, wrapped", "Wrapped at the word break", arial, {4, 2, 70, 40}, {}, MakeARGB(255, 0, 0, 0), false},
      {"centred", "Wrapped at the word break", arial, {4, 2, 70, 40},
       {TStringAlignment::Center, TStringAlignment::Center}, MakeARGB(255, 0, 0, 0), false},
      {"bold", "CPU 8%", bold, {60, 10, 60, 18}, {TStringAlignment::Far, {}}, MakeARGB(255, 255, 255, 255), false},
      {"underlined, smoothed", "CPU 8%", marked, {60, 10, 60, 18}, {TStringAlignment::Far, {}},
       MakeARGB(255, 255, 255, 255), true},
      {"cut by its rectangle", "Longer than its rectangle", arial, {20, 8, 50, 9}, {}, MakeARGB(255, 0, 80, 0),
       false},
      {"lines, the last cut", "测试短信的内容 message text\r\n测试短信的内容 message text\r\n测试短信", song,
       {3, 2, 150, 40}, {}, MakeARGB(255, 43, 52, 69), false},
  };
  // Behind the text: a face, a gradient, nothing, and a face with a clip
  // that cuts the text.
  const auto background = [](int kind) {
    QImage image(160, 50, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixelColor(x, y, kind == 0 || kind == 3 ? QColor(240, 240, 235)
                                  : kind == 1            ? QColor(x, 255 - 4 * y, 120, 128 + y)
                                                         : QColor(0, 0, 0, 0));
    return image;
  };
  const auto draw = [&](const Case& c, int kind) {
    TGPBitmap target(background(kind));
    TGPGraphics g(target);
    if (c.smooth) g.SetSmoothingMode(TSmoothingMode::AntiAlias);
    g.SetTextRenderingHint(TTextRenderingHint::AntiAlias);
    if (kind == 3) g.SetClip({0, 0, 100, 24});
    g.DrawString(c.text, c.font, c.rect, c.format, c.color);
    // copy() makes a picture with its own pixels, which outlives the target and the graphics
    // object of this call.
    return target.Image().copy();
  };
  // Each first drawn on a thread of its own, where no text was drawn before.
  std::vector<std::array<QImage, 4>> firstDrawn(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    for (int kind = 0; kind < 4; ++kind) std::thread([&, i, kind] { firstDrawn[i][kind] = draw(cases[i], kind); }).join();
  // On this thread the rows follow one another three times, so each text is drawn again after all
  // the others, first on a mostly empty state and then on a filled one.
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < std::size(cases); ++i)
      for (int kind = 0; kind < 4; ++kind) {
        const QImage drawn = draw(cases[i], kind);
        EXPECT_EQ(drawn, firstDrawn[i][kind]) << cases[i].name << ", background " << kind << ", round " << round;
        // Guards against two blank pictures passing as equal. The background is converted first so
        // that both sides have the same pixel format.
        EXPECT_NE(drawn, background(kind).convertToFormat(drawn.format())) << cases[i].name;
      }
}
