/*
 * Paints one cell of a picture strip according to the button's state, puts the caption over it,
 * and builds the hint from the command. LoadFromSkin keeps the texts, while Paint finds out the
 * cell count again, so NumOfComponents describes the last paint that got that far.
 */
#include "panels/uItemButton.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkMsgLangRes.h"

int ButtonCell(int NumOfComponents, uint8_t State) {
  // With two cells, hover and down share cell 1; with three, pressed shows cell 1, hover cell 2
  // and down falls back to cell 0.
  static const int twoCells[] = {0, 0, 1, 1}, threeCells[] = {0, 1, 2, 0};
  if (State > 3) return 0;
  if (NumOfComponents == 2) return twoCells[State];
  if (NumOfComponents == 3) return threeCells[State];
  return 0;
}

void TItemButton::LoadFromSkin() {
  TItem::LoadFromSkin();
  const win::TIniFile ini(IniFile);
  Caption = ini.ReadString(Section, "Caption", "");
  Font = ini.ReadString(Section, "Font", "");
  Command = ini.ReadString(Section, "Command", "");
  Checked = ini.ReadBool(Section, "Checked", false);
}

void TItemButton::Paint(gdiplus::TGPGraphics* Graphics) {
  if (ShowMode == "active window" && Hidden) return;
  TItem::Paint(Graphics);
  const win::TIniFile ini(IniFile);
  const std::string name = ini.ReadString(Section, "BitmapName", "");
  const std::string file = name.empty() ? "" : ConfinedFileName(SkinPath, name);
  NumOfComponents = ini.ReadInteger(Section, "NumOfComponents", 3);
  if (file.empty() || !FileExists(file)) {
    // The return skips the caption as well, so without its picture the button draws nothing beyond
    // what TItem::Paint does.
    NumOfComponents = 0;
    return;
  }
  const gdiplus::TGPRectF box{float(Left), float(Top), float(Width), float(Height)};
  DrawStripFromFile(Graphics, file, box, IntToStr(ButtonCell(NumOfComponents, State)), NumOfComponents, Align, 0,
                    Horizontal, 0, nullptr);
  if (!Trim(Caption).empty()) DrawItemText(Graphics, Caption, box, Font, 4, false);
}

void TItemButton::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  Key = "Button_" + Command;
  if (!Hint.empty()) return;
  // A command that carries a skin file name is looked up under the fixed name "<!SkinFile>", while
  // Key keeps the full command.
  const std::string text = GetLangString(Command.find("<!SkinFile=") != std::string::npos ? "<!SkinFile>" : Command);
  if (!text.empty()) Hint = text;
}
