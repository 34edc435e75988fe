#pragma once
// The label item: one macro text over a background stretched from the
// three pictures of a label skin ("Left.png", "Mid.png", "Right.png"). A
// tick draws it again only when its text changed.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "panels/uItem.h"

class TItemLabel : public TItem {
 public:
  using TItem::TItem;

  // Loads the keys at once.
  void SetSection(const std::string& Section) override;
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  void Tick() override;
  // After a tick, empty when the text is the one drawn last; else Bounds.
  TRect ChangedArea() override;
  void SetIntProp(const std::string& Name, int Value) override;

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
  // Text expanded for this tick.
  std::string Expanded() const;

  // The text ChangedArea expanded, and for when.
  std::optional<std::pair<TDateTime, std::string>> expanded_;
  std::optional<std::string> shown_;  // the text drawn last; none until a paint, or after a move
  bool ticked_ = false;               // since the last paint
};
