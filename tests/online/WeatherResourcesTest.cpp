// The weather resources shipped in res/: the default icon set has a picture
// of its own for every condition; each language folder's phrase table
// deciphers and translates every phrase the default plug-in writes, its wind
// table every compass point, and its city table gives the same coordinates
// under the names of its language; the plug-ins' descriptions parse; the
// default weather panel is a GBK skin of the weather item that draws the
// forecast over its card.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "online/uItemNetWeather.h"
#include "online/uWeatherGlobals.h"
#include "online/wkNetWeatherBase.h"
#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "platform/win/Profile.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"

namespace {

const char* const kLanguages[] = {"English", "Chinese", "Chinese Traditional"};

std::string IconFolder() { return ResourceFile("Res/WeatherIcon/Default/"); }

// Paths are GBK strings here, while the QString is made from UTF-8, hence the detour. A file that
// cannot be read gives a null image of size 0 by 0, which the callers notice when they compare
// sizes.
QImage Picture(const std::string& file) { return QImage(QString::fromStdString(GbkToUtf8(file))); }

// Name=Value lines of a deciphered table, names in lower case.
std::map<std::string, std::string> Table(const std::string& text) {
  // Splits at the first '=', so a value may itself contain one. A line without any fails the test
  // but does not stop the parsing, and of two equal names the later value wins. Look-ups have to
  // use lower case as well.
  std::map<std::string, std::string> table;
  TStringList lines;
  lines.SetText(text);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    const size_t eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << line;
    if (eq != std::string::npos) table[LowerCase(line.substr(0, eq))] = line.substr(eq + 1);
  }
  return table;
}

// Every (condition, phrase) the default plug-in writes, from its own mapping.
std::set<std::pair<std::string, std::string>> PluginConditions() {
  // Compiles the shipped script and calls its own mapping, so the tests need no second list of
  // conditions to keep in step. The host's GetIDHTTPStr has an empty body, so nothing is fetched.
  script::RegisterStandardLibrary();
  auto host = std::make_shared<script::Library>();
  host->AddConst("g_AppPath", "String", std::string("/"));
  host->AddFunction("function GetIDHTTPStr(aUrl:string; aParams:string=''):string", [](script::Call&) {});
  script::Engine engine;
  engine.AddLibrary(host);
  EXPECT_TRUE(engine.Compile(ReadBytes(ResourceFile("Plugins/Weather/OpenMeteo.tnp"))));
  std::set<std::pair<std::string, std::string>> conditions;
  for (int code = 0; code < 100; ++code)
    for (const bool night : {false, true}) {
      // The script fills in the last two arguments, which are read back after the call. A new
      // vector each time keeps one code's answer from passing as the next one's. The 200 calls,
      // 100 codes by day and by night, shrink to distinct pairs in the set.
      std::vector<script::Value> args = {code, night, "", ""};
      engine.CallFunction("WmoCondition", args);
      conditions.insert({args[2].AsString(), args[3].AsString()});
    }
  return conditions;
}

TEST(WeatherResourcesTest, TheIconSetHasAPictureOfItsOwnForEveryCondition) {
  std::set<std::string> files;
  std::vector<QImage> pictures;
  // wcNA is the last condition and is included; it alone may use na.png, while any other that
  // falls back to that file counts as having no picture.
  for (int condition = 0; condition <= wcNA; ++condition) {
    SCOPED_TRACE(ConditionName(condition));
    const std::string file = WeatherIconFile(condition, IconFolder());
    EXPECT_TRUE(condition == wcNA || file != IconFolder() + "na.png") << "no picture of its own";
    files.insert(file);
    const QImage picture = Picture(file).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(128, 128)) << file;
    // Drawn on a clear ground: the corners are empty, a good part is not.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 200;
    // A pixel counts as drawn when its alpha is above 200 of 255. 128 * 128 / 12 is 1365 in whole
    // numbers, so a picture needs at least 1366 such pixels.
    EXPECT_GT(drawn, 128 * 128 / 12);
    // Compares pixels, so one drawing saved under two file names is caught, which the count of
    // distinct names at the end could not see.
    for (const QImage& other : pictures) EXPECT_NE(picture, other);
    pictures.push_back(picture);
  }
  EXPECT_EQ(files.size(), size_t{wcNA} + 1);
}

TEST(WeatherResourcesTest, EveryConditionOfTheDefaultPluginHasItsPictureAndTranslations) {
  const std::set<std::pair<std::string, std::string>> conditions = PluginConditions();
  // Guards the loops below: if the script yielded nothing, they would run over an empty set and
  // pass without having checked a thing.
  ASSERT_GT(conditions.size(), 20u);
  for (const auto& [name, desc] : conditions) {
    EXPECT_TRUE(name == "NA" || ConditionCode(name) != wcNA) << name;
    EXPECT_TRUE(FileExists(WeatherIconFile(ConditionCode(name), IconFolder()))) << name;
  }

  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    std::string text;
    DecryptFileToText(ResourceFile(std::string("Lang/") + language + "/WeatherDesc.ini"), g_DataPassPhrase, text);
    const std::map<std::string, std::string> table = Table(text);
    for (const auto& [name, desc] : conditions) {
      if (desc.empty()) continue;
      const auto entry = table.find(LowerCase(desc));
      // Asserted, because the next line reads through the iterator. A table that could not be
      // deciphered fails here too, as it holds no phrase to be found.
      ASSERT_NE(entry, table.end()) << desc;
      EXPECT_FALSE(Trim(entry->second).empty()) << desc;
    }
    for (const char* modifier :
         {"am", "pm", "early", "late", "partial", "isolated", "scattered", "few", "in the vicinity"})
      EXPECT_EQ(table.count(modifier), 1u) << modifier;
  }
  // The translations themselves, a sample of each language.
  std::string chinese, traditional, english;
  DecryptFileToText(ResourceFile("Lang/Chinese/WeatherDesc.ini"), g_DataPassPhrase, chinese);
  DecryptFileToText(ResourceFile("Lang/Chinese Traditional/WeatherDesc.ini"), g_DataPassPhrase, traditional);
  DecryptFileToText(ResourceFile("Lang/English/WeatherDesc.ini"), g_DataPassPhrase, english);
  EXPECT_EQ(Table(chinese)["light snow"], "小雪");
  EXPECT_EQ(Table(chinese)["am"], "上午");
  EXPECT_EQ(Table(traditional)["partly cloudy"], "多雲");
  EXPECT_EQ(Table(english)["partly cloudy"], "Partly Cloudy");
  // Enciphered: the plain phrases are not in the file.
  EXPECT_EQ(ReadBytes(ResourceFile("Lang/Chinese/WeatherDesc.ini")).find("light snow"), std::string::npos);
}

TEST(WeatherResourcesTest, TheWindTablesNameTheSixteenPoints) {
  const std::vector<std::string> points = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                           "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const win::TIniFile ini(ResourceFile(std::string("Lang/") + language + "/WeatherWindDesc.ini"));
    std::set<std::string> values;
    for (const std::string& point : points) {
      // A missing point reads as the empty default and fails the next check. Two points with the
      // same translation leave fewer than sixteen values in the set, which the count after the
      // loop catches.
      const std::string value = ini.ReadString("setting", point, "");
      EXPECT_FALSE(Trim(value).empty()) << point;
      values.insert(value);
    }
    EXPECT_EQ(values.size(), points.size());
  }
  EXPECT_EQ(win::TIniFile(ResourceFile("Lang/Chinese/WeatherWindDesc.ini")).ReadString("setting", "NW", ""), "西北");
  EXPECT_EQ(win::TIniFile(ResourceFile("Lang/Chinese Traditional/WeatherWindDesc.ini")).ReadString("setting", "NE", ""),
            "東北");
}

TEST(WeatherResourcesTest, TheCityTablesGiveOneCoordinatePairPerCityInEachLanguage) {
  std::vector<std::vector<std::pair<std::string, std::string>>> tables;
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    const std::string file = ResourceFile(std::string("Lang/") + language + "/WeatherCityCode.ini");
    const std::string bytes = ReadBytes(file);
    // Bytes that are not valid GBK would not survive the way to UTF-8 and back, so equality shows
    // that the file is in the encoding the program reads.
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(bytes)), bytes);
    const auto stations = win::GetPrivateProfileSection("stations", file);
    std::set<std::string> names;
    for (const auto& [city, code] : stations) {
      names.insert(LowerCase(city));
      // "latitude,longitude" with four places, inside the globe.
      const size_t comma = code.find(',');
      ASSERT_NE(comma, std::string::npos) << city;
      const std::string lat = code.substr(0, comma), lon = code.substr(comma + 1);
      for (const std::string& number : {lat, lon}) {
        const size_t dot = number.find('.');
        ASSERT_NE(dot, std::string::npos) << code;
        // For 39.9075 the point is at index 2 and the length is 7, so 7 - 2 - 1 leaves the four
        // decimals.
        EXPECT_EQ(number.size() - dot - 1, 4u) << code;
      }
      EXPECT_LE(std::abs(std::stod(lat)), 90.0) << code;
      EXPECT_LE(std::abs(std::stod(lon)), 180.0) << code;
    }
    EXPECT_EQ(names.size(), stations.size()) << "a city named twice";
    EXPECT_GT(stations.size(), 150u);
    tables.push_back(stations);
  }
  // The same cities in the same order, only the names differ.
  for (size_t i = 0; i < tables[0].size(); ++i) {
    EXPECT_EQ(tables[1][i].second, tables[0][i].second) << tables[0][i].first;
    EXPECT_EQ(tables[2][i].second, tables[0][i].second) << tables[0][i].first;
  }
  struct TCity {
    const char *language, *name, *code;
  };
  // The samples take in a longitude and a latitude below zero and a name with a blank in it. They
  // go through ReadStationCode, so the look-up by name is tested along with the table.
  for (const TCity& c : std::vector<TCity>{{"Chinese", "北京", "39.9075,116.3972"},
                                           {"Chinese", "香港", "22.2783,114.1747"},
                                           {"Chinese", "乌鲁木齐", "43.8010,87.6005"},
                                           {"Chinese Traditional", "臺北", "25.0478,121.5319"},
                                           {"Chinese Traditional", "澳門", "22.2006,113.5461"},
                                           {"English", "London", "51.5085,-0.1257"},
                                           {"English", "Buenos Aires", "-34.6132,-58.3772"}}) {
    EXPECT_EQ(ReadStationCode(c.name, ResourceFile(std::string("Lang/") + c.language + "/WeatherCityCode.ini")), c.code)
        << GbkToUtf8(c.name);
  }
}

TEST(WeatherResourcesTest, ThePluginDescriptionsParse) {
  const std::string savedAppPath = g_AppPath;
  g_AppPath = ResourceFile("");
  struct TCase {
    const char *name, *codeType;
  };
  // The code type is compared exactly, and for WeatherTekoni it is in lower case: it need not be
  // spelt like the plug-in's name.
  for (const TCase& c : std::vector<TCase>{{"OpenMeteo", "OpenMeteo"}, {"WeatherTekoni", "weathertekoni"}}) {
    SCOPED_TRACE(c.name);
    TWeatherPlugin plugin;
    ASSERT_TRUE(ReadWeatherPlugin(c.name, plugin));
    EXPECT_EQ(plugin.Name, c.name);
    EXPECT_FALSE(plugin.Caption.empty());
    EXPECT_FALSE(plugin.Author.empty());
    EXPECT_FALSE(plugin.Desc.empty());
    EXPECT_EQ(plugin.CodeType, c.codeType);
    // A plain plug-in: the script text itself, beginning with "{".
    EXPECT_EQ(ReadBytes(g_AppPath + "Plugins/Weather/" + c.name + ".tnp").substr(0, 1), "{");
  }
  EXPECT_EQ(win::TIniFile(g_AppPath + "Plugins/Weather/OpenMeteo.ini").ReadString("system", "Server", ""),
            "https://api.open-meteo.com");
  g_AppPath = savedAppPath;
}

TEST(WeatherResourcesTest, TheDefaultWeatherPanelIsAGbkSkinOfTheWeatherItem) {
  const std::string file = ResourceFile("skins/天气/蓝色经典.ini");
  const std::string bytes = ReadBytes(file);
  EXPECT_EQ(Utf8ToGbk(GbkToUtf8(bytes)), bytes);
  // Walks from one line feed to the next and wants a carriage return before each. The test for i >
  // 0 comes first, so a file that starts with a line feed fails without a read in front of the
  // string.
  for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
    ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at byte " << i;

  const win::TIniFile ini(file);
  const int width = ini.ReadInteger("system", "Width", 0), height = ini.ReadInteger("system", "Height", 0);
  EXPECT_EQ(Picture(ResourceFile("skins/天气/" + ini.ReadString("system", "BackgroundBitmapName", ""))).size(),
            QSize(width, height));
  std::vector<std::string> weatherItems;
  for (const std::string& section : win::GetPrivateProfileSectionNames(file))
    if (SameText(ini.ReadString(section, "Type", ""), "netweather")) weatherItems.push_back(section);
  ASSERT_EQ(weatherItems.size(), 1u);
  const std::string& item = weatherItems[0];
  // Today and three days after it, the icons of the default set.
  EXPECT_EQ(ini.ReadInteger(item, "ShowDays", 0), 4);
  EXPECT_TRUE(ini.ReadBool(item, "DayXEnable", false));
  EXPECT_TRUE(SameText(ini.ReadString(item, "Icon", ""), "default"));
  EXPECT_TRUE(DirectoryExists(IconFolder()));
  // The city, today's temperature and the days' ranges are weather macros.
  std::string texts;
  // Keeps the values of keys that contain item but neither rect nor font. Each value gets its own
  // line, so a macro cannot seem to appear where one value ends and the next begins.
  for (const auto& [key, value] : win::GetPrivateProfileSection(item, file))
    if (LowerCase(key).find("item") != std::string::npos && LowerCase(key).find("rect") == std::string::npos &&
        LowerCase(key).find("font") == std::string::npos)
      texts += value + "\n";
  for (const char* macro :
       {"<#City>", "<#0Tmp>", "<#0TmpLow>", "<#0TmpHigh>", "<#0DayDesc>", "<#XTmpLow>", "<#XTmpHigh>", "<#XDateW>"})
    EXPECT_NE(texts.find(macro), std::string::npos) << macro;
}

// The default weather panel opened over a cache file of the recorded
// forecast, that evening: its weather item draws today's icon, the city and
// the temperatures, and the icons and ranges of three days, over its card.
TEST(WeatherResourcesTest, TheDefaultWeatherPanelDrawsTodayAndThreeDaysOverItsCard) {
  // The forecast is a recorded one, so the clock is set to its evening for the right day to count
  // as today. InstallClock is given the address of a local, and so the last line takes it out
  // again.
  TFakeClock clock(EncodeDate(2026, 12, 16) + EncodeTime(19, 20, 0, 0));
  InstallClock(&clock);
  const std::string savedSkins = g_SkinsPath, savedRes = g_ResPath, savedIcons = g_WeatherIconPath,
                    savedState = g_SkinIniFile;
  TempDir state;
  g_SkinsPath = ResourceFile("skins/");
  g_ResPath = ResourceFile("Res/");
  g_WeatherIconPath = g_ResPath + "WeatherIcon/";
  g_SkinIniFile = state / "SkinList.ini";
  SkinFormAniEffect = 0;
  TSkinsList panels;
  // The global points at a local list, so it is set back to null at the end, before panels is
  // destroyed.
  g_SkinsList = &panels;
  RegisterWeatherItem();
  // Starts from an empty record, so that nothing of an earlier forecast can be drawn. The cache
  // holds ten days, more than the panel shows, which gives the last pixel check its point.
  g_WeatherInfo = TWeatherInfo();
  g_WeatherInfo.City.Name = "北京";
  LoadWeatherCache(TestDataFile("weather/OpenMeteoBeijing.ini"), g_WeatherInfo);
  EXPECT_EQ(g_WeatherInfo.DayNums, 10);

  ASSERT_TRUE(OpenSkin("天气/蓝色经典.ini", false));
  TFrmSkin* panel = panels.GetItem(0);
  EXPECT_EQ(panel->Items.size(), 1u);
  const QImage layer = panel->Layer().convertToFormat(QImage::Format_ARGB32);
  const QImage card = Picture(ResourceFile("skins/天气/background.png")).convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(layer.size(), card.size());
  // Counts the pixels that differ from the bare card. The differences of red, green and blue are
  // added up: 20 in each makes 60 and does not count, 21 in each makes 63 and does. QRect's right
  // and bottom are the last pixels inside, hence the <=.
  const auto drawn = [&](const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb p = layer.pixel(x, y), q = card.pixel(x, y);
        count += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 60;
      }
    return count;
  };
  // Areas are given as left, top, width and height. This one has 6400 pixels, so more than an
  // eighth of it has to differ from the card; the areas with text need fewer, as letters cover
  // little.
  EXPECT_GT(drawn({22, 38, 80, 80}), 800) << "today's icon";
  EXPECT_GT(drawn({22, 12, 120, 24}), 40) << "the city";
  EXPECT_GT(drawn({110, 40, 80, 52}), 100) << "the temperature";
  EXPECT_GT(drawn({190, 44, 88, 44}), 60) << "the condition and the range";
  // The columns are 86 pixels apart and start at 22, 108 and 194. The icon's area, 36 wide, begins
  // 25 further in, (86 - 36) / 2, which centres it in its column.
  for (int day = 0; day < 3; ++day) {
    SCOPED_TRACE(day + 1);
    EXPECT_GT(drawn({47 + 86 * day, 152, 36, 36}), 150) << "the icon";
    EXPECT_GT(drawn({22 + 86 * day, 132, 86, 18}), 20) << "the weekday";
    EXPECT_GT(drawn({22 + 86 * day, 190, 86, 18}), 20) << "the range";
  }
  // Nothing beyond the third day.
  EXPECT_EQ(drawn({22 + 86 * 3, 132, 8, 76}), 0);

  panels.Clear();
  g_SkinsList = nullptr;
  g_WeatherInfo = TWeatherInfo();
  g_SkinsPath = savedSkins;
  g_ResPath = savedRes;
  g_WeatherIconPath = savedIcons;
  g_SkinIniFile = savedState;
  InstallClock(nullptr);
}

}  // namespace
