// The HTML weather site's pages as its built-in plug-in reads them, the
// first byte choosing the page: 0 a region page (its city link, which
// begins with the server's address, and its forecast), 1 a city page's
// forecast, 2 the wind page. The keys are written and read
// back.
#include <cstdlib>

#include "online/uPlugins_WeatherOnline.h"
#include "tests/fuzz/WeatherPageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::FixWeatherClock();
  const std::string page = fuzz::Text(data + 1, size - 1);
  TWeatherCacheWriter out;
  switch (data[0] % 3) {
    case 0: {
      const std::string server = "http://weather.example";
      const std::string link = ExtractCityPageLink(page, server);
      if (!link.empty() && link.compare(0, server.size(), server) != 0) std::abort();
      fuzz::CheckWeatherPage(ParseWeatherOnlinePage(page, out), out);
      break;
    }
    case 1:
      fuzz::CheckWeatherPage(ParseWeatherOnlinePage(page, out), out);
      break;
    default:
      fuzz::CheckWeatherPage(ParseWeatherOnlineWind(page, out), out);
      break;
  }
  return 0;
}
