#pragma once
// The weather run of a weather item with its own city; its repaint target
// is the item's panel.
#include <string>

// As RunPanelWeatherPlugin.
void RunWeatherPluginForCities(const std::string& Params);
bool StartWeatherCitiesThread(const std::string& PluginFile, const std::string& Params, bool PanelMode);
