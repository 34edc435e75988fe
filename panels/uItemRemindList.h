#pragma once
// The reminder list item: on a list board, under a title of the skin's own,
// the reminders that occur on the item's day. The rows are made when the
// item loads its keys.
#include <string>
#include <vector>

#include "panels/uItem.h"
#include "panels/uListBoard.h"
#include "platform/rtl/Classes.h"

class TItemRemindList : public TItem {
 public:
  TItemRemindList(const std::string& IniFile, int PanelWidth, int PanelHeight);

  // Also drops the board's pictures.
  void SetSection(const std::string& Section) override;
  // The keys, then FillRows.
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Key "Remind_" + a reminder's ID over a row, else "Event".
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;
  // A row opens the reminder editor.
  void DblClick(const TPoint& Pt) override;

  // RemindRows for the item's day: each reminder's occurrence on that day.
  void FillRows();

  TListBoard ListBoard;
  std::string Title;  // with text macros
  TRect RemindArea;   // where the rows lie, relative to the item
  // The text of each row, with a TRemindType copy of its reminder whose
  // RemindTime is the day's occurrence.
  TStringList RemindRows;
  int MaxRows = 0;
  // The positions in RemindRows of the rows drawn at the last paint.
  std::vector<int> ShownRows;

 private:
  // Whether P (relative to the item) lies over the drawn rows.
  bool OverRows(const TPoint& P) const;
  // The position in RemindRows of the drawn row under P, -1 for none.
  int ShownRowAt(const TPoint& P) const;
};
