// The GUI thread's cost of building the skins menu and tree over a skins
// folder of 20,000 folders and over one of a folder nested 2,000 deep: the
// rebuild call, and the step that shows a worker's read when it is done.
#include <QApplication>
#include <QMenu>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchMain.h"
#include "panels/uPanelGlobals.h"
#include "shell/FormMain.h"
#include "wkUnits/wkGlobals.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kRoot = fs::temp_directory_path() / ("skins-menu-bench-" + std::to_string(::getpid()));

void Skin(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[system]\r\nWidth=40\r\nHeight=20\r\n";
}

// "wide": 20,000 folders beside each other, a skin in the last; "deep": a
// folder nested 2,000 deep with a skin at the bottom and one near the top.
void MakeSkinsFolders() {
  const fs::path wide = kRoot / "wide/skins";
  for (int i = 0; i < 20000; ++i) fs::create_directories(wide / "many" / std::to_string(10000 + i));
  Skin(wide / "many/29999/last.ini");
  Skin(wide / "a/one.ini");
  const fs::path deep = kRoot / "deep/skins";
  Skin(deep / "deep/near.ini");
  int fd = ::open((deep / "deep").c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 2000 && fd >= 0; ++level) {
    ::mkdirat(fd, "d", 0755);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  ::close(::openat(fd, "bottom.ini", O_WRONLY | O_CREAT, 0644));
  ::close(fd);
}

const TBenchSetup setup{MakeSkinsFolders, [] { fs::remove_all(kRoot); }};

// range(0): 0 the wide folder, 1 the deep one. Manual time: the GUI thread's
// time in the rebuild call plus in the event handling that shows the
// worker's read.
void BM_SkinsMenuAndTree(benchmark::State& state) {
  const bool deep = state.range(0) != 0;
  g_AppPath = (kRoot / (deep ? "deep/" : "wide/")).string();
  g_SkinsPath = g_AppPath + "skins/";
  TFrmMain form;
  double worst = 0, call = 0, shown = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    form.RebuildSkinsMenu();
    form.RebuildSkinTree();
    Clock::duration gui = Clock::now() - start;
    call += std::chrono::duration<double>(gui).count();
    // Until the menu holds the read (at once, or when the worker is done):
    // the event handling that shows it.
    while (form.miSkins->actions().size() < (deep ? 1 : 2)) {
      const auto before = Clock::now();
      QApplication::processEvents();
      if (form.miSkins->actions().size() >= (deep ? 1 : 2)) {
        gui += Clock::now() - before;
        shown += std::chrono::duration<double>(Clock::now() - before).count();
      }
    }
    const double seconds = std::chrono::duration<double>(gui).count();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
    form.ClearSkinsMenu(form.miSkins);
  }
  state.counters["worst_ms"] = worst * 1000;
  state.counters["call_ms"] = benchmark::Counter(call * 1000, benchmark::Counter::kAvgIterations);
  state.counters["shown_ms"] = benchmark::Counter(shown * 1000, benchmark::Counter::kAvgIterations);
  state.SetLabel(deep ? "a folder nested 2,000 deep" : "20,000 folders");
}
BENCHMARK(BM_SkinsMenuAndTree)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The wall time until the menu shows the wide folder (the worker's read included).
void BM_WideFolderShown(benchmark::State& state) {
  g_AppPath = (kRoot / "wide/").string();
  g_SkinsPath = g_AppPath + "skins/";
  TFrmMain form;
  for (auto _ : state) {
    form.RebuildSkinsMenu();
    while (form.miSkins->actions().size() < 2) QApplication::processEvents();
    form.ClearSkinsMenu(form.miSkins);
  }
}
BENCHMARK(BM_WideFolderShown)->Unit(benchmark::kMillisecond);

}  // namespace
