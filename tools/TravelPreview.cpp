// travelpreview APPFOLDER LANGUAGE FIXTURE OUTFOLDER: the main window's
// flights and trains pages with the results of the fake service's
// timetables (FIXTURE: tests/data/service/travel.sql), the station list
// dropped down for "bj", a train's window and a station's weather window, in the
// language LANGUAGE of APPFOLDER's Lang/, saved as flights.png,
// completion.png, trains.png, train.png and weather.png.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "online/USelTrain.h"
#include "online/UShowTrainWeather.h"
#include "online/uWebService.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "shell/FormMain.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"

namespace {

bool Save(QWidget* Window, const std::string& File) {
  QApplication::processEvents();
  return Window->grab().save(ToQ(File));
}

template <typename T>
T* Shown() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* w = qobject_cast<T*>(window); w && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: travelpreview APPFOLDER LANGUAGE FIXTURE OUTFOLDER\n");
    return 2;
  }
  const std::string source = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[1])), language = Utf8ToGbk(argv[2]);
  const std::string out = IncludeTrailingPathDelimiter(Utf8ToGbk(argv[4]));
  // A program folder of the preview's own: the language components complete
  // the file they read.
  QTemporaryDir work;
  const std::string folder = FromQ(work.path()) + "/";
  ForceDirectories(folder + "Lang/" + language);
  for (const char* file : {"language.ini", "WeatherCityCode.ini"})
    CopyFile(source + "Lang/" + language + "/" + file, folder + "Lang/" + language + "/" + file, false);
  g_AppPath = folder;
  g_ResPath = source + "Res/";
  g_DataPath = folder + "Data/";
  g_IniFile = folder + "Tandrel.ini";
  ForceDirectories(g_DataPath);

  fake::TFakeService service(folder);
  service.LoadFixture(Utf8ToGbk(argv[3]));
  service.AddUser("demo", "pw", "1001", "2");
  service.Start();
  g_WebURL = service.Address();
  g_NickName = "demo";
  g_Password = "pw";

  bool ok = true;
  {
    TFrmMain form;
    form.CreatePages();  // as the start does once the panels are shown
    form.SelectLanguage(language);
    form.resize(1000, 560);
    form.show();

    form.SelectPage(7);
    form.edtQry1HB1->setText(ToQ("北京"));
    form.edtQry1HB2->setText(ToQ("上海"));
    form.cmbQry1HB2->hidePopup();
    form.actQryHBExecute();
    ok = Save(&form, out + "flights.png") && ok;

    form.SelectPage(8);
    form.edtQry1LC1->setText(ToQ("北京"));
    form.edtQry1LC2->setText(ToQ("上海"));
    form.cmbQry1LC2->hidePopup();
    form.actQryLCExecute();
    ok = Save(&form, out + "trains.png") && ok;
    form.edtQry3LC->setText(QStringLiteral("bj"));
    ok = Save(form.cmbQry3LC->view()->window(), out + "completion.png") && ok;
    form.cmbQry3LC->hidePopup();

    ShowTrainDetail("10109", "T109", "天津西", "南京", 0);
    if (TFrmSelTrain* train = Shown<TFrmSelTrain>()) {
      ok = Save(train, out + "train.png") && ok;
      delete train;
    } else {
      ok = false;
    }

    ForceDirectories(UserDataPath());
    WriteFileAtomic(StationWeatherFile(),
                    "[Day0]\nTmpHigh=25°C\nTmpLow=16°C\nAm=晴\nPm=多云\nNight=小雨\nWind=东南风3级\n"
                    "[Day1]\nTmpHigh=27°C\nTmpLow=17°C\nAm=多云\nPm=阵雨\nNight=阴\nWind=东风2级\n"
                    "[Day2]\nTmpHigh=24°C\nTmpLow=15°C\nAm=中雨\nPm=小雨\nNight=阴\nWind=北风3-4级\n"
                    "[Day3]\nTmpHigh=26°C\nTmpLow=15°C\nAm=晴\nPm=晴\nNight=晴\nWind=微风\n"
                    "[Day4]\nTmpHigh=28°C\nTmpLow=18°C\nAm=晴\nPm=多云\nNight=多云\nWind=南风2级\n");
    ShowTrainWeather("上海", NextDayCaptions());
    if (TFrmShowTrainWeather* weather = Shown<TFrmShowTrainWeather>()) {
      ok = Save(weather, out + "weather.png") && ok;
      delete weather;
    } else {
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
