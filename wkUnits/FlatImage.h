#pragma once
// A picture that grows slightly toward the upper left while the mouse is over
// it (the main window's navigation icons), and the loaders of pictures and
// picture strips.
#include <QLabel>
#include <functional>
#include <string>

class TFlatImage : public QLabel {
  Q_OBJECT
 public:
  // 48 x 48, the picture drawn at the upper left.
  explicit TFlatImage(QWidget* Parent = nullptr);

  // Pixels the image grows by toward the upper left while hovered.
  int ImageMovePixel = 1;
  std::function<void()> OnMouseEnter, OnMouseLeave, OnClick;

  bool Grown() const { return grown_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool grown_ = false;
  int growth_ = 0;  // the growth applied on entering, undone on leaving
  bool pressed_ = false;
};

// Loads the picture file into Image when the file exists and can be read;
// otherwise the old picture stays.
void LoadFlatImagePicture(const std::string& FileName, TFlatImage* Image);
