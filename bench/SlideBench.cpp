// The picture frame's slide change: the tick that moves to the next picture
// and the paint that decodes it at its drawn size, from 12-megapixel JPEG
// photos (4000 x 3000) shown with MaxSize 200; and the resident memory over
// 100 slide changes.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <cmath>
#include <fstream>
#include <string>

#include "bench/BenchMain.h"
#include "panels/uItemPictureFrame.h"
#include "platform/rtl/Files.h"

namespace {

constexpr int kPanel = 220;

// A photo-like picture: smooth colour fields with fine detail.
void WritePhoto(const std::string& FileName, int Seed) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const double u = x / 4000.0, v = y / 3000.0;
      const int detail = ((x * 7 + y * 13 + Seed) * 2654435761u >> 28) & 15;
      line[x] = qRgb(int(120 + 100 * std::sin(6 * u + Seed)) + detail, int(120 + 100 * std::cos(5 * v)) + detail,
                     int(120 + 90 * std::sin(4 * (u + v))) + detail);
    }
  }
  image.save(QString::fromStdString(FileName), "JPG", 90);
}

// Resident memory of this process, in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

std::string SkinFile() {
  static const std::string file = [] {
    const std::string folder = QDir::tempPath().toStdString() + "/tandrel-slide-bench/";
    ForceDirectories(folder + "photos/");
    for (int k = 0; k < 2; ++k) {
      const std::string photo = folder + "photos/" + std::to_string(k) + ".jpg";
      if (!FileExists(photo)) WritePhoto(photo, k);
    }
    const std::string ini = folder + "slides.ini";
    WriteFileAtomic(ini,
                    "[Item1]\r\nType=pictureframe\r\nRect=10/10/0/0\r\nInterval=5\r\nMaxSize=200\r\n"
                    "BitmapPath=photos\r\n");
    return ini;
  }();
  return file;
}

struct TShow {
  TItemPictureFrame Item{SkinFile(), kPanel, kPanel};
  gdiplus::TGPBitmap Buffer{kPanel, kPanel};

  TShow() {
    Item.SetSection("Item1");
    Paint();
  }
  void NextSlide() {
    Item.Tick();
    Paint();
  }
  void Paint() {
    gdiplus::TGPGraphics graphics(Buffer);
    Item.Paint(&graphics);
  }
};

void BM_SlideChange(benchmark::State& state) {
  TShow show;
  for (auto _ : state) show.NextSlide();
  if (!show.Item.Slide) {
    state.SkipWithError("no slide decoded");
    return;
  }
  state.SetLabel(std::to_string(show.Item.Slide->GetWidth()) + " x " + std::to_string(show.Item.Slide->GetHeight()));
}
BENCHMARK(BM_SlideChange)->Unit(benchmark::kMillisecond);

void BM_SlideMemory(benchmark::State& state) {
  TShow show;
  for (int i = 0; i < 10; ++i) show.NextSlide();  // the decoder's first allocations
  const long before = ResidentKb();
  for (auto _ : state)
    for (int i = 0; i < 100; ++i) show.NextSlide();
  const long after = ResidentKb();
  state.counters["rss_before_kB"] = double(before);
  state.counters["rss_after_kB"] = double(after);
  state.counters["rss_growth_kB"] = double(after - before);
}
BENCHMARK(BM_SlideMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
