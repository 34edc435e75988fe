/*
 * Shifts the upper left corner of a label outward while the mouse is over it, and turns a left
 * press and release inside the label into OnClick. The loaders check their target and the file
 * before decoding. Both strip loaders end in FillImageList, so a plain strip and an enciphered one
 * fill the list in the same way.
 */
#include "wkUnits/FlatImage.h"

#include <QMouseEvent>
#include <QPixmap>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ImageList.h"
#include "wkUnits/wkEncrypt.h"

TFlatImage::TFlatImage(QWidget* Parent) : QLabel(Parent) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  resize(48, 48);
}

void TFlatImage::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  if (OnMouseEnter) OnMouseEnter();
  // A repeated enter without a leave between must not grow the label twice, since leaving shrinks
  // it once.
  if (grown_) return;
  grown_ = true;
  // Remembered so that leaving undoes this same amount even if ImageMovePixel has changed
  // meanwhile.
  growth_ = ImageMovePixel;
  // With 1 pixel, 48 x 48 at (10, 10) becomes 49 x 49 at (9, 9).
  setGeometry(geometry().adjusted(-growth_, -growth_, 0, 0));
}

void TFlatImage::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  if (OnMouseLeave) OnMouseLeave();
  if (!grown_) return;
  grown_ = false;
  setGeometry(geometry().adjusted(growth_, growth_, 0, 0));
}

void TFlatImage::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void TFlatImage::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  // A release outside the label ends the press without a click.
  if (rect().contains(event->position().toPoint()) && OnClick) OnClick();
}

void LoadFlatImagePicture(const std::string& FileName, TFlatImage* Image) {
  if (!Image || !FileExists(FileName)) return;
  QPixmap picture;
  if (picture.load(QString::fromStdString(NativePath(FileName)))) Image->setPixmap(picture);
}

namespace {

bool FillImageList(const QImage& Strip, vcl::TImageList* ImageList, TColor MaskColor) {
  // Tested before Clear, so a failed decode keeps the old images.
  if (Strip.isNull()) return false;
  ImageList->Clear();
  ImageList->AddMasked(Strip, ColorToQColor(MaskColor));
  return true;
}

}  // namespace

bool LoadPngToImageList(const std::string& FileName, vcl::TImageList* ImageList, TColor MaskColor) {
  if (!ImageList || !FileExists(FileName)) return false;
  return FillImageList(QImage(QString::fromStdString(NativePath(FileName)), "PNG"), ImageList, MaskColor);
}

bool LoadCipheredPngToImageList(const std::string& FileName, vcl::TImageList* ImageList, TColor MaskColor) {
  if (!ImageList || !FileExists(FileName)) return false;
  TMemoryStream plain;
  // A decryption that throws ends in the same false as one that reports failure.
  try {
    if (!DecryptFileToStream(plain, FileName, g_DataPassPhrase)) return false;
  } catch (const Exception&) {
    return false;
  }
  return FillImageList(QImage::fromData(reinterpret_cast<const uchar*>(plain.Memory()), plain.Size(), "PNG"), ImageList,
                       MaskColor);
}

void ClearListViewData(vcl::TListView* ListView, int /*DataKind*/) {
  if (ListView) ListView->clear();
}
