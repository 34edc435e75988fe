// The main window's timers: the 1-second main loop and the one-shot jobs
// after start.
#include <QScopedValueRollback>
#include <algorithm>

#include "events/FormAct_Win_Note.h"
#include "events/uEventTime.h"
#include "events/uRemindList.h"
#include "events/uRemindTime.h"
#include "online/uWebService.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Shell.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "shell/uEventPages.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkStrings.h"
#include "wkUnits/wkSystem.h"
#include "wkUnits/wkVoiceClock.h"

TShellHooks g_ShellHooks;

namespace {

// g_TickCount is a positive multiple of the period (seconds; 0 is off).
bool PeriodDue(bool on, int period) {
  return on && period > 0 && g_TickCount > 0 && g_TickCount % period == 0;
}

// An alarm fired more than this many seconds after it was due was missed
// (the machine slept, the clock jumped, the loop was held up): it fires
// once, late, and its note says when it was due.
constexpr int64_t kMissedAfterSeconds = 5;
// An action on the machine runs at most this late; the scheduled shutdown
// never runs late.
constexpr int64_t kActionLateLimitSeconds = 60;
// The days before a day change whose missed alarms still fire.
constexpr int64_t kMissedDaysLimit = 31;

// Everything but the spoken time acts on the machine: the power actions,
// setting the clock, running or opening a program.
bool ActsOnMachine(const std::string& Action) { return !Action.empty() && Action != "Action_Sys_VoiceTime"; }

std::string LateNoteText(const TRemindRec& Remind) {
  const std::string due = FormatLangString("rsRemindWasDue", {FormatDateTime("yyyy-mm-dd hh:nn", Remind.RemindTime)});
  return Remind.Desc.empty() ? due : due + "\r\n" + Remind.Desc;
}

}  // namespace

void TFrmMain::tmrTimeTimer() {
  // A firing's modal window (a power countdown) runs the event loop: no tick
  // runs inside this one; the next covers the seconds it missed.
  if (inTick_) return;
  // A wait of the start before the pages are built: the first tick after
  // them counts from there.
  if (!RzPManager) return;
  const QScopedValueRollback<bool> ticking(inTick_, true);
  // The caption names the account only while it is signed in.
  setWindowTitle(ToQ(std::string("Tandrel ") + VersionText + (g_IsLogin ? "(" + g_NickName + ")" : "")));
  if (g_IsLogin) actLotekoni->setText(ToQ(GetLangString("rsCancelscutuser")));
  if (!g_EventDB) {
    tmrTime->SetEnabled(false);
    return;
  }
  // The panels' hint goes at the third tick after it showed.
  if (hintReleaseTicks_ < 4 && ++hintReleaseTicks_ == 3) HideFlatHint();
  // The second of this wake-up, which the panels ticking in it show too.
  const TDateTime now = RoundToSecond(vcl::TickNow());
  const int64_t second = DateTimeToSeconds(now);
  const int64_t today = DayOfSeconds(second);
  // Reminders fire for the seconds after the last tick's, up to this one.
  const int64_t firedUpTo = lastTickSecond_ == 0 ? second - 1 : lastTickSecond_;
  // A late tick and the next one may round to the same second: it chimes once.
  const bool newSecond = second != lastTickSecond_;
  lastTickSecond_ = second;
  g_CurDate = Trunc(g_CurDate) + static_cast<double>(TimeOfDaySeconds(second)) / SecsPerDayInt;

  const int64_t lastDay = DayOfSeconds(DateTimeToSeconds(g_TodayDate));
  if (lastDay != today) {
    // The old day's due entries fire before its list is replaced, then
    // those of the days the machine slept through.
    FireDueReminders(firedUpTo, now);
    const TDateTime dueSince = SecondsToDateTime(firedUpTo + 1);
    for (int64_t day = std::max(lastDay + 1, today - kMissedDaysLimit); day < today && g_RemindList; ++day) {
      g_RemindList->Rebuild(static_cast<double>(day), dueSince);
      FireDueReminders(firedUpTo, now);
    }
    g_CurDate = now;
    // Days passed; a clock set back gives a negative count.
    const int64_t days = std::clamp<int64_t>(today - lastDay, -10, 10);
    if (g_ShellHooks.WeatherDayChange) g_ShellHooks.WeatherDayChange(static_cast<int>(days));
    g_TodayDate = static_cast<double>(today);
    UpdateTrayDayText();
    RebuildDayEvents(dueSince);
    // The new list's next entry counts from the last tick, so that alarms up
    // to this second (the new day's midnight among them) still fire.
    if (g_RemindList) g_RemindList->FindNext(SecondsToDateTime(firedUpTo));
    tmrWeatherStartDelay->SetEnabled(true);
    ShowGreetings();
    ComputeTVWeek();
    if (g_ShellHooks.DayChangePages) g_ShellHooks.DayChangePages();
  }

  ++g_TickCount;
  FireDueReminders(firedUpTo, now);

  if (PeriodDue(NetWeatherEnable, AutoRefreshNetWeatherTimes)) tmrWeather->SetEnabled(true);
  if (PeriodDue(AutoClearPhyEMS, AutoClearPhyEMSValues)) TrimMemory();
  if (PeriodDue(AutoRefreshAllSkins, AutoRefreshAllSkinsValues)) actTools_RefreshExecute();

  if (newSecond) TimeSignal(now);
  if (AutoCleanUpMem) TrimWorkingSet();
}

void TFrmMain::FireDueReminders(int64_t FiredUpTo, TDateTime Now) {
  const int64_t second = DateTimeToSeconds(Now);
  TRemindList* list = g_RemindList;
  if (!list || second <= FiredUpTo || list->NextIndex < 0 || list->NextIndex >= list->Count() ||
      DateTimeToSeconds(list->NextTime) > second)
    return;

  // The entries as the list had them when the tick began: firing changes it.
  struct TDue {
    TRemindRec remind;
    std::string caption;
  };
  std::vector<TDue> due;
  for (int i = 0; i < list->Count(); ++i) {
    TDue entry;
    list->GetRemind(i, entry.remind);
    const int64_t alarm = DateTimeToSeconds(entry.remind.RemindTime);
    if (alarm <= FiredUpTo || alarm > second) continue;
    list->GetCaption(i, entry.caption);
    due.push_back(std::move(entry));
  }
  const TDateTime today = static_cast<double>(DayOfSeconds(second));
  for (const TDue& entry : due) {
    const TRemindRec fired = FireReminder(entry.remind, entry.caption, Now);
    if (g_RemindList) g_RemindList->ApplyRemind(fired, today);
  }
  if (g_RemindList) g_RemindList->FindNext(Now);
}

TRemindRec TFrmMain::FireReminder(const TRemindRec& Remind, const std::string& Caption, TDateTime Now) {
  // The new state is stored before the action runs: an action that ends the
  // session, or the program, leaves the reminder fired.
  TRemindRec fired = Remind;
  const TDateTime next = NextRemindTime(Remind, false, SecondsToDateTime(DateTimeToSeconds(Now) + 1));
  if (g_EventDB && DateTimeToSeconds(next) != DateTimeToSeconds(Remind.RemindTime)) {
    fired.RemindTime = next;
    g_EventDB->UpdateRemindTime(fired);
  } else if (g_EventDB && DateTimeToSeconds(next) <= DateTimeToSeconds(Now)) {
    // No alarm after this one (Now is whole seconds: the alarm is Now).
    fired.isFinished = true;
    g_EventDB->UpdateRemind(fired, 0);
  }
  const int64_t late = DateTimeToSeconds(Now) - DateTimeToSeconds(Remind.RemindTime);
  if (late <= kMissedAfterSeconds) {
    ShowNoteWindow(Remind.ID, Caption, Remind.Desc, Remind.Params);
  } else if (!IsShutdownSchedule(Remind)) {
    const bool actionTooLate =
        late > kActionLateLimitSeconds && ActsOnMachine(GetDelimitedValue(Remind.Params, "Action", "\x01"));
    ShowNoteWindow(Remind.ID, Caption, LateNoteText(Remind),
                   actionTooLate ? SetDelimitedValue(Remind.Params, "Action", "", "\x01") : Remind.Params);
  }
  return fired;
}

void TFrmMain::TimeSignal(TDateTime Now) {
  if (!PlayVoiceTime && !PlayVoiceTimeHalf) return;
  const int64_t second = TimeOfDaySeconds(DateTimeToSeconds(Now));
  const int mm = static_cast<int>(second / 60 % 60), ss = static_cast<int>(second % 60);
  if (PlaySelectClock) {
    if (mm == 59 && ss == 45 && PlayVoiceTime && InsideSignalWindow(Now))
      StartVoiceClock(PlayVoiceTimePath, false, 1, 0);
    else if (mm == 30 && ss == 0 && PlayVoiceTimeHalf && InsideSignalWindow(Now))
      StartVoiceClock(PlayVoiceTimePath, false, 2, 0);
  } else if (ss == 0 && ((PlayVoiceTime && mm == 0) || (PlayVoiceTimeHalf && mm == 30))) {
    actAction_VoiceTimeExecute();
  }
}

void TFrmMain::FireMissedReminders() {
  if (!g_RemindList) return;
  const TDateTime now = Now();
  const int64_t midnight = DayOfSeconds(DateTimeToSeconds(now)) * SecsPerDayInt;
  for (int i = 0; i < g_RemindList->Count(); ++i) {
    TRemindRec remind;
    std::string caption;
    g_RemindList->GetRemind(i, remind);
    g_RemindList->GetCaption(i, caption);
    const int64_t alarm = DateTimeToSeconds(remind.RemindTime);
    if (alarm == midnight || (remind.isOverdueRemind && alarm < DateTimeToSeconds(now)))
      FireReminder(remind, caption, now);
  }
}

void TFrmMain::RebuildDayEvents(TDateTime DueSince) {
  if (g_EventDB) g_EventDB->BuildMonthMarks(RemindDayList, g_CurDate);
  if (g_RemindList) g_RemindList->Rebuild(0, DueSince);
  if (g_ShellHooks.RefreshAllPanels) g_ShellHooks.RefreshAllPanels();
}

void TFrmMain::RebuildAfterShellRestart() {
  // After a sleep, what fell due meanwhile fires first, from the day's list
  // it was due in.
  if (tmrTime->Enabled()) tmrTimeTimer();
  if (g_RemindList) g_RemindList->Rebuild(0);
  if (g_EventDB) g_EventDB->BuildMonthMarks(RemindDayList, g_CurDate);
  if (g_FillRemindList) g_FillRemindList();
  if (g_ShellHooks.ReopenEmbeddedPanels) g_ShellHooks.ReopenEmbeddedPanels();
}

void TFrmMain::actTools_RefreshExecute() {
  g_ReloadSkins = true;
  if (g_ShellHooks.RefreshAllPanels) g_ShellHooks.RefreshAllPanels();
  g_ReloadSkins = false;
}

void TFrmMain::actTools_RefreshWeatherExecute() {
  if (g_ShellHooks.RunMainWeatherPlugin) g_ShellHooks.RunMainWeatherPlugin();
}

void TFrmMain::tmrWeatherTimer() {
  tmrWeather->SetEnabled(false);
  actTools_RefreshWeatherExecute();
}

void TFrmMain::tmrWeatherStartDelayTimer() {
  if (DetectOnlineStatus && !IsInternetConnected()) return;
  tmrWeatherStartDelay->SetEnabled(false);
  actTools_RefreshWeatherExecute();
}

void TFrmMain::tmrCheckNewVerTimer() {
  tmrCheckNewVer->SetEnabled(false);
  g_ServiceReachable = true;
  if (IsInternetConnected()) {
    const std::string code = CheckNewVersion("Tandrel", "\\Software\\Vellora\\Tandrel");
    if (code == "1") {
      ShowBalloon(GetLangString("rsAppName"), GetLangString("rsInternetNotConnect"), 15);
      g_ServiceReachable = false;
    }
    // Without the updater ("2") the automatic check stays silent; only the
    // manual check says so.
    if (AutoCheckNewVer && code == "4") win::StartProgram(g_CheckUpdateExe);
    if (SysAutoUpdateWeather && g_ShellHooks.UpdateWeatherPlugins) g_ShellHooks.UpdateWeatherPlugins(false);
  }
  if (DayOfWeek(Date()) == 2) PurgeOldTVProgram();
}

void TFrmMain::tmr_SendMACTimer() {
  ReportClientMAC(SendClientMACAddressTime);
  tmr_SendMAC->SetEnabled(false);
  if (!g_IsLogin && g_AutoLogin) g_IsLogin = ServiceLogin(g_NickName, g_Password);
}

void TFrmMain::UpdateTrayDayText() {
  int year, month, day;
  DecodeDate(Now(), year, month, day);
  CoolTrayIcon->SetDayText(IntToStr(day));
}
