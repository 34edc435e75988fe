// The main window's pages over the 10,000 (and 100,000) reminders of the
// bench stores: the reminder list filled and sorted by a header click, the
// calendar page moved to the next month, and a switch between pages (after
// the sort above, the reminder list is sorted by its remind time, so showing
// it sorts too). range(0) is the store's size.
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
    g_Window->CreatePages();  // as the start does once the panels are shown
  }
  return *g_Window;
}

// The window over the store of range(0) reminders.
TFrmMain& Window(const benchmark::State& state) {
  TFrmMain& form = Window();
  BenchStore(static_cast<int>(state.range(0)));
  return form;
}

void BM_FillRemindList(benchmark::State& state) {
  TFrmMain& form = Window(state);
  for (auto _ : state) form.FillRemindList();
}
BENCHMARK(BM_FillRemindList)->Arg(kBenchReminders)->Arg(kBigBenchReminders)->Unit(benchmark::kMillisecond);

// A click on the remind-time header of the filled list.
void BM_SortRemindList(benchmark::State& state) {
  TFrmMain& form = Window(state);
  form.FillRemindList();
  for (auto _ : state) form.lvRemindColumnClick(1);
}
BENCHMARK(BM_SortRemindList)->Arg(kBenchReminders)->Arg(kBigBenchReminders)->Unit(benchmark::kMillisecond);

// A click on another header than the list's sort after the list is filled:
// the caption and the remind time in turn, each ranking its column's keys.
void BM_FirstSortRemindList(benchmark::State& state) {
  TFrmMain& form = Window(state);
  int column = 0;
  for (auto _ : state) {
    state.PauseTiming();
    form.FillRemindList();
    state.ResumeTiming();
    form.lvRemindColumnClick(column);
    column = 1 - column;
  }
}
BENCHMARK(BM_FirstSortRemindList)->Arg(kBenchReminders)->Arg(kBigBenchReminders)->Unit(benchmark::kMillisecond);

// The calendar page's next-month and previous-month buttons in turn, from
// the bench's month (months with every reminder's links): a run stays on
// the same two months however many iterations it takes.
void BM_CalendarNextMonth(benchmark::State& state) {
  TFrmMain& form = Window(state);
  form.SelectPage(11);
  bool next = true;
  for (auto _ : state) {
    if (next)
      form.btnNextMonthClick();
    else
      form.btnPrevMonthClick();
    next = !next;
  }
}
BENCHMARK(BM_CalendarNextMonth)->Arg(kBenchReminders)->Arg(kBigBenchReminders)->Unit(benchmark::kMillisecond);

// From the skins page to the page in range(1) and back; the reminder page
// fills its list and the calendar page shows today's month on show.
void BM_PageSwitch(benchmark::State& state) {
  TFrmMain& form = Window(state);
  const int page = static_cast<int>(state.range(1));
  for (auto _ : state) {
    form.SelectPage(page);
    state.PauseTiming();
    form.SelectPage(1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PageSwitch)
    ->ArgsProduct({{kBenchReminders, kBigBenchReminders}, {4, 11, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The store is the bench store's own, not the window's to free.
void LeaveTheBenchStore() {
  g_EventDB = nullptr;
  g_RemindList = nullptr;
  g_Window.reset();
}

const TBenchSetup setup{nullptr, LeaveTheBenchStore};
