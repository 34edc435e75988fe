#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/vcl/LayeredWindow.h"

namespace {

using vcl::TLayeredMode;
using vcl::TLayeredWindow;

TEST(LayeredWindowTest, EachModeHasItsWindowFlags) {
  struct Case {
    TLayeredMode mode;
    bool onTop, onBottom;
  };
  for (const Case& c : std::vector<Case>{{TLayeredMode::Plain, false, false},
                                         {TLayeredMode::Desktop, false, true},
                                         {TLayeredMode::StayOnTop, true, false}}) {
    TLayeredWindow window(c.mode);
    SCOPED_TRACE(static_cast<int>(c.mode));
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_EQ(window.Mode(), c.mode);
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // no taskbar entry
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(bool(flags & Qt::WindowStaysOnTopHint), c.onTop);
    EXPECT_EQ(bool(flags & Qt::WindowStaysOnBottomHint), c.onBottom);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  }
}

TEST(LayeredWindowTest, PixelsReachTheWindowWithTheConstantAlphaApplied) {
  // Opaque red, half-transparent green, fully transparent, opaque white.
  QImage picture(2, 2, QImage::Format_ARGB32);
  const std::vector<QColor> colors = {QColor(255, 0, 0, 255), QColor(0, 255, 0, 128), QColor(0, 0, 255, 0),
                                      QColor(255, 255, 255, 255)};
  for (int i = 0; i < 4; ++i) picture.setPixelColor(i % 2, i / 2, colors[i]);

  TLayeredWindow window;
  window.UpdateLayered(picture, 100, QPoint(30, 40));
  EXPECT_EQ(window.geometry(), QRect(30, 40, 2, 2));
  EXPECT_EQ(window.ConstantAlpha(), 100);
  const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shown.size(), QSize(2, 2));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QColor want = colors[i], got = shown.pixelColor(i % 2, i / 2);
    EXPECT_NEAR(got.alpha(), want.alpha() * 100 / 255, 2);
    if (want.alpha() == 0) continue;
    EXPECT_NEAR(got.red(), want.red(), 3);
    EXPECT_NEAR(got.green(), want.green(), 3);
    EXPECT_NEAR(got.blue(), want.blue(), 3);
  }

  // A new layer replaces the old one, size and place included.
  window.UpdateLayered(QImage(5, 3, QImage::Format_ARGB32_Premultiplied), 255, QPoint(7, 8));
  EXPECT_EQ(window.geometry(), QRect(7, 8, 5, 3));
  EXPECT_EQ(window.Layer().size(), QSize(5, 3));
}

}  // namespace
