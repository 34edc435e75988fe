/*
 * Turns reminders and tasks into row texts, sorted list rows and hints, and opens their editors
 * through the panel hooks. A reminder travels as a TRemindEntry that owns its copy until
 * FillRemindRows hands the copy to the list; RowRemind then reads it back from the row. After an
 * edit, the event panels are refreshed only if the editor reports that it saved.
 */
#include "panels/uEventRows.h"

#include <algorithm>
#include <cmath>

#include "panels/uItem.h"

namespace {

const char* const kDashes = "----------------";

void RefreshWhenSaved(bool Saved) {
  if (Saved && g_PanelHooks.RefreshEventPanels) g_PanelHooks.RefreshEventPanels();
}

}  // namespace

std::string DateTimeText(const std::string& Format, TDateTime Value) {
  try {
    return FormatDateTime(Format, Value);
  } catch (const EConvertError&) {
    return "";
  }
}

std::string RemindRowText(const TRemindRec& Remind, TDateTime Day) {
  const TDateTime r = Remind.RemindTime;
  // The whole part of a TDateTime is the day and the fraction the time. With Day 45000, 45000.5 is
  // noon on that day, 45001.75 gets the date with 18:00, and 45001.0 the date alone.
  if (std::trunc(r) == Day) return RemindDisplayText(Remind, false);
  const bool timed = r != std::trunc(r);
  return DateTimeText(timed ? "[m-d hh:mm] " : "[m-d] ", r) + Remind.Caption;
}

TRemindEntry MakeRemindEntry(TRemindRec Remind, std::string Text) {
  auto copy = std::make_unique<TRemindType>();
  copy->Remind = std::move(Remind);
  return {std::move(Text), std::move(copy)};
}

void FillRemindRows(TStringList& Rows, std::vector<TRemindEntry> Entries) {
  // One stable sort puts each entry before the first of a later time, as
  // inserting them one by one would.
  std::stable_sort(Entries.begin(), Entries.end(), [](const TRemindEntry& a, const TRemindEntry& b) {
    return a.Copy->Remind.RemindTime < b.Copy->Remind.RemindTime;
  });
  Rows.BeginUpdate();
  Rows.Clear();
  // release() gives the copy to the list, which must own its objects; otherwise the copies would
  // leak.
  for (TRemindEntry& entry : Entries) Rows.AddObject(entry.Text, entry.Copy.release());
  Rows.EndUpdate();
}

const TRemindRec& RowRemind(const TStringList& Rows, int Index) {
  // The cast is unchecked: the row has to come from FillRemindRows, and Index has to be within the
  // list.
  return static_cast<const TRemindType*>(Rows.Objects(Index))->Remind;
}

std::string RemindHint(const TRemindRec& Remind) {
  if (Remind.Desc.empty()) return Remind.Caption;
  return Remind.Caption + "\r\n" + kDashes + "\r\n" + Remind.Desc;
}

std::string TodoHint(const TTodoRec& Todo) {
  if (Todo.Desc.empty()) return Todo.Caption;
  return Todo.Caption + "\r\n计划完成时间:" + DateTimeText("MM-DD", Todo.PlanDate) + "\r\n" + kDashes + "\r\n" +
         Todo.Desc;
}

void EditTaskRow(const std::string& ID) {
  // A hook that is not set counts as not saved, so nothing is opened and nothing refreshed.
  RefreshWhenSaved(g_PanelHooks.EditTaskFromPanel && g_PanelHooks.EditTaskFromPanel(ID));
}

void EditRemindRow(TRemindRec Remind) {
  RefreshWhenSaved(g_PanelHooks.EditRemindFromPanel && g_PanelHooks.EditRemindFromPanel(Remind));
}
