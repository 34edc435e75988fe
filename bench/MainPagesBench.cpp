// The main window's pages over the 10,000 reminders of the bench store: the
// reminder list filled and sorted by a header click, the calendar page moved
// to the next month, and a switch between pages (after the sort above, the
// reminder list is sorted by its remind time, so showing it sorts too).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchMain.h"
#include "bench/BenchStore.h"
#include "shell/FormMain.h"
#include "shell/PubLib.h"

namespace {

// The one window of the run, made at first use and freed before the
// application ends.
std::unique_ptr<TFrmMain> g_Window;

TFrmMain& Window() {
  if (!g_Window) {
    BenchStore();
    ShowRemindListAtcaf = ShowTaskListAtcaf = true;
    g_Window = std::make_unique<TFrmMain>();
  }
  return *g_Window;
}

void BM_FillRemindList(benchmark::State& state) {
  TFrmMain& form = Window();
  for (auto _ : state) form.FillRemindList();
}
BENCHMARK(BM_FillRemindList)->Unit(benchmark::kMillisecond);

// A click on the remind-time header of the filled list.
void BM_SortRemindList(benchmark::State& state) {
  TFrmMain& form = Window();
  form.FillRemindList();
  for (auto _ : state) form.lvRemindColumnClick(1);
}
BENCHMARK(BM_SortRemindList)->Unit(benchmark::kMillisecond);

// The calendar page's next-month button, months with 10,000 reminders' links.
void BM_CalendarNextMonth(benchmark::State& state) {
  TFrmMain& form = Window();
  form.SelectPage(11);
  for (auto _ : state) form.btnNextMonthClick();
}
BENCHMARK(BM_CalendarNextMonth)->Unit(benchmark::kMillisecond);

// From the skins page to the page in the argument and back; the reminder
// page fills its list and the calendar page shows today's month on show.
void BM_PageSwitch(benchmark::State& state) {
  TFrmMain& form = Window();
  const int page = static_cast<int>(state.range(0));
  for (auto _ : state) {
    form.SelectPage(page);
    state.PauseTiming();
    form.SelectPage(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PageSwitch)->Arg(4)->Arg(11)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

// The store is the bench store's own, not the window's to free.
void LeaveTheBenchStore() {
  g_EventDB = nullptr;
  g_RemindList = nullptr;
  g_Window.reset();
}

const TBenchSetup setup{nullptr, LeaveTheBenchStore};
