// Opening a skin of many text items (OpenSkin: parsing the file, InitSkin
// and the first full refresh), and one second of the 10,000-item panel: the
// clock item's tick repaints its small dirty part while every other item
// paints for its state.
#include <benchmark/benchmark.h>

#include <QDir>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BenchMain.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkGlobals.h"

namespace {

std::string g_BenchSkins;

// An 800 x 600 panel of Items text items in a grid: the first shows the
// time and ticks every second, the others a fixed label.
std::string SkinOf(int Items) {
  std::string ini = "[system]\r\nWidth=800\r\nHeight=600\r\n";
  for (int i = 0; i < Items; ++i) {
    const int x = i % 100 * 8, y = i / 100 % 60 * 10;
    ini += "[Item" + IntToStr(i) + "]\r\nType=text\r\nRect=" + IntToStr(x) + "/" + IntToStr(y) +
           "/40/10/0/0\r\nFont=Arial/8/clWhite/0/0/0/0/0/255\r\n";
    ini += i == 0 ? "Interval=1\r\nItem0=<#hh>:<#nn>:<#ss>\r\n" : "Item0=L" + IntToStr(i) + "\r\n";
  }
  return ini;
}

// The skin file of Items items, written once.
std::string SkinFile(int Items) {
  const std::string name = "text" + IntToStr(Items) + "/skin.ini";
  if (!FileExists(g_BenchSkins + name)) {
    ForceDirectories(g_BenchSkins + "text" + IntToStr(Items) + "/");
    WriteFileAtomic(g_BenchSkins + name, SkinOf(Items));
  }
  return name;
}

struct TBenchPanels {
  TBenchPanels() : clock(EncodeDate(2026, 12, 15) + EncodeTime(14, 5, 9, 0)) {
    InstallClock(&clock);
    g_CurDate = Now();
    g_SkinsList = &list;
  }
  ~TBenchPanels() {
    list.Clear();
    g_SkinsList = nullptr;
    InstallClock(nullptr);
  }
  TFakeClock clock;
  TSkinsList list;
};

// Each open finds the file changed and parses it, as a first open does: its
// time is set anew, ten seconds back, so that it counts as rested.
void BM_OpenSkin(benchmark::State& state) {
  const std::string file = SkinFile(static_cast<int>(state.range(0)));
  const std::filesystem::path native = NativePath(g_BenchSkins + file);
  TBenchPanels panels;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::last_write_time(native, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10));
    state.ResumeTiming();
    if (!OpenSkin(file, false)) {
      state.SkipWithError("the skin did not open");
      return;
    }
    state.PauseTiming();
    panels.list.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSkin)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_TickManyItems(benchmark::State& state) {
  const std::string file = SkinFile(static_cast<int>(state.range(0)));
  TBenchPanels panels;
  if (!OpenSkin(file, false)) {
    state.SkipWithError("the skin did not open");
    return;
  }
  TFrmSkin* panel = panels.list.GetItem(0);
  for (auto _ : state) {
    panels.clock.StepSeconds(1);
    ++g_TickCount;
    panel->tmrTimer();
  }
  state.SetLabel(IntToStr(static_cast<int>(panel->Items.size())) + " items");
}
BENCHMARK(BM_TickManyItems)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

const TBenchSetup setup{[] {
  const std::string data = QDir::tempPath().toStdString() + "/tandrel-skin-open-bench/";
  g_BenchSkins = data + "skins/";
  ForceDirectories(g_BenchSkins);
  g_SkinsPath = g_BenchSkins;
  g_ResPath = data;
  g_SkinIniFile = data + "SkinList.ini";
  SkinFormAniEffect = 0;  // no fade: the panel shows at once
}};
