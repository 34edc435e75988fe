/*
 * Opens the overlay form, checks its window flags, its extent and the colour of its veil, then
 * sends it mouse presses directly. Right and middle presses must leave it open, while a left press
 * must make it free itself.
 */
#include "panels/UQuickShowVellora.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include "tests/TestSupport.h"

namespace {

void Press(QWidget* Form, Qt::MouseButton Button) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Button, Button, Qt::NoModifier);
  QCoreApplication::sendEvent(Form, &press);
}

TEST(QuickShowTest, ACoverOfTheWholeDesktopThatALeftPressCloses) {
  // Nothing here deletes the form; the QPointer turns null when the form does so itself.
  QPointer<TFrmQuickShowVellora> form = new TFrmQuickShowVellora;
  EXPECT_EQ(FrmQuickShowVellora, form.data());
  form->show();
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnBottomHint);
  EXPECT_EQ(form->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
  const QImage veil = form->grab(QRect(0, 0, 4, 4)).toImage();
  EXPECT_EQ(veil.pixelColor(1, 1), QColor(0, 0, 0, 200)) << "black at the overlay's alpha";

  for (const Qt::MouseButton other : {Qt::RightButton, Qt::MiddleButton}) Press(form, other);
  // The predicate never holds, so this runs the event loop for 50 ms, time enough for a wrongly
  // queued close to show.
  ProcessEventsUntil([] { return false; }, 50);
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());

  Press(form, Qt::LeftButton);
  EXPECT_TRUE(ProcessEventsUntil([&] { return form.isNull(); }, 3000)) << "it frees itself";
  EXPECT_EQ(FrmQuickShowVellora, nullptr);
}

}  // namespace
