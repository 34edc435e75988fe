#pragma once
// The weather plug-ins and city-code tables of tests/data/weather in a
// program folder: plug-ins of every kind of code ("Station", "Com", "QQ",
// "Custom", and "Bare" without a description file) and small city tables
// (the two enciphered ones made with datacipher):
//   WeatherCityCode.ini     [stations] 北京=54511, Shanghai=58362,
//                           Shenyang=54342, Shenzhen=59493, Nanjing=58238
//   WeatherCOMCityCode.dat  Beijing=CHXX0008, Baoding=CHXX0308,
//                           Shanghai=CHXX0116, Shenzhen=CHXX0120
//   QQCityCode.dat          Beijing=125, Shanghai=252, Xian=168
#include <string>

#include "platform/rtl/Files.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkFileUtils.h"

// The plug-ins into AppPath's Plugins/Weather/, the tables into LangPath.
inline void InstallWeatherCityFiles(const std::string& AppPath, const std::string& LangPath) {
  ForceDirectories(LangPath);
  CopyFilesByMask(TestDataFile("weather/plugins/*"), AppPath + "Plugins/Weather/");
  CopyFilesByMask(TestDataFile("weather/cities/*"), LangPath);
}
