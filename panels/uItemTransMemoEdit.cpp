/*
 * Draws the memo's text over the item's whole rectangle, reading text and font from the skin at
 * each paint, and leaves all but the base painting out when there is no Memo or no Graphics.
 */
#include "panels/uItemTransMemoEdit.h"

#include "panels/uShortNote.h"
#include "platform/win/Profile.h"

void TItemTransMemoEdit::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Memo || !Graphics) return;
  const win::TIniFile ini(IniFile);
  DrawItemText(Graphics, NoteTextToLines(ini.ReadString(Section, "TransText", "")),
               {float(Left), float(Top), float(Width), float(Height)},
               ini.ReadString(Section, "TransFont", "Arial/11/clWindow/0/0/0/0/255/"), 0, false);
}
