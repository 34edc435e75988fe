// The month grid of the perpetual-calendar page (740 x 372) with 10,000
// reminder links in the shown month: a switch to another May (the cells
// rebuilt from the entry lists, the year's solar terms) and the paint that
// follows it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "wkUnits/wk_Calendar.h"

namespace {

constexpr int kReminders = 10000;

// Links as the event store makes them, spread over May.
std::vector<TCalendarLink> MonthLinks() {
  std::vector<TCalendarLink> links;
  for (int i = 0; i < kReminders; ++i) links.push_back({5, i % 31 + 1, "Reminder " + IntToStr(i), "ID=" + IntToStr(i)});
  return links;
}

void BM_MonthSwitch(benchmark::State& state) {
  TwkCalendar grid;
  grid.resize(740, 372);
  grid.SetOtherLinks(MonthLinks());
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
  grid.SetOtherLinks(MonthLinks());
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
