// The analogue clock's tick: a 200 x 200 clock with picture hands and a
// second hand painted onto a 200 x 200 buffer, as the panel repaints a
// dirty item. Within a minute the cached face is only copied and the second
// hand drawn on it; at the minute change the face is rebuilt first.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>

#include "bench/BenchMain.h"
#include "panels/uItemClock.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

namespace {

std::string g_SkinFolder;

void SavePicture(const std::string& Name, int Width, int Height, QColor Colour) {
  QImage image(Width, Height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Colour);
  painter.drawRoundedRect(QRectF(0, 0, Width, Height), Height / 2.0, Height / 2.0);
  painter.end();
  image.save(QString::fromStdString(g_SkinFolder + Name), "PNG");
}

// A round face, three hand pictures and a centre cap.
void WriteSkin() {
  g_SkinFolder = QDir::tempPath().toStdString() + "/tandrel-clock-bench/";
  ForceDirectories(g_SkinFolder);
  QImage face(200, 200, QImage::Format_ARGB32);
  face.fill(Qt::transparent);
  QPainter painter(&face);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(240, 240, 230));
  painter.setPen(QPen(QColor(40, 40, 40), 4));
  painter.drawEllipse(QRectF(4, 4, 192, 192));
  for (int i = 0; i < 12; ++i) {
    const double a = i * M_PI / 6;
    painter.drawLine(QPointF(100 + 80 * std::sin(a), 100 - 80 * std::cos(a)),
                     QPointF(100 + 90 * std::sin(a), 100 - 90 * std::cos(a)));
  }
  painter.end();
  face.save(QString::fromStdString(g_SkinFolder + "face.png"), "PNG");
  SavePicture("hour.png", 70, 12, QColor(30, 30, 30));
  SavePicture("minute.png", 95, 8, QColor(30, 30, 30));
  SavePicture("second.png", 105, 4, QColor(200, 20, 20));
  SavePicture("centre.png", 12, 12, QColor(90, 90, 90));
  WriteFileAtomic(g_SkinFolder + "hands.ini",
                  "[setting]\r\nHourFileName=hour.png\r\nHourCenterX=12\r\nHourCenterY=6\r\n"
                  "MinuteFileName=minute.png\r\nMinuteCenterX=12\r\nMinuteCenterY=4\r\n"
                  "SecondFileName=second.png\r\nSecondCenterX=20\r\nSecondCenterY=2\r\nCenterFileName=centre.png\r\n");
  WriteFileAtomic(g_SkinFolder + "clock.ini",
                  "[Item1]\r\nType=clock\r\nRect=0/0/200/200\r\nInterval=1\r\nBackgroundBitmapName=face.png\r\n"
                  "HandStyle=1\r\nHandSkinFile=hands.ini\r\nRadius=90\r\nCenterPointRadius=12\r\n");
}

void BM_ClockTick(benchmark::State& state, bool MinuteChanges) {
  const TDateTime start = EncodeDate(2026, 12, 15) + EncodeTime(14, 5, 0, 0);
  TFakeClock clock(start);
  InstallClock(&clock);
  g_CurDate = start;
  TItemClock item(g_SkinFolder + "clock.ini", 200, 200);
  item.SetSection("Item1");
  gdiplus::TGPBitmap buffer(200, 200);
  int64_t tick = 0;
  for (auto _ : state) {
    ++tick;
    // Within one minute the seconds run 1..59 and round again; otherwise
    // every tick is a minute on.
    clock.Set(MinuteChanges ? start + tick * 60 * OneSecond : start + (tick % 59 + 1) * OneSecond);
    gdiplus::TGPGraphics graphics(buffer);
    graphics.SetSmoothingMode(gdiplus::TSmoothingMode::AntiAlias);
    graphics.Clear(0);
    item.Dirty = true;
    item.Paint(&graphics);
  }
  state.SetLabel(item.Face && item.SecondHand.Scale > 0 ? "picture hands, second hand" : "no face");
  InstallClock(nullptr);
}
// Qt blends large spans on its worker threads: the CPU time counts them too.
BENCHMARK_CAPTURE(BM_ClockTick, second, false)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClockTick, minute_change, true)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

}  // namespace

const TBenchSetup setup{WriteSkin};
