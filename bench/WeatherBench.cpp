// The weather: one paint of the default weather panel's item over the
// recorded forecast, and the program's weather run of the shipped Open-Meteo
// plug-in against a local server serving the recorded reply, from the start
// of the run to its end (the repaint request is its last step), with the
// resident memory before and after the runs.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QDir>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bench/BenchMain.h"
#include "online/fs_iPubLibRtti.h"
#include "online/uItemNetWeather.h"
#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "wkUnits/wkGlobals.h"

namespace {

const std::string kRes = TANDREL_SOURCE_RES;
const std::string kData = TANDREL_SOURCE_TESTS "data/weather/";

void BM_WeatherPanelPaint(benchmark::State& state) {
  TFakeClock clock(EncodeDate(2026, 12, 16) + EncodeTime(19, 20, 0, 0));
  InstallClock(&clock);
  g_ResPath = kRes + "Res/";
  g_WeatherIconPath = g_ResPath + "WeatherIcon/";
  g_WeatherInfo = TWeatherInfo();
  g_WeatherInfo.City.Name = "北京";
  LoadWeatherCache(kData + "OpenMeteoBeijing.ini", g_WeatherInfo);
  TItemWeather item(kRes + "skins/天气/蓝色经典.ini", 300, 220);
  item.SetSection("Item_Weather");
  item.LoadFromSkin();
  gdiplus::TGPBitmap backBuffer(300, 220);
  for (auto _ : state) {
    const win::TProfileSnapshot skinFiles;
    gdiplus::TGPGraphics graphics(backBuffer);
    graphics.SetSmoothingMode(gdiplus::TSmoothingMode::AntiAlias);
    graphics.Clear(0);
    item.Paint(&graphics);
  }
  InstallClock(nullptr);
}
BENCHMARK(BM_WeatherPanelPaint)->Unit(benchmark::kMicrosecond);

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// 200 runs in a row, each timed from its start to its end.
void BM_MainWeatherRun(benchmark::State& state) {
  httplib::Server server;
  const std::string reply = ReadFileBytes(kData + "OpenMeteoBeijing.csv");
  server.Get("/v1/forecast", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(reply, "text/csv");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });

  const std::string app = QDir::tempPath().toStdString() + "/tandrel-weather-bench/";
  ForceDirectories(app + "Plugins/Weather");
  ForceDirectories(app + "Data");
  CopyFile(kRes + "Plugins/Weather/OpenMeteo.tnp", app + "Plugins/Weather/OpenMeteo.tnp", false);
  WriteFileAtomic(app + "Plugins/Weather/OpenMeteo.ini",
                  "[system]\r\nServer=http://127.0.0.1:" + std::to_string(port) + "\r\n");
  g_AppPath = app;
  g_DataPath = app + "Data/";
  g_IniFile = app + "Tandrel.ini";
  RegisterWeatherScriptApi();
  g_WeatherInfo = TWeatherInfo();
  g_WeatherInfo.City = {"北京", "39.9075,116.3972", "OpenMeteo", "OpenMeteo"};

  long before = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RunMainWeatherPlugin();
    if (!vcl::WaitUntil(WeatherRunsIdle, std::chrono::seconds(10)) || g_WeatherRunState != 100) {
      state.SkipWithError("the run did not deliver");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (++runs == 10) before = ResidentKb();  // after the first runs have warmed the caches
  }
  state.counters["rss_growth_kB_after_run_10"] = double(ResidentKb() - before);
  server.stop();
  serving.join();
}
BENCHMARK(BM_MainWeatherRun)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
