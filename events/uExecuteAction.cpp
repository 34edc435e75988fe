/*
 * Compares an action's text with the power table first, then with two more names, and hands what
 * is left to the desktop; a match returns at once, so one call runs one action.
 */
#include "events/uExecuteAction.h"

#include "events/FormAct_Sys_Shutdown.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Shell.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"
#include "wkUnits/wkVoiceClock.h"

namespace {

struct PowerAction {
  const char* name;
  int actionType;  // as ShutdownWindows takes it
};

constexpr PowerAction kPowerActions[] = {
    {"Action_Sys_Shutdown", 1},
    {"Action_Sys_Reboot", 2},
    {"Action_Sys_Logoff", 0},
    {"Action_Sys_PowerState", 3},
};

// Sets the clock from the built-in time server and tells the outcome in a
// balloon at the tray icon.
void AdjustNetTime() {
  // Holds either the success text or the exception's message, so a failed adjustment is shown in
  // the same balloon and does not reach the caller of the action.
  std::string text;
  try {
    AdjustClockFromNet("");
    text = GetLangString("rsNetTimeAdjustSucced");
  } catch (const Exception& e) {
    text = e.Message;
  }
  AppServices().ShowBalloon(GetLangString("rsAppName"), text, 15);
}

}  // namespace

void ExecuteAction(const std::string& Action) {
  for (const PowerAction& power : kPowerActions)
    if (Action == power.name) {
      ShowShutdownCountdown(power.actionType, false);
      return;
    }
  if (Action == "Action_Sys_VoiceTime") {
    StartVoiceClock(g_ResPath + "Sounds/VoiceTime/", false, 0, 0);
    return;
  }
  if (Action == "Action_Net_AdjustDateTime") {
    AdjustNetTime();
    return;
  }
  win::RunOrOpen(Action);
}
