/*
 * Checks how vcl::TImageList cuts picture strips into images of a fixed size and how it treats
 * transparency. AddMasked takes a strip and a mask colour and returns the index of the first image
 * added; Bitmap, Image, Pixmap, Icon and Draw then give different views of the stored pictures.
 * Strip builds the input, with one known colour per image and one transparent pixel in each, so a
 * wrong cut or a lost mask shows in single pixels.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "platform/vcl/ImageList.h"

namespace {

// A strip of images of w x h, image i filled with colors[i], its upper-left
// pixel fully transparent.
QImage Strip(int w, int h, const std::vector<QColor>& colors) {
  QImage strip(w * static_cast<int>(colors.size()), h, QImage::Format_ARGB32);
  {
    QPainter p(&strip);
    // A new QImage has undefined pixels. Source mode overwrites them, where the default mode would
    // blend a translucent colour with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (size_t i = 0; i < colors.size(); ++i) p.fillRect(static_cast<int>(i) * w, 0, w, h, colors[i]);
  }
  for (size_t i = 0; i < colors.size(); ++i) strip.setPixelColor(static_cast<int>(i) * w, 0, Qt::transparent);
  return strip;
}

TEST(ImageListTest, AStripIsCutLeftToRightAndARestNarrowerThanAnImageIsDropped) {
  const struct {
    int stripWidth;
    int added;
  } cases[] = {{48, 3}, {50, 3}, {15, 0}, {16, 1}};
  // Width 50 gives 50 / 16 = 3 images and a rest of 2 columns that is dropped. Width 15 gives
  // none, which AddMasked reports as -1.
  for (const auto& c : cases) {
    vcl::TImageList list(16, 16);
    QImage strip(c.stripWidth, 16, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    EXPECT_EQ(list.AddMasked(strip, Qt::white), c.added ? 0 : -1) << c.stripWidth;
    EXPECT_EQ(list.Count(), c.added) << c.stripWidth;
  }
}

TEST(ImageListTest, ImagesKeepTheirOrderAndAppendAfterTheOldOnes) {
  vcl::TImageList list(4, 3);
  EXPECT_EQ(list.AddMasked(Strip(4, 3, {Qt::red, Qt::green}), Qt::white), 0);
  // The result 2 is the index of the first new image, behind the two already there.
  EXPECT_EQ(list.AddMasked(Strip(4, 3, {Qt::blue}), Qt::white), 2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Image(0).pixelColor(2, 2), QColor(Qt::red));
  EXPECT_EQ(list.Image(1).pixelColor(2, 2), QColor(Qt::green));
  EXPECT_EQ(list.Image(2).pixelColor(2, 2), QColor(Qt::blue));
  EXPECT_EQ(list.Image(0).size(), QSize(4, 3));
  EXPECT_TRUE(list.Image(3).isNull());
  EXPECT_TRUE(list.Image(-1).isNull());
  EXPECT_TRUE(list.Pixmap(3).isNull());
  EXPECT_TRUE(list.Icon(3).isNull());
  EXPECT_FALSE(list.Icon(2).isNull());

  list.SetSize(8, 8);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Width(), 8);
  EXPECT_EQ(list.Height(), 8);
}

TEST(ImageListTest, TransparencyBlendsOverTheMaskColourWhichIsTransparentWhenDrawn) {
  const QColor mask(0x12, 0x34, 0x56);
  vcl::TImageList list(4, 4);
  QImage strip = Strip(4, 4, {Qt::red});
  strip.setPixelColor(1, 0, QColor(0, 0, 255, 128));  // half transparent blue
  list.AddMasked(strip, mask);

  // The stored picture shows the mask colour, and the blend toward it.
  const QImage bitmap = list.Bitmap(0);
  EXPECT_EQ(bitmap.pixelColor(0, 0), mask);
  const QColor blend = bitmap.pixelColor(1, 0);
  // Half of mask red 0x12 is 9, and blue is (86 + 255) / 2 = 170; the tolerance covers alpha 128
  // not being exactly half.
  EXPECT_NEAR(blend.red(), 0x12 / 2, 2);
  EXPECT_NEAR(blend.blue(), (0x56 + 255) / 2, 2);

  // Drawn over a white ground, the masked pixel lets the white through and
  // the rest covers it.
  QImage ground(6, 6, QImage::Format_RGB32);
  ground.fill(Qt::white);
  {
    QPainter p(&ground);
    list.Draw(p, 2, 2, 0);
    list.Draw(p, 0, 0, 5);  // out of range: nothing
  }
  EXPECT_EQ(ground.pixelColor(2, 2), QColor(Qt::white));
  EXPECT_EQ(ground.pixelColor(3, 3), QColor(Qt::red));
  // Ground pixel (3, 2) is image pixel (1, 0) drawn at offset (2, 2). It keeps its blend with the
  // mask colour; the white ground does not shine through.
  EXPECT_EQ(ground.pixelColor(3, 2), blend);
  EXPECT_EQ(ground.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(list.Pixmap(0).toImage().pixelColor(0, 0).alpha(), 0);
}

TEST(ImageListTest, AStripLowerThanTheListIsFilledBelowWithTheMaskColour) {
  vcl::TImageList list(4, 6);
  list.AddMasked(Strip(4, 2, {Qt::red}), Qt::white);
  // The strip fills rows 0 and 1 only; row 5 is padding.
  EXPECT_EQ(list.Bitmap(0).pixelColor(2, 5), QColor(Qt::white));
  EXPECT_EQ(list.Image(0).pixelColor(2, 5).alpha(), 0);
  EXPECT_EQ(list.Image(0).pixelColor(2, 1), QColor(Qt::red));
}

}  // namespace
