#pragma once
// What the panels ask of the units above them: the main window, its editors
// and dialogs, the online account. The shell fills them; an empty hook does
// nothing, and a menu entry whose hook is empty is disabled.
#include <functional>
#include <string>

#include "platform/rtl/DateTime.h"

class TFrmSkin;
struct TRemindRec;

struct TPanelHooks {
  // --- Panels opening and closing ---
  // The skins menu checks the skin's entry; the current-skins menu gets the
  // panel's submenu at its first opening in this run.
  std::function<void(TFrmSkin* Panel)> SkinOpened;
  std::function<void(const std::string& SkinName)> SkinClosed;

  // --- Items ---
  // Runs an item's double-click command (only "<!Run=" commands act).
  std::function<void(const std::string& Command)> RunCommand;
  // The reminder editor for a new reminder on Date.
  std::function<void(TDateTime Date)> NewRemindAt;
  // The task editor on the task ID, the reminder editor on a copy of a
  // reminder; true when the user saved a change.
  std::function<bool(const std::string& ID)> EditTaskFromPanel;
  std::function<bool(const TRemindRec& Remind)> EditRemindFromPanel;
  // Full refresh of every panel that holds an event item.
  std::function<void()> RefreshEventPanels;

  // --- Dialogs ---
  // The options dialog on page Page; the skin settings dialog of Panel.
  std::function<void(int Page)> ShowPreferences;
  std::function<void(TFrmSkin* Panel)> ShowSkinSettings;

  // --- Mouse and hints ---
  // The main window's flat hint window, for panels embedded in the desktop.
  std::function<void(const std::string& Text)> ShowFlatHint;
  std::function<void()> HideFlatHint;

  // --- Panel commands ---

  // --- Panel menu ---
  // The main window's new-reminder and new-task commands.
  std::function<void()> NewRemind, NewTask;
  // The calendar's go to today and go to a date (it asks for the date), and
  // its steps of Delta weeks, months or years.
  enum class TDateUnit { Week, Month, Year };
  std::function<void()> GotoToday, GotoDate;
  std::function<void(TDateUnit Unit, int Delta)> StepDate;
  // The main window's skins menu, read again from the skins folder.
  std::function<void()> RebuildSkinsMenu;
};
extern TPanelHooks g_PanelHooks;
