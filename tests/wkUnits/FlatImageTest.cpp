#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

#include "tests/TestSupport.h"
#include "wkUnits/FlatImage.h"

namespace {

void Enter(QWidget* w) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(w, &event);
}

void Leave(QWidget* w) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(w, &event);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

QImage Filled(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(c);
  return image;
}

TEST(FlatImageTest, StartsAt48By48WithAOnePixelGrowth) {
  TFlatImage image;
  EXPECT_EQ(image.size(), QSize(48, 48));
  EXPECT_EQ(image.ImageMovePixel, 1);
  EXPECT_FALSE(image.Grown());
}

TEST(FlatImageTest, EnteringTwiceGrowsOnceTowardTheUpperLeftAndLeavingRestoresTheBounds) {
  QWidget parent;
  TFlatImage image(&parent);
  image.setGeometry(10, 42, 31, 42);
  image.ImageMovePixel = 2;
  int entered = 0, left = 0;
  image.OnMouseEnter = [&] { ++entered; };
  image.OnMouseLeave = [&] { ++left; };

  Enter(&image);
  Enter(&image);
  EXPECT_EQ(entered, 2);
  EXPECT_TRUE(image.Grown());
  EXPECT_EQ(image.geometry(), QRect(8, 40, 33, 44));

  // The growth taken on entering is undone, whatever the setting is now.
  image.ImageMovePixel = 5;
  Leave(&image);
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(image.Grown());
  EXPECT_EQ(image.geometry(), QRect(10, 42, 31, 42));

  Leave(&image);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(image.geometry(), QRect(10, 42, 31, 42));
}

TEST(FlatImageTest, AClickIsALeftPressAndReleaseInside) {
  TFlatImage image;
  image.resize(31, 42);
  int clicks = 0;
  image.OnClick = [&] { ++clicks; };
  const struct {
    Qt::MouseButton button;
    QPoint releaseAt;
    int clicks;
  } cases[] = {
      {Qt::LeftButton, QPoint(5, 5), 1},
      {Qt::LeftButton, QPoint(40, 5), 0},  // released outside
      {Qt::RightButton, QPoint(5, 5), 0},
  };
  for (const auto& c : cases) {
    clicks = 0;
    Mouse(&image, QEvent::MouseButtonPress, QPoint(5, 5), c.button);
    Mouse(&image, QEvent::MouseButtonRelease, c.releaseAt, c.button);
    EXPECT_EQ(clicks, c.clicks) << c.button << " " << c.releaseAt.x();
  }
  // A release without a press is no click.
  Mouse(&image, QEvent::MouseButtonRelease, QPoint(5, 5));
  EXPECT_EQ(clicks, 0);
}

TEST(FlatImageTest, LoadingAPictureKeepsTheOldOneWhenTheFileIsMissingOrBroken) {
  TempDir dir;
  ASSERT_TRUE(Filled(31, 42, Qt::red).save(QString::fromStdString(dir / "PF0.png")));
  WriteBytes(dir / "PF1.png", "no picture");
  TFlatImage image;

  LoadFlatImagePicture(dir / "PF0.png", &image);
  ASSERT_FALSE(image.pixmap().isNull());
  EXPECT_EQ(image.pixmap().size(), QSize(31, 42));
  EXPECT_EQ(image.pixmap().toImage().pixelColor(3, 3), QColor(Qt::red));

  LoadFlatImagePicture(dir / "PF2.png", &image);
  LoadFlatImagePicture(dir / "PF1.png", &image);
  EXPECT_EQ(image.pixmap().toImage().pixelColor(3, 3), QColor(Qt::red));
  LoadFlatImagePicture(dir / "PF0.png", nullptr);
}

}  // namespace
