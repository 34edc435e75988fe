#include "platform/gdiplus/GdiPlus.h"

#include <QImage>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/rtl/Text.h"
#include "tests/TestSupport.h"

using namespace gdiplus;

namespace {

QImage Filled(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(c);
  return image;
}

void SavePng(const QImage& image, const std::string& fileName) {
  ASSERT_TRUE(image.save(QString::fromStdString(fileName), "PNG"));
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
  EXPECT_NEAR(int(p >> 16 & 0xFF), 200, 1);
  EXPECT_NEAR(int(p >> 8 & 0xFF), 100, 1);
  EXPECT_NEAR(int(p & 0xFF), 50, 1);
  EXPECT_EQ(half.GetPixel(5, 0), 0u);  // outside
}

TEST(GdiPlusGraphics, ClearFillsEveryPixelIgnoringTheRotation) {
  TGPBitmap target(4, 4);
  TGPGraphics g(target);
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
  g.SetClip({10, 0, 10, 20});
  g.Clear(MakeARGB(255, 0, 0, 255));
  g.DrawImage(red, {0, 0, 20, 10}, {0, 0, 20, 10});
  g.DrawString("WWWW", font, {22, 0, 18, 20}, {}, MakeARGB(255, 255, 255, 255));  // wholly outside
  g.DrawString("WWWW", font, {0, 10, 40, 10}, {}, MakeARGB(255, 0, 255, 0));      // crosses it
  const auto alpha = [&](int x, int y) { return target.GetPixel(x, y) >> 24; };
  EXPECT_EQ(alpha(9, 15), 0u);
  EXPECT_EQ(target.GetPixel(10, 0), MakeARGB(255, 255, 0, 0));
  EXPECT_EQ(target.GetPixel(19, 5), MakeARGB(255, 255, 0, 0));
  EXPECT_EQ(alpha(20, 5), 0u);
  int inked = 0, outside = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inClip = x >= 10 && x < 20;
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
  g.SetClip({10, 0, 10, 20});
  EXPECT_FALSE(g.IsVisible({0, 0, 10, 20}));
  EXPECT_TRUE(g.IsVisible({19, 0, 5, 5}));
  EXPECT_FALSE(g.IsVisible({20, 0, 5, 5}));
  g.ResetTransform();
  g.RotateTransform(90);  // (x, y) lands at (-y, x)
  EXPECT_TRUE(g.IsVisible({5, -20, 5, 5}));   // lands at (15..20, 5..10), inside the clip
  EXPECT_FALSE(g.IsVisible({5, -5, 5, 5}));   // lands at (0..5, 5..10), left of it
  EXPECT_FALSE(g.IsVisible({-20, 5, 5, 5}));  // lands above the target
}

TEST(GdiPlusGraphics, RotationTurnsTheWorldClockwiseAboutTheOrigin) {
  // A 2 x 2 red square at (10, -30) with the world turned 90 degrees lands at
  // (-y, x): the columns 28..29 and rows 10..11 (the square turns with it).
  TGPBitmap target(40, 40);
  const TGPBitmap red(Filled(2, 2, Qt::red));
  TGPGraphics g(target);
  g.RotateTransform(90);
  g.DrawImage(red, {10, -30, 2, 2}, {0, 0, 2, 2});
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

TEST(GdiPlusImageAttributes, ColorMatrixTransformsStraightChannels) {
  struct Case {
    const char* name;
    TColorMatrix matrix;
    TARGB expected;
  };
  TColorMatrix identity;
  for (int i = 0; i < 5; ++i) identity.m[i][i] = 1;
  TColorMatrix halfAlpha = identity;
  halfAlpha.m[3][3] = 0.5f;
  TColorMatrix invert = identity;
  for (int i = 0; i < 3; ++i) {
    invert.m[i][i] = -1;
    invert.m[4][i] = 1;
  }
  TColorMatrix grey{};  // every colour channel the mean of red and green, clamped blue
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
  TGPImageAttributes attributes;
  EXPECT_EQ(attributes.Apply(Filled(1, 1, Qt::red)).pixelColor(0, 0), QColor(Qt::red));  // no matrix
  attributes.SetColorMatrix(invert);
  QImage image = Filled(1, 1, Qt::black);
  const QImage first = attributes.Apply(image);
  EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(attributes.Apply(image).cacheKey(), first.cacheKey());

  image.setPixelColor(0, 0, Qt::white);  // a changed image is transformed again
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
  TGPBitmap::ClearCache();

  const auto first = TGPBitmap::FromFile(file);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 4);
  EXPECT_EQ(TGPBitmap::FromFile(file), first);  // not decoded again

  // Same size and bytes count, other colour, a later file time.
  SavePng(Filled(4, 2, Qt::blue), file);
  std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
  const auto second = TGPBitmap::FromFile(file);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->GetPixel(0, 0), MakeARGB(255, 0, 0, 255));
  EXPECT_EQ(first->GetPixel(0, 0), MakeARGB(255, 255, 0, 0));  // a holder keeps the old picture

  TGPBitmap::ClearCache();
  EXPECT_NE(TGPBitmap::FromFile(file), second);
}

TEST(GdiPlusPictureCache, UnreadableFilesGiveNothing) {
  TempDir dir;
  WriteBytes(dir / "broken.png", "not a picture");
  EXPECT_EQ(TGPBitmap::FromFile(dir / "broken.png"), nullptr);
  EXPECT_EQ(TGPBitmap::FromFile(dir / "missing.png"), nullptr);
}

TEST(GdiPlusPictureCache, DropsTheLeastRecentlyUsedBeyondItsBound) {
  // Three pictures of 16 MB each: a fourth pushes out the one used longest ago.
  TempDir dir;
  TGPBitmap::ClearCache();
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    files.push_back(dir / ("big" + std::to_string(i) + ".png"));
    SavePng(Filled(2048, 2048, Qt::green), files.back());
  }
  const auto a = TGPBitmap::FromFile(files[0]).get();
  const auto b = TGPBitmap::FromFile(files[1]).get();
  TGPBitmap::FromFile(files[2]);
  EXPECT_EQ(TGPBitmap::FromFile(files[0]).get(), a);  // now the most recent
  TGPBitmap::FromFile(files[3]);
  EXPECT_EQ(TGPBitmap::FromFile(files[0]).get(), a);
  EXPECT_NE(TGPBitmap::FromFile(files[1]).get(), b);
  TGPBitmap::ClearCache();
}

TEST(GdiPlusFonts, CommonFacesMapToInstalledLookAlikes) {
  struct Case {
    std::string face;
    const char* family;
  };
  const Case cases[] = {
      {"Arial", "Liberation Sans"},       {"ARIAL", "Liberation Sans"},
      {"tahoma", "Liberation Sans"},      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"}, {"宋体", "WenQuanYi Micro Hei"},
      {"微软雅黑", "WenQuanYi Micro Hei"}, {"SimHei", "WenQuanYi Micro Hei"},
      {"Microsoft YaHei", "WenQuanYi Micro Hei"}, {"DejaVu Serif", "DejaVu Serif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GbkToUtf8(c.face));
    EXPECT_TRUE(FontFamilyInstalled(c.face));
    EXPECT_EQ(TGPFont(c.face, 12, FontStyleBold).Font().family(), c.family);
  }
  EXPECT_TRUE(FontFamilyInstalled("liberation sans"));
  EXPECT_FALSE(FontFamilyInstalled("No Such Face"));
  EXPECT_FALSE(FontFamilyInstalled(""));
}

TEST(GdiPlusFonts, SizeIsInPixelsAndStyleBitsApply) {
  const TGPFont font("Arial", 20, FontStyleItalic | FontStyleUnderline | FontStyleStrikeout);
  EXPECT_EQ(font.Font().pixelSize(), 20);
  EXPECT_FALSE(font.Font().bold());
  EXPECT_TRUE(font.Font().italic());
  EXPECT_TRUE(font.Font().underline());
  EXPECT_TRUE(font.Font().strikeOut());
}
