// manyweatherpreview APPFOLDER LANGUAGE OUTFOLDER CHINAPAGE WORLDPAGE [SECONDS]:
// the main window's multi-city weather page in the language LANGUAGE (a
// folder of APPFOLDER's Lang/), its lists cut from the saved portal pages
// CHINAPAGE and WORLDPAGE and a few custom cities, saved as
// many-weather-world.png, many-weather-china.png and many-weather-custom.png
// (the last with its settings panel open). With SECONDS the window stays
// on the screen that long afterwards, for a shot of the display.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "online/UManyWeather.h"
#include "online/uWeatherGlobals.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/win/Profile.h"
#include "shell/FormMain.h"
#include "wkUnits/wkGlobals.h"

namespace {

bool Save(QWidget& Widget, const std::string& File) {
  for (int round = 0; round < 2; ++round) QApplication::processEvents();
  return Widget.grab().save(ToQ(File));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: manyweatherpreview APPFOLDER LANGUAGE OUTFOLDER CHINAPAGE WORLDPAGE [SECONDS]\n");
    return 2;
  }
  g_AppPath = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1]));
  g_ResPath = g_AppPath + "Res/";
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[3]));
  // The settings and caches go to a folder of their own; no download
  // reaches a portal.
  QTemporaryDir data;
  g_DataPath = FromQ(data.path()) + "/";
  g_IniFile = g_DataPath + "Tandrel.ini";
  g_ManyWeatherPortalURL = "http://127.0.0.1:1";
  g_WebURL = "127.0.0.1:1";

  TFrmMain form;
  form.CreatePages();  // as the start does once the panels are shown
  form.SelectLanguage(Utf8ToGbk(argv[2]));
  g_ManyWeatherPath = g_DataPath + "ManyWeather/";
  ForceDirectories(g_ManyWeatherPath);
  win::TIniFile(g_IniFile).WriteString("system", "ManyWeatherCitys", "北京,上海,乌鲁木齐");
  for (const auto& [file, isChina] : {std::pair{argv[4], true}, std::pair{argv[5], false}}) {
    g_ManyCityList = ReadManyWeatherCitys(isChina);
    ParseManyCityPage(ReadFileBytes(Utf8ToGbk(file)), isChina);
  }
  BeginDIYCityRead();
  for (const TCityWeatherRow& row : {TCityWeatherRow{"北京", "多云", "3℃", "12℃", "北风3级"},
                                     TCityWeatherRow{"上海", "小雨", "9℃", "14℃", "东风2级"}})
    StoreDIYCityRow(row);

  bool ok = true;
  form.resize(900, 620);
  form.show();
  form.SelectPage(10);
  if (form.lvManyWorld->topLevelItemCount() > 2) form.lvManyWorld->topLevelItem(2)->setSelected(true);
  ok = Save(form, out + "many-weather-world.png") && ok;
  form.RzPManyWeather->setCurrentIndex(1);
  ok = Save(form, out + "many-weather-china.png") && ok;
  form.RzPManyWeather->setCurrentIndex(2);
  form.bitManyCityDIY->click();
  form.edtAddCity->setText(ToQ("广州"));
  // A city whose run failed shows its name alone.
  form.AddDIYCityWeatherRow("WeatherInfoFile=" + g_ManyWeatherPath + "乌鲁木齐.ini;City=乌鲁木齐", false);
  ok = Save(form, out + "many-weather-custom.png") && ok;
  if (argc == 7) {
    QTimer::singleShot(std::atoi(argv[6]) * 1000, &app, &QApplication::quit);
    app.exec();
  }
  return ok ? 0 : 1;
}
