/*
 * Draws the cells of a strip picture that an index list names. Loading reads the keys, resolves
 * the picture's path and prepares the tint; each paint that draws then expands the list anew and
 * passes it to the strip drawing, with either the held picture or its file name. The picture name
 * and the list are expanded with the same OrderIndexState.
 */
#include "panels/uItemBitmap.h"

#include "panels/uOrderIndex.h"
#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"

namespace {

const char* const kActiveWindow = "active window";

// Each pixel's red, green and blue become the sum of its old ones times the
// tint's; alpha stays.
gdiplus::TColorMatrix TintMatrix(TColor Color) {
  // ColorToRGB turns a system colour into its actual value; red sits in the lowest byte.
  const TColor rgb = ColorToRGB(Color);
  const float tint[3] = {float(rgb & 0xFF) / 255, float(rgb >> 8 & 0xFF) / 255, float(rgb >> 16 & 0xFF) / 255};
  gdiplus::TColorMatrix m;
  // Three equal rows give each output channel the sum times its own tint: red 0.2, green 0.3, blue
  // 0.1 under the tint (1, 0.5, 0) become 0.6, 0.3, 0.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m.m[row][col] = tint[col];
  m.m[3][3] = 1;
  m.m[4][4] = 1;
  return m;
}

}  // namespace

std::string SplitDigitIndexes(const std::string& List, int NumOfComponents) {
  if (NumOfComponents != 10) return List;
  std::string result;
  size_t start = 0;
  while (true) {
    const size_t comma = List.find(',', start);
    const std::string entry = List.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Empty entries keep their commas: "14,,3" becomes "1,4,,3".
    if (start > 0) result += ',';
    if (entry.size() > 1) {
      for (size_t i = 0; i < entry.size(); ++i) {
        if (i > 0) result += ',';
        result += entry[i];
      }
    } else {
      result += entry;
    }
    if (comma == std::string::npos) return result;
    start = comma + 1;
  }
}

void TItemBitmap::SetSection(const std::string& Section) {
  TItem::SetSection(Section);
  Hidden = true;
  LoadFromSkin();
}

void TItemBitmap::SetBitmapName(const std::string& Name) {
  BitmapName = ResolveSkinFile(SkinPath, Name);
  // Without Memory, Image is null and Paint draws from the file instead.
  Image = Memory ? gdiplus::TGPBitmap::FromFile(BitmapName) : nullptr;
}

void TItemBitmap::LoadFromSkin() {
  TItem::LoadFromSkin();
  const win::TIniFile ini(IniFile);
  // A missing key keeps the present value here, while Separation goes back to 0.
  NumOfComponents = ini.ReadInteger(Section, "NumOfComponents", NumOfComponents);
  Separation = ini.ReadInteger(Section, "Separation", 0);
  IndexList = ini.ReadString(Section, "Indexlst", IndexList);
  // Must be read before SetBitmapName, which loads the picture only when Memory is set.
  Memory = ini.ReadBool(Section, "Memory", Memory);
  SetBitmapName(ReplaceMacros(ExpandOrderIndex(ini.ReadString(Section, "BitmapName", ""), OrderIndexState), 0));

  const std::string colorize = ini.ReadString(Section, "Colorize", "");
  if (colorize.empty()) {
    ColorizeColor = -1;
  } else {
    ColorizeColor = StrToColor(colorize);
    ColorMatrix = TintMatrix(ColorizeColor);
    ImageAttributes.SetColorMatrix(ColorMatrix);
  }
}

void TItemBitmap::Paint(gdiplus::TGPGraphics* Graphics) {
  // Hidden counts only in the active window mode; a blank list skips the base paint too.
  if ((ShowMode == kActiveWindow && Hidden) || Trim(IndexList).empty()) return;
  TItem::Paint(Graphics);
  // Split last, because the expanded text may hold a number of two digits, such as 14 for the
  // cells 1 and 4.
  const std::string list =
      SplitDigitIndexes(ReplaceMacros(ExpandOrderIndex(IndexList, OrderIndexState), 0), NumOfComponents);
  const gdiplus::TGPRectF rect{float(Left), float(Top), float(Width), float(Height)};
  // Passing null without a tint keeps a matrix left from an earlier load out of the drawing.
  const gdiplus::TGPImageAttributes* attributes = ColorizeColor != -1 ? &ImageAttributes : nullptr;
  if (Memory && Image)
    DrawStrip(Graphics, Image.get(), rect, list, NumOfComponents, Align, Separation, Horizontal, DrawMode, attributes);
  else
    DrawStripFromFile(Graphics, BitmapName, rect, list, NumOfComponents, Align, Separation, Horizontal, DrawMode,
                      attributes);
}

void TItemBitmap::SetStrProp(const std::string& Name, const std::string& Value) {
  if (SameText(Name, "indexlst"))
    IndexList = Value;
  else if (SameText(Name, "bitmapname"))
    SetBitmapName(Value);
  TItem::SetStrProp(Name, Value);
}

void TItemBitmap::SetIntProp(const std::string& Name, int Value) {
  if (SameText(Name, "numofcomponents"))
    NumOfComponents = Value;
  else if (SameText(Name, "separation"))
    Separation = Value;
  TItem::SetIntProp(Name, Value);
}

// Unlike in GetIntProp, an unknown name is not passed on to the base.
std::string TItemBitmap::GetStrProp(const std::string& Name) {
  if (SameText(Name, "indexlst")) return IndexList;
  if (SameText(Name, "bitmapname")) return BitmapName;
  return "";
}

int TItemBitmap::GetIntProp(const std::string& Name) {
  if (SameText(Name, "numofcomponents")) return NumOfComponents;
  if (SameText(Name, "separation")) return Separation;
  // Both sizes are 0 while no picture is held.
  if (SameText(Name, "actualwidth")) return Image ? Image->GetWidth() : 0;
  if (SameText(Name, "actualheight")) return Image ? Image->GetHeight() : 0;
  return TItem::GetIntProp(Name);
}
