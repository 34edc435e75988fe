/*
 * Defines the weather variables that other units share, with their starting values.
 */
#include "online/uWeatherGlobals.h"

std::string g_WeatherIconPath, g_ManyWeatherPath;
std::string g_DefWeatherIcon = "Default";
std::atomic<int> g_WeatherRunState = -2;
