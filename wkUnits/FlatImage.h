#pragma once
// A picture that grows slightly toward the upper left while the mouse is over
// it (the main window's navigation icons), and the loaders of pictures and
// picture strips.
#include <QLabel>
#include <functional>
#include <string>

#include "wkUnits/wkGraphics.h"

namespace vcl {
class TImageList;
class TListView;
}  // namespace vcl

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

// Fills ImageList with the PNG picture strip FileName cut into images, its
// transparent parts MaskColor and that colour transparent when drawn. False,
// with the list as it was, when the file is missing or no picture.
bool LoadPngToImageList(const std::string& FileName, vcl::TImageList* ImageList, TColor MaskColor);
// The same for a PNG strip enciphered with the data pass phrase.
bool LoadCipheredPngToImageList(const std::string& FileName, vcl::TImageList* ImageList, TColor MaskColor);

// Frees every row's data (vcl::TListView::DataRole) and clears the rows. The
// rows own their data as variants, which free what they hold, so every
// DataKind (0 and 2 a memory block, 1 a string, 3 a wide string) goes the
// same way and nothing can fail part-way.
void ClearListViewData(vcl::TListView* ListView, int DataKind);
