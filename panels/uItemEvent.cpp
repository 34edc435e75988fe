/*
 * Lists tasks, upcoming holidays and upcoming reminders as sections of one board. Paint fills the
 * row lists and records the area each drawn section takes; GetHint and DblClick then use those
 * areas and rows to find what lies under the mouse, so they answer for the last paint. Task rows
 * are rebuilt at each paint, whereas reminder rows are kept until the store, the day or a setting
 * changes.
 */
#include "panels/uItemEvent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "events/uXml.h"
#include "panels/uEventRows.h"
#include "panels/uPanelGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"

namespace {

enum class TArea { None, Task, Holiday, Remind };

constexpr int kFinished = 2;  // a task's Status

std::string SectionTitle(const char* Name) { return GetLangString(Name) + GetLangString("rsColon"); }

// The store's tasks in order of CreateDate, equal dates in store order.
std::vector<TTodoRec> ListedTasks() {
  std::vector<TTodoRec> tasks;
  const int count = g_EventDB->TodoCount();
  TTodoRec todo;
  for (int i = 0; i < count; ++i) {
    g_EventDB->GetTodoByIndex(i, todo);
    // One record is reused for reading, and push_back stores a copy of it.
    if (!(HideFinishedTodoOrRemind && todo.Status == kFinished)) tasks.push_back(todo);
  }
  std::stable_sort(tasks.begin(), tasks.end(),
                   [](const TTodoRec& a, const TTodoRec& b) { return a.CreateDate < b.CreateDate; });
  return tasks;
}

// The reminders whose alarm lies in the ShowRemindDays days from Day, in
// store order; only those are read whole.
std::vector<TRemindEntry> UpcomingReminds(TDateTime Day) {
  std::vector<TRemindEntry> entries;
  // The end is exclusive: with ShowRemindDays at 3, an alarm at midnight three days after Day is
  // already out.
  const TDateTime end = Day + ShowRemindDays;
  const int count = g_EventDB->RemindCount();
  TRemindRec remind;
  for (int i = 0; i < count; ++i) {
    TDateTime r;
    g_EventDB->GetRemindTimeByIndex(i, r);
    if (r < Day || r >= end) continue;
    g_EventDB->GetRemindByIndex(i, remind);
    if (remind.isFinished && HideFinishedTodoOrRemind) continue;
    // The text gets its own statement because the next line moves the record away.
    std::string text = RemindRowText(remind, Day);
    entries.push_back(MakeRemindEntry(std::move(remind), std::move(text)));
  }
  return entries;
}

// Rows of plain texts, none struck out.
TBoardRowText PlainRows(const TStringList& Texts) {
  // The function refers to Texts without copying it, so the list must outlive the drawing. The
  // strike-out flag is left as the caller set it.
  return [&Texts](int i, bool&) -> const std::string& { return Texts[i]; };
}

// The first section, in drawing order, whose rows hold P.
TArea AreaAt(const TItemEvent& Item, const TPoint& P) {
  if (ShowTodoList && TListBoard::InArea(Item.TaskArea, P)) return TArea::Task;
  if (ShowHolidayList && TListBoard::InArea(Item.HolidayArea, P)) return TArea::Holiday;
  if (ShowRemindList && TListBoard::InArea(Item.RemindArea, P)) return TArea::Remind;
  return TArea::None;
}

}  // namespace

TItemEvent::TItemEvent(const std::string& IniFile, int PanelWidth, int PanelHeight)
    : TItem(IniFile, PanelWidth, PanelHeight) {
  // The rows carry the reminder records as their objects, so clearing the list has to free them.
  RemindRows.OwnsObjects = true;
}

void TItemEvent::SetSection(const std::string& Section) {
  TItem::SetSection(Section);
  ListBoard.DropPictures();
}

void TItemEvent::LoadFromSkin() {
  TItem::LoadFromSkin();
  ListBoard.LoadFromSkin(*this);
}

void TItemEvent::Paint(gdiplus::TGPGraphics* Graphics) {
  TItem::Paint(Graphics);
  // Sections that are not drawn this time keep an empty area, so old positions cannot catch the
  // mouse.
  TaskArea = HolidayArea = RemindArea = {};
  TaskRows.Clear();
  // The same extent goes through the sections in order and then to DrawEnd.
  TBoardExtent at;

  if (ShowTodoList && g_EventDB) {
    TStringList texts;
    for (const TTodoRec& todo : ListedTasks()) {
      // Both lists grow together, so a row number on the board is also an index into TaskRows,
      // whose Names part gives back the task's ID.
      TaskRows.Add(todo.ID + "=" + todo.Desc);
      texts.Add(DateTimeText("[m-d] ", todo.CreateDate) + todo.Caption);
    }
    if (texts.Count() > 0)
      TaskArea = ListBoard.DrawSection(Graphics, *this, SectionTitle("rsTodo"), texts.Count(), PlainRows(texts), at);
  }

  if (ShowHolidayList) {
    TStringList holidays;
    GetUpcomingHolidays(holidays, 0, ItemDate);
    if (holidays.Count() > 0)
      HolidayArea =
          ListBoard.DrawSection(Graphics, *this, SectionTitle("rsHoliday"), holidays.Count(), PlainRows(holidays), at);
  }

  if (ShowRemindList && g_EventDB) {
    const TDateTime day = std::trunc(ItemDate);
    // These four values decide which reminders are listed and how they read. While they are equal
    // to those of the last fill, the store is not read again.
    const auto from = std::make_tuple(g_EventDB->Revision(), day, ShowRemindDays, HideFinishedTodoOrRemind);
    if (from != remindRowsFrom_) {
      FillRemindRows(RemindRows, UpcomingReminds(day));
      remindRowsFrom_ = from;
    }
    if (RemindRows.Count() > 0)
      RemindArea = ListBoard.DrawSection(
          Graphics, *this, SectionTitle("rsRemind"), RemindRows.Count(),
          [this](int i, bool& strikeOut) -> const std::string& {
            strikeOut = RowRemind(RemindRows, i).isFinished;
            return RemindRows[i];
          },
          at);
  } else {
    RemindRows.Clear();
    // Forgetting the key along with the rows makes sure that showing the section again refills it;
    // an old key could match and leave it empty.
    remindRowsFrom_ = {};
  }

  ListBoard.DrawEnd(Graphics, *this, at);
}

void TItemEvent::GetHint(const TPoint& Pt, std::string& Key, std::string& Hint) {
  TItem::GetHint(Pt, Key, Hint);
  Key = "Event";
  // The point is converted to the item's own coordinates, in which the areas are tested.
  const TPoint p = TListBoard::ItemPoint(*this, Pt);
  switch (AreaAt(*this, p)) {
    case TArea::Task: {
      Key = "Todo_";
      const int row = ListBoard.RowAt(TaskArea, p, TaskRows.Count());
      if (row < 0) break;
      const std::string id = TaskRows.Names(row);
      Key += id;
      TTodoRec todo;
      // With no store the hint is built from an empty record.
      if (g_EventDB) g_EventDB->GetTodo(id, todo);
      Hint = TodoHint(todo);
      break;
    }
    case TArea::Holiday:
      // Holidays have no ID to add, and their hint stays what TItem supplied.
      Key = "Holiday_";
      break;
    case TArea::Remind: {
      Key = "Remind_";
      const int row = ListBoard.RowAt(RemindArea, p, RemindRows.Count());
      if (row < 0) break;
      // This refers to the record inside RemindRows, which lasts until the rows are next filled or
      // cleared.
      const TRemindRec& remind = RowRemind(RemindRows, row);
      Key += remind.ID;
      Hint = RemindHint(remind);
      break;
    }
    case TArea::None:
      break;
  }
}

void TItemEvent::DblClick(const TPoint& Pt) {
  TItem::DblClick(Pt);
  const TPoint p = TListBoard::ItemPoint(*this, Pt);
  switch (AreaAt(*this, p)) {
    case TArea::Task:
      // A task is passed on by its ID, while a reminder row hands over its stored record.
      if (const int row = ListBoard.RowAt(TaskArea, p, TaskRows.Count()); row >= 0) EditTaskRow(TaskRows.Names(row));
      break;
    case TArea::Remind:
      if (const int row = ListBoard.RowAt(RemindArea, p, RemindRows.Count()); row >= 0)
        EditRemindRow(RowRemind(RemindRows, row));
      break;
    // A double click on a holiday or outside the sections does nothing further.
    case TArea::Holiday:
    case TArea::None:
      break;
  }
}
