// The working-set trim as the main loop calls it each second, on an idle
// process whose heap holds 150,000 free blocks among 150,000 used ones (a
// long-running program's heap is fragmented so): what an idle second costs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "wkUnits/wkSystem.h"

namespace {

void BM_IdleTrim(benchmark::State& state) {
  std::mt19937 random(1);
  std::vector<void*> blocks;
  for (int i = 0; i < 300000; ++i) blocks.push_back(std::malloc(16 + random() % 500));
  for (size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
  TrimWorkingSet();
  for (auto _ : state) TrimWorkingSet();
  for (size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
}
BENCHMARK(BM_IdleTrim)->Unit(benchmark::kMicrosecond);

}  // namespace
