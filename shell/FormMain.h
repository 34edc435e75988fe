#pragma once
// The hidden main window: it owns the program's message table and language
// components, the main loop's timer and the tray icon, receives the commands
// of a second start, and only hides when closed.
#include <QMainWindow>
#include <string>
#include <vector>

#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/Instance.h"
#include "platform/win/Profile.h"

class TwkFormLangRes;
class TwkMenuLangRes;
class TwkMsgLangRes;
class QAction;
class QMenu;

class TFrmMain : public QMainWindow {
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

  TwkMsgLangRes* LangRes;
  TwkFormLangRes* LangFrm;
  TwkMenuLangRes* langMenu;
  QMenu* pmTray;
  QAction* actHelp_About;
  QAction* actFile_Exit;
  vcl::TTimer* tmrTime;
  vcl::TTrayIcon* CoolTrayIcon;

 protected:
  // Closing only hides the window, unless the session ends.
  void closeEvent(QCloseEvent* event) override;
  // The first show selects the opening page; every show trims memory and
  // keeps the window on the screen.
  void showEvent(QShowEvent* event) override;
  // Creates the event store and the deletion logs; raises when it cannot.
  virtual void CreateEventStores();

 private:
  void LoadTrayHintTemplate();
  void CopyFirstStartFiles();
  void SetPathVariables();
  void PlaceWindow();
  void Step(const char* name) { StartupSteps.emplace_back(name); }

  win::MutexHandle mutex_;
  win::TCopyDataReceiver* copyData_;
  bool endSession_ = false;
  bool firstShow_ = false;
};

// The single main window, while it exists.
extern TFrmMain* FrmMain;
