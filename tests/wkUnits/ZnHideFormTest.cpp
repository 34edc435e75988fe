/*
 * Puts a real QWidget under a TZnHideForm and checks how it docks at a screen edge, slides out
 * when the pointer leaves and returns when the pointer enters. The pointer is a plain member that
 * the fixture installs as the cursor source, so a test sets it first and then sends Leave or Enter
 * itself. Moves settle through the event loop, so positions are polled for up to 3 seconds. The
 * last tests cover the ranges of the two distances and the owners that the constructor takes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "tests/TestSupport.h"
#include "wkUnits/ZnHideForm.h"

namespace {

class ZnHideFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback reads the member at each call, so assigning pointer in a test takes effect at
    // once. It captures this, which is why TearDown uninstalls it before the fixture goes.
    vcl::InstallCursorPos([this] { return pointer; });
    screen = QGuiApplication::primaryScreen()->geometry();
    // Without a frame, pos() is the same point as the top left of the geometry, so it can be
    // compared with plain coordinates.
    form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    form.setGeometry(300, 200, 200, 150);
    form.show();
  }
  void TearDown() override { vcl::InstallCursorPos(nullptr); }

  // The user drags the form to TopLeft; true once it rests at Expected.
  bool DragTo(const QPoint& TopLeft, const QPoint& Expected) {
    form.move(TopLeft);
    return ProcessEventsUntil([&] { return form.pos() == Expected; }, 3000);
  }
  bool SettlesAt(const QPoint& Expected) {
    return ProcessEventsUntil([&] { return form.pos() == Expected; }, 3000);
  }
  void Send(QEvent::Type type) {
    if (type == QEvent::Enter) {
      // Qt's Enter handlers expect a QEnterEvent; a plain QEvent of that type would be cast to a
      // class it is not.
      QEnterEvent event(QPointF(1, 1), QPointF(1, 1), pointer);
      QApplication::sendEvent(&form, &event);
    } else {
      QEvent event(type);
      QApplication::sendEvent(&form, &event);
    }
  }

  QPoint pointer{10, 500};
  QRect screen;
  QWidget form;
};

TEST_F(ZnHideFormTest, DocksAtEachEdgeAndSlidesOutAndIn) {
  const int W = 200, H = 150, sw = screen.width();
  const struct {
    const char* name;
    QPoint dragTo, docked;
    TDockPos pos;
    QPoint hidden;
    QPoint onEdge;  // a pixel left on screen
  } cases[] = {
      {"top", {300, 8}, {300, 0}, dpTop, {300, 3 - H}, {350, 1}},
      {"left", {6, 220}, {0, 220}, dpLeft, {3 - W, 220}, {1, 260}},
      {"right", {sw - W - 4, 180}, {sw - W, 180}, dpRight, {sw - 3, 180}, {sw - 2, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No TZnHideForm is attached at this point, since the last one ended with its iteration, so
    // the reset cannot dock the form or add an event.
    form.move(300, 200);
    ASSERT_TRUE(SettlesAt({300, 200}));
    TZnHideForm hide(&form);
    hide.SetAutoDock(true);
    std::vector<TDockPos> events;
    hide.DockEvent = [&](TDockPos pos) { events.push_back(pos); };

    ASSERT_TRUE(DragTo(c.dragTo, c.docked));
    EXPECT_EQ(hide.DockPos(), c.pos);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), c.pos);

    // The pointer goes away: the form slides out, 3 pixels staying.
    pointer = QPoint(sw / 2, screen.height() - 5);
    Send(QEvent::Leave);
    EXPECT_TRUE(hide.Hidden());
    EXPECT_TRUE(SettlesAt(c.hidden));
    EXPECT_EQ(hide.DockPos(), c.pos) << "sliding is no drag";

    // It touches those pixels: the form comes back.
    pointer = c.onEdge;
    Send(QEvent::Enter);
    EXPECT_FALSE(hide.Hidden());
    EXPECT_TRUE(SettlesAt(c.docked));
  }
}

TEST_F(ZnHideFormTest, DraggingAwayUndocksAndFarMovesDoNotSnap) {
  TZnHideForm hide(&form);
  hide.SetAutoDock(true);
  ASSERT_TRUE(DragTo({300, 8}, {300, 0}));
  ASSERT_EQ(hide.DockPos(), dpTop);
  // Down past the distance: undocked, where it was dragged.
  ASSERT_TRUE(DragTo({300, 40}, {300, 40}));
  EXPECT_EQ(hide.DockPos(), dpNone);
  // Moving down while within the distance of the top does not snap up.
  ASSERT_TRUE(DragTo({300, 5}, {300, 0}));
  // The form sits at y 0 after the snap, so 7 is a downward move. Drags that dock, such as 200 to
  // 8, come from below.
  ASSERT_TRUE(DragTo({300, 7}, {300, 7}));
  EXPECT_EQ(hide.DockPos(), dpNone);
  // 21 pixels from the left edge is too far with the default distance 10.
  ASSERT_TRUE(DragTo({21, 200}, {21, 200}));
  EXPECT_EQ(hide.DockPos(), dpNone);
  // Switched off: docking stops and the dock position is cleared.
  ASSERT_TRUE(DragTo({300, 3}, {300, 0}));
  // Nothing moves between the snap and this call, so the cleared position comes from the switch
  // itself.
  hide.SetAutoDock(false);
  EXPECT_EQ(hide.DockPos(), dpNone);
  ASSERT_TRUE(DragTo({300, 4}, {300, 4}));
}

TEST_F(ZnHideFormTest, StaysWhileThePointerIsOnItAndLetsEventsHide) {
  TZnHideForm hide(&form);
  hide.SetAutoDock(true);
  ASSERT_TRUE(DragTo({300, 8}, {300, 0}));
  // The form covers x 300 to 499 and y 0 to 149.
  pointer = QPoint(350, 50);  // still over the form
  Send(QEvent::Leave);
  EXPECT_FALSE(hide.Hidden());
  EXPECT_EQ(form.pos(), QPoint(300, 0));

  std::vector<TDockPos> hid, shown;
  // A handler takes the place of the slide: Hidden() still changes and the handler gets the docked
  // edge, but the form stays at (300, 0).
  hide.OnHideForm = [&](TDockPos pos) { hid.push_back(pos); };
  hide.OnShowForm = [&](TDockPos pos) { shown.push_back(pos); };
  pointer = QPoint(350, 400);
  Send(QEvent::Leave);
  EXPECT_TRUE(hide.Hidden());
  EXPECT_EQ(hid, std::vector<TDockPos>{dpTop});
  // The pointer is still at (350, 400), so the Enter event alone is enough to show the form again.
  Send(QEvent::Enter);
  EXPECT_FALSE(hide.Hidden());
  EXPECT_EQ(shown, std::vector<TDockPos>{dpTop});
  EXPECT_EQ(form.pos(), QPoint(300, 0)) << "the events moved nothing";
}

TEST_F(ZnHideFormTest, RefusesSpacesOutOfRange) {
  TZnHideForm hide(&form);
  EXPECT_EQ(hide.EdgeSpace(), 3);
  EXPECT_EQ(hide.ValidSpace(), 10);
  // Values on both sides of each limit: 1 to 50 for the edge space, 5 to 50 for the valid space.
  const struct {
    bool edge;
    int value;
    bool accepted;
  } cases[] = {{true, 0, false},  {true, 1, true},  {true, 50, true},  {true, 51, false}, {true, -3, false},
               {false, 4, false}, {false, 5, true}, {false, 50, true}, {false, 51, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Read first, so that a refused value can be shown to leave the old one in place.
    const int before = c.edge ? hide.EdgeSpace() : hide.ValidSpace();
    try {
      c.edge ? hide.SetEdgeSpace(c.value) : hide.SetValidSpace(c.value);
      EXPECT_TRUE(c.accepted);
      EXPECT_EQ(c.edge ? hide.EdgeSpace() : hide.ValidSpace(), c.value);
    } catch (const Exception& e) {
      EXPECT_FALSE(c.accepted);
      EXPECT_EQ(e.Message, c.edge ? "请填写1-50以内的数字" : "请填写5-50以内的数字");
      EXPECT_EQ(c.edge ? hide.EdgeSpace() : hide.ValidSpace(), before);
    }
  }
}

TEST_F(ZnHideFormTest, NeedsAForm) {
  QObject loose;
  for (QObject* owner : {static_cast<QObject*>(nullptr), &loose}) {
    try {
      TZnHideForm hide(owner);
      ADD_FAILURE() << "made without a form";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, "未找到主窗体");
    }
  }
  // A child widget's form is its window.
  QWidget child(&form);
  QObject helper(&child);
  // The owner is no widget, so the form is found by going up to child and from there to its
  // window.
  TZnHideForm hide(&helper);
  hide.SetAutoDock(true);
  EXPECT_TRUE(DragTo({4, 250}, {0, 250}));
  EXPECT_EQ(hide.DockPos(), dpLeft);
}

}  // namespace
