#include "platform/vcl/LayeredWindow.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QShowEvent>
#include <QPainter>
#include <cstdlib>
#include <cstring>

namespace vcl {

namespace {

Qt::WindowFlags FlagsOf(TLayeredMode mode) {
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
  if (mode == TLayeredMode::Desktop) flags |= Qt::WindowStaysOnBottomHint;
  if (mode == TLayeredMode::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Sticky and on all desktops, set while the window is still unmapped (the
// toolkit keeps states it finds there when it maps the window). Only X11
// has a word for it.
void PutOnEveryWorkspace(QWidget* window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const uint32_t allDesktops = 0xFFFFFFFF;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, Atom(connection, "_NET_WM_DESKTOP"),
                      XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
  const xcb_atom_t sticky = Atom(connection, "_NET_WM_STATE_STICKY");
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, Atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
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
