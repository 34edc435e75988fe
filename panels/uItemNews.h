#pragma once
// The news item: one line of a text file in the data folder at a time,
// moving on to the next line at every tick.
#include <string>

#include "panels/uItem.h"
#include "platform/rtl/Classes.h"

class TItemNews : public TItem {
 public:
  using TItem::TItem;

  // Reads the lines again when the file NewsFile exists in g_DataPath;
  // otherwise the lines and the line shown stay.
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // The next line, after the last the first.
  void Tick() override;

  TStringList Lines;
  std::string Font;
  int Current = 0;  // the line shown
};
