/*
 * Cuts a strip picture into equal cells at load and keeps it, so that a tick only has to move
 * CurrentCell and the next paint draws that cell at its own size.
 */
#include "panels/uItemAni.h"

#include "panels/uSkinFile.h"
#include "platform/win/Profile.h"

void TItemAni::LoadFromSkin() {
  TItem::LoadFromSkin();
  // Dropped first, so that a disabled item or an empty file name leaves Paint no earlier picture
  // to draw.
  StripPicture = nullptr;
  const win::TIniFile ini(IniFile);
  if (!ini.ReadBool(Section, "Enable", true)) return;
  NumOfComponents = static_cast<uint16_t>(ini.ReadInteger(Section, "NumOfComponents", 0));
  if (NumOfComponents != 0) CurrentCell = 0;
  StripFile = ResolveSkinFile(SkinPath, ini.ReadString(Section, "BitmapName", ""));
  if (StripFile.empty()) return;
  StripPicture = gdiplus::TGPBitmap::FromFile(StripFile);
  if (!StripPicture || NumOfComponents < 1) return;
  // Whole division: a horizontal strip of 125 by 20 with 6 cells gives cells of 20 by 20, and the
  // last 5 columns go unused.
  CellWidth = StripPicture->GetWidth() / (Horizontal ? NumOfComponents : 1);
  CellHeight = StripPicture->GetHeight() / (Horizontal ? 1 : NumOfComponents);
}

void TItemAni::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Graphics || !StripPicture || NumOfComponents < 1 || CellWidth < 1 || CellHeight < 1) return;
  // CurrentCell is below NumOfComponents, so the cell lies inside the strip.
  const float x = Horizontal ? float(CurrentCell) * CellWidth : 0;
  const float y = Horizontal ? 0 : float(CurrentCell) * CellHeight;
  Graphics->DrawImage(*StripPicture, {float(Left), float(Top), float(CellWidth), float(CellHeight)},
                      {x, y, float(CellWidth), float(CellHeight)});
}

void TItemAni::Tick() { CurrentCell = CurrentCell + 1 >= NumOfComponents ? 0 : CurrentCell + 1; }
