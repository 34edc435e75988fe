// The settings loader on fixture settings files, in a program folder of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/RowListView.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Profile.h"
#include "shell/FormMain.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/LanguageFixture.h"
#include "tests/TestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"

namespace {

// A program folder with its settings file; every variable starts afresh.
class MainSettingsTest : public testing::Test {
 protected:
  // Some tests call this again for each case of a loop: the variables are reset first and the
  // folders are set afterwards, so that every path still points into the same dir. Files that an
  // earlier case wrote stay there. The folder paths end in a slash because the tests append bare
  // file names to them.
  void SetUp() override {
    ResetPubLibVariables();
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    g_DataPath = dir / "Data/";
    g_SkinsPath = dir / "skins/";
    g_ResPath = dir / "Res/";
    // The loader falls back on the system language, so the locale is pinned here; otherwise the
    // language chosen would depend on the machine that runs the tests.
    setenv("LANG", "en_US.UTF-8", 1);
  }
  // LoadSettings leaves a weather hook behind in g_ShellHooks that outlives the window, so the
  // hooks are emptied here as well as the variables.
  void TearDown() override {
    g_ShellHooks = {};
    ResetPubLibVariables();
  }

  // Runs one start of the program: write the settings, build the window, load. An empty string
  // writes no file, so a settings file already in the folder would be read again; tests that need
  // none after an earlier case must delete it. The window is gone when this returns.
  void Load(const std::string& settings) {
    if (!settings.empty()) WriteBytes(g_IniFile, settings);
    TFrmMain form;
    form.LoadSettings();
    // The tray icon and the timer belong to the window, so their state is copied into the fixture
    // before the window is destroyed. Global variables can be checked after the return.
    trayVisible = form.CoolTrayIcon->Visible();
    // Taken while the window still lives, so it tells what loading alone did to the file, apart
    // from anything its destruction does.
    settingsFileAfterLoad = FileExists(g_IniFile);
    weatherDelayEnabled = form.tmrWeatherStartDelay->Enabled();
    weatherDelayInterval = form.tmrWeatherStartDelay->Interval();
    loadedAccount = {g_NickName, g_Password};  // the window's destruction clears them
  }

  // Must stay above machine, whose initializer uses it: members are built in the order of their
  // declaration and destroyed in reverse, so the folder also outlasts machine.
  TempDir dir;
  TOfflineMachine machine{dir / "proc/"};
  bool trayVisible = false;
  bool settingsFileAfterLoad = false;
  bool weatherDelayEnabled = false;
  int weatherDelayInterval = 0;
  std::pair<std::string, std::string> loadedAccount;
};

TEST_F(MainSettingsTest, NoSettingsFileGivesTheDefaults) {
  Load("");
  EXPECT_TRUE(trayVisible);
  EXPECT_EQ(TrayIconIndex, 0);
  // The key code is in the low byte and the modifiers above it: 49231 is 0xC04F, that is 0x4000
  // for Ctrl, 0x8000 for Alt and 0x4F for O.
  EXPECT_EQ(PlayVoiceTimeHotKey, 49231);  // Ctrl+Alt+O
  EXPECT_EQ(OpenMainformHotKey, 49222);   // Ctrl+Alt+F
  EXPECT_TRUE(ifAdjustDateTime);
  EXPECT_EQ(AutoRefreshNetWeatherTimes, 0);
  EXPECT_FALSE(ifAutoOpenMainForm);
  EXPECT_EQ(FrmManage_Width, 505);
  EXPECT_EQ(FrmManage_Height, 606);
  // Periods are held in seconds, so the default here is one hour and the next one three.
  EXPECT_EQ(AutoClearPhyEMSValues, 3600);
  EXPECT_EQ(AutoRefreshAllSkinsValues, 3 * 3600);
  EXPECT_EQ(NetWeatherCodeType, "weathertekoni");
  EXPECT_EQ(NetWeatherPlugins, "OpenMeteo");
  EXPECT_DOUBLE_EQ(ReportsTimeRangeHigh, 0.99998842592322);
  EXPECT_EQ(vcl::Application().HintPause, 1000);
  EXPECT_EQ(vcl::Application().HintHidePause, 10000);
  EXPECT_EQ(PlayVoiceTimePath, g_ResPath + "Sounds/VoiceTime/");
  // With no TrayHint.txt in the data folder the built-in text is used; an empty file would give an
  // empty hint instead.
  EXPECT_EQ(g_TrayHintTemplate, BuiltInTrayHint);
  EXPECT_FALSE(settingsFileAfterLoad) << "loading writes nothing";
}

TEST_F(MainSettingsTest, FixtureFilesGiveTheirValuesWithTheLoadersCorrections) {
  struct Case {
    std::string name, settings;
    // The checks capture nothing: they read global variables only, because the window no longer
    // exists when they run.
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"sizes below 100", "[system]\r\nFrmManage_Width=50\r\nFrmManage_Height=99\r\n",
       [] {
         // Both numbers are under 100, so each is replaced by its default, not raised to 100. The
         // next case shows that 100 itself is accepted.
         EXPECT_EQ(FrmManage_Width, 505);
         EXPECT_EQ(FrmManage_Height, 606);
       }},
      {"sizes of 100 stay", "[system]\r\nFrmManage_Width=100\r\nFrmManage_Height=700\r\n",
       [] {
         EXPECT_EQ(FrmManage_Width, 100);
         EXPECT_EQ(FrmManage_Height, 700);
       }},
      {"16-bit keys keep their low 16 bits",
       "[system]\r\nPlayVoiceTimeHotKey=65541\r\nAlphaBlendValue=-1\r\nStartWeekdays=$10002\r\nZoomSize=300\r\n",
       [] {
         // 65541 is 65536 + 5, and only the 5 is left in 16 bits.
         EXPECT_EQ(PlayVoiceTimeHotKey, 5);
         // In 16 bits -1 has every bit set, which reads as 65535 without a sign.
         EXPECT_EQ(AlphaBlendValue, 65535);
         // The dollar sign marks a hexadecimal number: $10002 is 65538, whose low 16 bits are 2.
         EXPECT_EQ(StartWeekdays, 2);
         EXPECT_EQ(ZoomSize, 300);
       }},
      {"weather code types", "[System]\r\nNetWeatherCodeType=QQ\r\n",
       [] { EXPECT_EQ(NetWeatherCodeType, "weathertekoni"); }},
      {"WeatherCom stays", "[System]\r\nnetweathercodetype=WeatherCom\r\n",
       [] { EXPECT_EQ(NetWeatherCodeType, "WeatherCom"); }},
      {"hint pauses off", "[system]\r\nHintPause=0\r\nHintPauseValue=3000\r\nHintHidePause=0\r\n",
       [] {
         // With the switch at 0 the stored 3000 is ignored and the pause is 500; the hide pause
         // likewise becomes 2500.
         EXPECT_EQ(vcl::Application().HintPause, 500);
         EXPECT_EQ(vcl::Application().HintHidePause, 2500);
       }},
      {"hint pauses on", "[system]\r\nHintPauseValue=0\r\nHintHidePauseValue=4000\r\n",
       [] {
         // The switches are missing from this file and count as on, so the values are taken as
         // they stand. A pause of 0 is a real value here and does not bring back the default of
         // 1000.
         EXPECT_EQ(vcl::Application().HintPause, 0);
         EXPECT_EQ(vcl::Application().HintHidePause, 4000);
       }},
      {"periods in hours are held in seconds",
       "[system]\r\nAutoRefreshNetWeatherTimes=6\r\nAutoClearPhyEMSValues=2\r\nAutoRefreshAllSkinsValues=0\r\n",
       [] {
         // The file holds hours: 6 becomes 21600 seconds and 2 becomes 7200, while 0 stays 0 and
         // does not turn into the default.
         EXPECT_EQ(AutoRefreshNetWeatherTimes, 6 * 3600);
         EXPECT_EQ(AutoClearPhyEMSValues, 2 * 3600);
         EXPECT_EQ(AutoRefreshAllSkinsValues, 0);
       }},
      {"unreadable numbers give the defaults", "[system]\r\nShowHolidayDays=many\r\nTrayIconIndex=99\r\n",
       [] {
         // A text that is no number gives the default, 7, rather than 0.
         EXPECT_EQ(ShowHolidayDays, 7);
         EXPECT_EQ(TrayIconIndex, 0) << "no tray picture list yet: every index is picture 0";
       }},
      {"tray icon hidden", "[system]\r\nShowTrayIcon=0\r\n", [] { EXPECT_FALSE(ShowTrayIcon); }},
      {"a voice folder that does not exist", "[system]\r\nPlayVoiceTimePath=/no/such/folder/\r\n",
       [] { EXPECT_EQ(PlayVoiceTimePath, g_ResPath + "Sounds/VoiceTime/"); }},
      {"automatic log-in", "[login]\r\nIsAutoLogin=1\r\n", [] { EXPECT_TRUE(g_AutoLogin); }},
      {"time range", "[system]\r\nReportsTimeRangeLow=0.25\r\nReportsTimeRangeHigh=0.75\r\n",
       [] {
         EXPECT_DOUBLE_EQ(ReportsTimeRangeLow, 0.25);
         EXPECT_DOUBLE_EQ(ReportsTimeRangeHigh, 0.75);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetPubLibVariables();
    // Sets the folder paths again after the reset. No case has empty settings, so each one
    // replaces the settings file of the case before.
    SetUp();
    Load(c.settings);
    c.check();
  }
}

TEST_F(MainSettingsTest, AnExistingVoiceFolderIsKept) {
  ForceDirectories(dir / "voices");
  // The slash binds tighter than the plus signs, so the folder's path is built first and then
  // joined into the line. The folder has to exist before the load, or the loader would put its own
  // voice folder in its place.
  Load("[system]\r\nPlayVoiceTimePath=" + dir / "voices/" + "\r\n");
  EXPECT_EQ(PlayVoiceTimePath, dir / "voices/");
}

TEST_F(MainSettingsTest, TrayHintTemplateComesFromTheDataFolderWithoutItsFinalLineBreak) {
  struct Case {
    std::string file, expected;
  };
  // Just one break at the very end is dropped, be it CR LF or a single LF: the first text keeps
  // the break between its two lines. The empty file must give an empty template, not the built-in
  // one.
  for (const Case& c : std::vector<Case>{{"<#Year>\r\n<#Day>\r\n", "<#Year>\r\n<#Day>"},
                                         {"ab", "ab"},
                                         {"", ""},
                                         {"no break at the end", "no break at the end"},
                                         {"line\n", "line"},
                                         {"天气", "天气"}}) {
    SCOPED_TRACE(c.file);
    ForceDirectories(g_DataPath);
    WriteBytes(g_DataPath + "TrayHint.txt", c.file);
    Load("");
    EXPECT_EQ(g_TrayHintTemplate, c.expected);
  }
}

TEST_F(MainSettingsTest, FirstStartCopiesNeverOverwrite) {
  ForceDirectories(dir / "Lang/English");
  ForceDirectories(g_ResPath);
  // No language is set in the file, so the LANG of SetUp leads to English, and the holidays are
  // taken from that folder. The radio and TV lists come from the resources.
  WriteBytes(dir / "Lang/English/Holidays.dat", "english holidays");
  WriteBytes(g_ResPath + "radio.ini", "radio from resources");
  WriteBytes(g_ResPath + "netTV.ini", "tv from resources");
  ForceDirectories(g_DataPath);
  // This target exists before the first load, with other contents than its source, so an overwrite
  // would show.
  WriteBytes(g_DataPath + "netTV.ini", "the user's own");
  Load("");
  EXPECT_EQ(ReadBytes(g_DataPath + "Holidays.dat"), "english holidays");
  EXPECT_EQ(ReadBytes(g_DataPath + "radio.ini"), "radio from resources");
  EXPECT_EQ(ReadBytes(g_DataPath + "netTV.ini"), "the user's own");
  EXPECT_FALSE(FileExists(g_DataPath + "TVProgram.dat")) << "no source, no copy";

  // The source still holds the old text, so this second start would bring it back if the copy were
  // made without looking for the target.
  WriteBytes(g_DataPath + "Holidays.dat", "edited by the user");
  Load("");
  EXPECT_EQ(ReadBytes(g_DataPath + "Holidays.dat"), "edited by the user");
}

TEST_F(MainSettingsTest, HolidaysComeFromTheLanguageFolderWhenItHasThem) {
  for (const char* lang : {"English", "Chinese"}) ForceDirectories(dir / "Lang/" + lang);
  // Both languages have a holiday file with different contents, so the copy tells which folder it
  // was taken from.
  WriteBytes(dir / "Lang/English/Holidays.dat", "english");
  WriteBytes(dir / "Lang/Chinese/Holidays.dat", "chinese");
  WriteBytes(dir / "Lang/Chinese/language.ini", "[TFrmMain]\r\n");
  Load("[system]\r\nlanguageFile=Chinese\r\n");
  // The name is held in small letters, whatever letters the settings use.
  EXPECT_EQ(g_LangName, "chinese");
  EXPECT_EQ(ReadBytes(g_DataPath + "Holidays.dat"), "chinese");
}

TEST_F(MainSettingsTest, TheHolidayListsAreLoadedFromTheDataFolder) {
  ForceDirectories(g_DataPath);
  // One entry for each way through the loader: the first goes to the solar list, the second has
  // isLunar=1 and goes to the lunar list, and the third is switched off and goes to neither. Their
  // lines are kept whole.
  WriteBytes(g_DataPath + "Holidays.dat",
             "1.1=Caption=New Year,Enabled=1\r\n8.15=Caption=Moon,isLunar=1,Enabled=1\r\n5.1=Caption=Off,Enabled=0\r\n");
  Load("");
  EXPECT_EQ(SolarHolidayList.Text(), "1.1=Caption=New Year,Enabled=1\r\n");
  EXPECT_EQ(LunarHolidayList.Text(), "8.15=Caption=Moon,isLunar=1,Enabled=1\r\n");
}

TEST_F(MainSettingsTest, SelectingALanguageLoadsItsLunarWordsAndThisYearsSolarTerms) {
  WriteLanguage(dir.Path(), "Chinese Traditional",
                "[TFrmMain]\r\nrsLunarChar=初一二三四五六七八九十冬臘月廿日年閏立春雨水驚蟄分清明谷夏小滿芒種至暑大秋處白露寒霜降冬雪\r\n");
  // The solar terms are worked out for the year of the clock, so the clock is fixed to make the
  // dates below hold in any year. A day in June also shows that terms already past are listed.
  TFakeClock clock(EncodeDate(2024, 6, 1));
  InstallClock(&clock);
  TFrmMain form;
  form.SelectLanguage("Chinese Traditional");
  // The clock is a local object, so it is taken out before the checks: a failing ASSERT leaves the
  // function at once and must not leave a pointer to it behind.
  InstallClock(nullptr);
  // The text is split by characters, not by bytes, and counted from 0: 初 is 0, 一 is 1, 十 is 10, 冬
  // is 11 and 臘 is 12, so months one to twelve can be looked up by their number.
  EXPECT_EQ(LunarChars[12], "臘");
  ASSERT_EQ(SolarTermList.Count(), 24);
  // The list begins with 立春 in February, not with January: 雨水 is entry 1 and 驚蟄 entry 2. The name
  // of an entry is its month and day.
  EXPECT_EQ(SolarTermList.Names(2), "3.5");  // 驚蟄 of 2024
  EXPECT_EQ(SolarTermList.ValueFromIndex(2).substr(0, 4), "驚蟄");
}

TEST_F(MainSettingsTest, DefaultNotesAreCopiedOnceUnderTheirNames) {
  ForceDirectories(g_ResPath + "Note/default");
  // The skin is copied under a fixed name of the program's, whatever its source is called, while
  // the extra file keeps its own name. The script entry names no file, and OnLoad.tnp is copied.
  WriteBytes(g_ResPath + "Note/default/default.ini", "[copy]\r\nskin=note-skin.ini\r\nscript=\r\nextra=paper.png\r\n");
  WriteBytes(g_ResPath + "Note/default/note-skin.ini", "skin");
  WriteBytes(g_ResPath + "Note/default/OnLoad.tnp", "script");
  WriteBytes(g_ResPath + "Note/default/paper.png", "png");
  Load("");
  const std::string notes = g_SkinsPath + "便签/";
  EXPECT_EQ(ReadBytes(notes + "我的便签.ini"), "skin");
  EXPECT_EQ(ReadBytes(notes + "OnLoad.tnp"), "script");
  EXPECT_EQ(ReadBytes(notes + "paper.png"), "png");

  WriteBytes(notes + "paper.png", "changed");
  // One copy is removed and another changed, to show that the second start decides for each file
  // by itself: the missing one is made again, the changed one is left alone.
  DeleteFile(notes + "我的便签.ini");
  Load("");
  EXPECT_EQ(ReadBytes(notes + "我的便签.ini"), "skin");
  EXPECT_EQ(ReadBytes(notes + "paper.png"), "changed") << "an existing file is not overwritten";
}

TEST_F(MainSettingsTest, SaveWindowPosWritesAPlaceOffTheDesktopAsZero) {
  // The area of all screens together, so a window on a second screen counts as on the desktop.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  struct Case {
    int left, top, savedLeft, savedTop;
  };
  // Each coordinate is judged by itself: at (-500, 50) the left becomes 0 and the top stays 50.
  // The last row shows that a single pixel above the desktop is already off it.
  for (const Case& c : std::vector<Case>{{40, 50, 40, 50},
                                         {-500, 50, 0, 50},
                                         {desktop.right() + 10, 20, 0, 20},
                                         {30, desktop.bottom() + 5, 30, 0},
                                         {30, -1, 30, 0}}) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
    TFrmMain form;
    form.setGeometry(c.left, c.top, 400, 300);
    form.SaveWindowPos();
    const win::TIniFile ini(g_IniFile);
    // The -1 stands for a missing entry, so that a place never written cannot pass for a saved 0.
    EXPECT_EQ(ini.ReadInteger("system", "FrmManage_Left", -1), c.savedLeft);
    EXPECT_EQ(ini.ReadInteger("system", "FrmManage_Top", -1), c.savedTop);
    EXPECT_EQ(ini.ReadInteger("system", "FrmManage_Width", -1), 400);
    EXPECT_EQ(ini.ReadInteger("system", "FrmManage_Height", -1), 300);
    // The variables must take the corrected place too, not the one the window really has, so that
    // they agree with the file.
    EXPECT_EQ(FrmManage_Left, c.savedLeft);
    EXPECT_EQ(FrmManage_Top, c.savedTop);
  }
}

TEST_F(MainSettingsTest, WindowPlacesFarOffAnyScreenAreClampedWhenReadAndTheWindowShowsOnTheScreen) {
  WriteBytes(g_IniFile,
             "[system]\r\nFrmManage_Left=-2147483648\r\nFrmManage_Top=-2147483648\r\nFrmManage_Width=2147483647\r\n"
             "FrmTVProgram_Left=2147483647\r\nFrmTVProgram_Top=-2147483648\r\n");
  // Built here and not through Load, because the window has to live on to be shown further down.
  TFrmMain form;
  form.LoadSettings();
  // The file holds the ends of the int range, where adding a width or changing the sign would
  // overflow. Clamping when reading keeps later sums on places and sizes within range.
  EXPECT_EQ(FrmManage_Left, -MaxScreenPixels);
  EXPECT_EQ(FrmManage_Top, -MaxScreenPixels);
  EXPECT_EQ(FrmManage_Width, MaxScreenPixels);
  EXPECT_EQ(FrmTVProgram_Left, MaxScreenPixels);
  EXPECT_EQ(FrmTVProgram_Top, -MaxScreenPixels);
  // Shown at that place, the window is moved onto the screen.
  form.show();
  // Showing goes through the event loop, so the events must run before the frame's place is read.
  EXPECT_TRUE(ProcessEventsUntil([&] { return form.isVisible(); }));
  EXPECT_GE(form.frameGeometry().top(), 0);
}

TEST_F(MainSettingsTest, LanguageWithoutAFolderFollowsTheSystemLanguage) {
  struct Case {
    std::string locale, expected, folder;
  };
  // What follows the dot is no part of the choice: zh_TW with UTF-8 and zh_HK with Big5 both give
  // Traditional. Locales without a Chinese version of their own, and plain C, end at English.
  for (const Case& c : std::vector<Case>{{"zh_CN.UTF-8", "chinese", "Chinese"},
                                         {"zh_TW.UTF-8", "chinese traditional", "Chinese Traditional"},
                                         {"zh_HK.Big5", "chinese traditional", "Chinese Traditional"},
                                         {"de_DE.UTF-8", "english", "English"},
                                         {"C", "english", "English"}}) {
    SCOPED_TRACE(c.locale);
    setenv("LANG", c.locale.c_str(), 1);
    // Selecting the language already in use does nothing, so the name is cleared; otherwise the
    // zh_HK row, which gives the same language as the one before it, would check leftovers.
    g_LangName.clear();
    TFrmMain form;
    form.SelectLanguage("Klingon");
    EXPECT_EQ(g_LangName, c.expected);
    // The path keeps the capital letters of the folder's name, unlike g_LangName. It matters where
    // file names are case-sensitive.
    EXPECT_EQ(g_LangPath, g_AppPath + "Lang/" + c.folder + "/");
  }
}

TEST_F(MainSettingsTest, SelectingTheCurrentLanguageAgainChangesNothing) {
  WriteLanguage(dir.Path(), "Chinese", "[TFrmMain]\r\nrsWarning=警告\r\n");
  TFrmMain form;
  form.SelectLanguage("Chinese");
  EXPECT_EQ(g_LangName, "chinese");
  EXPECT_EQ(GetLangString("rsWarning"), "警告");
  // Same language in other letters: the file is not read again.
  WriteBytes(dir / "Lang/Chinese/language.ini", "[TFrmMain]\r\nrsWarning=changed\r\n");
  form.SelectLanguage("CHINESE");
  EXPECT_EQ(GetLangString("rsWarning"), "警告");
}

TEST_F(MainSettingsTest, AMessageMissingFromTheLanguageFileIsWrittenBackWithItsBuiltInText) {
  const std::string file = WriteLanguage(dir.Path(), "English", "[TFrmMain]\r\nrsAppName=Tandrel\r\n");
  TFrmMain form;
  form.SelectLanguage("English");
  EXPECT_EQ(GetLangString("rsAppName"), "Tandrel");
  EXPECT_EQ(GetLangString("rsWarning"), "Warning");
  // Opened after the lookups, to read what is on the disk by then. The entry that was there must
  // come through unchanged.
  const win::TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("TFrmMain", "rsWarning", ""), "Warning");
  EXPECT_EQ(ini.ReadString("TFrmMain", "rsAppName", ""), "Tandrel");
}

// The English file gains no Chinese caption from the controls the main
// window builds at run time, whether the file has their entries or not.
TEST_F(MainSettingsTest, TheEnglishFileGainsNoChineseCaption) {
  // The shipped file shows what is added to a nearly complete one; the file with a single entry
  // makes the window supply its captions itself.
  for (const std::string& start : {ShippedLanguage("English"), std::string("[TFrmMain]\r\nrsAppName=Tandrel\r\n")}) {
    const std::string file = WriteLanguage(dir.Path(), "English", start);
    g_LangName.clear();
    {
      // The window is destroyed before the file is read, so anything written up to its end is
      // seen.
      TFrmMain form;
      form.SelectLanguage("English");
    }
    TStringList before, after;
    before.SetText(start);
    after.SetText(ReadBytes(file));
    for (int i = 0; i < after.Count(); ++i) {
      const std::string& line = after[i];
      const std::string key = line.substr(0, line.find('='));
      // Tells the entries of controls from the messages by the form of their keys; only the former
      // are under test here.
      const bool control = key.ends_with("_Caption") || key.ends_with("_Hint") ||
                           key.find("_ColumnCaption[") != std::string::npos ||
                           key.find("_Tabs[") != std::string::npos || key.find("_Items[") != std::string::npos;
      // Lines that the file had at the start are skipped, so a Chinese text shipped on purpose is
      // no failure. A line whose text was altered counts as new.
      if (before.IndexOf(line) >= 0 || !control) continue;
      // In UTF-8 every byte of a character outside ASCII has its top bit set, as 天 is E5 A4 A9, so
      // a line without such bytes holds no Chinese.
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; })) << line;
    }
    // Guards against passing for nothing: with the one-entry file this caption can only be there
    // if the window's run-time entries were written.
    EXPECT_NE(win::TIniFile(file).ReadString("TFrmMain", "actSkin_Expand_Caption", "").find("Expand All"),
              std::string::npos);
  }
}

// Every text the reminder, task, holiday and calendar pages show: labels,
// buttons, group titles, tabs, combo items, column headers and the items of
// their menus.
std::vector<QString> PageTexts(const TFrmMain& form) {
  std::vector<QString> texts;
  // The casts do not exclude one another: a widget is tried against each kind and then gives the
  // texts of its actions as well. A menu has no text of the kinds above, so its items come from
  // that last loop.
  auto add = [&](QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) texts.push_back(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts.push_back(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts.push_back(group->title());
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) texts.push_back(tabs->tabText(i));
    if (auto* combo = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i));
    // A hidden header is left out, since its texts are never seen and need no translation.
    if (auto* list = qobject_cast<QTreeWidget*>(w); list && !list->isHeaderHidden())
      for (int i = 0; i < list->columnCount(); ++i) texts.push_back(list->headerItem()->text(i));
    if (auto* list = qobject_cast<vcl::TRowListView*>(w))
      for (int i = 0; i < list->ColumnCount(); ++i) texts.push_back(list->ColumnCaption(i));
    for (QAction* action : w->actions()) texts.push_back(action->text());
  };
  for (QWidget* page : {form.lvRemind->parentWidget(), form.lvTask->parentWidget(), form.lvHolidays->parentWidget(),
                        static_cast<QWidget*>(form.bsSkinPageControl1), form.lvContact->parentWidget()}) {
    add(page);
    // The search goes down through all levels, so a widget inside a nested page is found too. A
    // text may be listed twice, which does no harm as the callers look at each text or count one
    // that must be absent.
    for (QWidget* w : page->findChildren<QWidget*>()) add(w);
  }
  for (QMenu* menu : {form.PmOut_Remind, form.PmOut_Task, form.PMCal, form.pmPop, form.pmFilter, form.PMContactList})
    add(menu);
  return texts;
}

TEST_F(MainSettingsTest, ThePagesShowTheTextsOfTheLanguageFile) {
  for (const std::string language : {"English", "Chinese"}) {
    WriteLanguage(dir.Path(), language, ShippedLanguage(language));
  }
  {
    // Makes the selection below read the file even if this language was in use. The English window
    // is gone before the Chinese one is built.
    g_LangName.clear();
    PagedFrmMain form;
    form.SelectLanguage("English");
    for (const QString& text : PageTexts(form)) {
      const std::string bytes = FromQ(text);
      EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) << bytes;
    }
  }
  g_LangName.clear();
  PagedFrmMain form;
  form.SelectLanguage("Chinese");
  // A sample from each kind of control, read after the language was selected. Indexes count from
  // 0, so item 11 of the month box is the twelfth month.
  const std::vector<std::pair<QString, std::string>> expected = {
      {form.lvRemind->ColumnCaption(1), "提醒时间"},
      {form.lvTask->ColumnCaption(5), "完成日期"},
      {form.lvHolidays->headerItem()->text(0), "节日名称"},
      {form.bsSkinPageControl1->tabText(2), "阴阳历转换"},
      {form.cbbMonth->itemText(11), "十二月"},
      {form.bsSkinRadioGroup1->button(5)->text(), "返回是该年的第几周"},
      {form.bsSkinPageControl1->findChild<QLabel*>(QStringLiteral("lblDay4"))->text(), "日"},
      {form.N32->text(), "另存为网页"},
      {form.btnRefContact->text(), "1.刷新联系人组"},
      {form.lblSContactsList->text(), "通讯录取自您的Tekoni账户，请依序操作"},
      {form.lvContact->headerItem()->text(4), "所在组"},
      {form.actOutputDataContact->text(), "导出打印(&E)"},
  };
  for (const auto& [shown, text] : expected) EXPECT_EQ(FromQ(shown), text);
  const std::vector<QString> texts = PageTexts(form);
  // Looks for a text that is exactly this word, not for one that contains it.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("Caption")), 0) << "no English header is left";
}

TEST_F(MainSettingsTest, AccountNameAndPasswordAreReadBackFromTheirStoredForms) {
  struct Case {
    std::string name, nickname, password, expectedName, expectedPassword;
  };
  // The name has one stored form, the password two: the protected one and the scrambled one of
  // older files. A value that fits no form, or cannot be unlocked, gives an empty text and not the
  // raw value, so "plain pass" is not taken as a password.
  const std::vector<Case> cases = {
      {"protected password", ScrambleString("ann"), win::ProtectData("s3cret"), "ann", "s3cret"},
      {"scrambled password of an older file", ScrambleString("安妮"), ScrambleString("old pass"), "安妮", "old pass"},
      {"password in no form the file can hold", "", "plain pass", "", ""},
      {"protected with another user's key", "", "DP1:00112233445566778899AABBCCDDEEFF00112233445566778899", "", ""},
      {"damaged name", "0G1", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the account of the case before, so that an expected empty name or password is not met
    // by chance or missed through leftovers.
    SetUp();
    Load("[login]\r\nnickname=" + c.nickname + "\r\npassword=" + c.password + "\r\n");
    EXPECT_EQ(loadedAccount, std::pair(c.expectedName, c.expectedPassword));
  }
}

TEST_F(MainSettingsTest, DefaultNoteNamesStayInsideTheNoteFolders) {
  ForceDirectories(g_ResPath + "Note/default");
  WriteBytes(g_ResPath + "Note/default/default.ini", "[copy]\r\nskin=../../../escaped.ini\r\nscript=..\r\n");
  WriteBytes(g_ResPath + "Note/default/escaped.ini", "inside");
  WriteBytes(g_ResPath + "Note/default/OnLoad.tnp", "script");
  WriteBytes(dir / "escaped.ini", "outside");
  Load("");
  EXPECT_EQ(ReadBytes(g_SkinsPath + "便签/我的便签.ini"), "inside");
  EXPECT_EQ(ReadBytes(g_SkinsPath + "便签/OnLoad.tnp"), "script");
  // The file outside must be neither the source of the copy nor its target.
  EXPECT_EQ(ReadBytes(dir / "escaped.ini"), "outside");
}

// The data folder's weather file downloaded at Time, with today's temperature
// and two forecast days.
void WriteStoredWeather(TDateTime Time) {
  ForceDirectories(g_DataPath);
  // The time is written as a number of days with the hour as its fraction. DayNums must agree with
  // the number of Day sections that follow.
  WriteBytes(g_DataPath + "WeatherInfo.ini", "[system]\r\nLastUpdate=" + FloatToStr(Time) +
                                                 "\r\nDayNums=2\r\n[Today]\r\nTmp=5\r\nflik=3\r\n"
                                                 "[Day0]\r\nhi=8\r\n[Day1]\r\nhi=11\r\n");
}

TEST_F(MainSettingsTest, TheProgramsWeatherIsTheStoredOneForTheCityOfTheSettings) {
  TFakeClock clock(EncodeDate(2026, 3, 10) + EncodeTime(14, 0, 0, 0));
  InstallClock(&clock);
  WriteStoredWeather(EncodeDate(2026, 3, 10) + EncodeTime(13, 0, 0, 0));
  // The file below holds days 0 and 1 only, so this value can disappear only if the loader empties
  // the days that the file does not give.
  g_WeatherInfo.Days[5].hi = 40;  // left from before: cleared
  Load(
      "[system]\r\nNetWeatherCityName=北京\r\nNetWeatherCityCode=54511\r\nNetWeatherCodeType=QQ\r\n"
      "NetWeatherPlugins=OpenMeteo\r\n");
  InstallClock(nullptr);
  // The code type QQ is corrected before it reaches the city, so the city carries the replacement.
  EXPECT_EQ(g_WeatherInfo.City, (TCityInfo{"北京", "54511", "weathertekoni", "OpenMeteo"}));
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, 5);
  EXPECT_EQ(g_WeatherInfo.Days[0].hi, 8);
  EXPECT_EQ(g_WeatherInfo.Days[1].hi, 11);
  EXPECT_EQ(g_WeatherInfo.Days[5].hi, DEF_NULLVALUE);
  EXPECT_FALSE(weatherDelayEnabled) << "weather an hour old is not refreshed at start";

  ASSERT_TRUE(g_ShellHooks.WeatherDayChange);
  // One day on, the forecasts move down a place: day 1's high of 11 becomes day 0's, and the place
  // it leaves is emptied. The measured weather of the old day no longer holds and is emptied too.
  g_ShellHooks.WeatherDayChange(1);
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, DEF_NULLVALUE);
  EXPECT_EQ(g_WeatherInfo.Days[0].hi, 11);
  EXPECT_EQ(g_WeatherInfo.Days[1].hi, DEF_NULLVALUE);
  // Filled again so that the next call has something to clear.
  g_WeatherInfo.Today.Tmp = 2;
  g_ShellHooks.WeatherDayChange(-1);
  EXPECT_EQ(g_WeatherInfo.Today.Tmp, DEF_NULLVALUE);
  EXPECT_EQ(g_WeatherInfo.Days[0].hi, 11) << "a clock set back moves no forecast";
}

TEST_F(MainSettingsTest, WithoutACityOrAnAnswerOfTheLookupTheProgramsWeatherIsBeijingWithTheTablesCode) {
  ForceDirectories(dir / "Lang/English");
  const std::string appPath = g_AppPath;
  g_AppPath = dir.Path();
  WriteBytes(dir / "Lang/English/WeatherCityCode.ini", "[stations]\r\n上海=31.2222,121.4581\r\n北京=39.9075,116.3972\r\n");
  struct Case {
    std::string name, settings;
    TCityInfo city;
  };
  // A code in the settings wins over the table; without one the table is asked by the city's name,
  // and a name it lacks keeps an empty code. Beijing steps in only when there is no city at all.
  for (const Case& c : std::vector<Case>{
           {"no settings", "", {"北京", "39.9075,116.3972", "weathertekoni", "OpenMeteo"}},
           {"a city without a code", "[system]\r\nNetWeatherCityName=上海\r\n",
            {"上海", "31.2222,121.4581", "weathertekoni", "OpenMeteo"}},
           {"a city the table lacks", "[system]\r\nNetWeatherCityName=Lhasa\r\n",
            {"Lhasa", "", "weathertekoni", "OpenMeteo"}},
           {"a code of its own", "[system]\r\nNetWeatherCityName=上海\r\nNetWeatherCityCode=31,121\r\n",
            {"上海", "31,121", "weathertekoni", "OpenMeteo"}}}) {
    SCOPED_TRACE(c.name);
    DeleteFile(g_IniFile);
    Load(c.settings);
    EXPECT_EQ(g_WeatherInfo.City, c.city);
  }
  // One request for each of the four loads, also for those whose settings name a city.
  EXPECT_EQ(machine.MakerSite.Requests().size(), 4u) << "the lookup runs at every start";
  g_AppPath = appPath;
}

TEST_F(MainSettingsTest, WithoutACityTheProgramsWeatherIsTheCityThatTheLookupFinds) {
  ForceDirectories(dir / "Lang/English");
  WriteBytes(dir / "Lang/English/WeatherCityCode.ini", "[stations]\r\n上海=31.2222,121.4581\r\n北京=39.9075,116.3972\r\n");
  fake::TFakeService service(dir.Path());
  service.Start();
  g_MakerSiteURL = "http://" + service.Address();
  struct Case {
    std::string name, settings, found;
    TCityInfo city;
  };
  for (const Case& c : std::vector<Case>{
           {"found", "", "上海", {"上海", "31.2222,121.4581", "weathertekoni", "OpenMeteo"}},
           {"none found", "", "", {"北京", "39.9075,116.3972", "weathertekoni", "OpenMeteo"}},
           {"a city of the settings", "[system]\r\nNetWeatherCityName=Lhasa\r\n", "上海",
            {"Lhasa", "", "weathertekoni", "OpenMeteo"}}}) {
    SCOPED_TRACE(c.name);
    // An empty name makes the service answer that it found no city, which leads to Beijing as if
    // there were no answer.
    service.SetIPCity(c.found);
    // The log is emptied for each case, so the count of 1 below belongs to this load alone.
    service.ClearLog();
    DeleteFile(g_IniFile);
    Load(c.settings);
    EXPECT_EQ(g_WeatherInfo.City, c.city);
    // The request goes out even when the settings name a city; then its answer is not used, and
    // Lhasa stays although the service finds 上海.
    EXPECT_EQ(service.Requests("Weather.pr.prWeather.do").size(), 1u);
    EXPECT_EQ(win::TIniFile(g_IniFile).ReadString("system", "NetWeatherCityName", ""),
              c.settings.empty() ? "" : "Lhasa")
        << "the found city is not stored";
  }
}

TEST_F(MainSettingsTest, WeatherOlderThanThreeHoursIsRefreshedSoonAfterTheStart) {
  const TDateTime now = EncodeDate(2026, 3, 10) + EncodeTime(14, 0, 0, 0);
  // Times are counted in days, so an hour is 1/24 and can be multiplied and subtracted directly.
  const TDateTime hour = EncodeTime(1, 0, 0, 0);
  struct Case {
    std::string name;
    TDateTime stored;  // 0: no weather file
    std::string settings;
    bool armed;
    int interval;
  };
  // The delay is given in seconds and the timer runs in milliseconds: 30 becomes 30000, and
  // without a setting it is 15 seconds. 99999999 seconds would overflow an int, so the delay stops
  // at the last whole second that fits, 2147483000. Where the timer is not armed its interval is
  // 60000.
  const std::vector<Case> cases = {
      {"no stored weather", 0, "", true, 15000},
      {"four hours old", now - 4 * hour, "", true, 15000},
      {"two hours old", now - 2 * hour, "", false, 60000},
      {"downloaded tomorrow", now + 24 * hour, "", false, 60000},
      {"a delay of its own", now - 4 * hour, "[system]\r\nRefreshAfterStart=30\r\n", true, 30000},
      {"a delay past the timer's range", 0, "[system]\r\nRefreshAfterStart=99999999\r\n", true, INT_MAX / 1000 * 1000},
      {"network weather off", 0, "[system]\r\nNetWeatherEnable=0\r\n", false, 60000},
      {"no refresh at start", 0, "[system]\r\nAutoRefreshNetWeatherOnStartup=0\r\n", false, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // SetUp leaves files alone, so the weather stored by the case before has to be removed; a row
    // with 0 then has none.
    DeleteFile(g_DataPath + "WeatherInfo.ini");
    if (c.stored != 0) WriteStoredWeather(c.stored);
    TFakeClock clock(now);
    InstallClock(&clock);
    // The rows with empty settings stand before those with settings, because Load would otherwise
    // read the file of an earlier row. Keep that order when adding one.
    Load(c.settings);
    InstallClock(nullptr);
    EXPECT_EQ(weatherDelayEnabled, c.armed);
    EXPECT_EQ(weatherDelayInterval, c.interval);
  }
}

}  // namespace
