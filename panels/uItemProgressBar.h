#pragma once
// The progress-bar item: the part of a bar picture that a value (a text
// with macros, read at every paint) makes of a maximum.
#include <memory>
#include <string>

#include "panels/uItem.h"

class TItemProgressBar : public TItem {
 public:
  using TItem::TItem;

  // Loads the keys at once.
  void SetSection(const std::string& Section) override;
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;

  std::string BitmapFile;  // '' without a bar picture
  float MaxValue = 0, CurValue = 0;
  std::string ValueText;
  std::string BarType;  // lower-cased: "horz" fills from the left, "vert" from the top
  std::shared_ptr<const gdiplus::TGPBitmap> BarPicture;
};
