// The event store with 10,000 (and 100,000) reminders of mixed kinds:
// loading and saving data.dat, the first read of every reminder after a
// load, rebuilding today's pending list (the same day, and after a day
// change), the month marks of a month, and the next occurrence of a
// per-minute reminder started ten years ago. range(0) is the store's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchStore.h"
#include "events/uEventTime.h"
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
  TBenchStore& f = BenchStore(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(f.db->Save());
}
BENCHMARK(BM_Save)->Arg(kBenchReminders)->Arg(kBigBenchReminders)->Unit(benchmark::kMillisecond);

// What a change of one reminder blocks the GUI thread for: the change and
// the snapshot handed to the writer thread, which writes it meanwhile (not
// timed: each change finds the writer idle).
void BM_ChangeOnTheGuiThread(benchmark::State& state) {
  TBenchStore& f = BenchStore(static_cast<int>(state.range(0)));
  TRemindRec remind;
  f.db->GetRemindByIndex(f.db->RemindCount() / 2, remind);
  f.db->UpdateRemind(remind, 0);
  for (auto _ : state) {
    remind.Caption = remind.Caption == "a" ? "b" : "a";
    benchmark::DoNotOptimize(f.db->UpdateRemind(remind, 0));
    state.PauseTiming();
    f.db->WaitForWrites();
    state.ResumeTiming();
  }
}
// A fixed count: the untimed writes would make the usual count take minutes.
BENCHMARK(BM_ChangeOnTheGuiThread)
    ->Arg(kBenchReminders)
    ->Arg(kBigBenchReminders)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The same for the first change after a load, while the writer thread
// still makes the records' texts from the loaded text.
void BM_FirstChangeAfterLoad(benchmark::State& state) {
  TBenchStore& f = BenchStore(static_cast<int>(state.range(0)));
  f.db->WaitForWrites();
  std::unique_ptr<TEventDB> db;
  TRemindRec remind;
  for (auto _ : state) {
    state.PauseTiming();
    db.reset();
    db = std::make_unique<TEventDB>(f.file);
    db->GetRemindByIndex(db->RemindCount() / 2, remind);
    state.ResumeTiming();
    benchmark::DoNotOptimize(db->UpdateRemind(remind, 0));
  }
  db->WaitForWrites();
}
BENCHMARK(BM_FirstChangeAfterLoad)
    ->Arg(kBenchReminders)
    ->Arg(kBigBenchReminders)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_Rebuild(benchmark::State& state) {
  TBenchStore& f = BenchStore(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.pending.Rebuild(0);
    benchmark::DoNotOptimize(f.pending.NextTime);
  }
  state.SetLabel(std::to_string(f.pending.Count()) + " pending");
}
BENCHMARK(BM_Rebuild)->Arg(kBenchReminders)->Arg(kBigBenchReminders)->Unit(benchmark::kMillisecond);

// The main loop's rebuild at the first tick of a new day: every recurring
// alarm of the day before moves on, and the store is saved (range(1) 1), or
// the save waits for a batch left open (0). Each run is a day later; the
// store is back on the fixture's day at the end.
void BM_DayChangeRebuild(benchmark::State& state) {
  TBenchStore& f = BenchStore(static_cast<int>(state.range(0)));
  const TDateTime start = f.clock.Now();
  std::unique_ptr<TEventDB::TSaveBatch> batch;
  if (state.range(1) == 0) batch = std::make_unique<TEventDB::TSaveBatch>(*f.db);
  int64_t day = DayOfSeconds(DateTimeToSeconds(start));
  for (auto _ : state) {
    const int64_t midnight = ++day * SecsPerDayInt;
    f.clock.Set(SecondsToDateTime(midnight + 1));
    f.pending.Rebuild(0, SecondsToDateTime(midnight));
    benchmark::DoNotOptimize(f.pending.NextTime);
  }
  state.SetLabel(std::to_string(f.pending.Count()) + " pending");
  batch.reset();
  f.clock.Set(start);
  f.pending.Rebuild(0);
}
BENCHMARK(BM_DayChangeRebuild)
    ->Args({kBenchReminders, 1})
    ->Args({kBigBenchReminders, 1})
    ->Args({kBenchReminders, 0})
    ->Args({kBigBenchReminders, 0})
    ->Unit(benchmark::kMillisecond);

void BM_BuildMonthMarks(benchmark::State& state) {
  TBenchStore& f = BenchStore(static_cast<int>(state.range(0)));
  TStringList marks;
  for (auto _ : state) {
    f.db->BuildMonthMarks(marks, BenchMoment(2024, 5, 1));
    benchmark::DoNotOptimize(marks.Count());
  }
  state.SetLabel(std::to_string(marks.Count()) + " lines");
}
BENCHMARK(BM_BuildMonthMarks)->Arg(kBenchReminders)->Arg(kBigBenchReminders)->Unit(benchmark::kMillisecond);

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
