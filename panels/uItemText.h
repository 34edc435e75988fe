#pragma once
// The text item: up to 31 lines of macro text, each with its own rectangle
// and font, expanded at every paint.
#include <string>

#include "panels/uItem.h"
#include "platform/rtl/Classes.h"

class TItemText : public TItem {
 public:
  using TItem::TItem;

  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Sets or (with an empty Value) removes the entry Name of Lines.
  void SetStrProp(const std::string& Name, const std::string& Value) override;
  // The entry Name of Lines, as written.
  std::string GetStrProp(const std::string& Name) override;

  // Item<n>, Item<n>Rect and Item<n>Font entries of each line n.
  TStringList Lines;
  // The last number shown by an "<#Order_Index" tag.
  std::string OrderIndexState;
};
