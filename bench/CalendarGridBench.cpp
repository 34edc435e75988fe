// The month grid of the perpetual-calendar page (740 x 372) with 10,000
// reminder links in the shown month: a switch to another May (the cells
// rebuilt from the entry lists, the year's solar terms) and the paint that
// follows it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "bench/BenchMain.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wk_Calendar.h"

namespace {

constexpr int kReminders = 10000;

// Link lines as the event store writes them, spread over May.
TStringList MonthLinks() {
  TStringList links;
  for (int i = 0; i < kReminders; ++i)
    links.Add("5." + IntToStr(i % 31 + 1) + "=Caption=[09:30] Reminder " + IntToStr(i) + ",Url=ID=" + IntToStr(i));
  return links;
}

void BM_MonthSwitch(benchmark::State& state) {
  TwkCalendar grid;
  grid.resize(740, 372);
  grid.Holiday_Other = MonthLinks();
  bool first = false;
  for (auto _ : state) {
    first = !first;
    grid.SetCalDate(EncodeDate(first ? 2009 : 2010, 5, 1));
  }
}
BENCHMARK(BM_MonthSwitch)->Unit(benchmark::kMillisecond);

void BM_PaintAfterSwitch(benchmark::State& state) {
  TwkCalendar grid;
  grid.resize(740, 372);
  grid.Holiday_Other = MonthLinks();
  QImage target(grid.size(), QImage::Format_ARGB32_Premultiplied);
  bool first = false;
  for (auto _ : state) {
    state.PauseTiming();
    first = !first;
    grid.SetCalDate(EncodeDate(first ? 2009 : 2010, 5, 1));
    state.ResumeTiming();
    QPainter painter(&target);
    grid.render(&painter);
  }
}
BENCHMARK(BM_PaintAfterSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
