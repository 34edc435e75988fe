#pragma once
// The web-service client: the plain page request of scripts and the
// service's city weather.
#include <string>

// The reply of every request that failed at the transport level.
extern const std::string ServiceErrorReply;

// The reply text (bytes as they came) of a GET of the complete address
// Value; ServiceErrorReply when the request fails.
std::string SendURL22(const std::string& Value);

// Fetches the service's weather of cityname and writes it into the cache
// file of the plug-in running on this thread: [system] LastUpdate and
// DayNums, and one [DayN] section per day of the reply. False, writing
// nothing, outside a run or when the reply holds no weather.
bool GetXmlWeatherTekoni(const std::string& cityname);
