// The options dialog: opening it (made, filled from the settings file and
// shown) and the memory rounds of 100 opens and closes leave behind.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "shell/FormMain.h"
#include "shell/FormPreference.h"
#include "shell/PubLib.h"
#include "wkUnits/wkGlobals.h"

namespace {

std::unique_ptr<TFrmMain> g_Window;

// A program folder in the temporary folder with the shipped language files.
void Prepare() {
  if (g_Window) return;
  g_AppPath = "/tmp/tandrel-preference-bench/";
  ForceDirectories(g_AppPath);
  g_IniFile = g_AppPath + "Tandrel.ini";
  g_DataPath = g_AppPath + "Data/";
  g_ResPath = std::string(TANDREL_SOURCE_RES) + "Res/";
  g_WeatherIconPath = g_ResPath + "WeatherIcon/";
  g_ClassTableFile = g_DataPath + "ClassTable.xml";
  ForceDirectories(g_DataPath);
  CopyFile(g_ResPath + "ClassTable.xml", g_ClassTableFile, false);
  for (const char* folder : {"Chinese", "Chinese Traditional", "English"}) {
    ForceDirectories(g_AppPath + "Lang/" + folder);
    CopyFile(std::string(TANDREL_SOURCE_RES) + "Lang/" + folder + "/language.ini",
             g_AppPath + "Lang/" + folder + "/language.ini", false);
  }
  // The page buttons' lists, which the main window's start makes.
  for (TStringList** list : {&g_MainButtonFlags, &g_MainButtonCaptions, &g_MainButtonImages}) *list = new TStringList;
  g_Window = std::make_unique<TFrmMain>();
  g_Window->CreatePages();  // as the start does once the panels are shown
  FrmMain = g_Window.get();
  g_Window->SelectLanguage("Chinese");
}

long RssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The bytes the heap has handed out and not taken back.
long HeapKb() { return long(mallinfo2().uordblks / 1024); }

void OpenAndClose() {
  TFrmPreference dialog(FrmMain);
  dialog.ShowPage(1);
  dialog.show();
  QApplication::processEvents();
  dialog.reject();
}

void BM_OpenPreferences(benchmark::State& state) {
  Prepare();
  for (auto _ : state) OpenAndClose();
}
BENCHMARK(BM_OpenPreferences)->Unit(benchmark::kMillisecond);

// The memory opens and closes leave: the first open (what stays loaded: the
// language files, fonts, the style's caches), then rounds of 100 opens and
// closes, as resident memory (rss) and as heap in use (heap). The first
// rounds still fill caches that stop growing; the last rounds are the steady
// state. Run it alone (--benchmark_filter=Hundred), so that nothing
// warmed up before it, and several times: each run is a new process.
void BM_HundredOpensRss(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    const auto measure = [&state](const std::string& Name, const std::function<void()>& Run) {
      TrimMemory();
      const long rss = RssKb(), heap = HeapKb();
      Run();
      TrimMemory();
      state.counters[Name + "_rss_kB"] = double(RssKb() - rss);
      state.counters[Name + "_heap_kB"] = double(HeapKb() - heap);
    };
    measure("first", OpenAndClose);
    for (int round = 1; round <= 8; ++round)
      measure("round" + std::to_string(round), [] {
        for (int i = 0; i < 100; ++i) OpenAndClose();
      });
  }
}
BENCHMARK(BM_HundredOpensRss)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FrmMain = nullptr;
  g_Window.reset();
  return 0;
}
