#pragma once
// The label item: one macro text over a background stretched from the
// three pictures of a label skin ("Left.png", "Mid.png", "Right.png").
#include <memory>
#include <string>

#include "panels/uItem.h"

class TItemLabel : public TItem {
 public:
  using TItem::TItem;

  // Loads the keys at once.
  void SetSection(const std::string& Section) override;
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;

  // The label skin folder ending in '/' when one was found under the
  // resources' "Labels" folder or beside the skin; else the key as written.
  std::string LabelSkin;
  std::string Text, TextFont;
  // Each nullptr when its file is missing.
  std::shared_ptr<const gdiplus::TGPBitmap> LeftPicture, MidPicture, RightPicture;
  // The pictures laid out at the item's size; transparent without them.
  std::unique_ptr<gdiplus::TGPBitmap> Background;

 private:
  void BuildBackground();
};
