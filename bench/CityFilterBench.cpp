// One keystroke in the weather settings' city field: the filter of a
// city-code table alone, and the whole change (filter, drop-down entries,
// code lookup, the list opened), over the shipped station table and over a
// made-up table of 3,000 cities.
#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "bench/BenchMain.h"
#include "online/uWeatherCityPicker.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "wkUnits/wkGlobals.h"

namespace {

const std::string kRes = TANDREL_SOURCE_RES;
constexpr int kLargeTable = 3000;

// A program folder with the default plug-in and, in its language folder, the
// shipped table (Large false) or one of kLargeTable cities.
struct TCityFolder {
  QTemporaryDir dir;
  std::string App = IncludeTrailingPathDelimiter(FromQ(dir.path()));
  explicit TCityFolder(bool Large) {
    ForceDirectories(App + "Plugins/Weather");
    for (const char* ext : {".ini", ".tnp"})
      CopyFile(kRes + "Plugins/Weather/OpenMeteo" + ext, App + "Plugins/Weather/OpenMeteo" + ext, false);
    ForceDirectories(App + "Lang/English");
    std::string table = ReadFileBytes(kRes + "Lang/English/WeatherCityCode.ini");
    if (Large) {
      static const char* const kStems[] = {"Shan", "Bei", "Nan", "Guang", "Xi", "Chang", "He", "Tai", "Jin", "Lin"};
      table = "[stations]\r\n";
      for (int i = 0; i < kLargeTable; ++i)
        table += std::string(kStems[i % 10]) + "town" + IntToStr(i) + "=" + IntToStr(20 + i % 30) + "." +
                 IntToStr(1000 + i) + "," + IntToStr(100 + i % 40) + "." + IntToStr(2000 + i) + "\r\n";
    }
    WriteFileAtomic(App + "Lang/English/WeatherCityCode.ini", table);
    g_AppPath = App;
    g_LangPath = App + "Lang/English/";
    g_IniFile = App + "Tandrel.ini";
    WriteFileAtomic(g_IniFile, "[system]\r\nNetWeatherPlugins=OpenMeteo\r\n");
  }
};

TStringList Table(bool Large) {
  const TCityFolder folder(Large);
  TStringList lines;
  lines.SetText(ReadFileBytes(g_LangPath + "WeatherCityCode.ini"));
  return lines;
}

// The texts typed: "n" matches every made-up city, "sha" a tenth of them,
// the last one a single city.
const char* const kTyped[] = {"n", "sha", "Shantown1230"};

// Arguments: the large table (0/1), the text typed (an index of kTyped).
void BM_CityFilter(benchmark::State& state) {
  const TStringList lines = Table(state.range(0) != 0);
  const std::string typed = kTyped[state.range(1)];
  int entries = 0;
  for (auto _ : state) entries = static_cast<int>(FilterCityLines(lines, typed).size());
  state.counters["lines"] = lines.Count();
  state.counters["entries"] = entries;
}
BENCHMARK(BM_CityFilter)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

void BM_CityKeystroke(benchmark::State& state) {
  const TCityFolder folder(state.range(0) != 0);
  TWeatherCityPicker picker(cdrDialog);
  picker.resize(363, 273);
  picker.show();
  picker.Fill();
  const QString typed = QString::fromLatin1(kTyped[state.range(1)]);
  for (auto _ : state) {
    picker.edtNetWeatherCity->setText(typed);
    state.PauseTiming();
    picker.edtNetWeatherCity->clear();
    state.ResumeTiming();
  }
  picker.edtNetWeatherCity->setText(typed);
  state.counters["lines"] = picker.StationCityList.Count();
  state.counters["entries"] = picker.CityEntries().size();
  state.counters["dropped"] = picker.DroppedDown();
}
BENCHMARK(BM_CityKeystroke)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace
