// Skin packages of 2,000 files, 50 MB in all (25,000 bytes of random data
// each, so that they barely compress): building one from its skin folder,
// and installing it into a program folder where the skin is not yet.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>
#include <random>
#include <string>

#include "bench/BenchMain.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsLib.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wkGlobals.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000, kFileSize = 25000;
std::string g_Root;

void MakeSkin() {
  g_Root = QDir::tempPath().toStdString() + "/tandrel-package-bench-" + std::to_string(::getpid()) + "/";
  g_AppPath = g_Root + "source/";
  g_SkinsPath = g_AppPath + "skins/";
  // The fixed seed gives the same bytes in every run, and one generator runs on through all the
  // files, so their contents differ.
  std::mt19937 random(7);
  std::string bytes(kFileSize, '\0');
  ForceDirectories(g_SkinsPath + "Big/");
  WriteFileAtomic(g_SkinsPath + "Big/big.ini", "[system]\r\nAllFilesInPath=1\r\nWidth=100\r\nHeight=100\r\n");
  // big.ini is the 2,000th file, hence one picture fewer. They spread over 20 folders of about
  // 100: file 41 becomes pics1/41.png.
  for (int i = 0; i < kFiles - 1; ++i) {
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string folder = g_SkinsPath + "Big/pics" + IntToStr(i % 20) + "/";
    ForceDirectories(folder);
    WriteFileAtomic(folder + IntToStr(i) + ".png", bytes);
  }
  // The install benchmark unpacks big.tnk, so a failed build ends the run here.
  if (!BuildSkinPackage("Big/big.ini", g_Root + "big.tnk")) std::abort();
}

const TBenchSetup setup{MakeSkin, [] {
                          std::error_code ignored;
                          fs::remove_all(g_Root, ignored);
                        }};

void BM_BuildSkinPackage(benchmark::State& state) {
  // Set again here because the install benchmark points both globals at its target folder.
  g_AppPath = g_Root + "source/";
  g_SkinsPath = g_AppPath + "skins/";
  for (auto _ : state) {
    state.PauseTiming();
    // Removing a file that is not there is no error, so the first pass needs no check.
    fs::remove(g_Root + "built.tnk");
    state.ResumeTiming();
    benchmark::DoNotOptimize(BuildSkinPackage("Big/big.ini", g_Root + "built.tnk"));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kFiles) * kFileSize);
}
BENCHMARK(BM_BuildSkinPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnzipSkinPackage(benchmark::State& state) {
  g_AppPath = g_Root + "target/";
  g_SkinsPath = g_AppPath + "skins/";
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ignored;
    // This deletes the whole tree under g_AppPath, so that path must already point at target/ and
    // not at the source skin. Each pass then installs into an empty skins folder.
    fs::remove_all(g_AppPath, ignored);
    ForceDirectories(g_SkinsPath);
    state.ResumeTiming();
    std::string skin;
    UnzipSkinPackage(g_Root + "big.tnk", skin);
    if (skin != "skins/Big/big.ini") state.SkipWithError("not installed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kFiles) * kFileSize);
}
BENCHMARK(BM_UnzipSkinPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
