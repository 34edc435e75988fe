#include "shell/FormMain.h"

#include <QApplication>
#include <QCloseEvent>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "shell/Program.h"
#include "wkUnits/wkGlobals.h"

TFrmMain* FrmMain = nullptr;

TFrmMain::TFrmMain()
    : tmrTime(new vcl::TTimer(this, 1000, true)),
      CoolTrayIcon(new vcl::TTrayIcon(this)),
      copyData_(new win::TCopyDataReceiver(
          MainWindowClass, [this] { return FromQ(windowTitle()); },
          [this](const win::TCopyDataStruct& msg) { WMCopyData(msg); }, this)) {
  setObjectName(QStringLiteral("FrmMain"));
  setWindowTitle(ToQ("Tandrel 4.1"));
  bool alreadyExists = false;
  mutex_ = win::CreateMutex(AppMutexName, alreadyExists);
  CoolTrayIcon->SetVisible(true);
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::WMCopyData(const win::TCopyDataStruct& Msg) {
  // The text ends at its zero byte (or at cbData, whichever comes first).
  std::string text;
  if (Msg.lpData) text.assign(Msg.lpData, strnlen(Msg.lpData, Msg.cbData));
  if (Msg.dwData == 0) {
    if (text == "Active Tandrel") {
      if (isVisible()) {
        raise();
        activateWindow();
      }
      if (!CoolTrayIcon->Visible()) {
        CoolTrayIcon->SetEnabled(true);
        CoolTrayIcon->SetVisible(true);
      }
    } else if (text == "Close Tandrel") {
      tmrTime->SetEnabled(false);
      close();
    }
  } else if (Msg.dwData == 1) {
    const std::string path = LowerCase(text);
    const std::string ext = ExtractFileExt(path);
    if (ext == ".tnk") {
      std::string skinFile;
      InstallSkinPackage(path, skinFile);
    } else if (ext == ".tnr") {
      InstallResourcePackage(path);
    }
  }
}

void TFrmMain::WMQueryEndSession() {
  endSession_ = true;
  close();
}

void TFrmMain::InstallSkinPackage(const std::string& FileName, std::string& SkinFile) {
  // Package installation is not part of this build yet.
  SkinFile.clear();
  LogMessage("Skin packages cannot be installed yet: " + FileName, 2);
}

void TFrmMain::InstallResourcePackage(const std::string& FileName) {
  LogMessage("Resource packages cannot be installed yet: " + FileName, 2);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  hide();
  if (endSession_) {
    event->accept();
    QApplication::quit();
  } else {
    event->ignore();
  }
}
