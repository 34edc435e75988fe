// The editors as the tray, the menus and the panels reach them, and the
// scheduled shutdown of the Tools menu.
#include <QAction>

#include "events/FormNewRemind.h"
#include "events/FormNewTask.h"
#include "events/uEventHooks.h"
#include "events/uFormClosePC.h"
#include "events/uRemindList.h"
#include "events/uXml.h"
#include "online/FormWeatherConfig.h"
#include "panels/FormSkinSetting.h"
#include "panels/uItem.h"
#include "panels/uPanelGlobals.h"
#include "panels/uPanelHooks.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"
#include "shell/FormMain.h"
#include "shell/FormPreference.h"
#include "shell/PubLib.h"
#include "shell/uEventPages.h"

namespace {

// Shared by both hook tables and by the new-reminder and new-task actions below. Before the skins
// list exists it does nothing.
void RefreshEventItems() {
  if (g_SkinsList) g_SkinsList->RefreshKind(-1, ikEvent);
}

}  // namespace

// Several of these hooks capture this window, so FreeEditorHooks has to run before the window is
// destroyed.
void TFrmMain::InstallEditorHooks() {
  g_EventHooks.RefreshEventPanels = RefreshEventItems;
  g_PanelHooks.RefreshEventPanels = RefreshEventItems;
  g_PanelHooks.NewRemindAt = [](TDateTime Date) { NewRemindAt(Date); };
  // The panel hands over a const record, so a copy is edited and the panel's own record stays as
  // it was.
  g_PanelHooks.EditRemindFromPanel = [](const TRemindRec& Remind) {
    TRemindRec edited = Remind;
    return EditRemindFromPanel(edited);
  };
  g_PanelHooks.EditTaskFromPanel = EditTaskFromPanel;
  g_PanelHooks.ShowPreferences = ShowPreferences;
  g_PanelHooks.ShowSkinSettings = ShowSkinSettings;
  g_PanelHooks.ShowWeatherConfig = ShowWeatherConfig;
  // The panel menu's new-reminder and new-task entries and its Date submenu.
  g_PanelHooks.NewRemind = [this] { actEdit_NewRemindExecute(); };
  g_PanelHooks.NewTask = [this] { actEdit_NewTaskExecute(); };
  g_PanelHooks.GotoToday = [this] { actCmd_GotoTodayExecute(); };
  g_PanelHooks.GotoDate = [this] { actCmd_GotoDateExecute(); };
  g_PanelHooks.StepDate = [this](TPanelHooks::TDateUnit Unit, int Delta) {
    using enum TPanelHooks::TDateUnit;
    // Year becomes 1, Month becomes 2 and any other unit 3; Delta is passed on unchanged.
    ShiftPanelDate(Unit == Year ? 1 : Unit == Month ? 2 : 3, Delta);
  };
}

// Mirrors InstallEditorHooks entry by entry: a hook added there must be cleared here too.
void TFrmMain::FreeEditorHooks() {
  g_EventHooks.RefreshEventPanels = nullptr;
  g_PanelHooks.RefreshEventPanels = nullptr;
  g_PanelHooks.NewRemindAt = nullptr;
  g_PanelHooks.EditRemindFromPanel = nullptr;
  g_PanelHooks.EditTaskFromPanel = nullptr;
  g_PanelHooks.ShowPreferences = nullptr;
  g_PanelHooks.ShowSkinSettings = nullptr;
  g_PanelHooks.ShowWeatherConfig = nullptr;
  g_PanelHooks.NewRemind = g_PanelHooks.NewTask = g_PanelHooks.GotoToday = g_PanelHooks.GotoDate = nullptr;
  g_PanelHooks.StepDate = nullptr;
}

void TFrmMain::actEdit_NewRemindExecute() {
  bool listChanged = false;
  TRemindRec remind;
  try {
    NewRemind(listChanged, remind);
  } catch (const std::exception&) {
    return;  // cancelled
  }
  // Month marks and panels are refreshed only if the editor reports a change, the marks first.
  if (!listChanged) return;
  if (g_EventDB) g_EventDB->BuildMonthMarks(RemindDayList, g_CurDate);
  RefreshEventItems();
}

void TFrmMain::actEdit_NewTaskExecute() {
  if (NewTask()) RefreshEventItems();
}

// Makes sure the shutdown event is there and uses the returned text as the caption of a1, which is
// then enabled.
void TFrmMain::EnsureShutdownSchedule() {
  if (!g_EventDB) return;
  a1->setText(ToQ(EnsureAutoShutdownEvent(*g_EventDB)));
  a1->setEnabled(true);
}

// Loads the schedule by its fixed id and lets the user edit it. A cancelled edit leaves the day's
// events and the caption alone; otherwise the caption is worked out from the edited record and the
// current time.
void TFrmMain::a1Click() {
  if (!g_EventDB) return;
  TRemindRec schedule;
  g_EventDB->GetRemind(AutoShutdownRemindID, schedule);
  if (!EditShutdownSchedule(schedule)) return;
  RebuildDayEvents();
  a1->setText(ToQ(ShutdownMenuCaption(schedule, Now())));
}
