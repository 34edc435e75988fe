#include <cmath>

#include "panels/uItem.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "shell/FormMain.h"

void TFrmMain::ShiftPanelDate(uint8_t Unit, int Count) {
  g_CurDate = ShiftDate(Unit, Count, g_CurDate);
  RebuildDayEvents();
}

void TFrmMain::actCmd_GotoTodayExecute() {
  const TDateTime now = Now();
  if (std::floor(g_CurDate) == std::floor(now)) return;
  g_CurDate = now;
  RebuildDayEvents();
}
