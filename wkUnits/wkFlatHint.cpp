#include "wkUnits/wkFlatHint.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"

namespace {

TwkFlatHint* g_FlatHint = nullptr;  // the first one made, while it lives

// The look of every window.
const TFlatHintLook& Look() {
  static const TFlatHintLook defaults;
  const TwkFlatHint* flat = TwkFlatHintWindow::FindFlatHint();
  return flat ? *flat : defaults;
}

constexpr int kStripWidth = 14;
// Text width plus strip, margins and frame; text height plus margins.
constexpr int kExtraWidth = 22, kExtraHeight = 6;

// The arrow's outline from its tip, for a strip on the right with the
// pointer above (quarter 0).
constexpr QPoint kArrow[] = {{0, 0},  {0, 6},  {-1, 6}, {-1, 0}, {-6, 0}, {-6, 1}, {-2, 1}, {-2, 4}, {-5, 7},
                             {-6, 7}, {-3, 4}, {-3, 3}, {-6, 6}, {-7, 6}, {-3, 2}, {-4, 2}, {-7, 5}, {-7, 6}};

// The hint's text as Qt draws it: lines end in "\n".
QString HintText(const std::string& Hint) { return ToQ(Hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The widget whose tool tip shows for the pointer over Widget: the first of
// it and its parents up to its window that has one.
QWidget* HintTarget(QWidget* Widget) {
  for (QWidget* w = Widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (!w->toolTip().isEmpty()) return w;
  return nullptr;
}

}  // namespace

TwkFlatHintWindow::TwkFlatHintWindow(QWidget* Owner)
    : QWidget(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::WindowTransparentForInput) {
  setObjectName(QStringLiteral("FlatHintWindow"));
  setAttribute(Qt::WA_ShowWithoutActivating);
}

TwkFlatHint* TwkFlatHintWindow::FindFlatHint() { return g_FlatHint; }

void TwkFlatHintWindow::ActivateHint(const std::string& Hint) {
  const int maxWidth = Look().MaxHintWidth;
  hint_ = Hint;
  const QRect text = QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(1, maxWidth - kExtraWidth), 1 << 20),
                                                       Qt::TextWordWrap, HintText(Hint));
  const int w = text.width() + kExtraWidth, h = text.height() + kExtraHeight;

  const QPoint pointer = vcl::CursorPos();
  const QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect();
  const bool left = pointer.x() - area.left() < area.width() / 2;
  const bool top = pointer.y() - area.top() < area.height() / 2;
  quarter_ = top ? (left ? 1 : 0) : (left ? 3 : 2);
  const int offset = quarter_ == 1 ? 12 : 5;
  const int x = left ? pointer.x() + offset : pointer.x() - w - offset;
  const int y = top ? pointer.y() + offset : pointer.y() - h - offset;
  setGeometry(x, y, w, h);
  show();
  update();
}

void TwkFlatHintWindow::paintEvent(QPaintEvent*) {
  const TFlatHintLook& look = Look();
  const int W = width(), H = height();
  // The strip lies on the pointer's side: left when the hint is right of it.
  const bool stripLeft = quarter_ == 1 || quarter_ == 3;
  const QRect strip = stripLeft ? QRect(QPoint(1, 1), QPoint(kStripWidth, H - 2))
                                : QRect(QPoint(W - 1 - kStripWidth, 1), QPoint(W - 2, H - 2));
  const QRect area = stripLeft ? QRect(QPoint(1 + kStripWidth, 1), QPoint(W - 2, H - 2))
                               : QRect(QPoint(1, 1), QPoint(W - 2 - kStripWidth, H - 2));
  QPainter painter(this);
  painter.fillRect(strip, ColorToQColor(look.ColorArrowBackground));
  painter.fillRect(area, ColorToQColor(look.ColorBackground));
  painter.setPen(ColorToQColor(look.ColorBorder));
  painter.drawRect(0, 0, W - 1, H - 1);

  // The tip sits in the strip's corner toward the pointer.
  const bool pointerAbove = quarter_ == 0 || quarter_ == 1;
  const QPoint tip(stripLeft ? strip.left() + 2 : strip.right() - 2,
                   pointerAbove ? strip.top() + 2 : strip.bottom() - 2);
  QPolygon arrow;
  for (const QPoint& d : kArrow) arrow << tip + QPoint(stripLeft ? -d.x() : d.x(), pointerAbove ? d.y() : -d.y());
  painter.setPen(ColorToQColor(look.ColorArrow));
  painter.drawPolyline(arrow);

  painter.setPen(palette().color(QPalette::ToolTipText));
  painter.drawText(area.adjusted(3, 1, -3, -1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, HintText(hint_));
}

TwkFlatHint::TwkFlatHint(QObject* Owner) : QObject(Owner), window_(std::make_unique<TwkFlatHintWindow>()) {
  if (!g_FlatHint) g_FlatHint = this;
  vcl::Application().HintShortPause = 25;
  vcl::Application().HintPause = 500;
  vcl::Application().HintHidePause = 5000;
  showTimer_.setSingleShot(true);
  hideTimer_.setSingleShot(true);
  connect(&showTimer_, &QTimer::timeout, this, [this] { ShowTarget(); });
  connect(&hideTimer_, &QTimer::timeout, this, [this] { CancelHint(); });
  qApp->installEventFilter(this);
}

TwkFlatHint::~TwkFlatHint() {
  if (g_FlatHint == this) g_FlatHint = nullptr;
}

bool TwkFlatHint::eventFilter(QObject* watched, QEvent* event) {
  // The receiver's class is asked for only at the events read below: Qt also
  // sends events to objects still under construction (the web engine's).
  switch (event->type()) {
    case QEvent::ToolTip:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::ToolTipChange:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      break;
    default:
      return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget == window_.get()) return false;
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;  // the flat window shows instead
    case QEvent::Enter:
      under_ = widget;
      Reconsider(false);
      break;
    case QEvent::Leave:
      if (widget == under_) under_ = widget->isWindow() ? nullptr : widget->parentWidget();
      if (!under_) hintActive_ = false;
      Reconsider(false);
      break;
    case QEvent::ToolTipChange:
      if (widget == target_ || widget == HintTarget(under_)) Reconsider(true);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      CancelHint();
      break;
    default:
      break;
  }
  return false;
}

void TwkFlatHint::Reconsider(bool TipChanged) {
  QWidget* target = HintTarget(under_);
  if (target != target_ || TipChanged) SetTarget(target);
}

void TwkFlatHint::SetTarget(QWidget* Target) {
  showTimer_.stop();
  hideTimer_.stop();
  window_->ReleaseHandle();
  target_ = Target;
  if (target_) showTimer_.start(hintActive_ ? vcl::Application().HintShortPause : vcl::Application().HintPause);
}

void TwkFlatHint::ShowTarget() {
  if (!target_) return;
  std::string hint = FromQ(target_->toolTip());
  bool canShow = true;
  if (OnShowHint) OnShowHint(hint, canShow);
  if (!canShow || hint.empty()) return;
  window_->ActivateHint(hint);
  hintActive_ = true;
  if (vcl::Application().HintHidePause > 0) hideTimer_.start(vcl::Application().HintHidePause);
}

void TwkFlatHint::CancelHint() {
  showTimer_.stop();
  hideTimer_.stop();
  window_->ReleaseHandle();
  hintActive_ = false;
}
