/*
 * Expands and draws lines of macro text, and works out how little has to be redrawn after a tick.
 * Lines holds the skin's entries as name=value pairs. After Tick, ChangedArea expands the texts,
 * compares them with shown_ and leaves them in expanded_; the next Paint uses that result up and
 * stores the texts as the new shown_. Expansion has side effects, so the handover also keeps it
 * from running twice for one date.
 */
#include "panels/uItemText.h"

#include <cmath>

#include "panels/uOrderIndex.h"
#include "panels/uPanelGlobals.h"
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
  relayout_ = true;
  const win::TIniFile ini(IniFile);
  Lines.Clear();
  const std::string font = ini.ReadString(Section, "Font", DefaultFontSpec);
  for (int n = 0; n < kMaxLines; ++n) {
    const std::string key = LineKey(n);
    const std::string text = ini.ReadString(Section, key, "");
    // The first empty line ends the list: with Item0, Item1 and Item3 written, Item3 is not
    // loaded.
    if (text.empty()) break;
    Lines.Add(key + "=" + text);
    Lines.Add(key + "Rect=" + ini.ReadString(Section, key + "Rect", "0/0/0/0/0/0"));
    Lines.Add(key + "Font=" + Trim(ini.ReadString(Section, key + "Font", font)));
  }
}

TItemText::TExpanded TItemText::Expand(TDateTime Date) {
  TExpanded expanded{Date};
  for (int n = 0; n < kMaxLines; ++n) {
    const std::string entry = Lines.Values(LineKey(n));
    if (entry.empty()) break;
    const std::string text = MbcsReplaceAll(ReplaceMacros(entry, Date), "#$D#$A", "\r\n", true);
    // The order index is expanded on the result of the first macro pass, and its own result goes
    // through the macros again before the weather macros are handled.
    expanded.Texts.push_back(g_ExpandWeatherMacros(ReplaceMacros(ExpandOrderIndex(text, OrderIndexState), Date)));
    if (n == kCountdownLine && g_CountdownReached) {
      g_CountdownReached = false;
      expanded.CountdownReached = true;
    }
  }
  return expanded;
}

TRect TItemText::LineArea(int N) const {
  const std::string key = LineKey(N);
  int left, top, width, height;
  uint8_t align;
  bool horizontal;
  ParseRectNoMode(Lines.Values(key + "Rect"), left, top, width, height, align, horizontal);
  TFontSpec spec;
  if (!ParseFontSpec(Lines.Values(key + "Font"), spec)) return {};  // it draws nothing
  // A text without a box or at an angle may draw outside its rectangle, so the whole item is
  // given.
  if (width <= 0 || height <= 0 || spec.Angle != 0) return Bounds;
  const int dx = spec.Shadow ? int(std::ceil(std::fabs(spec.ShadowDX))) : 0;
  const int dy = spec.Shadow ? int(std::ceil(std::fabs(spec.ShadowDY))) : 0;
  // The shadow widens both sides whatever its direction, with one pixel to spare. An offset of 1.5
  // rounds up to 2, so a line from 10 to 60 covers 7 to 63.
  return {Left + left - dx - 1, Top + top - dy - 1, Left + left + width + dx + 1, Top + top + height + dy + 1};
}

void TItemText::Tick() { ticked_ = true; }

TRect TItemText::ChangedArea() {
  // Without a tick, or after a change of layout or a pending reload, comparing texts would miss
  // what else has to be drawn.
  if (!ticked_ || relayout_ || NeedReload || g_ReloadSkins) return Bounds;
  expanded_ = Expand(PaintDate());
  // Equal sizes are also what makes the shared index n valid in the loop below.
  if (expanded_->CountdownReached || expanded_->Texts.size() != shown_.size()) return Bounds;
  std::optional<TRect> area;
  for (size_t n = 0; n < shown_.size(); ++n) {
    if (expanded_->Texts[n] == shown_[n]) continue;
    const TRect line = LineArea(int(n));
    area = area ? UnionRect(*area, line) : line;
  }
  return area.value_or(TRect{});
}

void TItemText::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  ticked_ = false;
  // An expansion made for another date is dropped and the lines are expanded anew.
  TExpanded lines = expanded_ && expanded_->Date == ItemDate ? std::move(*expanded_) : Expand(ItemDate);
  expanded_.reset();
  for (size_t n = 0; n < lines.Texts.size(); ++n) {
    const std::string key = LineKey(int(n));
    int left, top, width, height;
    uint8_t align;
    bool horizontal;
    ParseRectNoMode(Lines.Values(key + "Rect"), left, top, width, height, align, horizontal);
    const gdiplus::TGPRectF rect{float(Left + left), float(Top + top), float(width), float(height)};
    DrawItemText(Graphics, lines.Texts[n], rect, Lines.Values(key + "Font"), align, false);
  }
  if (lines.CountdownReached)
    OpenSkinFile(SkinPath, win::TIniFile(IniFile).ReadString("Item100", "CountDownTimeExecuteFile", ""));
  // Without Graphics nothing was drawn, so shown_ and relayout_ must keep describing the last real
  // paint.
  if (!Graphics) return;
  shown_ = std::move(lines.Texts);
  relayout_ = false;
}

void TItemText::SetStrProp(const std::string& Name, const std::string& Value) {
  Lines.SetValue(Name, Value);
  // The entry may be a rectangle or a font, which a comparison of texts would not notice.
  relayout_ = true;
  TItem::SetStrProp(Name, Value);
}

void TItemText::SetIntProp(const std::string& Name, int Value) {
  relayout_ = true;
  TItem::SetIntProp(Name, Value);
}

std::string TItemText::GetStrProp(const std::string& Name) { return Lines.Values(Name); }
