/*
 * Paints a list whose geometry comes from the skin's ini section and whose texts come from the
 * open panel's script. LoadFromSkin has to run before Paint or GetHint, since both rely on the
 * parts it fills. Paint carries a running origin from the top piece over the rows to the bottom
 * piece, along x or y as Horizontal says, and asks the script anew at every paint. GetHint goes
 * the other way, from a point to a row through RowAt, and then asks the script for that row's
 * hint.
 */
#include "panels/uItemItemList.h"

#include <algorithm>

#include "panels/FormSkin.h"
#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"

using namespace gdiplus;

namespace {

const char* const kListFont = "Arial/11/clWindow/0/0/0/0/255/";

// The open panel of that name, nullptr when it is not open.
TFrmSkin* OpenPanelNamed(const std::string& SkinName) {
  if (!g_SkinsList) return nullptr;
  return g_SkinsList->GetItem(g_SkinsList->IndexOf(SkinName));
}

std::shared_ptr<const TGPBitmap> PictureOf(const std::string& File) {
  return !File.empty() && FileExists(File) ? TGPBitmap::FromFile(File) : nullptr;
}

// The top-left Width x Height pixels of Picture at (X, Y), unscaled.
void DrawUnscaled(TGPGraphics* Graphics, const TGPBitmap* Picture, int64_t X, int64_t Y, int Width, int Height) {
  if (!Graphics || !Picture) return;
  // Source and target share this size, so nothing is stretched: a 60 x 30 picture in a 100 x 20
  // rect shows its top 60 x 20 pixels.
  const float w = float(std::min(Width, Picture->GetWidth())), h = float(std::min(Height, Picture->GetHeight()));
  if (w <= 0 || h <= 0) return;
  Graphics->DrawImage(*Picture, {float(X), float(Y), w, h}, {0, 0, w, h});
}

// Rows count from 0, so the third row of value V is asked for as "Value=V;Index=2".
std::string RowQuery(const std::string& Value, int Row) { return "Value=" + Value + ";Index=" + std::to_string(Row); }

}  // namespace

// TextFont falls back to the list's Font, so Font has to be read before the first call.
void TItemItemList::LoadPart(const std::string& Name, FItemRec& Part) const {
  const win::TIniFile ini(IniFile);
  Part.Rect = ParseRectRec(ini.ReadString(Section, Name + "Rect", ""));
  Part.BitmapFile = ResolveSkinFile(SkinPath, ini.ReadString(Section, Name + "BitmapName", ""));
  Part.Picture = PictureOf(Part.BitmapFile);
  Part.Value = ini.ReadString(Section, Name, "");
  Part.Hint = ini.ReadString(Section, Name + "Hint", "");
  Part.TextRect = ParseRectRec(ini.ReadString(Section, Name + "TextRect", ""));
  Part.TextFont = ini.ReadString(Section, Name + "TextFont", Font);
}

void TItemItemList::LoadFromSkin() {
  TItem::LoadFromSkin();
  const win::TIniFile ini(IniFile);
  // Each row can cost several script calls per paint, so the count is bounded; a negative key
  // gives no rows.
  MaxRows = std::clamp(ini.ReadInteger(Section, "MaxRows", 0), 0, 10000);
  Font = ini.ReadString(Section, "Font", kListFont);
  LoadPart("Top", FTop);
  LoadPart("Bottom", FBottom);
  LoadPart("Item", FItem);
  // The odd rows start as a copy of Item, so this must follow its load. Their picture is replaced
  // only when the file of their own loads.
  FItemEx = FItem;
  FItemEx.BitmapFile = ResolveSkinFile(SkinPath, ini.ReadString(Section, "ItemExBitmapName", ""));
  if (auto own = PictureOf(FItemEx.BitmapFile)) FItemEx.Picture = std::move(own);
  LoadPart("Item0", FItem0);
  LoadPart("Item1", FItem1);
  LoadPart("ItemAdd", FItemAdd);
  LoadPart("ItemDel", FItemDel);
}

void TItemItemList::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Graphics) return;
  TFrmSkin* panel = OpenPanelNamed(SkinName);
  // The origin is 64 bits wide because up to 10000 steps of a skin-given size are added to it.
  int64_t x = Left, y = Top;
  const auto text = [&](const FItemRec& Part, int64_t X, int64_t Y, const std::string& Said, bool StrikeOut) {
    if (Said.empty()) return;
    DrawItemText(Graphics, Said,
                 {float(X + Part.TextRect.Left), float(Y + Part.TextRect.Top), float(Part.TextRect.Width),
                  float(Part.TextRect.Height)},
                 Part.TextFont, Part.TextRect.Align, StrikeOut);
  };

  // Rect.Left and Rect.Top shift this piece alone; what follows is moved only by its Width or
  // Height.
  DrawUnscaled(Graphics, FTop.Picture.get(), x + FTop.Rect.Left, y + FTop.Rect.Top, FTop.Rect.Width,
               FTop.Rect.Height);
  if (!FTop.Value.empty() && panel)
    text(FTop, x + FTop.Rect.Left, y + FTop.Rect.Top, panel->GetScriptParams("Value=" + FTop.Value), false);
  if (Horizontal)
    x += FTop.Rect.Width;
  else
    y += FTop.Rect.Height;

  for (int r = 0; r < MaxRows; ++r) {
    const int64_t rowX = x + FItem.Rect.Left, rowY = y + FItem.Rect.Top;
    DrawUnscaled(Graphics, (r % 2 == 0 ? FItem : FItemEx).Picture.get(), rowX, rowY, FItem.Rect.Width,
                 FItem.Rect.Height);
    // Add's value and picture switch the marker on for both answers: "1" draws Add's picture, "-1"
    // draws Del's, in Add's rect either way, and other answers draw nothing.
    if (panel && !FItemAdd.Value.empty() && FItemAdd.Picture) {
      const std::string answer = panel->GetScriptParams(RowQuery(FItemAdd.Value, r));
      const TGPBitmap* marker = answer == "1" ? FItemAdd.Picture.get() : answer == "-1" ? FItemDel.Picture.get() : nullptr;
      DrawUnscaled(Graphics, marker, rowX + FItemAdd.Rect.Left, rowY + FItemAdd.Rect.Top, FItemAdd.Rect.Width,
                   FItemAdd.Rect.Height);
    }
    // A column is placed by its TextRect relative to the row; its own Rect plays no part.
    for (const FItemRec* column : {&FItem0, &FItem1})
      if (panel && !column->Value.empty())
        text(*column, rowX, rowY, panel->GetScriptParams(RowQuery(column->Value, r)), false);
    if (Horizontal)
      x += FItem.Rect.Width;
    else
      y += FItem.Rect.Height;
  }

  DrawUnscaled(Graphics, FBottom.Picture.get(), x + FBottom.Rect.Left, y + FBottom.Rect.Top, FBottom.Rect.Width,
               FBottom.Rect.Height);
}

bool TItemItemList::RowAt(int Y, int& Row) const {
  if (FItem.Rect.Height == 0) return false;
  // With Top 10, a top piece 30 high, rows 20 high and no other offsets, Y = 85 leaves 45, which
  // is row 2.
  const int64_t offset = int64_t(Y) - Top - FTop.Rect.Top - FTop.Rect.Height - FItem.Rect.Top;
  Row = static_cast<int>(offset / FItem.Rect.Height);
  return true;
}

void TItemItemList::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  Key = Section + "_ItemList_" + FItem.Value;
  // An item hint found by the base class wins. In that case, and for horizontal lists, the key
  // keeps the item's value instead of a row number.
  if (!Hint.empty() || FItem.Hint.empty() || Horizontal) return;
  int row;
  if (!RowAt(Pt.Y, row)) return;
  if (TFrmSkin* panel = OpenPanelNamed(SkinName)) {
    Hint = ReplaceMacros(panel->GetScriptParams(RowQuery(FItem.Hint, row)), ItemDate);
    Key = Section + "_ItemList_" + std::to_string(row);
  }
}
