/*
 * Builds balloon windows, shapes them around a pointer and takes them down again. ShowForControl
 * turns a control's frame into a tip point and hands it to ShowAt, which measures the labels,
 * derives the window size from them, cuts the shape and then shows the window. A timer or a click
 * leads to Release, which hides the balloon and frees it later, while CloseAllBalloons deletes
 * directly. Both ways keep the shared list of open balloons in step, and that list must be used
 * from the GUI thread like the widgets in it.
 */
#include "wkUnits/wkBalloon.h"

#include <QApplication>
#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkGraphics.h"

namespace {

// Plain pointers that own nothing. Release and the destructor both erase the balloon from here, so
// no entry outlives its object.
std::vector<TBalloon*> g_OpenBalloons;

constexpr int kCornerRadius = 7;

// The pointer's position by the control's point: [Horizontal][Vertical].
constexpr TBalloonPosition kPositions[3][3] = {
    {blnArrowTopLeft, blnArrowBottomLeft, blnArrowBottomLeft},
    {blnArrowTopLeft, blnArrowBottomRight, blnArrowBottomRight},
    {blnArrowTopRight, blnArrowTopRight, blnArrowBottomRight},
};

// In these two positions the body hangs below the tip, so the contents must be moved down to make
// room for the pointer.
bool PointerAbove(TBalloonPosition Position) {
  return Position == blnArrowBottomLeft || Position == blnArrowBottomRight;
}

QString LabelText(const std::string& Text) { return ToQ(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QPixmap BalloonIcon(TBalloonType Type) {
  QStyle::StandardPixmap icon;
  switch (Type) {
    case blnInfo:
      icon = QStyle::SP_MessageBoxInformation;
      break;
    case blnError:
      icon = QStyle::SP_MessageBoxCritical;
      break;
    case blnWarning:
      icon = QStyle::SP_MessageBoxWarning;
      break;
    default:
      // A null pixmap tells ShowAt to hide the icon and leave out the gap below it.
      return QPixmap();
  }
  return QApplication::style()->standardIcon(icon).pixmap(16, 16);
}

// The pixels of a shape as a one-bit mask.
QImage ShapeMask(const QSize& Size, const QPainterPath& Path) {
  QImage mask(Size, QImage::Format_ARGB32);
  mask.fill(Qt::transparent);
  QPainter painter(&mask);
  // Without antialiasing each pixel is either fully black or fully transparent, which a one-bit
  // window mask needs.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillPath(Path, Qt::black);
  return mask;
}

// The pixels of Mask that touch its outside, in black.
QImage Outline(const QImage& Mask) {
  QImage frame(Mask.size(), QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  // Points beyond the image count as outside, so shape pixels on the image's edge get an outline
  // too. Only the four direct neighbours are tested: a solid 3 by 3 square yields its 8 border
  // pixels and leaves out the centre.
  const auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < Mask.width() && y < Mask.height() && qAlpha(Mask.pixel(x, y)) != 0;
  };
  for (int y = 0; y < Mask.height(); ++y)
    for (int x = 0; x < Mask.width(); ++x)
      if (inside(x, y) && !(inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)))
        frame.setPixel(x, y, qRgba(0, 0, 0, 255));
  return frame;
}

}  // namespace

TBalloon::TBalloon(QWidget* Owner)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      lblTitle_(new QLabel(this)),
      lblText_(new QLabel(this)),
      imgIcon_(new QLabel(this)),
      tmrClose_(new QTimer(this)) {
  setObjectName(QStringLiteral("Balloon"));
  // Showing a balloon must not take the keyboard focus from the window the user is typing in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  QPalette colors = palette();
  colors.setColor(QPalette::Window, ColorToQColor(clInfoBk));
  colors.setColor(QPalette::WindowText, ColorToQColor(clInfoText));
  setPalette(colors);
  setAutoFillBackground(true);
  setFont(gdiplus::TGPFont("Tahoma", 11, gdiplus::FontStyleRegular).Font());
  // A click anywhere on the balloon closes it.
  for (QLabel* label : {lblTitle_, lblText_, imgIcon_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Balloons tell of packages, scripts and services in their own words.
  lblTitle_->setTextFormat(Qt::PlainText);
  lblText_->setTextFormat(Qt::PlainText);
  lblTitle_->setObjectName(QStringLiteral("lblTitle"));
  QFont bold = font();
  bold.setBold(true);
  lblTitle_->setFont(bold);
  lblTitle_->move(34, 12);
  lblText_->setObjectName(QStringLiteral("lblText"));
  lblText_->move(10, 0);
  imgIcon_->setObjectName(QStringLiteral("imgIcon"));
  imgIcon_->setGeometry(10, 10, 16, 16);
  tmrClose_->setObjectName(QStringLiteral("tmrClose"));
  tmrClose_->setSingleShot(true);
  // The timer stays idle until ShowAt starts it with a positive duration.
  tmrClose_->setInterval(0);
  connect(tmrClose_, &QTimer::timeout, this, &TBalloon::Release);
}

// Covers balloons deleted without Release, by their owner or by CloseAllBalloons. After Release
// the pointer is already gone from the list and the erase does nothing.
TBalloon::~TBalloon() { std::erase(g_OpenBalloons, this); }

const std::vector<TBalloon*>& TBalloon::OpenBalloons() { return g_OpenBalloons; }

void TBalloon::ShowForControl(QWidget* Control, TBalloonHoriz Horizontal, TBalloonVert Vertical,
                              const std::string& Title, const std::string& Text, TBalloonType BalloonType, int Duration,
                              TBalloonAnimation AnimationType, int AnimationSpeed) {
  // A top-level window is measured with its title bar and borders; a child's own position is
  // relative to its parent, so it is mapped to the screen.
  const QRect frame =
      Control->isWindow() ? Control->frameGeometry() : QRect(Control->mapToGlobal(QPoint(0, 0)), Control->size());
  // R and B lie one past the last pixel. A control at left 100 with width 50 gives X as 100, 125
  // or 150.
  const int L = frame.left(), T = frame.top(), R = L + frame.width(), B = T + frame.height();
  const int X = Horizontal == blnLeft ? L : Horizontal == blnMiddle ? L + static_cast<int>(Round((R - L) / 2.0)) : R;
  const int Y = Vertical == blnTop ? T : Vertical == blnCenter ? T + static_cast<int>(Round((B - T) / 2.0)) : B;
  ShowAt(X, Y, Title, Text, BalloonType, Duration, kPositions[Horizontal][Vertical], AnimationType, AnimationSpeed);
}

// The steps depend on each other: label texts give label sizes, these give W and H, and the path,
// mask and outline are drawn from those.
void TBalloon::ShowAt(int X, int Y, const std::string& Title, const std::string& Text, TBalloonType BalloonType,
                      int Duration, TBalloonPosition Position, TBalloonAnimation AnimationType, int AnimationSpeed) {
  position_ = Position;
  const bool above = PointerAbove(Position);
  const int shift = above ? 20 : 0;
  lblTitle_->setText(LabelText(Title));
  lblTitle_->adjustSize();
  lblTitle_->move(34, 12 + shift);
  // A blank title gets no height, so the text below moves up into its place.
  if (Trim(Title).empty()) lblTitle_->resize(lblTitle_->width(), 0);
  const QPixmap icon = BalloonIcon(BalloonType);
  imgIcon_->setPixmap(icon);
  imgIcon_->move(10, 10 + shift);
  imgIcon_->setVisible(!icon.isNull());
  lblText_->setText(LabelText(Text));
  lblText_->adjustSize();
  // bottom() is the last row inside the rectangle, hence the + 1. A title 14 high with the pointer
  // below the body ends at 12 + 14 = 26; the text starts there, or at 34 with an icon.
  lblText_->move(10, lblTitle_->geometry().bottom() + 1 + (icon.isNull() ? 0 : 8));

  const int W = std::max(lblTitle_->geometry().right(), lblText_->geometry().right()) + 1 + 10;
  // The pointer takes 20 rows in both layouts: above the body they are already in the labels'
  // shift, below it they are added here.
  const int H = lblText_->geometry().bottom() + 1 + 10 + (above ? 0 : 20);
  QPainterPath path;
  QPolygon pointer;
  // Each case moves the window so that the first pointer vertex lands on (X, Y). For
  // blnArrowTopLeft with W = 200, H = 80 and the tip at (500, 300), the window goes to (320, 220)
  // and the vertex (180, 80) falls on the tip.
  switch (Position) {
    case blnArrowTopLeft:
      move(X - W + 20, Y - H);
      path.addRoundedRect(QRectF(0, 0, W, H - 18), kCornerRadius, kCornerRadius);
      pointer << QPoint(W - 20, H) << QPoint(W - 40, H - 20) << QPoint(W - 20, H - 20);
      break;
    case blnArrowTopRight:
      move(X - 20, Y - H);
      path.addRoundedRect(QRectF(0, 0, W, H - 18), kCornerRadius, kCornerRadius);
      pointer << QPoint(20, H) << QPoint(20, H - 20) << QPoint(40, H - 20);
      break;
    case blnArrowBottomLeft:
      move(X - W + 20, Y - 2);
      path.addRoundedRect(QRectF(0, 22, W, H - 22), kCornerRadius, kCornerRadius);
      pointer << QPoint(W - 20, 2) << QPoint(W - 20, 22) << QPoint(W - 40, 22);
      break;
    case blnArrowBottomRight:
      move(X - 20, Y - 2);
      path.addRoundedRect(QRectF(0, 22, W, H - 22), kCornerRadius, kCornerRadius);
      pointer << QPoint(20, 2) << QPoint(20, 22) << QPoint(40, 22);
      break;
  }
  path.addPolygon(pointer);
  path.closeSubpath();
  // A pointer below the body overlaps it by two rows (H - 20 to H - 18). The default odd-even rule
  // would cut that strip out as a hole.
  path.setFillRule(Qt::WindingFill);
  resize(W, H);
  // Uses size(), so it must come after the resize.
  const QImage mask = ShapeMask(size(), path);
  // shape_ keeps the whole outline for good; the animation sets narrower masks cut from it and
  // returns to it at the end.
  shape_ = QRegion(QBitmap::fromImage(mask.createAlphaMask()));
  frame_ = Outline(mask);
  setMask(shape_);

  // A balloon shown a second time keeps its place and is not listed twice.
  if (std::find(g_OpenBalloons.begin(), g_OpenBalloons.end(), this) == g_OpenBalloons.end())
    g_OpenBalloons.push_back(this);
  // Comes before show() so that the first frame is already hidden or clipped and the full balloon
  // does not flash up.
  if (AnimationType != baNone && AnimationSpeed > 0) Animate(AnimationType, AnimationSpeed);
  show();
  update();
  tmrClose_->setInterval(Duration);
  // The time runs from here, alongside the animation: a Duration shorter than AnimationSpeed
  // closes the balloon before it is fully revealed.
  if (Duration > 0) tmrClose_->start();
}

void TBalloon::Animate(TBalloonAnimation AnimationType, int AnimationSpeed) {
  // Ends an animation left from an earlier showing, whose ticks would otherwise go on changing the
  // mask or opacity.
  delete animation_;
  animation_ = new QVariantAnimation(this);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setDuration(AnimationSpeed);
  connect(animation_, &QVariantAnimation::valueChanged, this,
          [this, AnimationType](const QVariant& value) { Reveal(AnimationType, value.toDouble()); });
  // Restores both opacity and mask, whichever of the two this kind of animation changed.
  connect(animation_, &QVariantAnimation::finished, this, [this] {
    setWindowOpacity(1);
    setMask(shape_);
  });
  Reveal(AnimationType, 0);
  animation_->start();
}

void TBalloon::Reveal(TBalloonAnimation AnimationType, double Progress) {
  if (AnimationType == baBlend) {
    setWindowOpacity(Progress);
    return;
  }
  // The other kinds uncover the balloon from a side or from its centre.
  const int W = width(), H = height();
  // Kept at 1 or more so that the rectangle is not empty at progress 0. At 0.25 a 200 by 80
  // balloon gives w = 50 and h = 20, which baCenter places at (75, 30).
  const int w = std::max(1, static_cast<int>(W * Progress)), h = std::max(1, static_cast<int>(H * Progress));
  QRect shown;
  switch (AnimationType) {
    case baCenter:
      shown = QRect((W - w) / 2, (H - h) / 2, w, h);
      break;
    case baSlideLeftToRight:
    case baWipeLeftToRight:
      shown = QRect(0, 0, w, H);
      break;
    case baSlideRightToLeft:
    case baWipeRightToLeft:
      shown = QRect(W - w, 0, w, H);
      break;
    case baSlideTopToBottom:
    case baWipeTopToBottom:
      shown = QRect(0, 0, W, h);
      break;
    // What remains here are the two bottom-to-top kinds, growing upward from the lower edge.
    default:
      shown = QRect(0, H - h, W, h);
      break;
  }
  // Intersecting keeps the rounded corners and the pointer cut out while the balloon is being
  // uncovered.
  setMask(shape_.intersected(shown));
}

void TBalloon::Release() {
  std::erase(g_OpenBalloons, this);
  tmrClose_->stop();
  hide();
  // Release runs inside the balloon's own mouse or timer event, so deleting at once would destroy
  // the object still handling it.
  deleteLater();
}

void TBalloon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background and the labels are painted by Qt; this adds just the border line.
  painter.drawImage(0, 0, frame_);
}

void TBalloon::mousePressEvent(QMouseEvent* event) {
  event->accept();
  Release();
}

TwkBalloonControl::TwkBalloonControl(QObject* Owner) : QObject(Owner) {}

void TwkBalloonControl::ShowBalloon() {
  if (!Control) return;
  // Earlier balloons stay open. An owner that is no widget gives the balloon no parent, and
  // Release then frees it; last_ turns null when the balloon is deleted.
  last_ = new TBalloon(qobject_cast<QWidget*>(parent()));
  last_->ShowForControl(Control, Horizontal, Vertical, Title, Text, BalloonType, Duration, AnimationType,
                        AnimationSpeed);
}

int TwkBalloonControl::CloseAllBalloons() {
  int closed = 0;
  while (!g_OpenBalloons.empty()) {
    // The destructor removes the entry from the list, which is what brings this loop to its end.
    delete g_OpenBalloons.back();
    ++closed;
  }
  return closed;
}
