// The event store with 10,000 reminders of mixed kinds: loading and saving
// data.dat, the first read of every reminder after a load, rebuilding
// today's pending list, the month marks of a month, and the next occurrence
// of a per-minute reminder started ten years ago.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchStore.h"
#include "events/uRemindTime.h"

namespace {

void BM_Load(benchmark::State& state) {
  TBenchStore& f = BenchStore();
  for (auto _ : state) {
    TEventDB db(f.file);
    benchmark::DoNotOptimize(db.RemindCount());
  }
  state.SetLabel(std::to_string(std::filesystem::file_size(f.file) / 1024) + " KiB");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Every reminder read once from a store just loaded, as at start: only the
// reads are timed.
void BM_FirstReadOfEveryReminder(benchmark::State& state) {
  TBenchStore& f = BenchStore();
  TRemindRec remind;
  std::unique_ptr<TEventDB> db;
  for (auto _ : state) {
    state.PauseTiming();
    db.reset();
    db = std::make_unique<TEventDB>(f.file);
    state.ResumeTiming();
    for (int i = 0; i < db->RemindCount(); ++i) db->GetRemindByIndex(i, remind);
    benchmark::DoNotOptimize(remind.RemindTime);
  }
}
BENCHMARK(BM_FirstReadOfEveryReminder)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  TBenchStore& f = BenchStore();
  for (auto _ : state) benchmark::DoNotOptimize(f.db->Save());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Rebuild(benchmark::State& state) {
  TBenchStore& f = BenchStore();
  for (auto _ : state) {
    f.pending.Rebuild(0);
    benchmark::DoNotOptimize(f.pending.NextTime);
  }
  state.SetLabel(std::to_string(f.pending.Count()) + " pending");
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMillisecond);

void BM_BuildMonthMarks(benchmark::State& state) {
  TBenchStore& f = BenchStore();
  TStringList marks;
  for (auto _ : state) {
    f.db->BuildMonthMarks(marks, BenchMoment(2024, 5, 1));
    benchmark::DoNotOptimize(marks.Count());
  }
  state.SetLabel(std::to_string(marks.Count()) + " lines");
}
BENCHMARK(BM_BuildMonthMarks)->Unit(benchmark::kMillisecond);

void BM_NextRemindTimePerMinuteTenYears(benchmark::State& state) {
  TRemindRec r;
  r.RecurringType = srkMinute;
  r.RecurringNum = 1;
  r.StartTime = BenchMoment(2014, 5, 20, 8, 0);
  const TDateTime moment = BenchMoment(2024, 5, 20, 14, 3) + 7.5 / SecsPerDay;
  for (auto _ : state) benchmark::DoNotOptimize(NextRemindTime(r, false, moment));
}
BENCHMARK(BM_NextRemindTimePerMinuteTenYears)->Unit(benchmark::kMicrosecond);

}  // namespace
