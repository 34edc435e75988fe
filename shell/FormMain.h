#pragma once
// The hidden main window: it owns the program's message table and language
// components, the main loop's timer and the tray icon, receives the commands
// of a second start, and only hides when closed.
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "events/uXml.h"
#include "platform/win/Sound.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/Instance.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkAppServices.h"

namespace vcl {
class THotKey;
}
class TwkFormLangRes;
class TwkMenuLangRes;
class TwkMsgLangRes;
class QAction;
class QMenu;

// The version shown in the caption.
inline constexpr const char* VersionText = "4.1";

class TFrmMain : public QMainWindow, public TAppServices {
  Q_OBJECT
 public:
  TFrmMain();
  ~TFrmMain() override;

  // The real start-up, right after construction: settings, language,
  // program-wide objects, in their fixed order.
  void FormCreate();
  // The step that runs on the GUI thread shortly after FormCreate.
  void DeferredStartup();
  // The Exit command: asks when so configured, then ends the program.
  void actFile_ExitExecute();
  // A modal warning box with OK (and Cancel); 1 for OK.
  int SkinMessageBox(const std::string& Msg, const std::string& Title, bool OkCancel);

  // The start-up steps in the order they ran.
  std::vector<std::string> StartupSteps;

  // The commands of a second start (dwData 0: "Active Tandrel",
  // "Close Tandrel"; dwData 1: a package path).
  void WMCopyData(const win::TCopyDataStruct& Msg);
  // The session ends: closing is allowed and ends the program.
  void WMQueryEndSession();

  // Install a ".tnk" skin package or a ".tnr" resource package.
  virtual void InstallSkinPackage(const std::string& FileName, std::string& SkinFile);
  virtual void InstallResourcePackage(const std::string& FileName);

  // The language folder Lang/<Name>, else the one of the system language.
  void SelectLanguage(const std::string& Name);
  // Reads the main settings file and sets the machinery in motion.
  void LoadSettings();
  // Copies the default note skins into the skins folder.
  void InstallDefaultNotes();
  // Writes the window's place, a place off the desktop as 0.
  void SaveWindowPos();

  // --- The main loop (FormMainLoop.cpp) ---

  // One tick of the 1-second timer: the day, due reminders, periodic jobs,
  // the time signal.
  void tmrTimeTimer();
  void tmrWeatherTimer();
  void tmrWeatherStartDelayTimer();
  void tmrCheckNewVerTimer();
  void tmr_SendMACTimer();
  // At start: the note of every pending reminder due at today's midnight or
  // overdue and asking to be reminded.
  void FireMissedReminders();
  // The panel date's month marks, today's pending list, every panel.
  void RebuildDayEvents();
  // After the tray came back or the machine resumed.
  void RebuildAfterShellRestart();
  void actTools_RefreshExecute();
  void actTools_RefreshWeatherExecute();
  // The tray icon shows today's day of the month.
  void UpdateTrayDayText();

  // --- The tray, hot keys and shell commands (FormMainTray.cpp) ---

  void ShowBalloon(const std::string& Title, const std::string& Text, int Seconds) override;
  // The reminder sound on the player mp, looped until StopSound.
  void PlaySoundFile(const std::string& FileName) override;
  void StopSound() override;
  int MessageBox(const std::string& Msg, const std::string& Title, bool OkCancel) override;
  // The tray hint template, expanded, as a balloon.
  void ShowTrayHintBalloon();
  void CoolTrayIconMouseDown(Qt::MouseButton Button);
  // The hot keys take their settings and are grabbed.
  void ArmHotKeys();
  void OpenMainFormHotKey();
  void JvApplicationHotKey1HotKey();
  void actOpenMainFormExecute();
  void actAction_VoiceTimeExecute();
  void actAction_NetTimeAdjustExecute();
  void actHelp_HelpExecute();
  void actHelp_HomepageExecute();
  void actHelp_MailExecute();
  void actHelp_CheckNewVersionExecute();
  void actToos_ShowDesktopExecute();
  // Hides the show-desktop item when its tool is missing.
  void CheckBrisvaneTool();

  TwkMsgLangRes* LangRes;
  TwkFormLangRes* LangFrm;
  TwkMenuLangRes* langMenu;
  QMenu* pmTray;
  QAction* actHelp_About;
  QAction* actFile_Exit;
  QAction *actOpenMainForm, *actToosShowDesktop2, *actTools_RefreshWeather, *actTools_Refresh, *actLotekoni,
      *actHelp_CheckNewVersion, *actAction_VoiceTime, *actAction_NetTimeAdjust, *actHelp_Help, *actHelp_Mail,
      *actHelp_Homepage;
  vcl::TTimer* tmrTime;
  vcl::TTimer* tmrWeather;
  vcl::TTimer* tmrWeatherStartDelay;
  vcl::TTimer* tmrCheckNewVer;
  vcl::TTimer* tmr_SendMAC;
  vcl::TTrayIcon* CoolTrayIcon;
  vcl::THotKey* JvApplicationHotKey1;  // the time hot key
  win::TMediaPlayer* mp;               // the reminder sound

 protected:
  // Closing only hides the window, unless the session ends.
  void closeEvent(QCloseEvent* event) override;
  // The first show selects the opening page; every show trims memory and
  // keeps the window on the screen.
  void showEvent(QShowEvent* event) override;
  // Minimising only hides the window.
  void changeEvent(QEvent* event) override;
  // Creates the event store and the deletion logs; a store file that could
  // not be read is reported (the store then starts empty).
  virtual void CreateEventStores();
  // Frees the stores and the lists built from them.
  void FreeEventStores();

 private:
  void CreateTrayMenu();
  void ShowFromTray();
  void BringToFront();
  void GuardedRebuildAfterShellRestart();
  // The reminder sound starts again whenever it has played to its end.
  void mpNotify(bool Successful);
  void LoadTrayHintTemplate();
  void CopyFirstStartFiles();
  void SetPathVariables();
  void PlaceWindow();
  void Step(const char* name) { StartupSteps.emplace_back(name); }
  // Fires, in list order, every pending entry whose alarm lies after the
  // second FiredUpTo and not after Now's.
  void FireDueReminders(int64_t FiredUpTo, TDateTime Now);
  // Shows a fired reminder's note and stores its next alarm (or marks it
  // finished); the stored record is returned.
  TRemindRec FireReminder(const TRemindRec& Remind, const std::string& Caption, TDateTime Now);
  void TimeSignal(TDateTime Now);

  win::MutexHandle mutex_;
  win::TCopyDataReceiver* copyData_;
  bool endSession_ = false;
  bool firstShow_ = false;
  int64_t lastTickSecond_ = 0;  // the second up to which reminders have fired
  vcl::THotKey* openMainFormHotKey_;
};

// Steps of the main window whose units come later; each is empty until its
// unit installs it.
struct TShellHooks {
  // Today's current weather is cleared and the ten-day forecast moves Days
  // days (all cleared from 10 on).
  std::function<void(int Days)> WeatherDayChange;
  // The program's weather plug-in run; the plug-ins' update.
  std::function<void()> RunMainWeatherPlugin;
  std::function<void(bool Interactive)> UpdateWeatherPlugins;
  // The adapter-address report and the automatic login.
  std::function<void()> ReportClientMAC;
  std::function<bool(const std::string& NickName, const std::string& Password)> ServiceLogin;
  // The pages' part of a day change: greetings, TV week, calendar page.
  std::function<void()> DayChangePages;
  // Every open panel refreshed whole; the panels embedded in the desktop
  // closed and opened again.
  std::function<void()> RefreshAllPanels;
  std::function<void()> ReopenEmbeddedPanels;
  // The tray hint's macros (the panels' macros, then the weather's).
  std::function<std::string(const std::string& Template)> ExpandTrayHint;
};
extern TShellHooks g_ShellHooks;

// The single main window, while it exists.
extern TFrmMain* FrmMain;
