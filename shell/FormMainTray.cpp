// The main window in the notification area: the tray icon and its menu,
// balloons, the two global hot keys, the desktop's signals, and the shell
// commands of the tray menu.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "events/uExecuteAction.h"
#include "online/FormWeatherConfig.h"
#include "online/Login.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/HotKeys.h"
#include "platform/vcl/ShowDesktop.h"
#include "platform/win/Power.h"
#include "platform/win/Shell.h"
#include "shell/FormAbout.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkVoiceClock.h"

namespace {

constexpr int kBalloonSeconds = 15;

// Actions whose dialogs and pages come with their own units stay disabled
// until then.
QAction* NewAction(QObject* owner, const char* name, const char* text, int shortcut = 0) {
  auto* action = new QAction(owner);
  action->setObjectName(QString::fromLatin1(name));
  action->setText(QString::fromUtf8(text));
  if (shortcut) action->setShortcut(QKeySequence(shortcut));
  return action;
}

// The object name goes on both the menu and its menuAction, because the action is what the parent
// menu lists, so a lookup by name finds either one. Callers keep the returned pointer only to fill
// the submenu; the parent owns it.
QMenu* SubMenu(QMenu* parent, const char* name, const char* text) {
  QMenu* menu = parent->addMenu(QString::fromUtf8(text));
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

}  // namespace

// Builds each tray action, places them in menu order, then hooks up the icon, the resume handler
// and the focus watch. pmTray, CoolTrayIcon and the actions actQuickShowVellora,
// actTempCloseSkinForm, actCloseAllSkinform, actHelp_About and actFile_Exit are used but not made
// here, so they must exist before the call.
void TFrmMain::CreateTrayMenu() {
  // Makes an action owned by the window. A null handler gives a disabled entry, whose shortcut
  // then does nothing either.
  auto action = [this](const char* name, const char* text, int shortcut, void (TFrmMain::*handler)()) {
    QAction* a = NewAction(this, name, text, shortcut);
    // The lambda takes no argument, so the checked flag that triggered carries is dropped and
    // plain member functions can serve as handlers.
    if (handler) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    else a->setEnabled(false);
    return a;
  };
  actOpenMainForm = action("actOpenMainForm", "&Open Main Window", 0, &TFrmMain::actOpenMainFormExecute);
  actToosShowDesktop2 = action("actToosShowDesktop2", "Show &Desktop", 0, &TFrmMain::actToos_ShowDesktopExecute);
  actTools_RefreshWeather =
      action("actTools_RefreshWeather", "Refresh Net &Weather", 0, &TFrmMain::actTools_RefreshWeatherExecute);
  // The hook is tested once, while the menu is built. A hook set after this point does not enable
  // the entry by itself.
  actTools_RefreshWeather->setEnabled(static_cast<bool>(g_ShellHooks.RunMainWeatherPlugin));
  actTools_Refresh = action("actTools_Refresh", "&Refresh All Skins", 0, &TFrmMain::actTools_RefreshExecute);
  actLotekoni = action("actLotekoni", "&Login", 0, &TFrmMain::actLotekoniExecute);
  // The entry still takes its place in the menu below, so making it visible later needs no change
  // to the menu's order.
  actLotekoni->setVisible(false);
  actHelp_CheckNewVersion =
      action("actHelp_CheckNewVersion", "Check &New Version", 0, &TFrmMain::actHelp_CheckNewVersionExecute);
  // toCombined packs the modifier and the key into the single int that the helper expects, where 0
  // means no shortcut.
  actAction_VoiceTime =
      action("actAction_VoiceTime", "&Voice Time", (Qt::CTRL | Qt::Key_F1).toCombined(), &TFrmMain::actAction_VoiceTimeExecute);
  actAction_NetTimeAdjust = action("actAction_NetTimeAdjust", "&Internet Time Adjust", (Qt::CTRL | Qt::Key_F2).toCombined(),
                                   &TFrmMain::actAction_NetTimeAdjustExecute);
  actHelp_Help = action("actHelp_Help", "&Help", 0, &TFrmMain::actHelp_HelpExecute);
  actHelp_Mail = action("actHelp_Mail", "Idea or &Advice", 0, &TFrmMain::actHelp_MailExecute);
  actHelp_Homepage = action("actHelp_Homepage", "Home &Page", 0, &TFrmMain::actHelp_HomepageExecute);
  // The window starts hidden.
  actTray_ShowMainForm =
      action("actTray_ShowMainForm", "&Show Main Window", 0, &TFrmMain::actTray_ShowMainFormExecute);
  actTray_HideMainForm =
      action("actTray_HideMainForm", "&Hide Main Window", 0, &TFrmMain::actTray_HideMainFormExecute);
  // Show and Hide are a pair of which one is visible at a time. actTray_ShowMainFormExecute and
  // actTray_HideMainFormExecute swap them, so a bare show() or hide() elsewhere would leave the
  // wrong entry in sight.
  actTray_HideMainForm->setVisible(false);
  // These two are not put into pmTray here, so the addActions call at the end of the menu would
  // not reach them; they are given to the window directly.
  addActions({actTray_ShowMainForm, actTray_HideMainForm});

  pmTray->addAction(actOpenMainForm);
  pmTray->setDefaultAction(actOpenMainForm);
  pmTray->addAction(actToosShowDesktop2);
  pmTray->addSeparator();
  pmTray->addAction(action("actEdit_NewTask", "New &Task", Qt::Key_F6, &TFrmMain::actEdit_NewTaskExecute));
  pmTray->addAction(action("actEdit_NewRemind", "New &Remind", Qt::Key_F7, &TFrmMain::actEdit_NewRemindExecute));
  // Qt follows a submenu's menuAction to the widgets it belongs to. Ctrl+Home inside this submenu
  // therefore works in the window once miGoto's own action is added there with the top-level
  // entries.
  QMenu* miGoto = SubMenu(pmTray, "miGoto", "&Go to");
  miGoto->addAction(action("actGoto_Today", "&Today", 0, &TFrmMain::actCmd_GotoTodayExecute));
  miGoto->addAction(action("actGoto_Date", "&Date...", 0, &TFrmMain::actCmd_GotoDateExecute));
  miGoto->addSeparator();
  miGoto->addAction(
      action("actGoto_PrevYear", "Previous &Year", (Qt::CTRL | Qt::Key_Home).toCombined(), &TFrmMain::actCmd_PrevYearExecute));
  miGoto->addAction(action("actGoto_PrevMonth", "Previous &Month", 0, &TFrmMain::actCmd_PrevMonthExecute));
  miGoto->addAction(action("actGoto_PrevWeek", "Previous &Week", 0, &TFrmMain::actCmd_PrevWeekExecute));
  miGoto->addAction(action("actGoto_NextWeek", "Next W&eek", 0, &TFrmMain::actCmd_NextWeekExecute));
  miGoto->addAction(action("actGoto_NextMonth", "Next M&onth", 0, &TFrmMain::actCmd_NextMonthExecute));
  miGoto->addAction(
      action("actGoto_NextYear", "Next Y&ear", (Qt::CTRL | Qt::Key_End).toCombined(), &TFrmMain::actCmd_NextYearExecute));
  pmTray->addSeparator();
  miUseSkins = SubMenu(pmTray, "miUseSkins", "&Current Skins");
  miSkins = SubMenu(pmTray, "miSkins", "&Skins");
  pmTray->addAction(actQuickShowVellora);
  // These three entries pass a null handler, so they are disabled as well as hidden, and F2 to F4
  // trigger nothing through them.
  for (const auto& [name, text, key] : {std::tuple{"actView_TaskList", "Task List", Qt::Key_F2},
                                        std::tuple{"actView_RemindList", "Remind List", Qt::Key_F3},
                                        std::tuple{"actView_HolidayList", "Holiday List", Qt::Key_F4}}) {
    QAction* hidden = action(name, text, key, nullptr);
    hidden->setVisible(false);
    pmTray->addAction(hidden);
  }
  pmTray->addSeparator();
  pmTray->addAction(actTools_RefreshWeather);
  pmTray->addAction(actTools_Refresh);
  pmTray->addAction(actTempCloseSkinForm);
  pmTray->addAction(actCloseAllSkinform);
  pmTray->addSeparator();
  pmTray->addAction(actLotekoni);
  pmTray->addAction(action("actTools_Preference", "&Options...", Qt::Key_F8, &TFrmMain::actTools_PreferenceExecute));
  pmTray->addAction(
      action("actTools_WeatherConfig", "Weather &Settings...", 0, &TFrmMain::actTools_WeatherConfigExecute));
  pmTray->addAction(actHelp_CheckNewVersion);
  pmTray->addSeparator();
  QMenu* miTools = SubMenu(pmTray, "miTools", "&Tools");
  miTools->addAction(actAction_VoiceTime);
  miTools->addAction(actAction_NetTimeAdjust);
  QMenu* miHelp = SubMenu(pmTray, "miHelp", "&Help");
  miHelp->addAction(actHelp_Help);
  miHelp->addAction(actHelp_Mail);
  miHelp->addAction(actHelp_Homepage);
  miHelp->addAction(actHelp_About);
  pmTray->addAction(actFile_Exit);
  // The actions' shortcuts work while the main window has the focus.
  addActions(pmTray->actions());
  CoolTrayIcon->SetPopupMenu(pmTray);

  // The callbacks below capture this, so the window has to outlive the icon's use of them.
  CoolTrayIcon->OnMouseDown = [this](Qt::MouseButton button) { CoolTrayIconMouseDown(button); };
  // A newly created tray and a resume from sleep lead to the same rebuild, through the wrapper
  // that keeps exceptions out of these callbacks.
  CoolTrayIcon->OnTrayCreated = [this] { GuardedRebuildAfterShellRestart(); };
  win::SetResumeHandler([this] { GuardedRebuildAfterShellRestart(); });
  // Leaving the active state takes down both kinds of hint. A non-empty g_HintKey marks a flat
  // hint as showing, and clearing the key lets the next check start afresh. Passing this as
  // context ends the connection with the window.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) return;
    if (!g_HintKey.empty()) {
      HideFlatHint();
      g_HintKey.clear();
    }
    if (CoolTrayIcon->BalloonShown()) CoolTrayIcon->HideBalloonHint();
  });
}

// Standard exceptions from the rebuild are dropped here, so a failed attempt does not travel into
// the tray or power code that made the call. Exceptions not derived from std::exception still pass
// through.
void TFrmMain::GuardedRebuildAfterShellRestart() {
  try {
    RebuildAfterShellRestart();
  } catch (const std::exception&) {
  }
}

// Each hot key gets its combination before it is activated, so activation works with the current
// setting and not with an earlier one. Both combinations are read from the settings at every call.
void TFrmMain::ArmHotKeys() {
  JvApplicationHotKey1->SetHotKey(PlayVoiceTimeHotKey);
  JvApplicationHotKey1->SetActive(true);
  openMainFormHotKey_->SetHotKey(OpenMainformHotKey);
  openMainFormHotKey_->SetActive(true);
}

void TFrmMain::ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) {
  CoolTrayIcon->ShowBalloonHint(Title, Text, Seconds);
}

// Each error is written to the log, but a balloon appears only the first time an origin and kind
// occur together. The message is not part of that key: two errors of one kind from the same origin
// with different texts give two log lines and one balloon.
void TFrmMain::ReportStoppedError(const vcl::TContainedError& Error) {
  WriteLog("Error stopped in " + Error.Origin + ": " + Error.Kind + ": " + Error.Message);
  // An error of every tick shows one balloon, not one a second.
  if (!errorsShown_.insert(Error.Origin + "|" + Error.Kind).second) return;
  ShowBalloon(GetLangString("rsAppName"), GetLangString("rsErrorStopped") + "\r\n" + Error.Origin + ": " + Error.Message,
              kBalloonSeconds);
}

int TFrmMain::MessageBox(const std::string& Msg, const std::string& Title, bool OkCancel) {
  return SkinMessageBox(Msg, Title, OkCancel);
}

void TFrmMain::EnableWeatherTimer() { tmrWeather->SetEnabled(true); }

void TFrmMain::actTools_WeatherConfigExecute() { ShowWeatherConfig(""); }

// The hint text is the template as expanded by the hook; without a hook there is nothing to show
// and no balloon appears.
void TFrmMain::ShowTrayHintBalloon() {
  if (!g_ShellHooks.ExpandTrayHint) return;
  ShowBalloon(GetLangString("rsAppName"), g_ShellHooks.ExpandTrayHint(g_TrayHintTemplate), kBalloonSeconds);
}

// A left press works as a toggle with a rescue step: a hidden window is shown, one over the left,
// right or top edge is pulled back in, and otherwise it is hidden. One press corrects one edge, so
// a window beyond both left and top needs two presses before a third hides it.
void TFrmMain::CoolTrayIconMouseDown(Qt::MouseButton Button) {
  if (Button != Qt::LeftButton) return;
  // The balloon on a press is for users who want the hint but do not have it shown automatically.
  if (ShowTrayHint && !AutoShowTrayIconHint) ShowTrayHintBalloon();
  try {
    if (!isVisible()) {
      actTray_ShowMainFormExecute();
      return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The frame's rectangle is used because move() also positions the frame, so the title bar and
    // borders count. On a screen 1920 wide, a frame 800 wide at 1200 would end at 2000, so it
    // moves to 1920 - 800 - 3 = 1117.
    const QRect place = frameGeometry();
    if (place.left() < 0)
      move(3, place.top());
    else if (screen && place.left() + place.width() > screen->geometry().width())
      move(screen->geometry().width() - place.width() - 3, place.top());
    else if (place.top() < 0)
      move(place.left(), 3);
    else
      actTray_HideMainFormExecute();
  } catch (const std::exception&) {
  }
}

void TFrmMain::actTray_ShowMainFormExecute() {
  // The window manager keeps the windows it put aside for the desktop there.
  if (vcl::ShowingDesktop()) vcl::SetShowingDesktop(false);
  // Only the minimized bit is cleared, so a window that was maximized before comes back maximized.
  // Without this step show() would leave it minimized.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
  actTray_ShowMainForm->setVisible(false);
  actTray_HideMainForm->setVisible(true);
}

void TFrmMain::actTray_HideMainFormExecute() {
  hide();
  actTray_ShowMainForm->setVisible(true);
  actTray_HideMainForm->setVisible(false);
}

// Does nothing for a hidden window. Both hot keys call it first, so bringing a visible window
// forward does not depend on their settings.
void TFrmMain::BringToFront() {
  if (!isVisible()) return;
  raise();
  activateWindow();
}

// A visible window comes forward in any case; isOpenMainform decides whether the key may also show
// a hidden or minimized one.
void TFrmMain::OpenMainFormHotKey() {
  BringToFront();
  if (isOpenMainform) actTray_ShowMainFormExecute();
}

// Despite the flag's name, the key is whatever ArmHotKeys assigned from PlayVoiceTimeHotKey. The
// flag only decides whether the time is spoken after the window is raised.
void TFrmMain::JvApplicationHotKey1HotKey() {
  BringToFront();
  if (PlayVoiceTimeF9) actAction_VoiceTimeExecute();
}

// A frame above the top edge is brought down to 3 pixels first, keeping its horizontal position,
// so its title bar can be reached once it is shown.
void TFrmMain::actOpenMainFormExecute() {
  if (frameGeometry().top() < 0) move(x(), 3);
  actTray_ShowMainFormExecute();
}

// The menu entry and the hot key share this check: outside the signal window neither speaks the
// time.
void TFrmMain::actAction_VoiceTimeExecute() {
  if (InsideSignalWindow(Now())) StartVoiceClock(PlayVoiceTimePath, false, 0, 0);
}

void TFrmMain::actAction_NetTimeAdjustExecute() { ExecuteAction("Action_Net_AdjustDateTime"); }

void TFrmMain::actHelp_HelpExecute() { win::ShellOpen("http://" + g_WebURL + "/BBS/help/#"); }

void TFrmMain::actHelp_HomepageExecute() { win::ShellOpen(g_HomePageURL); }

void TFrmMain::actLotekoniExecute() { ShowLoginDialog(0, 0); }

void TFrmMain::actHelp_MailExecute() {
  // The caption as shown: its accelerator marks would end the subject.
  std::string caption = FromQ(actHelp_Mail->text());
  // Each "&" is removed in one pass. The caption "Idea or &Advice" becomes "Idea or Advice", and
  // the program name and version follow it in the subject.
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  win::ShellOpen(Format("mailto:%s?Subject=%s&Body=%s",
                        {g_SupportMail, caption + " Tandrel " + VersionText, std::string()}));
}

// The check answers with a text code: "1" and "2" give a balloon, "3" and "4" start the update
// program, and any other code ends without a message.
void TFrmMain::actHelp_CheckNewVersionExecute() {
  const std::string code = CheckNewVersion("Tandrel", "\\Software\\Vellora\\Tandrel");
  if (code == "1") ShowBalloon(GetLangString("rsAppName"), GetLangString("rsInternetNotConnect"), kBalloonSeconds);
  else if (code == "2") ShowBalloon(GetLangString("rsAppName"), GetLangString("rsNotFindCheckFile"), kBalloonSeconds);
  else if (code == "3" || code == "4") win::StartProgram(g_CheckUpdateExe);
}

// The show-desktop tool is the window manager's own.
void TFrmMain::actToos_ShowDesktopExecute() {
  // Each call flips the state, so the same entry also brings the windows back. Without support
  // from the window manager a warning is shown instead.
  if (vcl::ShowDesktopSupported())
    vcl::SetShowingDesktop(!vcl::ShowingDesktop());
  else
    SkinMessageBox(GetLangString("rsBrisvaneFileNotExists"), GetLangString("rsWarning"), false);
}

// Must run after CreateTrayMenu, which makes the action that is hidden here.
void TFrmMain::CheckBrisvaneTool() {
  if (!vcl::ShowDesktopSupported()) actToosShowDesktop2->setVisible(false);
}
