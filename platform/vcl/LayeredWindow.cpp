#include "platform/vcl/LayeredWindow.h"

#include <xcb/shape.h>
#include <xcb/xfixes.h>

#include <QChildEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QShowEvent>
#include <QSysInfo>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/vcl/FramePosition.h"
#include "platform/vcl/Xcb.h"

namespace vcl {

namespace {

Qt::WindowFlags FlagsOf(TLayeredMode mode, bool passThrough, bool takesFocus) {
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
  if (!takesFocus) flags |= Qt::WindowDoesNotAcceptFocus;
  if (mode == TLayeredMode::Desktop) flags |= Qt::WindowStaysOnBottomHint;
  if (mode == TLayeredMode::StayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (passThrough) flags |= Qt::WindowTransparentForInput;
  return flags;
}

// The stacking and workspace states of the mode, set while the window is
// still unmapped (the window manager reads them when it maps the window).
// Only X11 has a word for the workspaces; the toolkit's own stacking hints
// do not survive a change of mode of a window that was shown.
void SetModeStates(QWidget* window, TLayeredMode mode) {
  xcb_connection_t* connection = XcbConnection();
  if (!connection) return;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t desktop = XcbAtom(connection, "_NET_WM_DESKTOP"), state = XcbAtom(connection, "_NET_WM_STATE");
  const xcb_atom_t sticky = XcbAtom(connection, "_NET_WM_STATE_STICKY"),
                   above = XcbAtom(connection, "_NET_WM_STATE_ABOVE"),
                   below = XcbAtom(connection, "_NET_WM_STATE_BELOW");
  std::vector<xcb_atom_t> states;
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr),
      &std::free);
  if (reply && reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
      if (atoms[i] != sticky && atoms[i] != above && atoms[i] != below) states.push_back(atoms[i]);
  }
  if (mode == TLayeredMode::Desktop) {
    const uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    states.push_back(sticky);
    states.push_back(below);
  } else {
    xcb_delete_property(connection, id, desktop);
    if (mode == TLayeredMode::StayOnTop) states.push_back(above);
  }
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(states.size()), states.data());
  xcb_flush(connection);
}

// Whether the pixels of Rect (inside both) hide and show the same ones in
// both pictures: a clock's ticking digits change colours, rarely the shape.
bool SameOpaqueShape(const QImage& a, const QImage& b, const QRect& rect) {
  const auto argb = [](const QImage& image) {
    return image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32;
  };
  if (!argb(a) || !argb(b)) return false;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y)) + rect.left();
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y)) + rect.left();
    QRgb differs = 0;
    for (int x = 0; x < rect.width(); ++x) differs |= (rowA[x] < 0x01000000u) ^ (rowB[x] < 0x01000000u);
    if (differs) return false;
  }
  return true;
}

// The rows of a dirty part whose changed pixels are bounded together.
constexpr int kBandRows = 8;

// The bounds of the pixels of Rect (inside both) that differ between the two
// pictures; all of Rect when their pixels are not alike.
QRect ChangedPixels(const QImage& a, const QImage& b, const QRect& rect) {
  if (a.format() != b.format() || a.depth() != 32 || rect.isEmpty()) return rect;
  const auto row = [&rect](const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y)) + rect.left();
  };
  const size_t rowBytes = rect.width() * sizeof(QRgb);
  int top = rect.top(), bottom = rect.bottom();
  while (top <= bottom && std::memcmp(row(a, top), row(b, top), rowBytes) == 0) ++top;
  if (top > bottom) return {};
  while (std::memcmp(row(a, bottom), row(b, bottom), rowBytes) == 0) --bottom;
  int left = rect.width(), right = -1;
  for (int y = top; y <= bottom; ++y) {
    const QRgb *rowA = row(a, y), *rowB = row(b, y);
    for (int x = 0; x < left; ++x)
      if (rowA[x] != rowB[x]) left = x;
    for (int x = rect.width() - 1; x > right; --x)
      if (rowA[x] != rowB[x]) right = x;
  }
  return QRect(QPoint(rect.left() + left, top), QPoint(rect.left() + right, bottom));
}

// The XFixes event that tells that the compositor's selection changed hands
// (a compositor came or went), asked for once; event 0 without X11 or XFixes.
struct TCompositorWatch {
  uint8_t event = 0;
  xcb_atom_t selection = XCB_ATOM_NONE;
};

const TCompositorWatch& CompositorWatch() {
  static const TCompositorWatch watch = [] {
    TCompositorWatch w;
    xcb_connection_t* connection = XcbConnection();
    if (!connection) return w;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return w;
    // XFixes answers only a client that has told it its version.
    std::free(xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr));
    w.selection = XcbAtom(connection, "_NET_WM_CM_S0");
    if (w.selection == XCB_ATOM_NONE) return w;
    w.event = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
    xcb_xfixes_select_selection_input(connection, XcbRootWindow(connection), w.selection,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(connection);
    return w;
  }();
  return watch;
}

}  // namespace

QRegion OpaqueRegion(const QImage& Image, const QRect& Rect) {
  const QRect area = Rect & Image.rect();
  const QImage argb = Image.format() == QImage::Format_ARGB32_Premultiplied || Image.format() == QImage::Format_ARGB32
                          ? Image
                          : Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Rows with the same runs of opaque pixels make one band.
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> band, runs;
  int bandTop = area.top();
  const auto flush = [&](int bottom) {
    for (const auto& [left, right] : band) rects.emplace_back(QPoint(left, bandTop), QPoint(right, bottom));
  };
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    runs.clear();
    for (int x = area.left(); x <= area.right(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.emplace_back(x, x);
    }
    if (runs != band) {
      flush(y - 1);
      band.swap(runs);
      bandTop = y;
    }
  }
  flush(area.bottom());
  QRegion region;
  region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

TLayeredWindow::TLayeredWindow(TLayeredMode mode) : QWidget(nullptr, FlagsOf(mode, false, false)), mode_(mode) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  CompositorWatch();
  QCoreApplication::instance()->installNativeEventFilter(this);
}

void TLayeredWindow::SetMode(TLayeredMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  ApplyFlags();
  // The toolkit asks the window manager to change the stacking of a shown
  // window; the workspace states go with them.
  if (isVisible()) SetModeStates(this, mode_);
}

void TLayeredWindow::SetMousePassThrough(bool passThrough) {
  if (passThrough == passThrough_) return;
  passThrough_ = passThrough;
  ApplyFlags();
}

void TLayeredWindow::SetTakesFocus(bool takesFocus) {
  if (takesFocus == takesFocus_) return;
  takesFocus_ = takesFocus;
  ApplyFlags();
}

// The flags reach the native window as they are: setWindowFlags would
// recreate it.
void TLayeredWindow::ApplyFlags() {
  const Qt::WindowFlags flags = FlagsOf(mode_, passThrough_, takesFocus_);
  overrideWindowFlags(flags);
  if (QWindow* handle = windowHandle()) handle->setFlags(flags);
  ApplyInputShape();
}

void TLayeredWindow::UpdateLayered(const QImage& Image, uint8_t ConstantAlpha, const QPoint& Position) {
  layer_ = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  constantAlpha_ = ConstantAlpha;
  inputRegion_ = OpaqueRegion(layer_, layer_.rect());
  ApplyInputShape();
  setGeometry(QRect(Position, layer_.size()));
  update();
}

void TLayeredWindow::UpdateLayeredRect(const QImage& Image, const QRect& Dirty, const QPoint& Position) {
  const bool resized = layer_.size() != Image.size();
  if (resized) ResizeLayer(Image.size());
  const QRect area = Dirty & layer_.rect();
  // Of a ticking clock's dirty items, often only the seconds look different;
  // a turning hand differs along a slant, which bands of rows follow
  // closer than one box around it.
  std::vector<QRect> changed;
  if (resized) {
    if (!area.isEmpty()) changed.push_back(area);
  } else {
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
      const QRect band(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top));
      if (const QRect r = ChangedPixels(layer_, Image, band); !r.isEmpty()) changed.push_back(r);
    }
  }
  if (!changed.empty()) {
    const bool sameShape = std::all_of(changed.begin(), changed.end(),
                                       [&](const QRect& r) { return SameOpaqueShape(layer_, Image, r); });
    QPainter painter(&layer_);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : changed) painter.drawImage(r.topLeft(), Image, r);
    painter.end();
    if (!sameShape) {
      for (const QRect& r : changed) inputRegion_ = inputRegion_.subtracted(r).united(OpaqueRegion(layer_, r));
      ApplyInputShape();
    }
  }
  const QRect geometry(Position, layer_.size());
  if (this->geometry() != geometry) setGeometry(geometry);
  // Sent at once: no posted request and no second loop pass.
  if (!changed.empty() && (resized || !PutLayer(changed))) {
    QRegion region;
    region.setRects(changed.data(), int(changed.size()));
    repaint(region);
  }
}

TLayeredWindow::~TLayeredWindow() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  if (gc_ != 0)
    if (xcb_connection_t* connection = XcbConnection()) xcb_free_gc(connection, gc_);
}

// A 32-bit window takes the layer's premultiplied pixels as they are: they
// go straight to it, without the toolkit's repaint, its backing store and
// their copies, which cost a ticking panel more than its drawing.
bool TLayeredWindow::PutLayer(const std::vector<QRect>& Rects) {
  xcb_connection_t* connection = XcbConnection();
  if (!connection || constantAlpha_ != 255 || !isVisible() || !internalWinId() ||
      layer_.format() != QImage::Format_ARGB32_Premultiplied)
    return false;
  const auto window = static_cast<xcb_window_t>(internalWinId());
  if (gcWindow_ != window) {
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    const bool littleEndian = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (gc_ == 0)
      gc_ = xcb_generate_id(connection);
    else
      xcb_free_gc(connection, gc_);
    xcb_create_gc(connection, gc_, window, 0, nullptr);
    gcWindow_ = window;
    takesLayer_ = geometry && geometry->depth == 32 && littleEndian && QSysInfo::ByteOrder == QSysInfo::LittleEndian;
  }
  if (!takesLayer_) return false;
  const size_t requestBytes = size_t(xcb_get_maximum_request_length(connection)) * 4 - sizeof(xcb_put_image_request_t);
  std::vector<uint8_t> rows;
  for (const QRect& rect : Rects) {
    // As many rows a request as the server takes.
    const size_t rowBytes = size_t(rect.width()) * 4;
    const int rowsPerRequest = int(std::max<size_t>(1, requestBytes / rowBytes));
    for (int top = rect.top(); top <= rect.bottom(); top += rowsPerRequest) {
      const int count = std::min(rowsPerRequest, rect.bottom() + 1 - top);
      rows.resize(count * rowBytes);
      for (int i = 0; i < count; ++i)
        std::memcpy(rows.data() + i * rowBytes, layer_.constScanLine(top + i) + rect.left() * 4, rowBytes);
      xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_, uint16_t(rect.width()), uint16_t(count),
                    int16_t(rect.left()), int16_t(top), 0, 32, uint32_t(rows.size()), rows.data());
    }
  }
  xcb_flush(connection);
  return true;
}

void TLayeredWindow::SetConstantAlpha(uint8_t ConstantAlpha) {
  if (ConstantAlpha == constantAlpha_) return;
  constantAlpha_ = ConstantAlpha;
  update();
}

void TLayeredWindow::ResizeLayer(const QSize& size) {
  QImage resized(size, QImage::Format_ARGB32_Premultiplied);
  resized.fill(Qt::transparent);
  if (!layer_.isNull()) {
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, layer_);
  }
  layer_ = std::move(resized);
  inputRegion_ &= layer_.rect();
}

QRegion TLayeredWindow::InputRegion() const {
  if (passThrough_) return {};
  QRegion region = inputRegion_;
  // Child controls, not the menus and dialogs the window owns.
  for (const QObject* child : children())
    if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow() &&
        !static_cast<const QWidget*>(child)->isHidden())
      region += static_cast<const QWidget*>(child)->geometry();
  return region;
}

// The X input shape; with pass-through the toolkit keeps the shape empty.
void TLayeredWindow::ApplyInputShape() {
  xcb_connection_t* connection = XcbConnection();
  if (!connection || passThrough_ || !internalWinId()) return;
  const QRegion region = InputRegion();
  std::vector<xcb_rectangle_t> rects;
  rects.reserve(static_cast<size_t>(region.rectCount()));
  for (const QRect& r : region)
    rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()), static_cast<uint16_t>(r.width()),
                     static_cast<uint16_t>(r.height())});
  xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_YX_BANDED,
                       static_cast<xcb_window_t>(internalWinId()), 0, 0, static_cast<uint32_t>(rects.size()),
                       rects.data());
  xcb_flush(connection);
}

// The layer's pixels go straight to the window (PutLayer), past the
// toolkit's copy of them; what the server asks to have redrawn, the toolkit
// takes from that copy. So the copy is made whole from the layer before.
bool TLayeredWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != kXcbEventType || !internalWinId()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const uint8_t type = event->response_type & 0x7f;
  const auto window = static_cast<xcb_window_t>(internalWinId());
  const TCompositorWatch& compositor = CompositorWatch();
  const bool lost =
      (type == XCB_EXPOSE && reinterpret_cast<const xcb_expose_event_t*>(event)->window == window) ||
      (type == XCB_REPARENT_NOTIFY && reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == window) ||
      (compositor.event != 0 && type == compositor.event &&
       reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection == compositor.selection);
  if (lost) update();
  return false;
}

void TLayeredWindow::paintEvent(QPaintEvent*) {
  // The backing store starts transparent, so the layer is copied, not blended.
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setOpacity(constantAlpha_ / 255.0);
  painter.drawImage(0, 0, layer_);
}

// A child control's place is part of the input shape.
void TLayeredWindow::childEvent(QChildEvent* event) {
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
  if (event->removed()) ApplyInputShape();
  QWidget::childEvent(event);
}

bool TLayeredWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched->parent() == this && !static_cast<QWidget*>(watched)->isWindow() &&
      (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide))
    ApplyInputShape();
  return QWidget::eventFilter(watched, event);
}

void TLayeredWindow::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    SetModeStates(this, mode_);
    ApplyInputShape();
    FollowFramePosition(this);
  }
  QWidget::showEvent(event);
}

}  // namespace vcl
