/*
 * Holds the times of a stopwatch or countdown and draws them as three separate fields. The
 * constructor reads the target or start time and the file to run from the skin; Paint rereads only
 * fonts and rectangles and shows CurHH, CurMM and CurSS as they stand. Nothing here advances the
 * time.
 */
#include "panels/uItemTimer.h"

#include "panels/uReplaceMacros.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"

namespace {

const char* const kKeySection = "Item0";

int ReadWhole(const win::TIniFile& Ini, const std::string& Key) {
  // A missing or non-numeric entry gives 0.
  return StrToIntDef(Ini.ReadString(kKeySection, Key, "00"), 0);
}

}  // namespace

TItemTimer::TItemTimer(const std::string& IniFile, int PanelWidth, int PanelHeight, const std::string& TimerType)
    : TItem(IniFile, PanelWidth, PanelHeight), TimerType(TimerType) {
  const win::TIniFile ini(IniFile);
  RunFile = ini.ReadString(kKeySection, "RunFile", "");
  ItemHH = ReadWhole(ini, "ItemHH");
  ItemMM = ReadWhole(ini, "ItemMM");
  ItemSS = ReadWhole(ini, "ItemSS");
  // A countdown begins at its full time; a count-up keeps its zeros and has the Item values as its
  // target.
  if (CountsDown()) {
    CurHH = ItemHH;
    CurMM = ItemMM;
    CurSS = ItemSS;
  }
}

void TItemTimer::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  const win::TIniFile ini(IniFile);
  const std::string font = ini.ReadString(kKeySection, "Font", DefaultFontSpec);
  const struct {
    const char* Key;
    int Value;
  } fields[] = {{"ItemHH", CurHH}, {"ItemMM", CurMM}, {"ItemSS", CurSS}};
  for (const auto& field : fields) {
    // The key also names the field's layout: "ItemHH" leads to "ItemHHRect" and "ItemHHFont", the
    // latter falling back to the shared "Font".
    const std::string key = field.Key;
    const TRectRec r = ParseRectRec(ini.ReadString(kKeySection, key + "Rect", "0/0/0/0/0/0"));
    const gdiplus::TGPRectF rect{float(Left + r.Left), float(Top + r.Top), float(r.Width), float(r.Height)};
    const std::string text = ReplaceMacros(PadTwoDigits(IntToStr(field.Value)), ItemDate);
    DrawItemText(Graphics, text, rect, Trim(ini.ReadString(kKeySection, key + "Font", font)), r.Align, false);
  }
}

bool TItemTimer::OpenRunFile() const { return OpenSkinFile(ExtractFilePath(IniFile), RunFile); }
