#pragma once
// The one main of the Qt benches (BenchMain.cpp): the application object on
// the offscreen platform, then the benchmarks the command line names. A
// bench that prepares something once the application is there, or tidies up
// after its benchmarks, says so at namespace scope:
//   const TBenchSetup setup{[] { ... }, [] { ... }};
#include <functional>

struct TBenchSetup {
  explicit TBenchSetup(std::function<void()> Before, std::function<void()> After = {});
};
