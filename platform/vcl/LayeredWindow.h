#pragma once
// A frameless top-level window painted from a per-pixel-alpha picture with a
// constant alpha over it. It never takes the focus and has no taskbar entry.
// Subclasses receive the mouse through the usual widget events.
#include <QImage>
#include <QWidget>
#include <cstdint>

namespace vcl {

enum class TLayeredMode {
  Plain,
  Desktop,    // kept below other windows, on every workspace
  StayOnTop,
};

class TLayeredWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TLayeredWindow(TLayeredMode mode = TLayeredMode::Plain);

  TLayeredMode Mode() const { return mode_; }

  // The window shows Image (taken as ARGB with per-pixel alpha) with every
  // pixel's alpha scaled by ConstantAlpha / 255, and takes the picture's
  // size at Position.
  void UpdateLayered(const QImage& Image, uint8_t ConstantAlpha, const QPoint& Position);
  const QImage& Layer() const { return layer_; }
  uint8_t ConstantAlpha() const { return constantAlpha_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  TLayeredMode mode_;
  QImage layer_;
  uint8_t constantAlpha_ = 255;
};

}  // namespace vcl
