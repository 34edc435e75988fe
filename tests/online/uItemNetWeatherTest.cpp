/*
 * Builds TItemWeather items from short skin texts, paints them into bitmaps, and checks pixels,
 * day rectangles, hints, cache file names and the weather record they hold. The fixture makes icon
 * sets of plain colour squares and a forecast with a different condition for each part of a day,
 * so one pixel tells which set, day and part was drawn. The clock stands at nine in the morning
 * unless a test moves it, because the hour picks day 0's icon. Folders and weather are program
 * globals, which are changed for a test and then restored.
 */
#include "online/uItemNetWeather.h"

#include <gtest/gtest.h>

#include <QColor>

#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "online/uWeatherMacros.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/SystemRoots.h"
#include "tests/RecordingBalloons.h"
#include "tests/panels/ItemsTestSupport.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"

using namespace gdiplus;

namespace {

// Every icon of a set is one colour: its condition's hue, the set's value.
QColor IconColor(int Condition, int Value) { return QColor::fromHsv(Condition * 9, 255, Value); }

// Gives the picture's colour in the form GetPixel returns. The icons are opaque and of one colour,
// so a pixel well inside one matches exactly. The hue is nine degrees per condition and has to
// stay below 360, which leaves room for conditions up to 39.
TARGB IconARGB(int Condition, int Value) {
  const QColor c = IconColor(Condition, Value);
  return MakeARGB(255, c.red(), c.green(), c.blue());
}

// A forecast whose parts all have their own condition: day n's morning is
// 1 + n, its afternoon 11 + n, its night 21 + n.
TWeatherInfo SampleWeather() {
  // The three ranges stay apart for up to ten days: day 9 has 10, 20 and 30. The highs rise by
  // three a day, 20, 23, 26, so a text drawn for the wrong day looks different.
  TWeatherInfo w;
  w.City.Name = "Hangzhou";
  w.LastUpdate = Now();
  w.DayNums = MaxWeatherDays;
  for (int n = 0; n < MaxWeatherDays; ++n) {
    w.Days[n].am.wType = static_cast<TWeatherCondition>(1 + n);
    w.Days[n].pm.wType = static_cast<TWeatherCondition>(11 + n);
    w.Days[n].night.wType = static_cast<TWeatherCondition>(21 + n);
    w.Days[n].hi = 20 + 3 * n;
    w.Days[n].low = 10 + n;
  }
  return w;
}

// The condition whose pictures are 10 pixels larger than the set's others.
constexpr int kLargeIcon = 8;

class ItemNetWeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sets differ in size and brightness: plain has 20 pixels and full value, other 12 pixels
    // and 128, evil a value of 60. A pixel therefore shows which folder a picture came from. The
    // folder "none" stays empty, for items that should draw text without an icon.
    g_WeatherIconPath = icons_ / "WeatherIcon/";
    g_DefWeatherIcon = "plain";
    WriteIconSet(g_WeatherIconPath + "plain/", 20, 255);
    WriteIconSet(g_WeatherIconPath + "other/", 12, 128);
    ForceDirectories(g_WeatherIconPath + "none");
    // Beside the icon folder, where a set name with ".." would reach.
    WriteIconSet(icons_ / "evil/", 20, 60);
    g_WeatherInfo = SampleWeather();
  }
  void TearDown() override {
    g_WeatherIconPath = savedIconPath_;
    g_DefWeatherIcon = savedDefIcon_;
    g_WeatherInfo = savedInfo_;
  }

  // Square pictures of Size in Dir for every condition, in IconColor(c, Value),
  // and the set's list of them.
  void WriteIconSet(const std::string& Dir, int Size, int Value) {
    ForceDirectories(Dir);
    std::string list = "[setting]\r\n";
    // The list maps each condition's name to a short file name. WeatherIconFile is asked for the
    // paths after the list is written, so the pictures are put where the item will look for them.
    for (int c = 0; c <= wcNA; ++c) list += ConditionName(c) + "=c" + IntToStr(c) + "\r\n";
    WriteBytes(Dir + "weather.ini", list);
    for (int c = 0; c <= wcNA; ++c) {
      const std::string file = WeatherIconFile(c, Dir);
      ForceDirectories(ExtractFilePath(file));
      // One condition gets a larger picture, so a test can see that a day's rectangle follows the
      // icon drawn.
      const int size = c == kLargeIcon ? Size + 10 : Size;
      QImage image(size, size, QImage::Format_ARGB32);
      image.fill(IconColor(c, Value));
      ASSERT_TRUE(image.save(QString::fromStdString(file), "PNG"));
    }
  }

  TempDir icons_;
  // These copies are made when the fixture is constructed, before SetUp replaces the globals.
  const std::string savedIconPath_ = g_WeatherIconPath, savedDefIcon_ = g_DefWeatherIcon;
  const TWeatherInfo savedInfo_ = g_WeatherInfo;
  const TClockScope clock_{EncodeDate(2026, 5, 20) + EncodeTime(9, 0, 0, 0)};
};

std::string WeatherSkin(const std::string& Keys, const std::string& System = "",
                        const std::string& Rect = "0/0/200/80") {
  // Both texts are inserted as they are, System into the panel's section and Keys into the item's.
  // Each has to end its lines with CR LF, or the next section or key would run into it.
  return "[system]\r\n" + System + "[Item1]\r\nType=netweather\r\nRect=" + Rect + "\r\n" + Keys;
}

TEST_F(ItemNetWeatherTest, TheFactoryMakesTheItemForItsType) {
  RegisterWeatherItem();
  // The type is found with blanks around it and in another case than the "netweather" of a skin.
  const TItemClass* found = FindItemClass(" NetWeather ");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Kind, ikNetWeather);
  ASSERT_TRUE(found->Create);
  const TSkinFixture skin(WeatherSkin(""));
  const auto item = found->Create("netweather", skin.IniFile(), 200, 80);
  EXPECT_NE(dynamic_cast<TItemWeather*>(item.get()), nullptr);
}

TEST_F(ItemNetWeatherTest, ShowDaysZeroDrawsNothingAndThreeDrawsEachDayByItsOwnKeys) {
  // The same day keys serve both skins. With ShowDays=0 they draw nothing, even though day 0 has a
  // place.
  const std::string days = "Day0Rect=0/0\r\nDay1Rect=30/0\r\nDay1Icon=other\r\nDay2Rect=60/0\r\n";
  const TSkinFixture none(WeatherSkin("ShowDays=0\r\n" + days));
  EXPECT_TRUE(Blank(*PaintItem(*none.Create<TItemWeather>("Item1", 200, 80), 200, 80)));

  const TSkinFixture three(WeatherSkin("ShowDays=3\r\n" + days + "Day3Rect=90/0\r\n"));
  auto item = three.Create<TItemWeather>("Item1", 200, 80);
  const auto picture = PaintItem(*item, 200, 80);
  EXPECT_EQ(picture->GetPixel(10, 10), IconARGB(1, 255));  // morning of day 0 (it is 9:00)
  // Day 1's icon starts at 30 and is 12 pixels wide, so 35 lies on it and 45 is empty; the 20
  // pixel icon of the default set would have covered both. Day 3 has a place too, but ShowDays=3
  // ends with day 2.
  EXPECT_EQ(picture->GetPixel(35, 5), IconARGB(2, 128));   // day 1 from its own set, 12 pixels
  EXPECT_EQ(picture->GetPixel(45, 15), 0u);
  EXPECT_EQ(picture->GetPixel(70, 10), IconARGB(3, 255));
  EXPECT_EQ(picture->GetPixel(100, 10), 0u);  // only three days
  EXPECT_EQ(item->DayRects[1].Left, 30);
  // The skin gives the corner and the picture gives the size: 30 + 12 = 42. Right and Bottom lie
  // one past the last pixel.
  EXPECT_EQ(item->DayRects[1].Right, 42);
  EXPECT_EQ(item->DayRects[2].Bottom, 20);
}

TEST_F(ItemNetWeatherTest, TheXLayoutRepeatsShiftedAndNamesItsDay) {
  for (const char* macro : {"<#X", "<#DayX"}) {
    SCOPED_TRACE(macro);
    // Day n takes the X layout moved by n - 1 intervals: the icons of days 1, 2 and 3 start at 10,
    // 60 and 110, which makes the 100 between the first and the last. Day 0 keeps its own place.
    // Both spellings of the macro stand for the number of the day being drawn.
    const TSkinFixture skin(WeatherSkin(std::string("ShowDays=4\r\nDayXEnable=1\r\nDayXInterval=50/0\r\n"
                                                    "Day0Rect=0/0\r\nDayXRect=10/0\r\nDayXItem0=") +
                                        macro + "TmpHigh>\r\nDayXItem0Rect=10/40/45/30\r\n"));
    auto item = skin.Create<TItemWeather>("Item1", 200, 80);
    const auto picture = PaintItem(*item, 200, 80);
    EXPECT_EQ(item->DayRects[3].Left - item->DayRects[1].Left, 100);
    EXPECT_EQ(item->DayRects[3].Top, item->DayRects[1].Top);
    EXPECT_EQ(picture->GetPixel(115, 5), IconARGB(4, 255));  // day 3's morning
    EXPECT_EQ(picture->GetPixel(65, 5), IconARGB(3, 255));

    // The texts are each day's high, drawn where the layout shifts them.
    TGPBitmap expected(200, 80);
    {
      TGPGraphics g(expected);
      g.SetSmoothingMode(TSmoothingMode::AntiAlias);
      for (int n = 0; n < 4; ++n) {
        const std::string file = WeatherIconFile(1 + n, g_WeatherIconPath + "plain/");
        const float x = n == 0 ? 0 : 10 + 50 * (n - 1);
        DrawStripFromFile(&g, file, {x, 0, 0, 0}, "0", 1, 0, 0, true, 1, nullptr);
      }
      for (int n = 1; n < 4; ++n)
        DrawItemText(&g, ReplaceWeatherMacros("<#" + IntToStr(n) + "TmpHigh>", g_WeatherInfo),
                     {float(10 + 50 * (n - 1)), 40, 45, 30}, DefaultFontSpec, 0, false);
    }
    // Makes sure the comparison means something: if days 1 and 3 had the same text, a layout that
    // repeated one day would pass.
    EXPECT_NE(ReplaceWeatherMacros("<#1TmpHigh>", g_WeatherInfo), ReplaceWeatherMacros("<#3TmpHigh>", g_WeatherInfo));
    EXPECT_TRUE(SamePixels(*picture, expected));
  }
}

TEST_F(ItemNetWeatherTest, AtMostTenDaysAreShown) {
  // Day n stands at 20 * (n - 1), so day 9 fills 160 to 179 and a day 10 would start at 180. The
  // item is 240 wide, which leaves room for it; the limit of ten days keeps that place empty, not
  // the edge of the item.
  const TSkinFixture skin(WeatherSkin(
      "ShowDays=15\r\nDayXEnable=1\r\nDayXInterval=20/0\r\nDay0Rect=0/0\r\nDayXRect=0/30\r\n", "", "0/0/240/80"));
  auto item = skin.Create<TItemWeather>("Item1", 240, 80);
  const auto picture = PaintItem(*item, 240, 80);
  EXPECT_EQ(picture->GetPixel(165, 35), IconARGB(10, 255));  // day 9's morning
  EXPECT_EQ(picture->GetPixel(185, 35), 0u);
  EXPECT_EQ(item->DayRects[9].Left, 160);
}

TEST_F(ItemNetWeatherTest, AnXIntervalWithoutSlashStillShowsDayZero) {
  // An interval of "50" is not a pair, and the days of the X layout are then left out. The painted
  // area ends at 19, the last column of day 0's icon, and day 1's rectangle stays empty.
  const TSkinFixture skin(
      WeatherSkin("ShowDays=3\r\nDayXEnable=1\r\nDayXInterval=50\r\nDay0Rect=0/0\r\nDayXRect=30/0\r\n"));
  auto item = skin.Create<TItemWeather>("Item1", 200, 80);
  const auto picture = PaintItem(*item, 200, 80);
  EXPECT_EQ(picture->GetPixel(10, 10), IconARGB(1, 255));
  EXPECT_EQ(PaintedArea(*picture).Right, 19);
  EXPECT_EQ(item->DayRects[1].Right, 0);
}

TEST_F(ItemNetWeatherTest, AMissingFirstTextDrawsOnlyTheIcon) {
  // Day 0's texts are read from Item0 upwards and end at the first gap, so Item1 is not drawn
  // though it has a text and a place. PaintedArea gives the last painted pixel, so an icon of 20
  // pixels at 5 ends at 24.
  const TSkinFixture skin(WeatherSkin("Day0Rect=5/5\r\nDay0Item1=<#0TmpHigh>\r\nDay0Item1Rect=40/0/100/40\r\n"));
  const TRect area = PaintedArea(*PaintItem(*skin.Create<TItemWeather>("Item1", 200, 80), 200, 80));
  EXPECT_EQ(area.Left, 5);
  EXPECT_EQ(area.Top, 5);
  EXPECT_EQ(area.Right, 24);
  EXPECT_EQ(area.Bottom, 24);
}

TEST_F(ItemNetWeatherTest, DayZeroShowsThePartOfTheDayAndLaterDaysTheirMorning) {
  struct Case {
    // Nine o'clock falls in the morning, 15 in the afternoon and 22 in the night, which gives
    // conditions 1, 11 and 21 for day 0. Day 1 shows its morning, condition 2, at all three hours.
    int hour, dayZero;
  } cases[] = {{9, 1}, {15, 11}, {22, 21}};
  const TSkinFixture skin(WeatherSkin("ShowDays=2\r\nDay0Rect=0/0\r\nDay1Rect=30/0\r\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    // This scope lies inside the fixture's own clock and ends with each pass of the loop. The item
    // is made and painted within it, so both steps see the same hour.
    const TClockScope clock(EncodeDate(2026, 5, 20) + EncodeTime(c.hour, 0, 0, 0));
    const auto picture = PaintItem(*skin.Create<TItemWeather>("Item1", 200, 80), 200, 80);
    EXPECT_EQ(picture->GetPixel(10, 10), IconARGB(c.dayZero, 255));
    EXPECT_EQ(picture->GetPixel(40, 10), IconARGB(2, 255));
  }
}

TEST_F(ItemNetWeatherTest, TheHintOverADayIsItsSummary) {
  const TSkinFixture skin(WeatherSkin(
      "Hint=the forecast\r\nShowDays=3\r\nDay0Rect=0/0\r\nDay1Rect=30/0\r\nDay2Rect=60/0\r\n", "", "10/10/200/60"));
  auto item = skin.Create<TItemWeather>("Item1", 220, 80);
  // Painting comes first because the day rectangles take their size from the icons drawn.
  PaintItem(*item, 220, 80);
  // The item stands at 10/10, so day 2's icon, at 60/0 inside it, covers 70 to 89 across and 10 to
  // 29 down in panel coordinates. The corner 70/10 belongs to it, while 90/15 and 75/30 are just
  // outside. At 65/15 the point lies in the gap between two days and gets the item's own hint.
  struct Case {
    TPoint pt;
    std::string key;
  } cases[] = {{{75, 15}, "NetWeather2"}, {{70, 10}, "NetWeather2"}, {{10, 29}, "NetWeather0"},
               {{65, 15}, "NetWeather"},  {{90, 15}, "NetWeather"},  {{75, 30}, "NetWeather"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " at " + IntToStr(c.pt.X) + "," + IntToStr(c.pt.Y));
    std::string key, hint;
    item->GetHint(c.pt, key, hint);
    EXPECT_EQ(key, c.key);
    if (c.key == "NetWeather") {
      EXPECT_EQ(hint, "the forecast");
    } else {
      // The key ends in the day's digit, which picks the day and the date whose summary is
      // expected.
      const int day = c.key.back() - '0';
      EXPECT_EQ(hint, WeatherSummaryText(day, item->Weather, item->ItemDate + day));
      EXPECT_NE(hint, "the forecast");
    }
  }
}

// The default font puts 0 in the angle and 255 in the alpha: the text
// stands upright inside its rectangle.
TEST_F(ItemNetWeatherTest, TheDefaultFontDrawsUprightText) {
  // The icon set "none" has no pictures, so whatever is painted is text. Four wide letters in a
  // row are wider than tall when upright; turned by a large angle they would be taller or leave
  // the rectangle from 20/20 to 140/50.
  const TSkinFixture skin(WeatherSkin("Icon=none\r\nDay0Item0=WWWW\r\nDay0Item0Rect=20/20/120/30\r\n"));
  const auto picture = PaintItem(*skin.Create<TItemWeather>("Item1", 200, 80), 200, 80);
  const TRect area = PaintedArea(*picture);
  ASSERT_GE(area.Right, 0);
  EXPECT_GE(area.Left, 20);
  EXPECT_GE(area.Top, 20);
  EXPECT_LT(area.Right, 140);
  EXPECT_LT(area.Bottom, 50);
  EXPECT_GT(area.Right - area.Left, area.Bottom - area.Top);
}

TEST_F(ItemNetWeatherTest, AnIconSetNameStaysInsideTheIconFolder) {
  // With either kind of slash, "../evil" would lead to the pictures of value 60 beside the icon
  // folder. Both names fall back to the default set, as the name "Default" does.
  for (const char* name : {"../evil", "..\\evil", "Default"}) {
    SCOPED_TRACE(name);
    const TSkinFixture skin(WeatherSkin(std::string("Icon=") + name + "\r\nDay0Rect=0/0\r\n"));
    const auto picture = PaintItem(*skin.Create<TItemWeather>("Item1", 200, 80), 200, 80);
    EXPECT_EQ(picture->GetPixel(10, 10), IconARGB(1, 255));  // the default set
  }
}

TEST_F(ItemNetWeatherTest, AnItemWithoutACityShowsTheProgramsWeather) {
  const TSkinFixture skin(WeatherSkin("Day0Rect=0/0\r\n"));
  auto item = skin.Create<TItemWeather>("Item1", 200, 80);
  EXPECT_EQ(item->Weather.Days[0].hi, 20);
  // The program's weather changes after the item was made. The next paint has to take it over, so
  // the icon and the item's record both follow without a reload of the skin.
  g_WeatherInfo.Days[0].am.wType = 5;
  g_WeatherInfo.Days[0].hi = 33;
  const auto picture = PaintItem(*item, 200, 80);
  EXPECT_EQ(picture->GetPixel(10, 10), IconARGB(5, 255));
  EXPECT_EQ(item->Weather.Days[0].hi, 33);
  EXPECT_TRUE(item->Weather.CacheFile.empty());
}

// A skin that gains a city of its own shows no-data until its cache file
// delivers, never the program's weather under the other city's name.
TEST_F(ItemNetWeatherTest, AnItemWithItsOwnCityStartsFromNoData) {
  TSkinFixture skin(WeatherSkin("Day0Rect=0/0\r\n"));
  auto item = skin.Create<TItemWeather>("Item1", 200, 80);
  // Painting first makes the item hold the program's forecast, so the checks after LoadFromSkin
  // show that the record is emptied and not merely unfilled.
  PaintItem(*item, 200, 80);
  ASSERT_EQ(item->Weather.Days[0].hi, 20);

  WriteBytes(skin.IniFile(), WeatherSkin("Day0Rect=0/0\r\nisNetWeatherCitys=1\r\nNetWeatherCityName=Lhasa\r\n"));
  item->LoadFromSkin();
  EXPECT_EQ(item->Weather.City.Name, "Lhasa");
  EXPECT_EQ(item->Weather.Days[0].hi, DEF_NULLVALUE);
  EXPECT_EQ(item->Weather.Days[0].am.wType, wcNA);
  EXPECT_EQ(item->Weather.DayNums, 0);
  const auto picture = PaintItem(*item, 200, 80);
  // With DayNums at 0 day 0 is still drawn, with the picture for an unknown condition.
  EXPECT_EQ(picture->GetPixel(10, 10), IconARGB(wcNA, 255));
}

TEST_F(ItemNetWeatherTest, TheCacheFileOfAPanelOrAnItemCityLiesBesideTheSkin) {
  const std::string panelCity =
      "isCustomNetWeather=1\r\nNetWeatherCityName=Xian\r\nNetWeatherCityCode=34.3,108.9\r\n"
      "NetWeatherPlugins=OpenMeteo\r\n";
  const std::string itemCity = "isNetWeatherCitys=1\r\nNetWeatherCityName=Lhasa\r\nNetWeatherCityCode=29.6,91.1\r\n";
  struct Case {
    std::string system, section, keys;
    // An item city's file carries the section's name after the skin's, as in skinItem3.nwi, and
    // takes precedence over the panel's skin.nwi. A section name with a slash, a backslash or ".."
    // cannot be part of a file name, so that item gets no cache file and the expected name is
    // empty. Its city is kept all the same.
    std::string cacheFile, city;  // cache file name in the skin's folder
  } cases[] = {
      {panelCity, "Item3", "", "skin.nwi", "Xian"},
      {"", "Item3", itemCity, "skinItem3.nwi", "Lhasa"},
      {panelCity, "Item3", itemCity, "skinItem3.nwi", "Lhasa"},
      {"", "Item/../../x", itemCity, "", "Lhasa"},
      {panelCity, "Item\\x", itemCity, "", "Lhasa"},
      {"", "..Item", itemCity, "", "Lhasa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + " " + c.cacheFile);
    const TSkinFixture skin("[system]\r\n" + c.system + "[" + c.section + "]\r\nType=netweather\r\n" + c.keys);
    auto item = skin.Create<TItemWeather>(c.section, 200, 80);
    EXPECT_EQ(item->Weather.CacheFile, c.cacheFile.empty() ? "" : skin / c.cacheFile);
    EXPECT_EQ(item->Weather.City.Name, c.city);
    // The two flags are independent: a skin with both cities sets both, although the item's city
    // is the one used.
    EXPECT_TRUE(item->PanelCity == !c.system.empty());
    EXPECT_TRUE(item->ItemCity == !c.keys.empty());
  }
}

// A cache file of today with day 0's high and its morning's condition.
std::string CacheText(int High, int Morning) {
  // The time is the current one, so the file counts as today's. DayNums says three, but just day 0
  // has values, and the others read as no-data.
  return "[system]\r\nLastUpdate=" + FloatToStr(Now()) + "\r\nDayNums=3\r\n[Day0]\r\nhi=" + IntToStr(High) +
         "\r\nam_wType=" + ConditionName(Morning) + "\r\n";
}

// The panel's ".nwi" file is read when it changes, and not at every paint.
TEST_F(ItemNetWeatherTest, APanelCityReadsItsCacheFileWhenItChanges) {
  const TSkinFixture skin(WeatherSkin("Day0Rect=0/0\r\n", "isCustomNetWeather=1\r\nNetWeatherCityName=Xian\r\n"));
  WriteBytes(skin / "skin.nwi", CacheText(31, 7));
  auto item = skin.Create<TItemWeather>("Item1", 200, 80);
  EXPECT_TRUE(item->PanelCity);
  EXPECT_FALSE(item->ItemCity);
  EXPECT_EQ(PaintItem(*item, 200, 80)->GetPixel(10, 10), IconARGB(7, 255));
  EXPECT_EQ(item->Weather.Days[0].hi, 31);
  EXPECT_EQ(item->Weather.Days[1].hi, DEF_NULLVALUE);  // not the program's

  // The value is changed in memory and differs from the file's 31. A paint that read the file
  // again would bring 31 back.
  item->Weather.Days[0].hi = 77;  // stays while the file stays
  PaintItem(*item, 200, 80);
  EXPECT_EQ(item->Weather.Days[0].hi, 77);

  // The new text differs in length as well as in content, so the two files can be told apart even
  // if both writes get the same time. Day 0's rectangle keeps its old width until the next paint;
  // the pixel at 25/25 lies outside a 20 pixel icon and inside the 30 pixel one.
  WriteBytes(skin / "skin.nwi", CacheText(-5, kLargeIcon) + "; a longer file\r\n");
  EXPECT_EQ(item->DayRects[0].Right, 20);
  EXPECT_EQ(PaintItem(*item, 200, 80)->GetPixel(25, 25), IconARGB(kLargeIcon, 255));
  EXPECT_EQ(item->Weather.Days[0].hi, -5);
  EXPECT_EQ(item->DayRects[0].Right, 30);  // the hint's area follows the icon drawn
}

// The item's parameters are what a panel run reads; a skin value that would
// add entries of its own (here a proxy) has them refused.
TEST_F(ItemNetWeatherTest, TheRunParametersNameTheItemsCityAndAddNoEntries) {
  TempDir program;
  const std::string savedAppPath = g_AppPath;
  g_AppPath = program.Path();
  ForceDirectories(program / "Plugins/Weather");
  // An empty file is enough: the plug-in is looked up by name in this folder and not run here.
  WriteBytes(program / "Plugins/Weather/OpenMeteo.tnp", "");
  struct Case {
    std::string code;
    bool read;
  } cases[] = {{"34.3,108.9", true}, {"1;UseProxySet=1;ProxyServer=10.0.0.1", false}, {"1\tx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TSkinFixture skin(WeatherSkin("", "isCustomNetWeather=1\r\nNetWeatherCityName=Xian\r\nNetWeatherCityCode=" +
                                                c.code + "\r\nNetWeatherPlugins=OpenMeteo\r\n"));
    auto item = skin.Create<TItemWeather>("Item1", 200, 80);
    item->SkinName = "Blue";
    const std::string params = WeatherRunParams(*item);
    // The values are joined as they are, so the second code really does put further entries into
    // the string. It is the reading side that has to notice, either by failing or by listing them
    // as refused.
    EXPECT_EQ(params, "WeatherInfoFile=" + skin / "skin.nwi" + ";City=Xian;CityCode=" + c.code +
                          ";WeatherPlugins=OpenMeteo;SkinName=Blue");
    TWeatherParams read;
    std::string plugin;
    EXPECT_EQ(ReadPanelWeatherParams(params, read, plugin) && read.Refused().empty(), c.read);
    if (c.read) {
      EXPECT_EQ(read.Value("CityCode"), c.code);
      EXPECT_EQ(read.Value("WeatherInfoFile"), skin / "skin.nwi");
      EXPECT_EQ(plugin, program / "Plugins/Weather/OpenMeteo.tnp");
    }
  }
  g_AppPath = savedAppPath;
}

// The refresh reloads the program's weather and the panel's city, online
// only (offline it shows the failure balloon); the plug-ins named here do not
// exist, so no run starts.
TEST_F(ItemNetWeatherTest, TheRefreshReloadsTheWeatherAndTheCityWhileOnline) {
  TempDir program;
  const std::string savedAppPath = g_AppPath, savedDataPath = g_DataPath;
  g_AppPath = program.Path();
  g_DataPath = program / "Data/";
  ForceDirectories(g_DataPath);
  ForceDirectories(program / "proc/net");
  // Whether the machine is online is read from the route table below this folder, so the test
  // decides it by writing that file.
  win::SetProcRoot(program / "proc/");
  // The file has a high of 12 and the record in memory 20, so the value tells whether a reload
  // took place.
  WriteBytes(g_DataPath + "WeatherInfo.ini", CacheText(12, 9));
  g_WeatherInfo.City.Plugins = "NoSuchPlugin";
  TSkinFixture skin(WeatherSkin("Day0Rect=0/0\r\n"));
  auto item = skin.Create<TItemWeather>("Item1", 200, 80);
  // The skin gains its city after the item was made. PanelCity therefore stays false until a
  // refresh loads the skin again.
  WriteBytes(skin.IniFile(),
             WeatherSkin("Day0Rect=0/0\r\n", "isCustomNetWeather=1\r\nNetWeatherPlugins=NoSuchPlugin\r\n"));

  // A table with its heading and no routes means offline.
  WriteBytes(program / "proc/net/route",
             "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n");
  TRecordingBalloons balloons;
  item->RefreshFromNet();
  // Offline the refresh stops before reloading anything: the old high and the old skin settings
  // stay, and one balloon tells of the failure.
  EXPECT_EQ(g_WeatherInfo.Days[0].hi, 20);
  EXPECT_FALSE(item->PanelCity);
  ASSERT_EQ(balloons.Shown.size(), 1u);
  EXPECT_EQ(balloons.Shown[0].Text, GetLangString("rsGetNetWeatherFailed"));

  // A default route, with destination and mask zero, makes the machine count as online.
  WriteBytes(program / "proc/net/route",
             "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
             "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
  item->RefreshFromNet();
  EXPECT_EQ(g_WeatherInfo.Days[0].hi, 12);
  EXPECT_TRUE(item->PanelCity);
  EXPECT_EQ(item->Weather.CacheFile, skin / "skin.nwi");
  EXPECT_TRUE(WeatherRunsIdle());
  EXPECT_EQ(balloons.Shown.size(), 1u) << "online, the run tells";

  win::SetProcRoot("");
  g_AppPath = savedAppPath;
  g_DataPath = savedDataPath;
}

}  // namespace
