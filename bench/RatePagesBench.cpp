// Reading each portal page of the rate tabs: its text decoded, cut into lines
// and parsed into its list.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "platform/rtl/Files.h"
#include "shell/uRatePages.h"

namespace {

using TParse = std::function<void(const TStringList&, TRateList&)>;

// The file is read once, before the timed loop. Lines and list are made anew in each pass, so no
// rows carry over from the last one, and their making and freeing is timed too.
void ParsePage(benchmark::State& State, const char* File, const TParse& Parse) {
  const std::string page = ReadFileBytes(std::string(TANDREL_SOURCE_TESTS) + "data/rates/" + File);
  for (auto _ : State) {
    TStringList lines;
    lines.SetText(RatePageText(page));
    TRateList list;
    Parse(lines, list);
    benchmark::DoNotOptimize(list.Rows.data());
  }
}

// Joins the two steps into one call of TParse's shape, the header before the rows.
void StockPage(const TStringList& Lines, TRateList& List) {
  ParseRateHeader(Lines, List, true);
  ParseRateRows(Lines, List);
}

void ForexPage(const TStringList& Lines, TRateList& List) {
  ParseForexHeader(Lines, List);
  ParseForexRows(Lines, List);
}

}  // namespace

BENCHMARK_CAPTURE(ParsePage, stock, "stock-sh.html", StockPage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParsePage, forex, "forex.html", ForexPage)->Unit(benchmark::kMicrosecond);
// FillListFromHtmlTable takes the lines and the list itself, so it needs no wrapper.
BENCHMARK_CAPTURE(ParsePage, industry, "industry.html", FillListFromHtmlTable)->Unit(benchmark::kMicrosecond);
