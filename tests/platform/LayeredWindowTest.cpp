/*
 * Drives TLayeredWindow through its public calls and reads back what Qt and the window report:
 * flags, geometry, grabbed pixels, the stored layer and the input region. UpdateLayered puts in a
 * whole picture with its place and alpha, and UpdateLayeredRect then changes a part of it, so
 * later checks in a test build on the state its earlier steps left. One subclass records paint
 * regions, to show how little a dirty update repaints. The input region is checked against the
 * pixels' alpha, child widgets and the pass-through switch.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPaintEvent>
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
    // Qt's window types share bits, so the type is compared whole under the mask; testing the bits
    // of Qt::Tool alone would also pass for a dialog or popup.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);  // no taskbar entry
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    // Both hints are checked in every case, so a mode that sets the opposite hint as well fails.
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
  // Index i goes row by row: 2 is the pixel at (0, 1) and 3 the one at (1, 1).
  for (int i = 0; i < 4; ++i) picture.setPixelColor(i % 2, i / 2, colors[i]);

  TLayeredWindow window;
  window.UpdateLayered(picture, 100, QPoint(30, 40));
  EXPECT_EQ(window.geometry(), QRect(30, 40, 2, 2));
  EXPECT_EQ(window.ConstantAlpha(), 100);
  // The grab is turned into a format that is not premultiplied, so that its colours can be
  // compared with the unfaded ones.
  const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shown.size(), QSize(2, 2));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QColor want = colors[i], got = shown.pixelColor(i % 2, i / 2);
    // The picture's alpha and the constant alpha multiply: 128 * 100 / 255 gives 50, and an opaque
    // pixel gives 100. The margin of 2 allows for rounding.
    EXPECT_NEAR(got.alpha(), want.alpha() * 100 / 255, 2);
    // A pixel of alpha 0 keeps no colour once premultiplied, so its blue cannot be asked back.
    if (want.alpha() == 0) continue;
    EXPECT_NEAR(got.red(), want.red(), 3);
    EXPECT_NEAR(got.green(), want.green(), 3);
    EXPECT_NEAR(got.blue(), want.blue(), 3);
  }

  // A new layer replaces the old one, size and place included.
  window.UpdateLayered(QImage(5, 3, QImage::Format_ARGB32_Premultiplied), 255, QPoint(7, 8));
  // The new image was never filled, so its pixels are undefined and only size and place are
  // compared.
  EXPECT_EQ(window.geometry(), QRect(7, 8, 5, 3));
  EXPECT_EQ(window.Layer().size(), QSize(5, 3));
}

TEST(LayeredWindowTest, TheModeAndThePassThroughChangeAtRunTime) {
  TLayeredWindow window;
  window.UpdateLayered(QImage(4, 4, QImage::Format_ARGB32_Premultiplied), 255, QPoint(5, 6));
  window.show();
  window.SetMode(TLayeredMode::StayOnTop);
  EXPECT_EQ(window.Mode(), TLayeredMode::StayOnTop);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  // Setting the flags of a QWidget hides it, so a shown window has to be visible again, at the
  // same place, after a change of mode.
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.geometry(), QRect(5, 6, 4, 4));

  window.SetMousePassThrough(true);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowTransparentForInput);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  // Mode and pass-through both end up in the window flags; changing either must leave the other as
  // it was.
  window.SetMode(TLayeredMode::Desktop);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnBottomHint);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.windowFlags() & Qt::WindowTransparentForInput);
  window.SetMousePassThrough(false);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowTransparentForInput);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
}

QImage Filled(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(color);
  return image;
}

TEST(LayeredWindowTest, ADirtyRectangleAloneReachesTheLayer) {
  TLayeredWindow window;
  window.UpdateLayered(Filled(6, 4, Qt::red), 255, QPoint(0, 0));
  // The whole source is blue, so a copy that went beyond columns 2 to 3 and rows 1 to 2 would show
  // in the loop below.
  window.UpdateLayeredRect(Filled(6, 4, Qt::blue), QRect(2, 1, 2, 2), QPoint(3, 3));
  EXPECT_EQ(window.geometry(), QRect(3, 3, 6, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      SCOPED_TRACE(x * 10 + y);
      const bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(window.Layer().pixelColor(x, y), inside ? QColor(Qt::blue) : QColor(Qt::red));
    }

  // A new size keeps the shared pixels and clears the rest.
  window.UpdateLayeredRect(Filled(8, 2, Qt::green), QRect(), QPoint(3, 3));
  // The dirty rectangle is empty, so no green arrives. Of the old 6 x 4 layer the shared 6 x 2
  // pixels stay, with (2, 1) still blue from the update before, and column 7 is new and therefore
  // transparent.
  EXPECT_EQ(window.Layer().size(), QSize(8, 2));
  EXPECT_EQ(window.Layer().pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(window.Layer().pixelColor(2, 1), QColor(Qt::blue));
  EXPECT_EQ(window.Layer().pixelColor(7, 1).alpha(), 0);
  EXPECT_EQ(window.geometry(), QRect(3, 3, 8, 2));

  window.SetConstantAlpha(51);
  EXPECT_EQ(window.ConstantAlpha(), 51);
}

// A window that notes the regions it paints.
class PaintedRegions : public TLayeredWindow {
 public:
  // One entry for each paint event, in order; cleared before an update, its size tells how many
  // paints that update caused.
  std::vector<QRegion> painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    painted.push_back(event->region());
    TLayeredWindow::paintEvent(event);
  }
};

TEST(LayeredWindowTest, OfADirtyRectangleOnlyWhatChangesIsRepainted) {
  struct Case {
    const char* name;
    std::vector<QPoint> turnedBlue;
    QRect dirty;
    QRegion repainted;  // none when empty
    bool otherFormat = false;
  };
  const QRect all(0, 0, 20, 10);
  // The cases share one window, and each picture starts from the layer the case before left, so
  // just the newly blue pixels differ. In the slant, rows 0 to 7 form one band, whose changes span
  // (10, 0) to (12, 6), and row 8 falls into the next, where (16, 8) stands alone. With another
  // pixel format the whole dirty rectangle is repainted although no pixel changed.
  const std::vector<Case> cases = {
      {"two pixels apart", {{3, 2}, {7, 5}}, all, QRect(QPoint(3, 2), QPoint(7, 5))},
      {"along a slant, in bands of eight rows", {{10, 0}, {12, 6}, {16, 8}}, all,
       QRegion(QRect(QPoint(10, 0), QPoint(12, 6))) + QRect(16, 8, 1, 1)},
      {"the last pixel", {{19, 9}}, all, QRect(19, 9, 1, 1)},
      {"the first pixel, inside a smaller rectangle", {{2, 1}}, QRect(2, 1, 5, 5), QRect(2, 1, 1, 1)},
      {"nothing", {}, all, QRect()},
      {"only outside the dirty rectangle", {{15, 8}}, QRect(0, 0, 10, 10), QRect()},
      {"nothing, in a picture of another pixel format", {}, QRect(4, 4, 3, 3), QRect(4, 4, 3, 3), true},
  };
  PaintedRegions window;
  window.UpdateLayered(Filled(20, 10, Qt::red), 255, QPoint(0, 0));
  window.show();
  // Lets the paints caused by showing the window happen now, before the first case counts.
  QApplication::processEvents();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage picture = window.Layer().copy();
    for (const QPoint& p : c.turnedBlue) picture.setPixelColor(p, Qt::blue);
    if (c.otherFormat) picture = picture.convertToFormat(QImage::Format_ARGB32);
    window.painted.clear();
    window.UpdateLayeredRect(picture, c.dirty, QPoint(0, 0));
    if (c.repainted.isEmpty()) {
      EXPECT_TRUE(window.painted.empty());
    } else {
      // No events are processed after the update, so the paint must happen inside
      // UpdateLayeredRect, as a single event even when the region has two parts.
      ASSERT_EQ(window.painted.size(), 1u);
      EXPECT_EQ(window.painted[0], c.repainted);
    }
    for (const QPoint& p : c.turnedBlue)
      EXPECT_EQ(window.Layer().pixelColor(p), c.dirty.contains(p) ? QColor(Qt::blue) : QColor(Qt::red)) << p.x();
  }
}

TEST(LayeredWindowTest, TheInputRegionHoldsThePixelsThatAreNotTransparent) {
  // A ring: an opaque 6 x 6 square with a transparent 2 x 2 hole.
  QImage ring = Filled(8, 8, Qt::transparent);
  // Alpha 1 is the least that is not transparent, so the ring also fixes the threshold: anything
  // above 0 takes input.
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 7; ++x) ring.setPixelColor(x, y, QColor(0, 0, 0, (x == 3 || x == 4) && (y == 3 || y == 4) ? 0 : 1));
  TLayeredWindow window;
  window.UpdateLayered(ring, 255, QPoint(0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(x * 10 + y);
      EXPECT_EQ(window.InputRegion().contains(QPoint(x, y)), ring.pixelColor(x, y).alpha() > 0);
    }
  EXPECT_EQ(window.InputRegion(), vcl::OpaqueRegion(ring, ring.rect()));

  // Only the dirty part is looked at again: filling the hole closes it.
  window.UpdateLayeredRect(Filled(8, 8, Qt::black), QRect(3, 3, 2, 2), QPoint(0, 0));
  // The new picture is black everywhere; had all of it been looked at, the region would be 8 x 8
  // and not the filled 6 x 6 square.
  EXPECT_EQ(window.InputRegion(), QRegion(1, 1, 6, 6));
  window.UpdateLayeredRect(Filled(8, 8, Qt::transparent), QRect(0, 0, 8, 4), QPoint(0, 0));
  // A dirty part can also take input away: rows 0 to 3 are cleared, which leaves rows 4 to 6 of
  // the square.
  EXPECT_EQ(window.InputRegion(), QRegion(1, 4, 6, 3));
}

TEST(LayeredWindowTest, AWindowWithoutAPictureTakesNoInputAndChildControlsTakeItWhereTheyLie) {
  TLayeredWindow window;
  window.show();
  EXPECT_TRUE(window.InputRegion().isEmpty());  // nothing drawn, nothing taken
  window.UpdateLayered(Filled(40, 20, Qt::transparent), 255, QPoint(0, 0));
  EXPECT_TRUE(window.InputRegion().isEmpty());

  auto* child = new QWidget(&window);
  child->setGeometry(5, 4, 10, 6);
  child->show();
  EXPECT_EQ(window.InputRegion(), QRegion(5, 4, 10, 6));
  child->move(20, 10);
  // Nothing is called on the window here: the region has to follow the child's show, move and hide
  // by itself.
  EXPECT_EQ(window.InputRegion(), QRegion(20, 10, 10, 6));
  window.UpdateLayeredRect(Filled(40, 20, Qt::red), QRect(0, 0, 2, 2), QPoint(0, 0));
  // The update adds its own two by two pixels and must not drop the child's part, which lies
  // outside the dirty rectangle.
  EXPECT_EQ(window.InputRegion(), QRegion(0, 0, 2, 2) + QRegion(20, 10, 10, 6));
  window.SetMousePassThrough(true);
  EXPECT_TRUE(window.InputRegion().isEmpty());
  window.SetMousePassThrough(false);
  child->hide();
  EXPECT_EQ(window.InputRegion(), QRegion(0, 0, 2, 2));
  // A deleted child leaves its parent's list, so the window's destructor does not delete it a
  // second time.
  delete child;
  EXPECT_EQ(window.InputRegion(), QRegion(0, 0, 2, 2));
  // A menu or dialog the window owns is a window of its own.
  auto* menu = new QWidget(&window, Qt::Popup);
  menu->setGeometry(0, 0, 30, 15);
  menu->show();
  EXPECT_EQ(window.InputRegion(), QRegion(0, 0, 2, 2));
  delete menu;
}

TEST(LayeredWindowTest, AWindowMayTakeTheFocusAndStillShowsWithoutActivating) {
  TLayeredWindow window;
  window.SetMousePassThrough(true);
  // The constructor leaves the window refusing focus, so true comes first to make a real change
  // and false then undoes it. The pass-through set before must survive both.
  for (const bool takesFocus : {true, false}) {
    SCOPED_TRACE(takesFocus);
    window.SetTakesFocus(takesFocus);
    EXPECT_EQ(window.TakesFocus(), takesFocus);
    EXPECT_EQ(bool(window.windowFlags() & Qt::WindowDoesNotAcceptFocus), !takesFocus);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
  }
}

}  // namespace
