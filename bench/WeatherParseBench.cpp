// The built-in weather parsers and the multi-city portal's lists over their
// fixture pages: the parse in memory, without the network and the files.
#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "online/uPlugins_WeatherCom.h"
#include "online/uPlugins_WeatherComCn.h"
#include "online/UManyWeather.h"
#include "online/uPlugins_WeatherOnline.h"

namespace {

// A fixture of tests/data/weather/.
std::string Page(const std::string& Name) {
  // Binary mode hands the parsers the fixture's bytes unchanged, line endings included. A file
  // that can't be opened gives an empty string, not an exception.
  std::ifstream in(std::string(TANDREL_SOURCE_TESTS) + "data/weather/" + Name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Reads the page once before the timed loop, so disk access stays out of the figures. Name is
// relative to pages/, and Parser returns false when it finds no weather.
void Parse(benchmark::State& State, const char* Name,
           const std::function<bool(const std::string&, TWeatherCacheWriter&)>& Parser) {
  const std::string page = Page(std::string("pages/") + Name);
  for (auto _ : State) {
    // A fresh writer for each pass keeps one parse's results out of the next; making and
    // destroying it is part of the measured time.
    TWeatherCacheWriter out;
    // Marks the benchmark as failed, so that a parser that gives up early is not reported as a
    // fast one.
    if (!Parser(page, out)) State.SkipWithError("the page gave no weather");
    benchmark::DoNotOptimize(out);
  }
  // Total input read, from which the library reports throughput: 1,000 passes over a 50,000-byte
  // page count as 50,000,000 bytes.
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * page.size()));
}

void BM_WeatherComFeed(benchmark::State& State) {
  Parse(State, "feed.xml", [](const std::string& P, TWeatherCacheWriter& O) { return ParseWeatherComXml(P, O); });
}
void BM_WeatherOnlineRegionPage(benchmark::State& State) {
  Parse(State, "region.html", [](const std::string& P, TWeatherCacheWriter& O) { return ParseWeatherOnlinePage(P, O); });
}
// Goes through the same parser as the region page; only the wind page has its own.
void BM_WeatherOnlineCityPage(benchmark::State& State) {
  Parse(State, "city.html", [](const std::string& P, TWeatherCacheWriter& O) { return ParseWeatherOnlinePage(P, O); });
}
void BM_WeatherOnlineWindPage(benchmark::State& State) {
  Parse(State, "wind.html", [](const std::string& P, TWeatherCacheWriter& O) { return ParseWeatherOnlineWind(P, O); });
}
void BM_WeathercomcnForecastPage(benchmark::State& State) {
  Parse(State, "forecast.html",
        [](const std::string& P, TWeatherCacheWriter& O) { return ParseWeathercomcnPage(P, O); });
}

// The city rows of a portal page for the default city list.
void ManyCities(benchmark::State& State, const char* Name, bool IsChina) {
  // These pages lie directly in data/weather/, so the name goes to Page without the pages/ prefix
  // that Parse adds.
  const std::string page = Page(Name);
  // IsChina picks the city list here and is passed to the parser below, so it has to match the
  // page named by the caller.
  const std::vector<std::string> cities = ReadManyWeatherCitys(IsChina);
  for (auto _ : State) {
    const TCityWeatherRows rows = ParseManyCityRows(page, IsChina, cities);
    if (rows.empty()) State.SkipWithError("the page gave no city");
    benchmark::DoNotOptimize(rows);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * page.size()));
}
void BM_ManyWeatherChinaPage(benchmark::State& State) { ManyCities(State, "ManyChina.html", true); }
void BM_ManyWeatherWorldPage(benchmark::State& State) { ManyCities(State, "ManyWorld.html", false); }

}  // namespace

BENCHMARK(BM_WeatherComFeed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherOnlineRegionPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherOnlineCityPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeatherOnlineWindPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeathercomcnForecastPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManyWeatherChinaPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ManyWeatherWorldPage)->Unit(benchmark::kMicrosecond);
