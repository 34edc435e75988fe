#include "platform/vcl/LayeredWindow.h"

#include <QPainter>
#include <QShowEvent>

#include "platform/vcl/Xcb.h"

namespace vcl {

namespace {

Qt::WindowFlags FlagsOf(TLayeredMode mode) {
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
  if (mode == TLayeredMode::Desktop) flags |= Qt::WindowStaysOnBottomHint;
  if (mode == TLayeredMode::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

// Sticky and on all desktops, set while the window is still unmapped (the
// toolkit keeps states it finds there when it maps the window). Only X11
// has a word for it.
void PutOnEveryWorkspace(QWidget* window) {
  xcb_connection_t* connection = XcbConnection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const uint32_t allDesktops = 0xFFFFFFFF;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XcbAtom(connection, "_NET_WM_DESKTOP"),
                      XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
  const xcb_atom_t sticky = XcbAtom(connection, "_NET_WM_STATE_STICKY");
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, XcbAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                      1, &sticky);
  xcb_flush(connection);
}

}  // namespace

TLayeredWindow::TLayeredWindow(TLayeredMode mode) : QWidget(nullptr, FlagsOf(mode)), mode_(mode) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void TLayeredWindow::UpdateLayered(const QImage& Image, uint8_t ConstantAlpha, const QPoint& Position) {
  layer_ = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  constantAlpha_ = ConstantAlpha;
  setGeometry(QRect(Position, layer_.size()));
  update();
}

void TLayeredWindow::paintEvent(QPaintEvent*) {
  // The backing store starts transparent; the layer goes over it as it is.
  QPainter painter(this);
  painter.setOpacity(constantAlpha_ / 255.0);
  painter.drawImage(0, 0, layer_);
}

void TLayeredWindow::showEvent(QShowEvent* event) {
  if (mode_ == TLayeredMode::Desktop && !event->spontaneous()) PutOnEveryWorkspace(this);
  QWidget::showEvent(event);
}

}  // namespace vcl
