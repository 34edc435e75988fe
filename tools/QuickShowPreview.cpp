// quickshowpreview RESFOLDER SKINFILE [SECONDS]: on the display in $DISPLAY,
// the quick show as the main window makes it: the translucent overlay over
// the desktop with the panel of SKINFILE (relative to RESFOLDER's skins/)
// above it, for SECONDS (10 by default), to look at with a desktop shot.
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "panels/FormSkin.h"
#include "panels/UQuickShowVellora.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: quickshowpreview RESFOLDER SKINFILE [SECONDS]\n");
    return 2;
  }
  const std::string program = IncludeTrailingPathDelimiter(argv[1]);
  g_SkinsPath = program + "skins/";
  g_ResPath = program + "Res/";
  g_DataPath = program + "Data/";
  g_LangPath = program + "Lang/Chinese/";
  QTemporaryDir state;
  const std::string stateDir = IncludeTrailingPathDelimiter(Utf8ToGbk(state.path().toStdString()));
  g_SkinIniFile = stateDir + "SkinList.ini";
  g_IniFile = stateDir + "Tandrel.ini";
  SkinFormAniEffect = 0;

  TSkinsList panels;
  g_SkinsList = &panels;
  new TFrmQuickShowVellora;
  if (!OpenSkin(Utf8ToGbk(argv[2]), true)) {
    std::fprintf(stderr, "quickshowpreview: cannot open %s\n", argv[2]);
    return 1;
  }
  FrmQuickShowVellora->show();
  FrmQuickShowVellora->lower();
  QTimer::singleShot((argc > 3 ? std::atoi(argv[3]) : 10) * 1000, &app, &QApplication::quit);
  const int result = app.exec();
  delete FrmQuickShowVellora;
  panels.Clear();
  g_SkinsList = nullptr;
  return result;
}
