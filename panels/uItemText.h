#pragma once
// The text item: up to 31 lines of macro text, each with its own rectangle
// and font, expanded at every paint. A tick draws again only the lines whose
// text changed.
#include <optional>
#include <string>
#include <vector>

#include "panels/uItem.h"
#include "platform/rtl/Classes.h"

class TItemText : public TItem {
 public:
  using TItem::TItem;

  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  void Tick() override;
  // After a tick, where the lines whose text changed since the last paint
  // lie (empty when none did); else all of Bounds.
  TRect ChangedArea() override;
  // Sets or (with an empty Value) removes the entry Name of Lines.
  void SetStrProp(const std::string& Name, const std::string& Value) override;
  void SetIntProp(const std::string& Name, int Value) override;
  // The entry Name of Lines, as written.
  std::string GetStrProp(const std::string& Name) override;

  // Item<n>, Item<n>Rect and Item<n>Font entries of each line n.
  TStringList Lines;
  // The last number shown by an "<#Order_Index" tag.
  std::string OrderIndexState;

 private:
  // The lines' texts for one date.
  struct TExpanded {
    TDateTime Date = 0;
    std::vector<std::string> Texts;
    bool CountdownReached = false;  // by the countdown line or one above it
  };
  // Expanding moves the order index and takes the countdown's flag.
  TExpanded Expand(TDateTime Date);
  // Where line N draws, its shadow included; Bounds when it is not confined
  // to its rectangle.
  TRect LineArea(int N) const;

  std::optional<TExpanded> expanded_;  // by ChangedArea, for the paint that follows
  std::vector<std::string> shown_;     // the texts of the last paint
  bool ticked_ = false;                // since the last paint
  bool relayout_ = true;               // the lines or the item moved: all is drawn again
};
