#pragma once
// The animation item: one cell of a picture strip at a time, the next cell
// at every tick.
#include <cstdint>
#include <memory>
#include <string>

#include "panels/uItem.h"

class TItemAni : public TItem {
 public:
  using TItem::TItem;

  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // The next cell, the first again after the last.
  void Tick() override;

  std::shared_ptr<const gdiplus::TGPBitmap> StripPicture;
  std::string StripFile;
  uint16_t NumOfComponents = 0, CurrentCell = 0;
  int CellWidth = 0, CellHeight = 0;  // cells lie side by side when Horizontal, else one under another
};
