#pragma once
// The weather plug-in runs: a plug-in script fetches a source and writes a
// weather cache file; the run waits for its verdict on a worker thread and
// hands every step that touches the program to the GUI thread.
#include <string>

// The program's own city (g_WeatherInfo.City).
void RunMainWeatherPlugin();
// A panel or a custom city: Params holds WeatherInfoFile, City, CityCode,
// WeatherPlugins and SkinName.
void RunPanelWeatherPlugin(const std::string& Params);
// The weather of a train or flight city, for the station weather file.
void RunCityWeatherPlugin(const std::string& City, const std::string& CityCode);

// Starts a run on PluginFile when that file exists; false when it does not.
bool StartWeatherPluginThread(const std::string& PluginFile, const std::string& Params, bool PanelMode,
                              bool CityMode);
