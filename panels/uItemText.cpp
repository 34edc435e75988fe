#include "panels/uItemText.h"

#include "panels/uOrderIndex.h"
#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/FReplace.h"

namespace {

constexpr int kMaxLines = 31;
// The line whose paint opens the countdown's file.
constexpr int kCountdownLine = 3;

std::string LineKey(int n) { return "Item" + IntToStr(n); }

}  // namespace

void TItemText::LoadFromSkin() {
  TItem::LoadFromSkin();
  const win::TIniFile ini(IniFile);
  Lines.Clear();
  const std::string font = ini.ReadString(Section, "Font", DefaultFontSpec);
  for (int n = 0; n < kMaxLines; ++n) {
    const std::string key = LineKey(n);
    const std::string text = ini.ReadString(Section, key, "");
    if (text.empty()) break;
    Lines.Add(key + "=" + text);
    Lines.Add(key + "Rect=" + ini.ReadString(Section, key + "Rect", "0/0/0/0/0/0"));
    Lines.Add(key + "Font=" + Trim(ini.ReadString(Section, key + "Font", font)));
  }
}

void TItemText::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  for (int n = 0; n < kMaxLines; ++n) {
    const std::string key = LineKey(n);
    const std::string entry = Lines.Values(key);
    if (entry.empty()) break;
    std::string text = MbcsReplaceAll(ReplaceMacros(entry, ItemDate), "#$D#$A", "\r\n", true);
    int left, top, width, height;
    uint8_t align;
    bool horizontal;
    ParseRectNoMode(Lines.Values(key + "Rect"), left, top, width, height, align, horizontal);
    const gdiplus::TGPRectF rect{float(Left + left), float(Top + top), float(width), float(height)};
    text = g_ExpandWeatherMacros(ReplaceMacros(ExpandOrderIndex(text, OrderIndexState), ItemDate));
    DrawItemText(Graphics, text, rect, Lines.Values(key + "Font"), align, false);
    if (n == kCountdownLine && g_CountdownReached) {
      g_CountdownReached = false;
      OpenSkinFile(SkinPath, win::TIniFile(IniFile).ReadString("Item100", "CountDownTimeExecuteFile", ""));
    }
  }
}

void TItemText::SetStrProp(const std::string& Name, const std::string& Value) {
  Lines.SetValue(Name, Value);
  TItem::SetStrProp(Name, Value);
}

std::string TItemText::GetStrProp(const std::string& Name) { return Lines.Values(Name); }
