#include "shell/Program.h"

#include <QApplication>
#include <QThreadPool>

#include "online/DM.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Containment.h"
#include "platform/vcl/Session.h"
#include "platform/vcl/TrayIcon.h"
#include "platform/win/Instance.h"
#include "shell/FormMain.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkIni.h"
#include "wkUnits/wkWindows.h"

void ReadAutoOpenMainForm() { ifAutoOpenMainForm = ReadIniBool("System", "ifAutoOpenMainForm", false); }

namespace {

// A second start: brings the running instance forward and hands it the
// first parameter. Creates no window, reads no settings, writes no log.
void HandOver() {
  win::MutexHandle running = win::OpenMutex(AppMutexName);
  if (!running || !win::FindWindow(MainWindowClass)) return;
  SendCopyData(0, "Active Tandrel", MainWindowClass, "");
  // A relative path would be read from the running instance's folder.
  if (ParamCount() >= 1) SendCopyData(1, ExpandFileName(ParamStr(1)), MainWindowClass, "");
}

// The data module for the scope: created before the main window, destroyed
// after it.
struct DataModuleScope {
  DataModuleScope() { DataM = new TDataM; }
  ~DataModuleScope() {
    delete DataM;
    DataM = nullptr;
  }
};

}  // namespace

int RunProgram(int argc, char** argv) {
  SetCommandLine(argc, argv);
  bool alreadyExists = false;
  win::MutexHandle mutex = win::CreateMutex(AppMutexName, alreadyExists);
  if (alreadyExists) {
    mutex.reset();
    HandOver();
    return 0;
  }

  // Panels send a small dirty rectangle every second: through the X socket
  // that costs less than shared memory, whose every flush waits for the
  // server's reply.
  qputenv("QT_XCB_NO_MITSHM", "1");
  // An error leaving an event handler ends that handler, not the program.
  vcl::TContainingApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tandrel"));
  QApplication::setQuitOnLastWindowClosed(false);
  // From here on the end of the session ends the program cleanly.
  vcl::OnSessionEnd([] {
    if (FrmMain) FrmMain->WMQueryEndSession();
    else QApplication::quit();
  });
  InitAppGlobals();
  ReadAutoOpenMainForm();
  const win::TIniFile settings(g_IniFile);
  ReadSiteAddresses(&settings);

  DataModuleScope dataModule;
  TFrmMain form;
  FrmMain = &form;
  form.FormCreate();
  // Without a tray on the desktop the window is the only way in.
  if (ifAutoOpenMainForm || !vcl::TTrayIcon::TrayAvailable()) form.show();
  // A session that ended while the start waited for the service ends the
  // program here: the loop's end it asked for came before the loop.
  const int exitCode = form.Ending() ? 0 : QApplication::exec();
  // The toolkit's pooled threads (its picture conversions, done in
  // milliseconds) end here, while the program is whole, rather than among
  // the library's exit handlers.
  QThreadPool::globalInstance()->waitForDone(3000);
  FrmMain = nullptr;
  return exitCode;
}
