#pragma once
// What the reminder, task, holiday and shutdown editors ask of the main
// window: its lists, its calendar page and the panels. The main window
// installs them; an empty hook does nothing.
#include <QIcon>
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

struct TEventHooks {
  // The main window's task list refilled (the reminder list is
  // g_FillRemindList of events/uXml.h).
  std::function<void()> FillTaskList;
  // The calendar page shows the month of Date with its reminders and tasks.
  std::function<void(TDateTime Date)> ShowCalendarDate;
  // Full refresh of every panel that holds an event item.
  std::function<void()> RefreshEventPanels;
  // Picture Index of the main window's glyph list; empty when there is none.
  std::function<QIcon(int Index)> MainGlyph;
};
extern TEventHooks g_EventHooks;
