#pragma once
// The event item: on a list board, the to-do tasks, the holidays and solar
// terms of the coming days and the reminders of the coming days, each a
// section that is left out while it has no rows. Rebuilt from the event
// store at every paint.
#include <string>

#include "panels/uItem.h"
#include "panels/uListBoard.h"
#include "platform/rtl/Classes.h"

class TItemEvent : public TItem {
 public:
  TItemEvent(const std::string& IniFile, int PanelWidth, int PanelHeight);

  // Also drops the board's pictures.
  void SetSection(const std::string& Section) override;
  void LoadFromSkin() override;
  void Paint(gdiplus::TGPGraphics* Graphics) override;
  // Key "Todo_" + a task's ID, "Holiday_", "Remind_" + a reminder's ID, or
  // "Event" outside the rows.
  void GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) override;
  // A task row opens the task editor, a reminder row the reminder editor.
  void DblClick(const TPoint& Pt) override;

  TListBoard ListBoard;
  // Where each section's rows lie, relative to the item; empty when the
  // section is not drawn.
  TRect TaskArea, HolidayArea, RemindArea;
  // "ID=Desc" of each task row.
  TStringList TaskRows;
  // The text of each reminder row, with a TRemindType copy of its reminder.
  TStringList RemindRows;
};
