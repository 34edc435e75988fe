// The reminder page's rows over the 10,000 (and 100,000) reminders of the
// bench stores:
// making every row from the store (as a refill of the list does, also right
// after a change of the store), and sorting them by a column.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "shell/uEventPages.h"

namespace {

// range(0) is the store's size.
void BM_RemindRows(benchmark::State& state, bool Changed) {
  TEventDB& db = *BenchStore(static_cast<int>(state.range(0))).db;
  TRemindRec first;
  db.GetRemindByIndex(0, first);
  size_t rows = 0;
  for (auto _ : state) {
    if (Changed) {
      state.PauseTiming();
      db.UpdateRemindTime(first);
      state.ResumeTiming();
    }
    rows = RemindRows(db).size();
  }
  state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK_CAPTURE(BM_RemindRows, store_unchanged, false)
    ->Arg(kBenchReminders)
    ->Arg(kBigBenchReminders)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemindRows, store_changed, true)
    ->Arg(kBenchReminders)
    ->Arg(kBigBenchReminders)
    ->Unit(benchmark::kMillisecond);

// Column 0 the captions, 1 the remind times, of rows in store order: the
// first sort by the column, which makes its keys; range(1) is the store's
// size.
void BM_SortRemindRows(benchmark::State& state) {
  const std::vector<TEventRow> rows = RemindRows(*BenchStore(static_cast<int>(state.range(1))).db);
  std::vector<int> marks(4, -1);
  ClickSortColumn(marks, static_cast<int>(state.range(0)), RemindSortMarks);
  TEventListRows sorted;
  for (auto _ : state) {
    state.PauseTiming();
    sorted.SetRows(rows);  // the rows of the run before freed here
    state.ResumeTiming();
    sorted.Sort(marks, RemindSortMarks);
    benchmark::DoNotOptimize(&sorted.Row(0));
  }
}
BENCHMARK(BM_SortRemindRows)
    ->ArgsProduct({{0, 1}, {kBenchReminders, kBigBenchReminders}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
