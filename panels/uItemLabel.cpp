/*
 * Paints one macro text over a background that is composed once per load, and spares a timer tick
 * the repaint when the text has not changed. Tick sets a flag; ChangedArea then expands the text
 * and compares it with the one drawn last. Paint takes over that expansion, remembers the text as
 * shown and clears the flag. Loading the skin or setting an integer property forgets the shown
 * text, so the next ChangedArea asks for the whole item.
 */
#include "panels/uItemLabel.h"

#include <algorithm>

#include "panels/uPanelGlobals.h"
#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"

using namespace gdiplus;

namespace {

// The background's sides are kept within this many pixels.
constexpr int kMaxBackgroundSide = 8192;

// The folder Name inside Root, ending in '/'; '' when there is none there.
std::string FolderInside(const std::string& Root, const std::string& Name) {
  // The folder is looked up through a file name in it, and the path found is then cut back to the
  // folder.
  const std::string probe = ConfinedFileName(Root, IncludeTrailingPathDelimiter(Name) + "Left.png");
  return probe.empty() ? "" : ExtractFilePath(probe);
}

}  // namespace

void TItemLabel::SetSection(const std::string& Section) {
  TItem::SetSection(Section);
  LoadFromSkin();
}

void TItemLabel::LoadFromSkin() {
  TItem::LoadFromSkin();
  // A new font or picture can change the look while the text stays equal, so the comparison must
  // not succeed after a load.
  shown_.reset();
  const win::TIniFile ini(IniFile);
  Text = ini.ReadString(Section, "Text", "");
  TextFont = ini.ReadString(Section, "TextFont", DefaultFontSpec);
  LabelSkin = ini.ReadString(Section, "LabelSkin", "default");
  // The shared Labels folder wins over the skin's own. If neither has it, the key stays a bare
  // prefix, and "default" leads to the file name "defaultLeft.png".
  std::string folder = FolderInside(g_ResPath + "Labels/", LabelSkin);
  if (folder.empty()) folder = FolderInside(SkinPath, LabelSkin);
  if (!folder.empty()) LabelSkin = folder;

  const auto picture = [this](const char* Name) {
    return TGPBitmap::FromFile(ResolveSkinFile(SkinPath, LabelSkin + Name));
  };
  LeftPicture = picture("Left.png");
  MidPicture = picture("Mid.png");
  RightPicture = picture("Right.png");
  BuildBackground();
}

void TItemLabel::BuildBackground() {
  const int width = std::clamp(Width, 0, kMaxBackgroundSide), height = std::clamp(Height, 0, kMaxBackgroundSide);
  Background = std::make_unique<TGPBitmap>(width, height);
  TGPGraphics graphics(*Background);
  const auto drawWhole = [&](const TGPBitmap& Picture, int X) {
    const float w = float(Picture.GetWidth()), h = float(Picture.GetHeight());
    graphics.DrawImage(Picture, {float(X), 0, w, h}, {0, 0, w, h});
  };
  if (LeftPicture) drawWhole(*LeftPicture, 0);
  if (RightPicture) drawWhole(*RightPicture, width - RightPicture->GetWidth());
  if (LeftPicture && MidPicture) {
    const int left = LeftPicture->GetWidth(), right = RightPicture ? RightPicture->GetWidth() : 0;
    // The middle is stretched from all but its last pixel column: at width 200 with sides of 10, a
    // picture 5 wide has 4 columns spread over 180 pixels. A picture 1 wide is not drawn.
    const int midWidth = width - left - right, sourceWidth = MidPicture->GetWidth() - 1;
    const float midHeight = float(MidPicture->GetHeight());
    if (midWidth > 0 && sourceWidth > 0)
      graphics.DrawImage(*MidPicture, {float(left), 0, float(midWidth), midHeight},
                         {0, 0, float(sourceWidth), midHeight});
  }
}

std::string TItemLabel::Expanded() const { return g_ExpandWeatherMacros(ReplaceMacros(Text, 0)); }

void TItemLabel::Tick() { ticked_ = true; }

TRect TItemLabel::ChangedArea() {
  if (!ticked_ || !shown_ || NeedReload || g_ReloadSkins) return Bounds;
  // The expansion is stored with its tick time so that a paint at the same time need not expand
  // the macros again.
  expanded_ = {vcl::TickNow(), Expanded()};
  return expanded_->second == *shown_ ? TRect{} : Bounds;
}

void TItemLabel::SetIntProp(const std::string& Name, int Value) {
  shown_.reset();
  TItem::SetIntProp(Name, Value);
}

void TItemLabel::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  ticked_ = false;
  if (!Graphics) return;
  // The stored text counts only for the time it was expanded at; a paint at another time expands
  // afresh.
  const std::string text =
      expanded_ && expanded_->first == vcl::TickNow() ? std::move(expanded_->second) : Expanded();
  expanded_.reset();
  shown_ = text;
  if (Background) {
    const float w = float(Background->GetWidth()), h = float(Background->GetHeight());
    Graphics->DrawImage(*Background, {float(Left), float(Top), w, h}, {0, 0, w, h});
  }
  DrawItemText(Graphics, text, {float(Left), float(Top), float(Width), float(Height)}, TextFont, Align, false);
}
