#pragma once
// The weather item: a forecast of up to ten days on a panel, an icon and
// macro texts per day laid out by the skin.
#include "online/wkNetWeatherBase.h"
#include "panels/uItem.h"
