// The XML weather feed as its built-in plug-in reads a downloaded reply: the
// cache keys of the current conditions and the days, written and read back.
#include "online/uPlugins_WeatherCom.h"
#include "tests/fuzz/WeatherPageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FixWeatherClock();
  TWeatherCacheWriter out;
  fuzz::CheckWeatherPage(ParseWeatherComXml(fuzz::Text(data, size), out), out);
  return 0;
}
