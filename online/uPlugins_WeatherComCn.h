#pragma once
// The forecast page of the Chinese weather site: up to eight days, written
// into a weather cache file.
#include <string>

#include "online/uWeatherPages.h"

// Fetches the forecast page at the address Value with SendURL22 and writes
// it into WeatherFileName; true when the page gave at least one day.
bool ParseWeathercomcnString(const std::string& Value, const std::string& WeatherFileName);
// Out := [system] LastUpdate and DayNums 7, then one [DayN] per weather
// picture line of the page (at most eight), replacing what the file held in
// [Day0]..[Day7]; false, Out empty, for none.
bool ParseWeathercomcnPage(const std::string& Page, TWeatherCacheWriter& Out);
// The condition name of a weather code 0..28 in its day or night form, and
// its description; "NA" and '' for anything else.
void WeatherCodeToName(const std::string& Code, std::string& Desc, bool Night, std::string& Name);
