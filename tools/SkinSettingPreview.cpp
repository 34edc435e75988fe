// skinsettingpreview RESFOLDER LANGUAGE OUTFOLDER [SECONDS]: the analogue
// clock of RESFOLDER/skins opened as a panel with its settings dialog in the
// language folder LANGUAGE of RESFOLDER/Lang; the dialog's "Form Setting"
// tab and its script's tab saved as form.png and script.png in OUTFOLDER.
// With SECONDS the panel and the dialog stay on the screen that long on each
// tab, the "Form Setting" tab first (for desktop shots). The skin and the
// clock hands are copies in a temporary program folder.
#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "panels/FormSkin.h"
#include "panels/FormSkinSetting.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "tools/CityPickerPreview.h"
#include "tools/PreviewMessages.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: skinsettingpreview RESFOLDER LANGUAGE OUTFOLDER [SECONDS]\n");
    return 2;
  }
  const std::string res = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  const std::string language = Utf8ToGbk(argv[2]);
  const QString out = QString::fromLocal8Bit(argv[3]);
  QTemporaryDir folder;
  g_AppPath = IncludeTrailingPathDelimiter(FromQ(folder.path()));
  g_SkinsPath = g_AppPath + "skins/";
  g_DataPath = g_AppPath + "Data/";
  g_ResPath = g_AppPath + "Res/";
  g_IniFile = g_AppPath + "Tandrel.ini";
  g_SkinIniFile = g_AppPath + "SkinList.ini";
  ForceDirectories(g_DataPath);
  ForceDirectories(g_SkinsPath);
  ForceDirectories(g_ResPath);
  std::error_code error;
  std::filesystem::copy(GbkToUtf8(res + "skins/指针时钟"), GbkToUtf8(g_SkinsPath + "指针时钟"),
                        std::filesystem::copy_options::recursive, error);
  if (!error)
    std::filesystem::copy(GbkToUtf8(res + "Res/ClockHand"), GbkToUtf8(g_ResPath + "ClockHand"),
                          std::filesystem::copy_options::recursive, error);
  if (error) {
    std::fprintf(stderr, "skinsettingpreview: cannot copy the clock skin: %s\n", error.message().c_str());
    return 1;
  }
  const std::string langFile = g_AppPath + "language.ini";
  CopyFile(res + "Lang/" + language + "/language.ini", langFile, false);
  const TPreviewMessages messages(langFile);

  TSkinsList panels;
  g_SkinsList = &panels;
  bool ok = OpenSkin("指针时钟\\Clock.ini", false);
  TFrmSkin* panel = panels.GetItem(0);
  if (ok && panel) {
    panel->move(40, 40);
    TFrmSkinSetting dialog(panel->SkinName);
    panel->SettingsDialog = &dialog;
    dialog.FillFromPanel();
    dialog.move(300, 40);
    dialog.show();
    QApplication::processEvents();
    dialog.pgc->setCurrentIndex(0);
    ok = dialog.grab().save(QDir(out).filePath(QStringLiteral("form.png")));
    if (argc == 5) HoldOnScreen(std::atoi(argv[4]));
    dialog.pgc->setCurrentIndex(dialog.pgc->count() - 1);
    ok = dialog.grab().save(QDir(out).filePath(QStringLiteral("script.png"))) && ok;
    if (argc == 5) HoldOnScreen(std::atoi(argv[4]));
  }
  panels.Clear();
  g_SkinsList = nullptr;
  return ok ? 0 : 1;
}
