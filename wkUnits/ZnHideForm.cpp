/*
 * Watches a window through an event filter and turns its moves into docking. A move goes through
 * SnapToEdge, which may correct the position and sets the dock side; a leave then slides a docked
 * window out and an enter brings it back. MoveForm records each target so that the filter can tell
 * these moves from a drag.
 */
#include "wkUnits/ZnHideForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"

namespace {

QRect ScreenArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect();
}

}  // namespace

TZnHideForm::TZnHideForm(QObject* Owner) : QObject(Owner) {
  for (QObject* o = Owner; o && !form_; o = o->parent())
    if (auto* widget = qobject_cast<QWidget*>(o); widget && widget->isWindow()) form_ = widget;
  if (!form_) throw Exception("未找到主窗体");
  last_ = form_->frameGeometry();
  form_->installEventFilter(this);
}

TZnHideForm::~TZnHideForm() {
  SetAutoDock(false);
  if (form_) form_->removeEventFilter(this);
}

void TZnHideForm::SetAutoDock(bool Value) {
  autoDock_ = Value;
  if (!Value) dockPos_ = dpNone;
}

void TZnHideForm::SetEdgeSpace(int Value) {
  if (Value <= 0 || Value > 50) throw Exception("请填写1-50以内的数字");
  edgeSpace_ = Value;
}

void TZnHideForm::SetValidSpace(int Value) {
  if (Value < 5 || Value > 50) throw Exception("请填写5-50以内的数字");
  validSpace_ = Value;
}

bool TZnHideForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_ || !autoDock_) return false;
  switch (event->type()) {
    case QEvent::Move: {
      QRect proposed = form_->frameGeometry();
      // Without this test the slide made by HideDocked would count as a drag towards the edge and
      // be snapped straight back into view.
      if (proposed.topLeft() == placed_) break;  // moved here by us
      const QPoint from = proposed.topLeft();
      SnapToEdge(proposed);
      if (proposed.topLeft() != from) MoveForm(proposed.topLeft());
      break;
    }
    case QEvent::Enter:
      if (hidden_) ShowDocked();
      break;
    case QEvent::Leave:
      if (dockPos_ != dpNone && !hidden_) HideDocked();
      break;
    default:
      break;
  }
  return false;
}

void TZnHideForm::SnapToEdge(QRect& R) {
  const QRect area = ScreenArea();
  // An edge attracts only a frame that has not moved away from it since last_, so the form can be
  // dragged off. With validSpace_ 10 and the area's top at 0, a top going from 20 to 6 snaps to 0,
  // while one going from 4 to 6 does not.
  if (R.top() - area.top() < validSpace_ && R.top() <= last_.top())
    R.moveTop(area.top());
  else if (R.left() - area.left() < validSpace_ && R.left() <= last_.left())
    R.moveLeft(area.left());
  else if (area.right() - R.right() < validSpace_ && R.left() >= last_.left())
    R.moveRight(area.right());
  dockPos_ = R.top() == area.top()       ? dpTop
             : R.left() == area.left()   ? dpLeft
             : R.right() == area.right() ? dpRight
                                         : dpNone;
  last_ = R;
  if (dockPos_ != dpNone && DockEvent) DockEvent(dockPos_);
}

void TZnHideForm::HideDocked() {
  // The frame includes the title bar, so a Leave can come while the pointer is still on the form.
  if (!form_ || last_.contains(vcl::CursorPos())) return;
  hidden_ = true;
  if (OnHideForm) {
    OnHideForm(dockPos_);
    return;
  }
  const QRect area = ScreenArea(), frame = form_->frameGeometry();
  switch (dockPos_) {
    case dpTop:
      // A frame 200 high with edgeSpace_ 3 and the area's top at 0 goes to -197, leaving rows 0 to
      // 2 visible.
      MoveForm(QPoint(frame.left(), area.top() + edgeSpace_ - frame.height()));
      break;
    case dpLeft:
      MoveForm(QPoint(area.left() + edgeSpace_ - frame.width(), frame.top()));
      break;
    case dpRight:
      // QRect::right() is the last column inside, hence the 1: 1919 gives 1917, leaving three
      // columns.
      MoveForm(QPoint(area.right() + 1 - edgeSpace_, frame.top()));
      break;
    case dpNone:
      break;
  }
}

void TZnHideForm::ShowDocked() {
  if (!form_) return;
  hidden_ = false;
  if (OnShowForm) {
    OnShowForm(dockPos_);
    return;
  }
  const QRect area = ScreenArea(), frame = form_->frameGeometry();
  switch (dockPos_) {
    case dpTop:
      MoveForm(QPoint(frame.left(), area.top()));
      break;
    case dpLeft:
      MoveForm(QPoint(area.left(), frame.top()));
      break;
    case dpRight:
      MoveForm(QPoint(area.right() + 1 - frame.width(), frame.top()));
      break;
    case dpNone:
      break;
  }
}

void TZnHideForm::MoveForm(const QPoint& TopLeft) {
  // Noted first, since move() can deliver its Move event before it returns.
  placed_ = TopLeft;
  form_->move(TopLeft);
}
