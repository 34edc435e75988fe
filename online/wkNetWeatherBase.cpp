#include "online/wkNetWeatherBase.h"

TWeatherInfo g_WeatherInfo;
