// The Chinese weather site's forecast page as its built-in plug-in reads a
// downloaded one: up to eight days of cache keys, written and read back.
#include "online/uPlugins_WeatherComCn.h"
#include "tests/fuzz/WeatherPageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FixWeatherClock();
  TWeatherCacheWriter out;
  fuzz::CheckWeatherPage(ParseWeathercomcnPage(fuzz::Text(data, size), out), out);
  return 0;
}
