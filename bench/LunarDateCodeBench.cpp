// LunarDateCode for every day of the table years 1901..2050, one run of
// 54,787 consecutive days: each call asks for a new day, as a calendar page
// or a year of reminders does.
#include <benchmark/benchmark.h>

#include "wkUnits/wkLunar.h"

namespace {

void BM_LunarDateCodeEveryTableDay(benchmark::State& state) {
  const TDateTime first = EncodeDate(1901, 1, 1), last = EncodeDate(2050, 12, 31);
  const int64_t days = static_cast<int64_t>(last - first) + 1;
  for (auto _ : state) {
    int64_t sum = 0;
    for (TDateTime day = first; day <= last; day += 1) sum += LunarDateCode(day);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["days"] = benchmark::Counter(static_cast<double>(days * state.iterations()),
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LunarDateCodeEveryTableDay)->Unit(benchmark::kMillisecond);

}  // namespace
