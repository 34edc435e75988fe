/*
 * Runs the registered benchmarks inside a QApplication, between two hooks that a TBenchSetup
 * stores before main starts. One pair is held, so a later setup replaces an earlier one.
 */
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <utility>

namespace {

struct TBenchHooks {
  std::function<void()> Before, After;
};

// A function-local static, so it exists even when another file's namespace-scope TBenchSetup is
// constructed first.
TBenchHooks& Hooks() {
  static TBenchHooks hooks;
  return hooks;
}

}  // namespace

TBenchSetup::TBenchSetup(std::function<void()> Before, std::function<void()> After) {
  Hooks() = {std::move(Before), std::move(After)};
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (Hooks().Before) Hooks().Before();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Hooks().After) Hooks().After();
  return 0;
}
