// One second of a clock panel: the item timer's tick, which marks the timed
// item dirty and repaints the dirty part (tmrTimer -> RefreshSkin(false)),
// for each default skin that ticks every second and the analogue clock. The clock moves one second
// per tick, so the digits change as on the desktop. The cold runs first
// push the panel's code and data out of the processor's caches, as a second
// of idle on a busy desktop does.
#include <benchmark/benchmark.h>

#include <QDir>
#include <vector>

#include "bench/BenchMain.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Timer.h"
#include "wkUnits/wkGlobals.h"

namespace {

// Larger than the processor's last-level cache.
void EvictCaches() {
  static std::vector<char> sweep(64 << 20);
  for (size_t i = 0; i < sweep.size(); i += 64) ++sweep[i];
}

void BM_PanelTick(benchmark::State& state, const char* skinFile, bool cold) {
  TFakeClock clock(EncodeDate(2026, 12, 15) + EncodeTime(14, 5, 9, 0));
  InstallClock(&clock);
  g_CurDate = Now();
  TSkinsList list;
  g_SkinsList = &list;
  if (!OpenSkin(skinFile, false)) {
    state.SkipWithError("the skin did not open");
    return;
  }
  TFrmSkin* panel = list.GetItem(0);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches();
      state.ResumeTiming();
    }
    clock.StepSeconds(1);
    g_CurDate = Now();  // as the main loop's tick sets it
    ++g_TickCount;
    panel->tmrTimer();
  }
  state.SetLabel(std::to_string(panel->SkinWidth) + " x " + std::to_string(panel->SkinHeight) + ", timer " +
                 std::to_string(panel->tmr->Interval()) + " ms");
  list.Clear();
  g_SkinsList = nullptr;
  InstallClock(nullptr);
}
BENCHMARK_CAPTURE(BM_PanelTick, digital_clock, "数字时钟\\Rewind.ini", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PanelTick, digital_clock_cold, "数字时钟\\Rewind.ini", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PanelTick, analogue_clock, "指针时钟\\Clock.ini", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PanelTick, analogue_clock_cold, "指针时钟\\Clock.ini", true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PanelTick, default_panel, "Default\\default.ini", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PanelTick, default_panel_cold, "Default\\default.ini", true)->Unit(benchmark::kMicrosecond);

}  // namespace

const TBenchSetup setup{[] {
  const std::string data = QDir::tempPath().toStdString() + "/tandrel-panel-bench/";
  ForceDirectories(data);
  g_SkinsPath = TANDREL_SOURCE_RES "skins/";
  g_ResPath = TANDREL_SOURCE_RES "Res/";
  g_SkinIniFile = data + "SkinList.ini";
  SkinFormAniEffect = 0;  // no fade: the panel shows at once
}};
