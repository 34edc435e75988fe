#pragma once
// The hidden main window: it receives the commands of a second start, owns
// the main loop's timer and the tray icon, and only hides when closed.
#include <QMainWindow>
#include <string>

#include "platform/vcl/Timer.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/Instance.h"

class TFrmMain : public QMainWindow {
  Q_OBJECT
 public:
  TFrmMain();
  ~TFrmMain() override;

  // The commands of a second start (dwData 0: "Active Tandrel",
  // "Close Tandrel"; dwData 1: a package path).
  void WMCopyData(const win::TCopyDataStruct& Msg);
  // The session ends: closing is allowed and ends the program.
  void WMQueryEndSession();

  // Install a ".tnk" skin package or a ".tnr" resource package.
  virtual void InstallSkinPackage(const std::string& FileName, std::string& SkinFile);
  virtual void InstallResourcePackage(const std::string& FileName);

  vcl::TTimer* tmrTime;
  vcl::TTrayIcon* CoolTrayIcon;

 protected:
  // Closing only hides the window, unless the session ends.
  void closeEvent(QCloseEvent* event) override;

 private:
  win::MutexHandle mutex_;
  win::TCopyDataReceiver* copyData_;
  bool endSession_ = false;
};

// The single main window, while it exists.
extern TFrmMain* FrmMain;
