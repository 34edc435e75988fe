#pragma once
// The list item: a top piece, MaxRows row pieces (every second one may have
// a picture of its own) and a bottom piece, drawn unscaled one after the
// other; the texts of the top and of each row's two columns, and a marker
// per row, come from the panel script's GetScriptParams.
#include <memory>
#include <string>

#include "panels/uItem.h"

class TItemItemList : public TItem {
 public:
  using TItem::TItem;

  // One part of the list, read from the keys P + "Rect", P + "BitmapName",
  // P, P + "Hint", P + "TextRect" and P + "TextFont".
  struct FItemRec {
    std::string BitmapFile;
    TRectRec Rect;
    std::string Value, Hint, TextFont;
    TRectRec TextRect;
    std::shared_ptr<const gdiplus::TGPBitmap> Picture;  // nullptr when the file is missing
  };

  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // A vertical list gives the row under Pt its own hint (from the script)
  // and key, unless the item has a hint of its own.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;

  // The row of a vertical list under panel ordinate Y (truncated toward
  // zero, so the top piece gives 0 or less); false when rows have no height.
  bool RowAt(int Y, int& Row) const;

  int MaxRows = 0;
  std::string Font;
  FItemRec FTop, FBottom, FItem, FItemEx, FItem0, FItem1, FItemAdd, FItemDel;

 private:
  void LoadPart(const std::string& Name, FItemRec& Part) const;
};
