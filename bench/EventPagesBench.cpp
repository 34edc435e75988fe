// The reminder page's rows over the 10,000 reminders of the bench store:
// making every row from the store (as a refill of the list does, also right
// after a change of the store), and sorting them by a column.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchStore.h"
#include "shell/uEventPages.h"

namespace {

void BM_RemindRows(benchmark::State& state, bool Changed) {
  TEventDB& db = *BenchStore().db;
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
BENCHMARK_CAPTURE(BM_RemindRows, store_unchanged, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemindRows, store_changed, true)->Unit(benchmark::kMillisecond);

// Column 0 the captions, 1 the remind times.
void BM_SortRemindRows(benchmark::State& state) {
  const std::vector<TEventRow> rows = RemindRows(*BenchStore().db);
  std::vector<int> marks(4, -1);
  ClickSortColumn(marks, static_cast<int>(state.range(0)), RemindSortMarks);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TEventRow> sorted = rows;
    state.ResumeTiming();
    SortRows(sorted, marks, RemindSortMarks);
    benchmark::DoNotOptimize(sorted.data());
  }
}
BENCHMARK(BM_SortRemindRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
