/*
 * Draws the part of a picture that matches the ratio of a value to MaxValue. LoadFromSkin reads
 * MaxValue once but keeps the value as text. Paint expands that text's macros at every call, so
 * the bar can follow a changing value without a reload.
 */
#include "panels/uItemProgressBar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"

namespace {

// The number Text's macros expand to, held in single precision; false when
// it is none.
bool ReadValue(const std::string& Text, float& Value) {
  double value;
  if (!TryStrToFloat(ReplaceMacros(Text, 0), value) || !std::isfinite(value)) return false;
  // Limited before the cast, since a double beyond float's range has no defined conversion.
  Value = static_cast<float>(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
  return true;
}

}  // namespace

void TItemProgressBar::SetSection(const std::string& Section) {
  TItem::SetSection(Section);
  LoadFromSkin();
}

void TItemProgressBar::LoadFromSkin() {
  TItem::LoadFromSkin();
  const win::TIniFile ini(IniFile);
  BarType = LowerCase(ini.ReadString(Section, "ProgressbarType", "Horz"));
  ValueText = ini.ReadString(Section, "Value", "");
  // 0 stands for no usable maximum; Paint then draws nothing and never divides by it.
  if (!ReadValue(ini.ReadString(Section, "MaxValue", ""), MaxValue)) MaxValue = 0;
  const std::string file = ResolveSkinFile(SkinPath, ini.ReadString(Section, "BitmapName", ""));
  BitmapFile = !file.empty() && FileExists(file) ? file : "";
  BarPicture = BitmapFile.empty() ? nullptr : gdiplus::TGPBitmap::FromFile(BitmapFile);
}

void TItemProgressBar::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!ReadValue(ValueText, CurValue) || !Graphics || !BarPicture || MaxValue == 0) return;
  // A value beyond the maximum shows the whole bar, one below 0 none of it.
  const double ratio = std::clamp(double(CurValue) / MaxValue, 0.0, 1.0);
  const double pw = BarPicture->GetWidth(), ph = BarPicture->GetHeight();
  gdiplus::TGPRectF source, dest;
  if (BarType == "horz") {
    // A positive Width stretches the bar: at 50 of 200, a picture 100 wide and Width 300 put the
    // left 25 columns onto 75 pixels.
    const double full = Width > 0 && Width != pw ? Width : pw;
    source = {0, 0, float(pw * ratio), float(ph)};
    dest = {float(Left), float(Top), float(full * ratio), float(ph)};
  } else if (BarType == "vert") {
    const double full = Height > 0 && Height != ph ? Height : ph;
    source = {0, 0, float(pw), float(ph * ratio)};
    // Top stays fixed, so the bar grows downwards.
    dest = {float(Left), float(Top), float(pw), float(full * ratio)};
  } else {
    return;
  }
  if (source.Width > 0 && source.Height > 0) Graphics->DrawImage(*BarPicture, dest, source);
}
