/*
 * Drives the balloon control against a shown frameless window and checks where each balloon lands,
 * how its title, icon and text are laid out, and how it appears, is painted and goes away. A test
 * sets properties on the fixture's control object, calls ShowBalloon and examines the newest
 * balloon through LastBalloon. Open balloons sit in a registry reached through static functions,
 * so the fixture empties it after each test. Timers, animations and deferred deletion are awaited
 * through ProcessEventsUntil with a limit of three seconds.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <string>

#include "tests/ShownText.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkBalloon.h"
#include "wkUnits/wkGraphics.h"

namespace {

class BalloonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a frame the geometry set below is also the window's outer one, so the expected
    // anchors follow directly from 300, 250, 101 and 41.
    control.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    control.setGeometry(300, 250, 101, 41);
    control.show();
    balloons.Control = &control;
    balloons.Title = "标题";
    balloons.Text = "The reason the entry is refused.";
    balloons.BalloonType = blnInfo;
    // A speed of 0 shows a balloon complete at once; tests read its final shape and pixels
    // straight after ShowBalloon.
    balloons.AnimationSpeed = 0;
  }
  // The registry outlives a fixture; balloons left open would upset the exact counts of
  // OpenBalloons in the next test.
  void TearDown() override { TwkBalloonControl::CloseAllBalloons(); }

  static QTimer* CloseTimer(TBalloon* balloon) { return balloon->findChild<QTimer*>(QStringLiteral("tmrClose")); }
  // The rectangle is in the coordinates of the label's parent. The lookup is dereferenced
  // directly, so the name must be the object name of an existing label.
  static QRect Child(TBalloon* balloon, const char* name) {
    return balloon->findChild<QLabel*>(QString::fromLatin1(name))->geometry();
  }

  QWidget owner;
  QWidget control;
  // Declared last and so destroyed first, while the control it points to and its owner still
  // exist.
  TwkBalloonControl balloons{&owner};
};

// The position names say on which side of the anchor the body lies: blnArrowTopLeft puts it above
// and to the left, with the pointer at the bottom right. Right and bottom anchors are exclusive
// edges, 300 + 101 = 401 and 250 + 41 = 291; the centres round down to 350 and 270.
TEST_F(BalloonTest, PointsAtTheControlsPoint) {
  // The control's frame: left 300, top 250, right 401, bottom 291.
  const struct {
    TBalloonHoriz h;
    TBalloonVert v;
    QPoint anchor;
    TBalloonPosition position;
  } cases[] = {
      {blnLeft, blnTop, {300, 250}, blnArrowTopLeft},          {blnLeft, blnCenter, {300, 270}, blnArrowBottomLeft},
      {blnLeft, blnBottom, {300, 291}, blnArrowBottomLeft},    {blnMiddle, blnTop, {350, 250}, blnArrowTopLeft},
      {blnMiddle, blnCenter, {350, 270}, blnArrowBottomRight}, {blnMiddle, blnBottom, {350, 291}, blnArrowBottomRight},
      {blnRight, blnTop, {401, 250}, blnArrowTopRight},        {blnRight, blnCenter, {401, 270}, blnArrowTopRight},
      {blnRight, blnBottom, {401, 291}, blnArrowBottomRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
    balloons.Horizontal = c.h;
    balloons.Vertical = c.v;
    balloons.ShowBalloon();
    TBalloon* b = balloons.LastBalloon();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->Position(), c.position);
    const int X = c.anchor.x(), Y = c.anchor.y(), W = b->width(), H = b->height();
    // Indexed by the position's value, as is tips below, so the order must match the enumeration:
    // top left, top right, bottom left, bottom right.
    const QPoint places[] = {{X - W + 20, Y - H}, {X - 20, Y - H}, {X - W + 20, Y - 2}, {X - 20, Y - 2}};
    EXPECT_EQ(b->pos(), places[c.position]);
    // The pointer's tip lies at the anchor; the body's corners are rounded.
    const QPoint tips[] = {{W - 21, H - 3}, {21, H - 3}, {W - 21, 4}, {21, 4}};
    EXPECT_TRUE(b->Shape().contains(tips[c.position]));
    // For blnArrowTopLeft the tip maps to X - W + 20 + W - 21 = X - 1 and Y - H + H - 3 = Y - 3, a
    // distance of 4. With the pointer above the body it is 1 + 2 = 3.
    EXPECT_LE((b->mapToGlobal(tips[c.position]) - c.anchor).manhattanLength(), 4);
    const int bodyTop = c.position >= blnArrowBottomLeft ? 22 : 0;
    const int bodyBottom = c.position >= blnArrowBottomLeft ? H - 1 : H - 19;
    for (const QPoint& corner :
         {QPoint(0, bodyTop), QPoint(W - 1, bodyTop), QPoint(0, bodyBottom), QPoint(W - 1, bodyBottom)})
      EXPECT_FALSE(b->Shape().contains(corner));
    EXPECT_TRUE(b->Shape().contains(QPoint(W / 2, (bodyTop + bodyBottom) / 2)));
  }
  // The right edge at the vertical centre: pointer at the bottom left, the
  // body above and to the right of the point.
  balloons.Horizontal = blnRight;
  balloons.Vertical = blnCenter;
  balloons.ShowBalloon();
  const QRect g = balloons.LastBalloon()->geometry();
  EXPECT_EQ(g.bottom() + 1, 270);
  EXPECT_EQ(g.left(), 401 - 20);
}

// By default a QLabel renders text that looks like HTML as rich text, which would swallow the
// tags. Both labels must give back the strings unchanged, quotes and line break included.
TEST_F(BalloonTest, TitleAndTextShowAsTheyAreNeverAsMarkup) {
  balloons.Title = "<b>skins/evil.ini</b>";
  balloons.Text = "zip entry \"<img src=x>\": not allowed\nand <a href=\"http://x.test\">more</a>";
  balloons.ShowBalloon();
  TBalloon* b = balloons.LastBalloon();
  EXPECT_EQ(ShownText(b->findChild<QLabel*>(QStringLiteral("lblTitle"))), balloons.Title);
  EXPECT_EQ(ShownText(b->findChild<QLabel*>(QStringLiteral("lblText"))), balloons.Text);
}

TEST_F(BalloonTest, LaysOutTitleIconAndText) {
  const struct {
    const char* title;
    TBalloonType type;
    TBalloonVert vertical;  // blnCenter puts the pointer above the body
    int titleTop, textTop;  // textTop <= 0: -textTop pixels below the title
    int iconTop;
  } cases[] = {
      {"标题", blnInfo, blnTop, 12, -8, 10},       {"标题", blnNone, blnTop, 12, -0, -1},
      {"", blnInfo, blnTop, 12, 20, 10},           {"", blnNone, blnTop, 12, 12, -1},
      {"标题", blnWarning, blnCenter, 32, -8, 30}, {"", blnError, blnCenter, 32, 40, 30},
  };
  // A pointer above the body pushes everything down by 20: the title from 12 to 32, the icon from
  // 10 to 30, and a text without title from 20 to 40.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << " " << c.type << " " << c.vertical);
    balloons.Title = c.title;
    balloons.BalloonType = c.type;
    balloons.Horizontal = blnLeft;
    balloons.Vertical = c.vertical;
    balloons.ShowBalloon();
    TBalloon* b = balloons.LastBalloon();
    const QRect title = Child(b, "lblTitle"), text = Child(b, "lblText");
    EXPECT_EQ(title.top(), c.titleTop);
    EXPECT_EQ(title.left(), 34);
    EXPECT_EQ(text.top(), c.textTop <= 0 ? title.bottom() + 1 - c.textTop : c.textTop);
    if (*c.title == 0) {
      EXPECT_EQ(title.height(), 0);
    }
    EXPECT_EQ(text.left(), 10);
    auto* icon = b->findChild<QLabel*>(QStringLiteral("imgIcon"));
    EXPECT_EQ(icon->isVisible(), c.iconTop >= 0);
    if (c.iconTop >= 0) {
      EXPECT_EQ(icon->geometry(), QRect(10, c.iconTop, 16, 16));
    }
    const bool above = c.vertical == blnCenter;
    // With the pointer above, its 20 rows are already part of the text's top; with the pointer
    // below, they come on top of the 10 pixel margin.
    EXPECT_EQ(b->height(), text.bottom() + 1 + 10 + (above ? 0 : 20));
    EXPECT_EQ(b->width(), std::max(title.right(), text.right()) + 1 + 10);
  }
}

TEST_F(BalloonTest, ClosesAfterItsDurationOnlyWhenItHasOne) {
  const struct { int duration; } cases[] = {{0}, {40}, {5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.duration);
    balloons.Duration = c.duration;
    balloons.ShowBalloon();
    QPointer<TBalloon> b = balloons.LastBalloon();
    QTimer* timer = CloseTimer(b);
    EXPECT_EQ(timer->isActive(), c.duration > 0);
    EXPECT_EQ(timer->interval(), c.duration);
  }
  // The 40 ms balloon goes by itself.
  balloons.Duration = 40;
  balloons.ShowBalloon();
  QPointer<TBalloon> shortOne = balloons.LastBalloon();
  EXPECT_TRUE(ProcessEventsUntil([&] { return shortOne.isNull(); }, 3000));
  // Four balloons were shown, two of them for 40 ms; the one from the loop started its timer
  // earlier than shortOne.
  const auto& open = TBalloon::OpenBalloons();
  EXPECT_EQ(open.size(), 2u) << "the 0 and 5000 ms balloons stay";
}

TEST_F(BalloonTest, ClickClosesAndCloseAllDeletesAtOnce) {
  balloons.Duration = 0;
  QPointer<TBalloon> shown[4];
  for (auto& b : shown) {
    balloons.ShowBalloon();
    b = balloons.LastBalloon();
  }
  // A click on the text releases that balloon alone.
  const QPoint onText = shown[0]->findChild<QLabel*>(QStringLiteral("lblText"))->geometry().center();
  QMouseEvent press(QEvent::MouseButtonPress, onText, shown[0]->mapToGlobal(onText), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(shown[0]->childAt(onText) ? shown[0]->childAt(onText) : shown[0].data(), &press);
  // The balloon is hidden and off the registry at once, but the object must live until the event
  // loop runs, so shown[0] can still be dereferenced here.
  EXPECT_FALSE(shown[0]->isVisible());
  EXPECT_EQ(TBalloon::OpenBalloons().size(), 3u);
  EXPECT_TRUE(ProcessEventsUntil([&] { return shown[0].isNull(); }, 3000));

  EXPECT_EQ(TwkBalloonControl::CloseAllBalloons(), 3);
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(shown[i].isNull()) << i;  // no event loop needed
  EXPECT_TRUE(TBalloon::OpenBalloons().empty());
  EXPECT_EQ(TwkBalloonControl::CloseAllBalloons(), 0);
  // A balloon whose owner goes leaves the registry with it.
  {
    QWidget form;
    TwkBalloonControl local(&form);
    // local is declared after form and so is destroyed before it at the end of the block.
    local.Control = &control;
    local.AnimationSpeed = 0;
    local.ShowBalloon();
    EXPECT_EQ(TBalloon::OpenBalloons().size(), 1u);
  }
  EXPECT_TRUE(TBalloon::OpenBalloons().empty());
}

TEST_F(BalloonTest, ShowsAtOnceWithoutSpeedAndBlendsIn) {
  balloons.AnimationType = baBlend;
  balloons.AnimationSpeed = 0;
  balloons.ShowBalloon();
  EXPECT_EQ(balloons.LastBalloon()->windowOpacity(), 1.0);
  EXPECT_EQ(balloons.LastBalloon()->mask(), balloons.LastBalloon()->Shape());

  balloons.AnimationSpeed = 150;
  balloons.ShowBalloon();
  TBalloon* blended = balloons.LastBalloon();
  EXPECT_TRUE(blended->isVisible());
  // The test processes no events between ShowBalloon and this check, so it sees the start of the
  // blend.
  EXPECT_LT(blended->windowOpacity(), 1.0);
  EXPECT_TRUE(ProcessEventsUntil([&] { return blended->windowOpacity() == 1.0; }, 3000));

  balloons.AnimationType = baWipeLeftToRight;
  balloons.ShowBalloon();
  TBalloon* wiped = balloons.LastBalloon();
  // The speed of 150 still applies. A wipe works through the mask, which starts narrow and must
  // end as the full shape.
  EXPECT_LT(wiped->mask().boundingRect().width(), wiped->width() / 2);
  EXPECT_TRUE(ProcessEventsUntil([&] { return wiped->mask() == wiped->Shape(); }, 3000));
}

TEST_F(BalloonTest, PaintsTheShapeInTheToolTipColourWithAnOutline) {
  balloons.Horizontal = blnLeft;
  balloons.Vertical = blnTop;
  balloons.ShowBalloon();
  TBalloon* b = balloons.LastBalloon();
  const QImage image = b->grab().toImage();
  const QColor infoBk = ColorToQColor(clInfoBk);
  const int W = image.width(), H = image.height();
  // Inside the body, away from the labels.
  EXPECT_EQ(image.pixelColor(W - 4, H - 24), infoBk);
  EXPECT_EQ(image.pixelColor(3, 20), infoBk);
  // The outline runs along the shape's edges: at each end of a row through
  // the body and of one through the pointer.
  for (const int y : {(H - 18) / 2, H - 6}) {
    SCOPED_TRACE(y);
    // The shape itself supplies both ends of the row, so the slanted pointer needs no figures of
    // its own here.
    int first = 0, last = W - 1;
    while (first < W && !b->Shape().contains(QPoint(first, y))) ++first;
    while (last >= 0 && !b->Shape().contains(QPoint(last, y))) --last;
    ASSERT_LT(first, last);
    EXPECT_EQ(image.pixelColor(first, y), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(last, y), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(last - 1, y), infoBk);
  }
  // The body starts at row 0 here; staying 8 pixels off each end avoids the rounded corners.
  for (int x = 8; x < W - 8; x += 7) EXPECT_EQ(image.pixelColor(x, 0), QColor(Qt::black)) << x;
}

}  // namespace
