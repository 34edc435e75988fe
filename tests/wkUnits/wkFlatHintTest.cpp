/*
 * Shows the hint window at chosen pointer positions and checks its place, size, pixels and timing.
 * The fixture replaces the cursor position by the field pointer, which a test sets before
 * ActivateHint; the quarter of the screen that holds it decides where the window opens and on
 * which side the arrow strip lies. TwkFlatHint holds the settings that the window follows, so it
 * is built first. The last test drives it by sent mouse events and waits for the pauses kept in
 * vcl::Application.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <string>

#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkFlatHint.h"

namespace {

QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

class FlatHintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads pointer when it is called, so assigning the field moves the cursor for the
    // next hint. It holds this and must be taken out before the fixture goes.
    vcl::InstallCursorPos([this] { return pointer; });
  }
  void TearDown() override {
    vcl::InstallCursorPos(nullptr);
    // The pauses live in one application object; a fresh one keeps the shortened values from
    // reaching other tests.
    vcl::Application() = vcl::TApplication();
  }
  QPoint pointer;
};

// A hint of several lines, so that the strip is taller than the arrow.
const std::string kLongHint =
    "The flat hint wraps its text at the width of the window, so a long hint like this one runs over lines.";

TEST_F(FlatHintTest, OpensInTheQuarterAwayFromThePointer) {
  const QRect s = Screen();
  const struct {
    QPoint pointer;
    int quarter;
  } cases[] = {
      {{s.width() * 3 / 4, s.height() / 4}, 0},
      {{s.width() / 4, s.height() / 4}, 1},
      {{s.width() * 3 / 4, s.height() * 3 / 4}, 2},
      {{s.width() / 4, s.height() * 3 / 4}, 3},
  };
  QWidget owner;
  TwkFlatHint flat(&owner);
  TwkFlatHintWindow window;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quarter);
    pointer = c.pointer;
    window.ActivateHint("short hint");
    EXPECT_EQ(window.Quarter(), c.quarter);
    EXPECT_TRUE(window.isVisible());
    const QRect g = window.geometry();
    const int X = c.pointer.x(), Y = c.pointer.y(), w = g.width(), h = g.height();
    // Indexed by quarter. With the pointer at 600,150 and a window of 100 by 20, quarter 0 opens
    // at 495,155, left of and below the pointer; quarter 3 would open at 605,125, right of and
    // above it.
    const QPoint expected[] = {{X - w - 5, Y + 5}, {X + 12, Y + 12}, {X - w - 5, Y - h - 5}, {X + 5, Y - h - 5}};
    EXPECT_EQ(g.topLeft(), expected[c.quarter]);
  }
}

TEST_F(FlatHintTest, WrapsAtTheMaximumWidth) {
  pointer = QPoint(10, 10);
  QWidget owner;
  TwkFlatHint flat(&owner);
  TwkFlatHintWindow window;
  const int lineHeight = QFontMetrics(window.font()).height();
  const struct { int maxWidth; } cases[] = {{200}, {300}};
  for (const auto& c : cases) {
    flat.MaxHintWidth = c.maxWidth;
    window.ActivateHint(kLongHint);
    EXPECT_LE(window.width(), c.maxWidth);
    // Wrapping happens between words, so a line may end short of the maximum; 60 pixels allow for
    // that.
    EXPECT_GT(window.width(), c.maxWidth - 60) << "a wrapped text fills most of its line";
    EXPECT_GE(window.height(), 3 * lineHeight + 6);
  }
  // The same window shrinks again: a short text takes its own width, not the maximum, and one line
  // is as high as the font plus 6 pixels.
  window.ActivateHint("Hi");
  EXPECT_LT(window.width(), 22 + 3 * QFontMetrics(window.font()).horizontalAdvance(QStringLiteral("Hi")));
  EXPECT_EQ(window.height(), lineHeight + 6);
}

QColor Pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST_F(FlatHintTest, PaintsStripArrowFrameAndTextArea) {
  const QRect s = Screen();
  QWidget owner;
  TwkFlatHint flat(&owner);
  TwkFlatHintWindow window;
  // The strip's colours are $BBGGRR: the default $53D2FF is a warm yellow,
  // the main window's $E7AE42 a light blue.
  const struct {
    TColor strip;
    QColor expected;
  } colors[] = {{0x53D2FF, QColor(0xFF, 0xD2, 0x53)}, {0xE7AE42, QColor(0x42, 0xAE, 0xE7)}};
  const QPoint pointers[] = {{s.width() * 3 / 4, s.height() / 4},
                             {s.width() / 4, s.height() / 4},
                             {s.width() * 3 / 4, s.height() * 3 / 4},
                             {s.width() / 4, s.height() * 3 / 4}};
  for (const auto& color : colors) {
    flat.ColorArrowBackground = color.strip;
    for (int quarter = 0; quarter < 4; ++quarter) {
      SCOPED_TRACE(quarter);
      pointer = pointers[quarter];
      window.ActivateHint(kLongHint);
      const QImage image = window.grab().toImage();
      const int W = image.width(), H = image.height();
      // The arrow takes up rows 3 to 9 from the edge nearest the pointer. With more than 30 rows
      // the middle and the far end of the strip are clear of it.
      ASSERT_GT(H, 30);
      const bool stripLeft = quarter == 1 || quarter == 3, pointerAbove = quarter <= 1;
      // The strip runs along the pointer's side; its far end holds no arrow.
      const int stripX = stripLeft ? 8 : W - 8, farY = pointerAbove ? H - 3 : 2;
      EXPECT_EQ(Pixel(image, stripX, farY), color.expected);
      EXPECT_EQ(Pixel(image, stripX, H / 2), color.expected);
      // The text area on the other side, below the text rectangle.
      EXPECT_EQ(Pixel(image, stripLeft ? W - 3 : 3, H - 2), QColor(Qt::white));
      // Both columns are the seventeenth from their side, which puts the strip's inner edge before
      // them.
      EXPECT_EQ(Pixel(image, stripLeft ? 16 : W - 17, farY), QColor(Qt::white));
      // The frame.
      for (const QPoint& p :
           {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1), QPoint(W / 2, 0), QPoint(0, H / 2)})
        EXPECT_EQ(Pixel(image, p.x(), p.y()), QColor(Qt::black)) << p.x() << "," << p.y();
      // The arrow's tip in the strip's corner toward the pointer, its
      // two-pixel stem running from the tip along the strip.
      const int tipX = stripLeft ? 3 : W - 4, tipY = pointerAbove ? 3 : H - 4;
      // These steps let one loop serve the four mirrored arrows. In quarter 0 with W 200, the tip
      // is at 196,3, the stem goes down to 196,9 and the head left to 190,3.
      const int away = pointerAbove ? 1 : -1, inward = stripLeft ? 1 : -1;
      for (int d = 0; d <= 6; ++d) {
        EXPECT_EQ(Pixel(image, tipX, tipY + away * d), QColor(Qt::black)) << "stem " << d;
        EXPECT_EQ(Pixel(image, tipX + inward * d, tipY), QColor(Qt::black)) << "head " << d;
      }
      // Beside the stem, outside the arrow, the strip's colour.
      EXPECT_EQ(Pixel(image, tipX - inward, tipY + away * 3), color.expected);
    }
  }
}

void Enter(QWidget* widget) {
  QEnterEvent event(QPointF(1, 1), QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)));
  // sendEvent runs the handlers before it returns, so the checks after Enter and Leave need no
  // event loop.
  QApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(widget, &event);
}

TEST_F(FlatHintTest, TakesThePlaceOfToolTipsWithThePauses) {
  QWidget owner;
  TwkFlatHint flat(&owner);
  EXPECT_EQ(vcl::Application().HintShortPause, 25);
  EXPECT_EQ(vcl::Application().HintPause, 500);
  EXPECT_EQ(vcl::Application().HintHidePause, 5000);
  // Shortened after the defaults are checked, so that the hint comes and goes well inside the 3000
  // ms the waits allow.
  vcl::Application().HintPause = 40;
  vcl::Application().HintHidePause = 300;
  TwkFlatHintWindow* window = flat.HintWindow();

  QWidget form;
  form.setGeometry(100, 100, 300, 200);
  auto* button = new QPushButton(QStringLiteral("OK"), &form);
  button->setGeometry(10, 10, 80, 30);
  button->setToolTip(ToQ("确定并关闭"));
  auto* plain = new QPushButton(QStringLiteral("Plain"), &form);
  plain->setGeometry(10, 60, 80, 30);
  form.show();
  pointer = button->mapToGlobal(QPoint(5, 5));

  // Qt's own tool tip never shows.
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), pointer);
  EXPECT_TRUE(QApplication::sendEvent(button, &help));
  EXPECT_FALSE(QToolTip::isVisible());

  Enter(&form);
  Enter(button);
  EXPECT_FALSE(window->isVisible()) << "the hint waits for its pause";
  ASSERT_TRUE(ProcessEventsUntil([&] { return window->isVisible(); }, 3000));
  EXPECT_EQ(window->Hint(), "确定并关闭");
  // It goes after the hide pause.
  EXPECT_TRUE(ProcessEventsUntil([&] { return !window->isVisible(); }, 3000));

  // Leaving the button takes the hint down at once.
  Leave(button);
  Enter(button);
  ASSERT_TRUE(ProcessEventsUntil([&] { return window->isVisible(); }, 3000));
  Leave(button);
  EXPECT_FALSE(window->isVisible());

  // A widget whose tip is set while the pointer rests on it shows it, as
  // changed by OnShowHint.
  flat.OnShowHint = [](std::string& hint, bool&) { hint = "[" + hint + "]"; };
  Enter(plain);
  // The tip is set after the pointer has entered, so its text must be fetched later than at the
  // enter event.
  plain->setToolTip(QStringLiteral("later"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return window->isVisible(); }, 3000));
  EXPECT_EQ(window->Hint(), "[later]");
  // A click takes it down.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), plain->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(plain, &press);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
