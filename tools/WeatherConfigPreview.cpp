// weatherconfigpreview RESFOLDER LANGUAGE OUT.png [CITY [SECONDS]]: the
// weather settings dialog in the language folder LANGUAGE of RESFOLDER/Lang,
// with RESFOLDER's weather plug-ins and city table, saved as a picture; CITY
// (UTF-8) is typed into the city field first, and the dialog stays on the
// screen SECONDS longer (for a desktop shot). Settings go to a temporary
// program folder.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "online/FormWeatherConfig.h"
#include "online/uWeatherCityPicker.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/win/Profile.h"
#include "tools/CityPickerPreview.h"
#include "tools/PreviewMessages.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: weatherconfigpreview RESFOLDER LANGUAGE OUT.png [CITY [SECONDS]]\n");
    return 2;
  }
  const std::string res = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  const std::string language = Utf8ToGbk(argv[2]);
  QTemporaryDir folder;
  g_AppPath = IncludeTrailingPathDelimiter(FromQ(folder.path()));
  g_IniFile = g_AppPath + "Tandrel.ini";
  InstallPreviewCityFiles(res, g_AppPath, language);
  // A copy of the language file: the language components complete the file
  // they read.
  const std::string langFile = g_LangPath + "language.ini";
  CopyFile(res + "Lang/" + language + "/language.ini", langFile, false);
  const TPreviewMessages messages(langFile);

  bool ok = false;
  {
    TFrmWeatherConfig dialog("");
    dialog.Picker->Fill();
    dialog.show();
    QApplication::processEvents();
    if (argc >= 5) TypeCity(*dialog.Picker, argv[4]);
    ok = GrabWithPopups(dialog).save(QString::fromLocal8Bit(argv[3]));
    if (argc == 6) HoldOnScreen(std::atoi(argv[5]));
  }
  return ok ? 0 : 1;
}
