// A multi-city weather portal page as the download hands it to the page, the
// first byte choosing the world (even) or the China (odd) list: the rows of
// the listed cities, each city once, written into the list's cache file and
// shown again from it, the same cities in the same order.
#include <cstdlib>

#include "online/UManyWeather.h"
#include "online/uWeatherGlobals.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const TFakeClock clock(45432.585);
  static TCityWeatherRows shown;
  static const bool ready = [] {
    InstallClock(&clock);
    g_ManyWeatherPath = fuzz::ScratchFolder() + "ManyWeather/";
    ForceDirectories(g_ManyWeatherPath);
    g_ManyWeatherViews.ShowCityRows = [](bool, const TCityWeatherRows& Rows) { shown = Rows; };
    return true;
  }();
  (void)ready;
  const bool china = data[0] & 1;
  DeleteFile(ManyCityCacheFile(china));
  const std::vector<std::string> cities = ReadManyWeatherCitys(china);
  const TCityWeatherRows rows = ParseManyCityPage(fuzz::Text(data + 1, size - 1), china);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!CityListed(rows[i].City, cities)) std::abort();
    for (size_t j = 0; j < i; ++j)
      if (SameText(rows[i].City, rows[j].City)) std::abort();
  }
  if (rows.empty()) return 0;
  g_ManyCityList = cities;
  shown.clear();
  if (!LoadManyCityCache(china) || shown.size() != rows.size()) std::abort();
  for (size_t i = 0; i < rows.size(); ++i)
    if (!SameText(shown[i].City, rows[i].City)) std::abort();
  return 0;
}
