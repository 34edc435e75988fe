// preferencepreview [--city CITY [--hold SECONDS]] RESFOLDER LANGUAGE
// OUTFOLDER [SKIN]: every page of the options dialog in the language folder
// LANGUAGE of RESFOLDER/Lang, with RESFOLDER's weather plug-ins and city
// table, saved as preference-0.png to preference-10.png; SKIN is a window
// skin the main window wears first (a built-in skin's name or a skin file).
// With --city the weather page is shown last with CITY (UTF-8) typed, saved
// as preference-4-city.png, and stays on the screen SECONDS longer (for a
// desktop shot). Settings and data go to a temporary program folder.
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "shell/FormMain.h"
#include "shell/FormPreference.h"
#include "shell/PubLib.h"
#include "tools/CityPickerPreview.h"
#include "wkUnits/wkGlobals.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const char* city = nullptr;
  int hold = 0;
  if (argc > 2 && std::string(argv[1]) == "--city") {
    city = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (city && argc > 2 && std::string(argv[1]) == "--hold") {
    hold = std::atoi(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr,
                 "usage: preferencepreview [--city CITY [--hold SECONDS]] RESFOLDER LANGUAGE OUTFOLDER [SKIN]\n");
    return 2;
  }
  const std::string res = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[3]));
  QTemporaryDir folder;
  g_AppPath = IncludeTrailingPathDelimiter(FromQ(folder.path()));
  g_IniFile = g_AppPath + "Tandrel.ini";
  g_DataPath = g_AppPath + "Data/";
  g_ResPath = res + "Res/";
  g_WeatherIconPath = g_ResPath + "WeatherIcon/";
  g_ClassTableFile = g_DataPath + "ClassTable.xml";
  ForceDirectories(g_DataPath);
  CopyFile(g_ResPath + "ClassTable.xml", g_ClassTableFile, false);
  PlayVoiceTimePath = g_ResPath + "Sounds/VoiceTime/";
  for (const char* language : {"Chinese", "Chinese Traditional", "English"}) {
    ForceDirectories(g_AppPath + "Lang/" + language);
    CopyFile(res + "Lang/" + language + "/language.ini", g_AppPath + "Lang/" + language + "/language.ini", false);
  }
  InstallPreviewCityFiles(res, g_AppPath, Utf8ToGbk(argv[2]));
  // The page buttons' lists, which the main window's start makes.
  TStringList flags, captions, images;
  g_MainButtonFlags = &flags;
  g_MainButtonCaptions = &captions;
  g_MainButtonImages = &images;
  TFrmMain window;
  window.CreatePages();  // as the start does once the panels are shown
  FrmMain = &window;
  window.SelectLanguage(Utf8ToGbk(argv[2]));
  if (argc == 5) window.ApplyFormSkin(window.bsSkinData, Utf8ToGbk(argv[4]), false);
  bool ok = true;
  {
    TFrmPreference dialog;
    dialog.show();
    for (int page = 0; page < ppPageCount; ++page) {
      dialog.ShowPage(page);
      QApplication::processEvents();
      ok = dialog.grab().save(ToQ(out + "preference-" + IntToStr(page) + ".png")) && ok;
    }
    if (city) {
      dialog.ShowPage(ppNetWeather);
      TypeCity(*dialog.NetWeatherCity, city);
      ok = GrabWithPopups(dialog).save(ToQ(out + "preference-4-city.png")) && ok;
      HoldOnScreen(hold);
    }
  }
  FrmMain = nullptr;
  g_MainButtonFlags = g_MainButtonCaptions = g_MainButtonImages = nullptr;
  return ok ? 0 : 1;
}
