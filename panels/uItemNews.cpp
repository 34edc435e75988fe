/*
 * Loads a text file into Lines and draws the one line that Current selects, which Tick moves on
 * and a successful load sets back to the first.
 */
#include "panels/uItemNews.h"

#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/win/Profile.h"

void TItemNews::LoadFromSkin() {
  TItem::LoadFromSkin();
  const win::TIniFile ini(IniFile);
  Font = ini.ReadString(Section, "Font", DefaultFontSpec);
  const std::string file = ConfinedFileName(g_DataPath, ini.ReadString(Section, "NewsFile", ""));
  if (file.empty() || !FileExists(file)) return;
  try {
    Lines.LoadFromFile(file);
    Current = 0;
  } catch (const EOSError&) {
    // An unreadable file keeps the lines already shown.
  }
}

// With no lines, 0 + 1 < 0 fails and Current stays 0, which Paint's range check then rejects.
void TItemNews::Tick() { Current = Current + 1 < Lines.Count() ? Current + 1 : 0; }

void TItemNews::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (Current >= 0 && Current < Lines.Count())
    DrawItemText(Graphics, Lines[Current], {float(Left), float(Top), float(Width), float(Height)}, Font, Align, false);
}
