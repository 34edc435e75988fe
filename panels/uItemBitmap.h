#pragma once
// The bitmap item: chosen cells of a picture strip, the cell numbers taken
// from macros and an "<#Order_Index" counter, optionally tinted.
#include <memory>
#include <string>

#include "panels/uItem.h"
#include "wkUnits/wkGraphics.h"

class TItemBitmap : public TItem {
 public:
  using TItem::TItem;

  // Loads the keys at once; the item starts hidden (for "active window").
  void SetSection(const std::string& Section) override;
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // "indexlst", "bitmapname".
  void SetStrProp(const std::string& Name, const std::string& Value) override;
  // "numofcomponents", "separation", then the base ones.
  void SetIntProp(const std::string& Name, int Value) override;
  std::string GetStrProp(const std::string& Name) override;
  // Also "actualwidth" and "actualheight" of the picture held in memory.
  int GetIntProp(const std::string& Name) override;

  std::string BitmapName;  // full path of the strip picture
  int NumOfComponents = 1;
  int Separation = 0;
  std::string IndexList = "0";
  bool Memory = false;  // hold the picture loaded between paints
  std::shared_ptr<const gdiplus::TGPBitmap> Image;
  TColor ColorizeColor = -1;  // -1: no tint
  gdiplus::TGPImageAttributes ImageAttributes;
  gdiplus::TColorMatrix ColorMatrix;
  std::string OrderIndexState;

 private:
  void SetBitmapName(const std::string& Name);
};

// With NumOfComponents 10 every entry of the comma-separated List longer
// than one character becomes its characters ("14" the cells 1 and 4);
// otherwise List unchanged.
std::string SplitDigitIndexes(const std::string& List, int NumOfComponents);
