#pragma once
// A frameless top-level window painted from a per-pixel-alpha picture with a
// constant alpha over it. It has no taskbar entry and takes the focus only
// when asked to and then only from a click, never by being shown or painted.
// Subclasses receive the mouse through the usual widget events. The mouse
// reaches the pixels whose alpha is above 0 and the child controls (on X11,
// through an input shape made from them), and nothing when the window has no
// picture or passes the mouse through. Whatever the X server loses of the
// window's pixels (an expose, a new parent, a compositor that comes or goes)
// is painted again from the whole picture.
#include <QAbstractNativeEventFilter>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <vector>

namespace vcl {

enum class TLayeredMode {
  Plain,
  Desktop,    // kept below other windows, on every workspace
  StayOnTop,
};

class TLayeredWindow : public QWidget, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit TLayeredWindow(TLayeredMode mode = TLayeredMode::Plain);
  ~TLayeredWindow() override;

  TLayeredMode Mode() const { return mode_; }
  // Changes the mode of a shown window too (it is shown again at once).
  void SetMode(TLayeredMode mode);
  bool MousePassThrough() const { return passThrough_; }
  // The window takes no mouse input at all: it goes to what lies beneath.
  void SetMousePassThrough(bool passThrough);
  bool TakesFocus() const { return takesFocus_; }
  // The window may become the active one when clicked.
  void SetTakesFocus(bool takesFocus);

  // The window shows Image (taken as ARGB with per-pixel alpha) with every
  // pixel's alpha scaled by ConstantAlpha / 255, and takes the picture's
  // size at Position.
  void UpdateLayered(const QImage& Image, uint8_t ConstantAlpha, const QPoint& Position);
  // Only the Dirty part of Image replaces the layer's pixels, and of it only
  // what differs from them is repainted: in each band of rows, the bounds of
  // the pixels that differ. A layer of another size than Image's is resized
  // first, keeping the pixels the two sizes share and clearing the rest.
  void UpdateLayeredRect(const QImage& Image, const QRect& Dirty, const QPoint& Position);
  void SetConstantAlpha(uint8_t ConstantAlpha);
  const QImage& Layer() const { return layer_; }
  uint8_t ConstantAlpha() const { return constantAlpha_; }
  // Where the mouse reaches the window: the layer's pixels with alpha above 0
  // and the child controls that are not hidden; nowhere with pass-through.
  QRegion InputRegion() const;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyFlags();
  void ResizeLayer(const QSize& size);
  void ApplyInputShape();
  // The Rects of the layer sent to the X window itself; false when it
  // cannot take the layer's pixels so (no X server, another depth, a
  // constant alpha below 255).
  bool PutLayer(const std::vector<QRect>& Rects);
  TLayeredMode mode_;
  bool passThrough_ = false;
  bool takesFocus_ = false;
  QImage layer_;
  QRegion inputRegion_;  // the opaque pixels of the layer
  uint8_t constantAlpha_ = 255;
  uint32_t gc_ = 0, gcWindow_ = 0;  // the X graphics context of PutLayer, and its window
  bool takesLayer_ = false;
};

// The pixels of Image inside Rect whose alpha is above 0.
QRegion OpaqueRegion(const QImage& Image, const QRect& Rect);

}  // namespace vcl
