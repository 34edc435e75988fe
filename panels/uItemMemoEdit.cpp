/*
 * Paints the current short note with its background and page counter, and keeps a hidden text
 * control next to the item. CreateMemo needs the item's Panel to be set, and until it has made the
 * control Paint does no more than the base class. Paint reads its keys again at every call and
 * leaves the note's text, colour and font in globals, so the item painted last decides them.
 */
#include "panels/uItemMemoEdit.h"

#include <QPlainTextEdit>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uShortNote.h"
#include "panels/uSkinFile.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/FormControls.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"

using namespace gdiplus;

// --- TItemWithMemo ---

TItemWithMemo::~TItemWithMemo() { delete Memo; }

void TItemWithMemo::CreateMemo(bool Handlers) {
  // A second call keeps the existing control, and its Handlers argument then has no effect.
  if (Memo || !Panel) return;
  // Qt deletes children along with their parent, so the item, which deletes the control itself,
  // has to go before the panel does.
  Memo = new QPlainTextEdit(Panel);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setGeometry(0, 0, 180, 1);
  Memo->hide();
  // The control is also the connection's context, so deleting it in the destructor ends the calls
  // that use this item.
  if (Handlers)
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Memo, [this] {
      Dirty = true;
      if (Panel) Panel->RefreshSkin(false);
    });
}

// --- TItemMemoEdit ---

std::string NoteBackgroundFile(const std::string& SkinPath, const std::string& Name) {
  if (Trim(Name).empty()) return "";
  const std::string own = ResolveSkinFile(SkinPath, Name);
  if (!own.empty() && FileExists(own)) return own;
  // Only the last part of the name is tried here, so "art/Frame_bg.png" becomes "Frame_bg.png" in
  // the template folder.
  const std::string shipped = ResolveSkinFile(g_ResPath + "Note/default/", ExtractFileName(Name));
  return !shipped.empty() && FileExists(shipped) ? shipped : "";
}

TItemMemoEdit::TItemMemoEdit(const std::string& IniFile, int PanelWidth, int PanelHeight)
    : TItemWithMemo(IniFile, PanelWidth, PanelHeight) {
  g_NoteCount = CountNotes(IniFile);
}

void TItemMemoEdit::Paint(TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  if (!Memo) return;
  const win::TIniFile ini(IniFile);
  // The globals are set before the test of Graphics, so a call without one still refreshes them.
  g_NoteEditColor = ini.ReadString("Item0", "EditColor", "clwindow");
  GetNoteText(NoteSection(IniFile), g_NoteText);
  g_NoteFont = ini.ReadString("Item0", "Font", "Arial/11/clWindow/0/0/0/0/255/");
  if (!Graphics) return;

  const std::string background =
      NoteBackgroundFile(SkinPath, ini.ReadString("Item0", "BackgroundBitmapName", "Frame_bg.png"));
  // The background is stretched over the panel's size from its origin, not over the item's
  // rectangle; a missing or non-positive size leaves it out.
  const int width = ini.ReadInteger("system", "Width", 0), height = ini.ReadInteger("system", "Height", 0);
  if (!background.empty() && width > 0 && height > 0)
    if (const auto picture = TGPBitmap::FromFile(background))
      Graphics->DrawImage(*picture, {0, 0, float(width), float(height)},
                          {0, 0, float(picture->GetWidth()), float(picture->GetHeight())});

  DrawItemText(Graphics, NoteTextToLines(g_NoteText), {float(Left), float(Top), float(Width), float(Height)},
               g_NoteFont, 0, false);

  // The counter's rect is relative to the item. g_NoteIndex is shown as it is, so index 2 of 5
  // pages reads "2/5".
  const TRectRec counter = ParseRectRec(ini.ReadString("Item5", "Item0Rect", "0/0/0/0/0/0"));
  DrawItemText(Graphics, std::to_string(g_NoteIndex) + "/" + std::to_string(g_NoteCount), MovedRect(counter, Left, Top),
               Trim(ini.ReadString("Item5", "Item0Font", "Arial/11/clWindow/0/0/0/0/255/")), counter.Align, false);
}

void TItemMemoEdit::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  if (Memo) Memo->setToolTip(vcl::PlainHint(ToQ(Hint)));
}
