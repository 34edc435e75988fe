#pragma once
// A list of equally sized images, filled from picture strips, as buttons,
// lists and menus take their small pictures.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <vector>

class QPainter;

namespace vcl {

class TImageList {
 public:
  explicit TImageList(int Width = 16, int Height = 16);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new image size empties the list.
  void SetSize(int Width, int Height);
  int Count() const { return static_cast<int>(images_.size()); }
  void Clear() { images_.clear(); }

  // Cuts Strip left to right into images of the list's size (a rest
  // narrower than one image is dropped) and appends them, the strip's own
  // transparency blended over MaskColor; pixels of MaskColor are then
  // transparent when drawn. The index of the first new image,
  // -1 when none was added.
  int AddMasked(const QImage& Strip, QColor MaskColor);

  // The image as it was added, mask colour and all; null out of range.
  QImage Bitmap(int Index) const;
  // The image with its masked pixels transparent; null out of range.
  QImage Image(int Index) const;
  QPixmap Pixmap(int Index) const;
  QIcon Icon(int Index) const;
  // Draws the image with its upper left corner at (X, Y); nothing out of range.
  void Draw(QPainter& Painter, int X, int Y, int Index) const;

 private:
  struct TEntry {
    QImage bitmap;   // opaque, as added
    QImage picture;  // the masked pixels transparent
  };
  int width_, height_;
  std::vector<TEntry> images_;
};

}  // namespace vcl
