// The list boards over the store of 10,000 reminders: a paint of an event
// board (tasks, holidays and the reminders of the next three days), and a
// reminder list's load of its keys and rows (each reminder's occurrence on
// the day) followed by a paint, both onto a panel-sized back buffer; each
// with the store unchanged since the last paint, and after a change.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QImage>
#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchMain.h"
#include "bench/BenchStore.h"
#include "panels/uItemEvent.h"
#include "panels/uItemRemindList.h"
#include "panels/uPanelGlobals.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Files.h"

namespace {

constexpr int kPanelWidth = 220, kPanelHeight = 400;

// A skin folder with a vertical board (title 20, rows 18, end 22 pixels
// high) and one section of Type.
std::string WriteSkin(const std::string& Type) {
  const std::string folder = QDir::tempPath().toStdString() + "/tandrel-board-bench/" + Type + "/";
  ForceDirectories(folder);
  QImage board(200, 60, QImage::Format_ARGB32);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) board.setPixelColor(x, y, QColor(40 + y, 60, 90 + x / 2, 220));
  board.save(QString::fromStdString(folder + "board.png"), "PNG");
  const std::string ini = folder + "skin.ini";
  WriteFileAtomic(ini, "[Item1]\r\nType=" + Type +
                           "\r\nRect=10/10/200/60/0/0\r\nBitmapName=board.png\r\nItemRect=0/20/200/18\r\n"
                           "TitleRect=4/2/190/16\r\nItemTextRect=6/1/190/16\r\nMaxRows=10\r\nTitle=<#Month>/<#Day>\r\n"
                           "TitleTextFont=Arial/12/clWhite/1/0/0/0\r\nItemTextFont=Arial/12/clBlack/0/0/0/0\r\n");
  return ini;
}

template <class T>
std::unique_ptr<T> CreateItem(const std::string& Type) {
  auto item = std::make_unique<T>(WriteSkin(Type), kPanelWidth, kPanelHeight);
  item->SetSection("Item1");
  return item;
}

// With Changed the store commits a change before each run, so the rows are
// made again from the store; only the board's work is timed.
template <class F>
void Run(benchmark::State& state, bool Changed, F Work) {
  TRemindRec first;
  BenchStore().db->GetRemindByIndex(0, first);
  for (auto _ : state) {
    if (Changed) BenchStore().db->UpdateRemindTime(first);
    const auto start = std::chrono::steady_clock::now();
    Work();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void BM_EventBoardPaint(benchmark::State& state, bool Changed) {
  BenchStore();
  g_CurDate = Now();
  auto item = CreateItem<TItemEvent>("event");
  gdiplus::TGPBitmap buffer(kPanelWidth, kPanelHeight);
  gdiplus::TGPGraphics graphics(buffer);
  item->Paint(&graphics);  // loads the keys and the pictures
  Run(state, Changed, [&] { item->Paint(&graphics); });
  state.SetLabel(std::to_string(item->RemindRows.Count()) + " reminder rows");
}
BENCHMARK_CAPTURE(BM_EventBoardPaint, store_unchanged, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EventBoardPaint, store_changed, true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RemindListLoadAndPaint(benchmark::State& state, bool Changed) {
  BenchStore();
  g_CurDate = Now();
  auto item = CreateItem<TItemRemindList>("remindlist");
  gdiplus::TGPBitmap buffer(kPanelWidth, kPanelHeight);
  gdiplus::TGPGraphics graphics(buffer);
  item->Paint(&graphics);
  Run(state, Changed, [&] {
    item->LoadFromSkin();
    item->Paint(&graphics);
  });
  state.SetLabel(std::to_string(item->RemindRows.Count()) + " reminders today");
}
BENCHMARK_CAPTURE(BM_RemindListLoadAndPaint, store_unchanged, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RemindListLoadAndPaint, store_changed, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
