#pragma once
// The note item: the current page of the panel's short notes over the
// note's background picture, with the page counter. Its companion, like the
// SMS and transparent memo items', is a memo control on the panel that the
// item owns; an item paints only while it has its companion.
#include <string>

#include "panels/uItem.h"

class QPlainTextEdit;

class TItemWithMemo : public TItem {
 public:
  using TItem::TItem;
  ~TItemWithMemo() override;

  // Creates the companion on the item's panel (180 x 1 pixels, not shown);
  // with Handlers a change of its text repaints the panel.
  void CreateMemo(bool Handlers);

  QPlainTextEdit* Memo = nullptr;  // owned; nullptr until CreateMemo
};

class TItemMemoEdit : public TItemWithMemo {
 public:
  // Counts the panel's pages into g_NoteCount (g_NoteIndex untouched).
  TItemMemoEdit(const std::string& IniFile, int PanelWidth, int PanelHeight);

  // Sets g_NoteEditColor, g_NoteText and g_NoteFont from the skin and the
  // store while it draws.
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // The hint goes to the companion too.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;
};

// The note's background picture for the name [Item0] "BackgroundBitmapName":
// the skin's own file, else the one of the note template folder; '' when
// neither exists.
std::string NoteBackgroundFile(const std::string& SkinPath, const std::string& Name);
