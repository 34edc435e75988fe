#pragma once
// The program-wide variables of the weather: the icon sets' folder, the
// multi-city weather folder, the default icon set and the state of the
// weather runs. The shell sets the paths.
#include <atomic>
#include <string>

// The icon sets' folder and the multi-city weather folder, ending in '/'.
extern std::string g_WeatherIconPath, g_ManyWeatherPath;
// The default icon set ([system] DefWeatherIcon).
extern std::string g_DefWeatherIcon;
// -2 at start and after a failed run, 1 while a run goes on, 100 after a
// run that delivered. Runs on worker threads write it.
extern std::atomic<int> g_WeatherRunState;
