// Page 10, multi-city weather, against a local weather portal serving the
// fixture pages and a plain weather plug-in: the tabs and lists, the caches
// shown or downloaded, the refresh, the settings panel, adding and deleting
// custom cities, their plug-in runs and rows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "online/UManyWeather.h"
#include "online/uScriptWeatherThread.h"
#include "online/uWeatherGlobals.h"
#include "online/uWeatherMacros.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/HttpPeer.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "wkUnits/wkGlobals.h"

namespace {

using namespace std::chrono_literals;
using TRows = std::vector<std::vector<std::string>>;

// A custom-city plug-in: one day of weather; Get says False for the code "fail".
const char* const kCityPlugin =
    "{ custom cities }\n"
    "function Get(aParams: string): Boolean;\n"
    "var Ini: TIniFile; s: string;\n"
    "begin\n"
    "  Result := Pos('CityCode=fail', aParams) = 0;\n"
    "  s := Copy(aParams, Pos('WeatherInfoFile=', aParams) + 16, Length(aParams));\n"
    "  s := Copy(s, 1, Pos(';', s + ';') - 1);\n"
    "  Ini := TIniFile.Create(s);\n"
    "  Ini.WriteString('system', 'LastUpdate', FloatToStr(Now));\n"
    "  Ini.WriteString('system', 'Params', aParams);\n"
    "  Ini.WriteInteger('system', 'DayNums', 1);\n"
    "  Ini.WriteInteger('Day0', 'hi', 12);\n"
    "  Ini.WriteInteger('Day0', 'low', 3);\n"
    "  Ini.WriteString('Day0', 'am_Desc', 'Cloudy');\n"
    "  Ini.WriteString('Day0', 'pm_Desc', 'Cloudy');\n"
    "  Ini.WriteString('Day0', 'am_Wind_Direction', 'N');\n"
    "  Ini.WriteString('Day0', 'pm_Wind_Direction', 'N');\n"
    "  Ini.WriteString('Day0', 'am_Wind_Level', '3');\n"
    "  Ini.WriteString('Day0', 'pm_Wind_Level', '3');\n"
    "  Ini.Free;\n"
    "end;\n"
    "begin\n"
    "end.\n";

// The program's folders with two plug-ins and a city-code table, the
// portal, a stopped clock on 2024-05-20, a signed-in user.
class ManyWeatherPageTest : public testing::Test {
 protected:
  // The form member is already built when this runs, so these paths and files reach the page
  // through its later showings, not through its construction. The resets come first, since the
  // settings that follow would be lost if they ran afterwards.
  void SetUp() override {
    ResetPubLibVariables();
    ResetSettingVariables();
    g_AppPath = dir.Path();
    g_DataPath = dir / "Data/";
    g_ManyWeatherPath = g_DataPath + "ManyWeather/";
    g_IniFile = dir / "Tandrel.ini";
    ForceDirectories(g_ManyWeatherPath);
    ForceDirectories(dir / "Plugins/Weather");
    ForceDirectories(dir / "Lang/English");
    WriteBytes(g_IniFile, "[system]\r\nUseProxySet=0\r\n");
    // Both plug-ins run the same script and differ in their INI files: CityTest has a caption and
    // a code type, Other has neither. The tests can therefore tell a caption from the bare name
    // that stands in for it.
    WriteBytes(dir / "Plugins/Weather/CityTest.tnp", kCityPlugin);
    WriteBytes(dir / "Plugins/Weather/CityTest.ini", "[system]\r\nCaption=Test Source\r\nCodeType=Station\r\n");
    WriteBytes(dir / "Plugins/Weather/Other.tnp", kCityPlugin);
    WriteBytes(dir / "Plugins/Weather/Other.ini", "[system]\r\nAuthor=x\r\n");
    // 成都 is given the code "fail", which makes the script return False. 广州 is left out on purpose,
    // so that a test can read a city without a code.
    WriteBytes(dir / "Lang/English/WeatherCityCode.ini", "[stations]\r\n北京=54511\r\n上海=58367\r\n成都=fail\r\n");
    InstallClock(&clock);
    portal.Page("/china/index.html", ReadBytes(TestDataFile("weather/ManyChina.html")));
    portal.Page("/world/index.html", ReadBytes(TestDataFile("weather/ManyWorld.html")));
    portal.Start();
    // The address is taken from the portal after it has started, and the downloads then ask this
    // portal for "/china/index.html" and "/world/index.html".
    g_ManyWeatherPortalURL = portal.Url("");
    g_IsLogin = true;
    form.resize(900, 600);
  }
  // Both waits come first, while the form, the portal and the temporary folder still exist. A
  // plug-in run or download that outlived the test would work on members being destroyed and on
  // paths already put back.
  void TearDown() override {
    EXPECT_TRUE(vcl::WaitUntil(WeatherRunsIdle, 10s));
    EXPECT_TRUE(vcl::WaitUntil(ManyWeatherDownloadsIdle, 10s));
    form.hide();
    // The installed clock is a member of this fixture, so its pointer has to be withdrawn before
    // the fixture goes away.
    InstallClock(nullptr);
    ResetPubLibVariables();
    ResetSettingVariables();
    // The saved values are put back after the two resets, which could otherwise overwrite them.
    // The indexes follow the order in which saved_ is filled.
    g_ManyWeatherPath = saved_[0];
    g_IniFile = saved_[1];
    g_ManyWeatherPortalURL = saved_[2];
    g_AppPath = saved_[3];
  }

  // Returns the texts of a list row by row, in the list's own order. Column 0 is left out: it has
  // zero width in all three lists, so a row here begins with the city name.
  static TRows Rows(const vcl::TListView* List) {
    TRows rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 1; c < List->columnCount(); ++c) row.push_back(FromQ(List->topLevelItem(i)->text(c)));
    }
    return rows;
  }
  static std::vector<std::string> Lines(const QListWidget* List) {
    std::vector<std::string> lines;
    for (int i = 0; i < List->count(); ++i) lines.push_back(FromQ(List->item(i)->text()));
    return lines;
  }
  // Counts the requests whose target equals Path exactly; the comparison adds 1 or 0 for each
  // logged request. Wait for the downloads to end before relying on a count of zero.
  size_t Requests(const std::string& Path) const {
    size_t n = 0;
    for (const auto& request : portal.Requests()) n += request.Target == Path;
    return n;
  }
  // Writes a cache with a single city. Day decides whether the page shows it: under the stopped
  // clock "2024-05-20" is today and anything earlier is old. The wind is written for each kind of
  // cache, though the world list has no column for it.
  static void CacheFile(const std::string& File, const std::string& Day, const std::string& City) {
    WriteBytes(File, "[system]\r\nLastUpdate=" + Day + "\r\n[" + City +
                         "]\r\ndesc=晴\r\nlow=1℃\r\nhigh=9℃\r\nwind=微风\r\n");
  }
  // The custom tab shown with Cities in the settings.
  void ShowCustomTab(const std::string& Cities) {
    // The cities must be in the settings before the tab is shown, because the tab reads them at
    // its first showing and not again.
    win::TIniFile(g_IniFile).WriteString("system", "ManyWeatherCitys", Cities);
    form.SelectPage(10);
    form.RzPManyWeather->setCurrentIndex(2);
  }
  // False means that the downloads were still busy after ten seconds, so callers assert it before
  // they look at lists or requests.
  bool Downloaded() { return vcl::WaitUntil(ManyWeatherDownloadsIdle, 10s); }

  // Members are destroyed in reverse order: the form goes before the portal it downloads from, and
  // the folder holding the files goes last.
  TempDir dir;
  // Dates count in days, so 10.0 / 24 adds ten hours and the clock stands at 10:00.
  TFakeClock clock{EncodeDate(2024, 5, 20) + 10.0 / 24};
  THttpPeer portal;
  PagedFrmMain form;
  BoxAnswerer boxes{QMessageBox::AcceptRole};
  // With no proxy named in the environment, the downloads go straight to the local portal.
  ScopedEnv httpProxy_{"http_proxy", nullptr}, allProxy_{"all_proxy", nullptr};

 private:
  // Filled while the fixture is constructed, which is before SetUp changes these globals.
  const std::string saved_[4] = {g_ManyWeatherPath, g_IniFile, g_ManyWeatherPortalURL, g_AppPath};
};

// The tab order does not follow the numbers in the widget names: index 0 is the world list, 1 the
// Chinese cities and 2 the custom cities. The other tests here choose tabs by these indexes.
TEST_F(ManyWeatherPageTest, ThePageHoldsThreeTabsWithTheirListsAndTheRefreshMenu) {
  ASSERT_EQ(form.RzPManyWeather->count(), 3);
  EXPECT_EQ(form.RzPManyWeather->widget(0), form.RzTManyWeather2);
  EXPECT_EQ(form.RzPManyWeather->widget(1), form.RzTManyWeather1);
  EXPECT_EQ(form.RzPManyWeather->widget(2), form.RzTManyWeather3);
  EXPECT_TRUE(form.RzTManyWeather2->isAncestorOf(form.lvManyWorld));
  EXPECT_TRUE(form.RzTManyWeather1->isAncestorOf(form.lvManyChina));
  EXPECT_TRUE(form.RzTManyWeather3->isAncestorOf(form.lvDIYCityWeather));
  const struct {
    vcl::TListView* list;
    std::vector<int> widths;
  } lists[] = {
      {form.lvManyWorld, {0, 97, 121, 77, 77}},
      {form.lvManyChina, {0, 67, 101, 70, 70, 81}},
      {form.lvDIYCityWeather, {0, 77, 121, 77, 77, 77}},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.list->objectName().toStdString());
    // Asserted rather than expected, because the loop below indexes both the columns and the
    // widths by the same count.
    ASSERT_EQ(l.list->columnCount(), static_cast<int>(l.widths.size()));
    for (size_t c = 0; c < l.widths.size(); ++c) EXPECT_EQ(l.list->columnWidth(static_cast<int>(c)), l.widths[c]);
    EXPECT_EQ(l.list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(l.list->selectionBehavior(), QAbstractItemView::SelectRows);
  }
  EXPECT_EQ(form.pmManyWeather->actions(), QList<QAction*>{form.actRManyCityweather});
  // The two downloaded lists ask for a custom context menu. The custom list keeps the default
  // policy, in line with the refresh doing nothing on that tab.
  for (auto* list : {form.lvManyWorld, form.lvManyChina}) EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(form.lvDIYCityWeather->contextMenuPolicy(), Qt::DefaultContextMenu);
  // isHidden reports the panel's own state. isVisible would also be false for as long as the
  // window itself is not shown, and would prove nothing.
  EXPECT_TRUE(form.Panel2->isHidden());
  EXPECT_TRUE(form.Panel2->isAncestorOf(form.litManyCityDIY));
  EXPECT_TRUE(form.Panel2->isAncestorOf(form.cbbNetWeatherServer));
}

TEST_F(ManyWeatherPageTest, ThePageShowsTodaysCacheAtOnceAndDownloadsAnOlderOneOrOnRefresh) {
  // The two caches differ in age on purpose: the world's is from today and must be shown without a
  // download, while China's is a day old and must be fetched anew.
  CacheFile(ManyCityCacheFile(false), "2024-05-20", "东京");
  CacheFile(ManyCityCacheFile(true), "2024-05-19", "北京");
  // Leaves the custom tab current before the page is chosen, so that index 0 afterwards shows that
  // choosing the page moved it back.
  form.RzPManyWeather->setCurrentIndex(2);
  form.SelectPage(10);
  EXPECT_EQ(form.RzPManyWeather->currentIndex(), 0) << "the page opens on the world cities";
  EXPECT_EQ(Rows(form.lvManyWorld), (TRows{{"东京", "晴", "1℃", "9℃"}}));
  // Waiting before counting gives a wrongly started download time to reach the portal, so the zero
  // below means that none was started.
  ASSERT_TRUE(Downloaded());
  EXPECT_EQ(Requests("/world/index.html"), 0u);

  // The Chinese cities: yesterday's cache is not shown, the download is.
  form.RzPManyWeather->setCurrentIndex(1);
  // Read before the wait, so the list shows what the tab does on its own: an outdated cache leaves
  // it empty until the download delivers.
  EXPECT_TRUE(Rows(form.lvManyChina).empty());
  ASSERT_TRUE(Downloaded());
  EXPECT_EQ(Requests("/china/index.html"), 1u);
  const TRows china = Rows(form.lvManyChina);
  ASSERT_EQ(china.size(), 12u);
  EXPECT_EQ(china[0], (std::vector<std::string>{"北京", "多云", "3℃", "12℃", "北风3-4级"}));

  // The refresh downloads the shown list even when its cache is today's.
  form.RzPManyWeather->setCurrentIndex(0);
  form.actRManyCityweather->trigger();
  ASSERT_TRUE(Downloaded());
  EXPECT_EQ(Requests("/world/index.html"), 1u);
  // The single row from the cache is replaced by the eleven of the downloaded page, not added to
  // them.
  EXPECT_EQ(Rows(form.lvManyWorld).size(), 11u);
  form.RzPManyWeather->setCurrentIndex(2);
  form.actRManyCityweather->trigger();
  // Checked without waiting: had the refresh started a download here, it would still be under way.
  EXPECT_TRUE(ManyWeatherDownloadsIdle()) << "nothing on the custom tab";
  // One request for China and one for the world make two, so neither the tab changes nor the last
  // refresh asked again.
  EXPECT_EQ(portal.Requests().size(), 2u);
}

// The sign at the end of the button's text must follow the panel's state: "+" while it is hidden
// and "-" while it is open.
TEST_F(ManyWeatherPageTest, TheSettingsButtonShowsAndHidesItsPanel) {
  EXPECT_EQ(FromQ(form.bitManyCityDIY->text()), "Custom Settings +");
  form.bitManyCityDIY->click();
  EXPECT_FALSE(form.Panel2->isHidden());
  EXPECT_EQ(FromQ(form.bitManyCityDIY->text()), "Custom Settings -");
  form.bitManyCityDIY->click();
  EXPECT_TRUE(form.Panel2->isHidden());
  EXPECT_EQ(FromQ(form.bitManyCityDIY->text()), "Custom Settings +");
}

// Refusals come in two kinds. A full list, a listed name or a blank is ignored silently, while a
// name that would break a file path, the comma-separated setting or the ';'-separated plug-in
// parameters brings a warning. The limit is five: with four listed "e" is still added, with five
// "f" is not. Names are compared whole and without regard to case, so 北京西 does not block 北京, but
// "Paris" blocks "PARIS".
TEST_F(ManyWeatherPageTest, ACustomCityIsAddedUnlessFiveAreListedItIsListedOrCannotNameAFile) {
  const struct {
    const char* name;
    std::vector<std::string> listed;
    std::string typed;
    std::vector<std::string> after;
    bool warned;
  } cases[] = {
      {"北京 while 北京西 is listed", {"北京西"}, "北京", {"北京西", "北京"}, false},
      {"a listed name", {"北京", "上海"}, "北京", {"北京", "上海"}, false},
      {"a listed name in other letter case", {"Paris"}, "PARIS", {"Paris"}, false},
      {"five listed", {"a", "b", "c", "d", "e"}, "f", {"a", "b", "c", "d", "e"}, false},
      {"four listed", {"a", "b", "c", "d"}, "e", {"a", "b", "c", "d", "e"}, false},
      {"blank", {}, "  ", {}, false},
      {"a path", {}, "../x", {}, true},
      {"a list separator", {"a"}, "b,c", {"a"}, true},
      {"a parameter separator", {}, "x;SkinName=y", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own list; cities left over from the case before would count
    // towards the five.
    form.litManyCityDIY->clear();
    for (const std::string& city : c.listed) form.litManyCityDIY->addItem(ToQ(city));
    form.edtAddCity->setText(ToQ(c.typed));
    // The answerer counts across all cases, so the number before the click is taken off to get
    // this case's boxes.
    const int shown = boxes.count;
    form.spbAddManyCityDIY->click();
    EXPECT_EQ(Lines(form.litManyCityDIY), c.after);
    // An assertion, because the next step reads the last box text, and there is none if no warning
    // has been shown yet.
    ASSERT_EQ(boxes.count - shown, c.warned ? 1 : 0);
    if (c.warned) {
      EXPECT_NE(boxes.texts.back().find(GbkToUtf8(c.typed)), std::string::npos) << boxes.texts.back();
    }
  }
  // Enter in the edit adds too.
  form.litManyCityDIY->clear();
  form.edtAddCity->setText(QStringLiteral("Rome"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers the key straight to the edit and returns when it is handled, so the test
  // needs no focus and can check the list at once.
  QApplication::sendEvent(form.edtAddCity, &enter);
  EXPECT_EQ(Lines(form.litManyCityDIY), std::vector<std::string>{"Rome"});
}

TEST_F(ManyWeatherPageTest, DeleteRemovesTheSelectedCityOnly) {
  for (const char* city : {"a", "b", "c"}) form.litManyCityDIY->addItem(QLatin1String(city));
  form.spbDelManyCityDIY->click();
  EXPECT_EQ(Lines(form.litManyCityDIY), (std::vector<std::string>{"a", "b", "c"})) << "none selected";
  // Row 1 is "b". Its neighbours on both sides must stay, and in their order.
  form.litManyCityDIY->setCurrentRow(1);
  form.spbDelManyCityDIY->click();
  EXPECT_EQ(Lines(form.litManyCityDIY), (std::vector<std::string>{"a", "c"}));
}

// The stored index is used when it names a listed plug-in. With two plug-ins, both a missing index
// and the 7 beyond the end give index 1.
TEST_F(ManyWeatherPageTest, TheCustomTabsFirstShowingReadsTheCitiesThePluginsAndTheCache) {
  const struct {
    const char* index;  // nullptr: none stored
    int chosen;
    const char* plugin;
  } cases[] = {{"0", 0, "CityTest"}, {nullptr, 1, "Other"}, {"7", 1, "Other"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index ? c.index : "none");
    // The cities and the plug-in choice are read once per window, so each case needs a window of
    // its own.
    PagedFrmMain page;
    std::string settings = "[system]\r\nUseProxySet=0\r\nManyWeatherCitys=北京,上海\r\n";
    if (c.index) settings += std::string("ManyWeatherCitysIndex=") + c.index + "\r\n";
    WriteBytes(g_IniFile, settings);
    // Only 上海 has cached weather although two cities are listed, so the single row below shows
    // that the rows come from the cache and not from the city list.
    CacheFile(DIYCityCacheFile(), "2024-05-20", "上海");
    page.SelectPage(10);
    page.RzPManyWeather->setCurrentIndex(2);
    EXPECT_EQ(Lines(page.litManyCityDIY), (std::vector<std::string>{"北京", "上海"}));
    ASSERT_EQ(page.cbbNetWeatherServer->count(), 2);
    EXPECT_EQ(FromQ(page.cbbNetWeatherServer->itemText(0)), "Test Source");
    EXPECT_EQ(FromQ(page.cbbNetWeatherServer->itemText(1)), "Other");
    EXPECT_EQ(page.cbbNetWeatherServer->currentIndex(), c.chosen);
    EXPECT_EQ(page.DIYCityPlugin.Name, c.plugin);
    EXPECT_EQ(Rows(page.lvDIYCityWeather), (TRows{{"上海", "晴", "1℃", "9℃", "微风"}}));
    // A later choice is read at once; a later showing reads only the cache.
    page.cbbNetWeatherServer->setCurrentIndex(0);
    // "Station" stands in CityTest.ini alone, so in the cases that began with Other it proves that
    // the new choice's INI file was read.
    EXPECT_EQ(page.DIYCityPlugin.CodeType, "Station");
    // The settings now name a different city. If the second showing read them again, the list
    // would hold "x" instead of the two cities.
    WriteBytes(g_IniFile, "[system]\r\nManyWeatherCitys=x\r\n");
    page.RzPManyWeather->setCurrentIndex(0);
    page.RzPManyWeather->setCurrentIndex(2);
    EXPECT_EQ(Lines(page.litManyCityDIY), (std::vector<std::string>{"北京", "上海"}));
    // No world cache is written in this test, so showing that tab starts a download, which has to
    // end before this window goes out of scope.
    EXPECT_TRUE(vcl::WaitUntil(ManyWeatherDownloadsIdle, 10s));
  }
}

// The three cities cover the three outcomes: 北京 has a code in the table, 广州 has none, and 成都 has
// the code for which the script returns False.
TEST_F(ManyWeatherPageTest, ReadingThreeCustomCitiesRunsThreeAndAFailedOneShowsOnlyItsName) {
  win::TIniFile(g_IniFile).WriteInteger("system", "ManyWeatherCitysIndex", 0);
  // A city that is not in the list, so the test can see that reading replaces both the rows and
  // the contents of the old cache.
  CacheFile(DIYCityCacheFile(), "2024-05-20", "旧城");
  ShowCustomTab("北京,广州,成都");
  ASSERT_EQ(form.DIYCityPlugin.Name, "CityTest");
  form.BtnDIYWeather->click();
  // Rows arrive as the runs finish, so the wait asks for all three and for the runs to be over. A
  // cached row still standing would make the count wrong.
  ASSERT_TRUE(vcl::WaitUntil([&] { return form.lvDIYCityWeather->topLevelItemCount() == 3 && WeatherRunsIdle(); }, 10s));
  TRows rows = Rows(form.lvDIYCityWeather);
  // The runs may end in any order. Sorting goes by bytes, and the texts are GBK: 北, 成 and 广 begin
  // with B1, B3 and B9, which gives the order expected below. UTF-8 would put 成都 last.
  std::sort(rows.begin(), rows.end());
  const std::string wind = TranslateWind("N", "3");
  // The script writes weather for 成都 as well before it returns False. The empty cells therefore
  // show that the returned result decides, not what the file holds.
  EXPECT_EQ(rows, (TRows{{"北京", "Cloudy", "3℃", "12℃", wind},
                         {"成都", "", "", "", ""},
                         {"广州", "Cloudy", "3℃", "12℃", wind}}));
  // The cities' own caches, a code of "123" for the one without a code.
  EXPECT_NE(win::GetPrivateProfileString("system", "Params", "", g_ManyWeatherPath + "北京.ini").find("CityCode=54511"),
            std::string::npos);
  // The script stores its whole parameter string under Params, which lets the test read back the
  // code the run was given.
  EXPECT_NE(win::GetPrivateProfileString("system", "Params", "", g_ManyWeatherPath + "广州.ini").find("CityCode=123"),
            std::string::npos);
  // The custom cache holds the cities that delivered, from today.
  const win::TIniFile cache(DIYCityCacheFile());
  TStringList sections;
  cache.ReadSections(sections);
  std::vector<std::string> names;
  for (int i = 0; i < sections.Count(); ++i) names.push_back(sections[i]);
  std::sort(names.begin(), names.end());
  // 旧城 is gone and 成都 was not stored, although it has a row in the list.
  EXPECT_EQ(names, (std::vector<std::string>{"system", "北京", "广州"}));
  EXPECT_EQ(cache.ReadString("system", "LastUpdate", ""), "2024-05-20");
  EXPECT_EQ(cache.ReadString("北京", "high", ""), "12℃");
  // The read saved the cities and the plug-in choice.
  const win::TIniFile settings(g_IniFile);
  EXPECT_EQ(settings.ReadString("system", "ManyWeatherCitys", ""), "北京,广州,成都");
  EXPECT_EQ(settings.ReadInteger("system", "ManyWeatherCitysIndex", -1), 0);
  EXPECT_TRUE(form.BtnDIYWeather->isEnabled());
}

TEST_F(ManyWeatherPageTest, ACustomCityThatCannotNameAFileIsNotRunAndOnlyTheListsOwnRunsMakeRows) {
  win::TIniFile(g_IniFile).WriteInteger("system", "ManyWeatherCitysIndex", 0);
  // The path and the city would suit the custom list, but the list has no cities yet, so no row
  // may appear.
  form.AddDIYCityWeatherRow("WeatherInfoFile=" + g_ManyWeatherPath + "北京.ini;City=北京", false);
  EXPECT_EQ(form.lvDIYCityWeather->topLevelItemCount(), 0) << "before the custom tab was shown";
  // A hand-edited list: the second city would name a file elsewhere.
  ShowCustomTab("北京,../../x");
  form.BtnDIYWeather->click();
  // The wait accepts one row or more, so that a wrong second row is not mistaken for a timeout;
  // the exact count is checked once the runs are idle.
  ASSERT_TRUE(vcl::WaitUntil([&] { return form.lvDIYCityWeather->topLevelItemCount() >= 1 && WeatherRunsIdle(); }, 10s));
  EXPECT_EQ(Rows(form.lvDIYCityWeather).size(), 1u);
  // From Data/ManyWeather/, "../../x.ini" leads to the temporary folder itself. The next line also
  // covers the folder one level up.
  EXPECT_FALSE(FileExists(dir / "x.ini"));
  EXPECT_FALSE(FileExists(g_DataPath + "x.ini"));
  // Another panel's run for a listed city, and a run of a city not listed.
  for (const std::string& params : {"WeatherInfoFile=" + g_DataPath + "北京.ini;City=北京",
                                    "WeatherInfoFile=" + g_ManyWeatherPath + "上海.ini;City=上海"})
    form.AddDIYCityWeatherRow(params, false);
  // The first call fails on the folder, which is Data/ and not ManyWeather/; the second has the
  // right folder but a city missing from the list. Both conditions must hold for a row.
  EXPECT_EQ(Rows(form.lvDIYCityWeather).size(), 1u);
  // The right folder and a listed city add a row even though 北京 already has one: the call appends
  // and does not replace.
  form.AddDIYCityWeatherRow("WeatherInfoFile=" + g_ManyWeatherPath + "北京.ini;City=北京", false);
  EXPECT_EQ(Rows(form.lvDIYCityWeather).size(), 2u);
}

}  // namespace
