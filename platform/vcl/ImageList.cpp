/*
 * Cuts picture strips into cells of one size and keeps each cell twice: opaque over the mask
 * colour, and with that colour made transparent. AddMasked fills the list; the transparent form is
 * what Image, Pixmap, Icon and Draw use, while Bitmap gives the opaque one.
 */
#include "platform/vcl/ImageList.h"

#include <QPainter>
#include <algorithm>

namespace vcl {

// A size below 1 is raised to 1, which keeps the division in AddMasked away from zero.
TImageList::TImageList(int Width, int Height) : width_(std::max(1, Width)), height_(std::max(1, Height)) {}

void TImageList::SetSize(int Width, int Height) {
  width_ = std::max(1, Width);
  height_ = std::max(1, Height);
  Clear();
}

int TImageList::AddMasked(const QImage& Strip, QColor MaskColor) {
  // Only whole cells count: a strip 50 wide with cells of 16 gives 3, and the last 2 columns are
  // dropped.
  const int count = Strip.width() / width_;
  if (Strip.isNull() || count == 0) return -1;
  const int first = Count();
  // Alpha is left out of the comparison; the colour alone decides.
  const QRgb mask = MaskColor.rgb() & RGB_MASK;
  for (int i = 0; i < count; ++i) {
    // The strip over the mask colour, which also fills the rows below a
    // strip lower than the list.
    QImage bitmap(width_, height_, QImage::Format_RGB32);
    bitmap.fill(MaskColor);
    QPainter(&bitmap).drawImage(0, 0, Strip, i * width_, 0, width_, height_);
    QImage picture = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height_; ++y) {
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < width_; ++x)
        if ((line[x] & RGB_MASK) == mask) line[x] = 0;
    }
    images_.push_back({bitmap, picture});
  }
  return first;
}

// An index out of range gives a null image, which Icon turns into an empty icon.
QImage TImageList::Bitmap(int Index) const { return Index >= 0 && Index < Count() ? images_[Index].bitmap : QImage(); }

QImage TImageList::Image(int Index) const { return Index >= 0 && Index < Count() ? images_[Index].picture : QImage(); }

QPixmap TImageList::Pixmap(int Index) const { return QPixmap::fromImage(Image(Index)); }

QIcon TImageList::Icon(int Index) const {
  const QPixmap pixmap = Pixmap(Index);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

void TImageList::Draw(QPainter& Painter, int X, int Y, int Index) const {
  if (Index >= 0 && Index < Count()) Painter.drawImage(X, Y, images_[Index].picture);
}

}  // namespace vcl
