#pragma once
// The HTML weather site: three days from its region, city and wind pages,
// written into a weather cache file.
#include <string>

#include "online/uWeatherPages.h"

// The site's address (http or https), shared by every run; a run whose
// parameters name a WeatherServer replaces it for itself and later runs.
std::string WeatherOnlineServer();
// False, changing nothing, for an address that is not http or https.
bool SetWeatherOnlineServer(const std::string& Address);

// Fetches the region, city and wind pages of the parameters' CityCode (a
// WMO station number) and writes their WeatherInfoFile once, when at least
// one of the two forecast pages gave weather: [Day0]..[Day2] are replaced,
// the city page's keys written over the region page's, the wind's added.
bool GetWeatherOnlinePlugins(const std::string& aParams);
// Adds the temperatures, conditions and descriptions of days 0 to 2 of a
// forecast page, after [system] LastUpdate and DayNums 3; false, adding
// nothing, when the page gives none.
bool ParseWeatherOnlinePage(const std::string& Page, TWeatherCacheWriter& Out);
// Adds the wind direction and force of days 0 to 2 of the wind page; false,
// adding nothing, when the page gives none.
bool ParseWeatherOnlineWind(const std::string& Page, TWeatherCacheWriter& Out);
// Server + the city page's address on a region page; '' when there is none.
std::string ExtractCityPageLink(const std::string& Page, const std::string& Server);
// The condition name of a site icon such as "mwr1__"; "NA" when blank.
std::string WeatherOnlineIconToCondition(const std::string& Icon);
std::string StripTrailingUnderscores(const std::string& S);
