// The instants of all 3,600 solar terms of 1901..2050 in one run.
#include <benchmark/benchmark.h>

#include "wkUnits/MOON.h"

namespace {

void BM_SolarTermsOf1901To2050(benchmark::State& state) {
  for (auto _ : state) {
    for (int year = 1901; year <= 2050; ++year)
      for (int index = 0; index < 24; ++index) benchmark::DoNotOptimize(SolarTermInstantUT(year, index));
  }
  state.SetItemsProcessed(state.iterations() * 150 * 24);
}

}  // namespace

BENCHMARK(BM_SolarTermsOf1901To2050)->Unit(benchmark::kMillisecond);
