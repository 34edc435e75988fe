#pragma once
// The quick show's overlay: a borderless, maximised, translucent veil over
// the whole desktop, kept behind the panels. A left press closes it (it
// frees itself).
#include <QWidget>

class TFrmQuickShowVellora : public QWidget {
 public:
  explicit TFrmQuickShowVellora(QWidget* Parent = nullptr);
  ~TFrmQuickShowVellora() override;

  // The veil's opacity, of 255.
  static constexpr int AlphaBlendValue = 200;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
};

// The overlay while it is open, else nullptr.
extern TFrmQuickShowVellora* FrmQuickShowVellora;
