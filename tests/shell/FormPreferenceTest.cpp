// The options dialog on a program folder of its own: what Apply writes, as
// differences of the settings file; the defaults; OK and Cancel; the pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "online/DM.h"
#include "online/uWeatherCityPicker.h"
#include "online/wkNetWeatherBase.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/HotKeyEdit.h"
#include "platform/vcl/HotKeys.h"
#include "platform/vcl/Skin.h"
#include "platform/vcl/Timer.h"
#include "platform/win/DataProtection.h"
#include "platform/win/Profile.h"
#include "platform/win/SystemRoots.h"
#include "shell/FormPrefClassTable.h"
#include "shell/FormPrefPageButtons.h"
#include "shell/FormPreference.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "tests/FileWrites.h"
#include "tests/LanguageFixture.h"
#include "tests/ScopedProcessState.h"
#include "tests/TestSupport.h"
#include "tests/WeatherCityFiles.h"
#include "tests/shell/ShellTestSupport.h"
#include "tools/fakeservice/FakeService.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"
#include "wkUnits/wkRegistry.h"
#include "wkUnits/wkBalloon.h"
#include "wkUnits/wk_Calendar.h"

namespace {

using TIniMap = std::map<std::string, std::string>;

// Every "section/key" of an INI file with its value, sections in lower case.
TIniMap ReadIni(const std::string& FileName) {
  // Only the section name is lowered; keys keep their case. "[CustomWeekNumbers]" with "2=B"
  // becomes "customweeknumbers/2" with the value "B", and of two equal keys the later one stays.
  TIniMap map;
  const win::TIniFile ini(FileName);
  TStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    TStringList lines;
    ini.ReadSectionValues(sections[i], lines);
    for (int j = 0; j < lines.Count(); ++j)
      map[LowerCase(sections[i]) + "/" + lines.Names(j)] = lines.ValueFromIndex(j);
  }
  return map;
}

// The keys whose values differ from Before (a removed key as "<gone>").
TIniMap Differences(const TIniMap& Before, const TIniMap& After) {
  // The first loop takes added and changed keys with their new value, the second the removed ones.
  // From a=1, b=2 to b=3, c=4 the result is b=3, c=4 and a=<gone>.
  TIniMap diff;
  for (const auto& [key, value] : After)
    if (auto it = Before.find(key); it == Before.end() || it->second != value) diff[key] = value;
  for (const auto& [key, value] : Before)
    if (!After.count(key)) diff[key] = "<gone>";
  return diff;
}

// What every control of the dialog shows, one line each.
std::string ControlStates(const TFrmPreference& Dialog) {
  // Two results can be compared as strings to show that nothing on the pages changed. Controls of
  // kinds not tested for below, such as the table of weeks, are not part of it.
  std::string states;
  for (QWidget* w : Dialog.findChildren<QWidget*>()) {
    const std::string name = w->objectName().toStdString();
    // Without a name a line could not be matched to its control, so such widgets are passed over.
    if (name.empty()) continue;
    std::string state;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
      state = b->isChecked() ? "on" : "off";
    else if (auto* s = qobject_cast<QSpinBox*>(w))
      state = std::to_string(s->value());
    else if (auto* c = qobject_cast<QComboBox*>(w))
      state = std::to_string(c->currentIndex());
    else if (auto* t = qobject_cast<QTimeEdit*>(w))
      state = t->time().toString().toStdString();
    else if (auto* l = qobject_cast<QSlider*>(w))
      state = std::to_string(l->value());
    else if (auto* e = qobject_cast<QLineEdit*>(w))
      state = e->text().toStdString();
    else
      continue;
    // The enabled state belongs to the line, so a dependent control that was merely switched off
    // also shows as a difference.
    states += name + "=" + state + (w->isEnabled() ? "" : " (disabled)") + "\n";
  }
  return states;
}

// Gives each test a program folder in a temporary directory and points the path globals into it,
// so dialogs read and write there. A test usually prepares the settings file, opens a dialog,
// changes controls, applies, and compares the file and the running variables.
class PreferenceTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both resets come before the assignments below, which set the paths and the language the
    // tests rely on.
    ResetPubLibVariables();
    ResetSettingVariables();
    g_AppPath = dir.Path();
    g_IniFile = dir / "Tandrel.ini";
    g_DataPath = dir / "Data/";
    g_ResPath = dir / "Res/";
    g_SkinsPath = dir / "skins/";
    g_SkinIniFile = g_DataPath + "SkinList.ini";
    g_WeatherIconPath = g_ResPath + "WeatherIcon/";
    PlayVoiceTimePath = g_ResPath + "Sounds/VoiceTime/";
    ForceDirectories(g_ResPath);
    // The timetable exists both as the shipped resource and as the user's copy, which the
    // timetable page stores on Apply.
    CopyFile(ResourceFile("Res/ClassTable.xml"), g_ResPath + "ClassTable.xml", false);
    g_ClassTableFile = g_DataPath + "ClassTable.xml";
    ForceDirectories(g_DataPath);
    CopyFile(g_ResPath + "ClassTable.xml", g_ClassTableFile, false);
    g_LangName = "english";
    ForceDirectories(dir / "proc/net");
    // A network table in the layout of Linux's /proc/net/dev with the interfaces lo and eth0, so
    // that the tests do not depend on the machine's own network.
    WriteBytes(dir / "proc/net/dev",
               "Inter-|   Receive\n face |bytes\n    lo: 1 2 0 0 0 0 0 0 3 4 0 0 0 0 0 0\n"
               "  eth0: 5 6 0 0 0 0 0 0 7 8 0 0 0 0 0 0\n");
    win::SetProcRoot(dir / "proc");
    // The dialog reaches the main window through this global: the tray picture, the calendar and
    // the weather timer are checked on this object.
    FrmMain = &main;
    savedCity_ = g_WeatherInfo.City;
  }
  // Also called by hand between the cases of a table test, so it must leave a state from which
  // SetUp can run again; the city is put back before SetUp saves it once more.
  void TearDown() override {
    g_WeatherInfo.City = savedCity_;
    FrmMain = nullptr;
    win::SetProcRoot("");
    SetAutoRun("Tandrel", false, true);
    g_ShellHooks = {};
    ResetPubLibVariables();
    ResetSettingVariables();
  }

  // The settings file after one Apply of what the dialog showed: the fresh
  // file the cases compare with.
  TIniMap Fresh(const std::string& Settings) {
    // Empty settings write no file, so the dialog starts from the defaults. Its Apply changes
    // nothing by hand, so keys that any Apply adds are already in the result and do not count as
    // differences later.
    if (!Settings.empty()) WriteBytes(g_IniFile, Settings);
    TFrmPreference dialog;
    EXPECT_TRUE(dialog.SavePreferences());
    return ReadIni(g_IniFile);
  }

  // Declared before the window, so the folder outlives it: members are destroyed in reverse order.
  TempDir dir;
  PagedFrmMain main;

 private:
  TCityInfo savedCity_;  // the weather page's Apply sets the program's city
};

TEST_F(PreferenceTest, WithoutASettingsFileTheDialogShowsTheDefaultsAndApplyWritesThem) {
  // Overrides the table made by SetUp with a folder that does not exist, so no connection can be
  // listed and the combo box stays at -1.
  win::SetProcRoot(dir / "no-proc");
  TFrmPreference dialog;
  EXPECT_TRUE(dialog.chkShowTrayIcon->isChecked());
  EXPECT_EQ(dialog.cbbTrayIcon->currentIndex(), 0);
  EXPECT_TRUE(dialog.chkNetWeatherAutoRefresh->isChecked());
  EXPECT_EQ(dialog.seNetWeatherRefresh->value(), 6);
  EXPECT_EQ(dialog.cbbNetConnections->currentIndex(), -1);
  EXPECT_TRUE(dialog.rbUseIEProxy->isChecked());
  EXPECT_FALSE(dialog.edtProxyServer->isEnabled()) << "the proxy handler ran after loading";
  EXPECT_FALSE(dialog.hkPlayVoiceTime->isEnabled());
  EXPECT_TRUE(dialog.hkOpenMainform->isEnabled());
  EXPECT_EQ(dialog.hkPlayVoiceTime->text().toStdString(), "Ctrl+Alt+O");
  // One row for each possible week number, 1 to 53.
  EXPECT_EQ(dialog.ValueListEditor1->rowCount(), 53);
  EXPECT_FALSE(FileExists(g_IniFile)) << "opening writes nothing";

  ASSERT_TRUE(dialog.SavePreferences());
  const TIniMap ini = ReadIni(g_IniFile);
  // Some stored forms differ from what is shown. Ctrl+Alt+O is 0xC000 for the two modifiers plus
  // 0x4F for the letter, 49231 in all; 23:59:59 is 86399/86400 of a day, 0.999988425925926; and
  // the connection index -1 is stored as 0.
  for (const auto& [key, value] : TIniMap{{"system/AutoRefreshNetWeatherTimes", "6"},
                                          {"system/NETConnectionsIndex", "0"},
                                          {"system/ShowTrayIcon", "1"},
                                          {"system/TrayIconIndex", "0"},
                                          {"system/UseProxySet", "1"},
                                          {"system/PlayVoiceTimeHotKey", "49231"},
                                          {"system/ReportsTimeRangeHigh", "0.999988425925926"},
                                          {"system/AlphaBlendValue", "100"},
                                          {"system/ZoomSize", "100"},
                                          {"customweeknumbers/1", "1"},
                                          {"customweeknumbers/53", "53"},
                                          {"login/nickname", ""}})
    EXPECT_EQ(ini.count(key) ? ini.at(key) : "<none>", value) << key;
  for (const char* unchanged : {"system/FormShowStyle", "system/MousePenetrate", "system/MoveFormEnable",
                                "system/ProxyServer", "system/ProxyPwd"})
    EXPECT_EQ(ini.count(unchanged), 0u) << unchanged << " is written only when it changes";
  // The file holds hours and the variable seconds: 6 becomes 21600.
  EXPECT_EQ(AutoRefreshNetWeatherTimes, 6 * 3600);
  EXPECT_TRUE(FileExists(g_ClassTableFile)) << "the timetable's page stores its file";
}

// Each page of a dialog open across a window skin switch, hidden during it
// but the first, shows as in a dialog opened after the switch.
TEST_F(PreferenceTest, PagesHiddenDuringASkinSwitchLookAsInADialogOpenedAfterIt) {
  // Each grabbed as the active window, as its selection shows then.
  const auto pixels = [](TFrmPreference& dialog, int page) {
    // The page has to be chosen before the grab, as the picture shows the whole dialog with the
    // page in front.
    dialog.ShowPage(page);
    dialog.activateWindow();
    // Activation arrives through the event loop, so events are handled until the dialog is the
    // active window, for five seconds at most. After the limit the grab is taken anyway.
    for (const QDeadlineTimer limit(5000); QApplication::activeWindow() != &dialog && !limit.hasExpired();)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    // One common pixel format lets the images be compared by their contents alone.
    return dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  };
  TFrmPreference open(&main);
  // Both dialogs get the same size, since pictures of different sizes would never be equal.
  open.resize(640, 480);
  open.ShowPage(ppGeneral);
  open.show();
  QApplication::processEvents();
  const QImage vista = pixels(open, ppGeneral);
  // The skin belongs to the whole process and changes here under the open dialog, whose other
  // pages are hidden at this moment.
  vcl::Skin().LoadBuiltIn(vcl::SkinOffice2007);
  QApplication::processEvents();
  // Made after the switch, so it has seen only the new skin and serves as the model.
  TFrmPreference fresh(&main);
  fresh.resize(640, 480);
  fresh.show();
  for (int page = 0; page < ppPageCount; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(pixels(open, page) == pixels(fresh, page));
  }
  // Shows that the switch changed the picture at all; without it the equalities above would also
  // hold if the skin had no effect.
  EXPECT_FALSE(pixels(open, ppGeneral) == vista);
  // Later tests expect the usual skin, as the fixture does not restore it.
  vcl::Skin().LoadBuiltIn(vcl::SkinVista2);
}

// Each case: the settings file, what the user does, what Apply then writes
// beyond the fresh file, and what the running program holds.
TEST_F(PreferenceTest, ApplyWritesExactlyWhatChanged) {
  // The change runs on a dialog opened after the baseline was stored; written lists the complete
  // difference, so an additional changed key fails the case too. A null check means that nothing
  // in the running program is examined.
  struct Case {
    std::string name, settings;
    std::function<void(TFrmPreference&)> change;
    TIniMap written;
    std::function<void()> check;
  };
  // Values are converted on the way to the file: two seconds of hint pause become 2000 ms, 6:00
  // becomes 6/24 = 0.25, and Ctrl+Shift+K becomes 0x6000 | 0x4B = 24651. Row 9 of the weeks table
  // is week 10, as rows count from 0. Switching the net weather off also writes a refresh period
  // of 0.
  const std::vector<Case> cases = {
      {"automatic weather refresh off",
       "",
       [](TFrmPreference& d) { d.chkNetWeatherAutoRefresh->click(); },
       {{"system/AutoRefreshNetWeatherTimes", "0"}},
       [] { EXPECT_EQ(AutoRefreshNetWeatherTimes, 0); }},
      {"no proxy keeps the proxy keys",
       "[system]\r\nUseProxySet=2\r\nProxyServer=proxy.lan\r\nProxyPort=3128\r\nProxyUserName=me\r\n",
       [](TFrmPreference& d) {
         // The stored mode 2 is the user's own proxy, hence the enabled box. After "no proxy" the
         // box is disabled and the text put into it is not stored, so the mode is the only key
         // that differs.
         EXPECT_TRUE(d.edtProxyServer->isEnabled());
         d.rbNotUseProxy->click();
         EXPECT_FALSE(d.edtProxyServer->isEnabled());
         d.edtProxyServer->setText(QStringLiteral("other.lan"));
       },
       {{"system/UseProxySet", "0"}},
       nullptr},
      {"login info not kept",
       "[login]\r\nIsAutoLogin=1\r\nnickname=" + ScrambleString("ann") + "\r\npassword=" + win::ProtectData("s3cret") +
           "\r\n",
       [](TFrmPreference& d) {
         // The file holds the password in protected form, so the plain text here shows that
         // loading the page decodes it.
         EXPECT_EQ(d.edtPassword->text().toStdString(), "s3cret");
         // A value that is neither stored nor typed shows later whether Apply touched the running
         // account while it emptied the stored one.
         g_NickName = "running";
         d.chkKeepNP->setChecked(false);
       },
       {{"login/IsAutoLogin", "0"}, {"login/nickname", ""}, {"login/password", ""}},
       [] { EXPECT_EQ(g_NickName, "running") << "the program keeps its account"; }},
      {"hint pause off gives 500 ms",
       "",
       [](TFrmPreference& d) { d.chkHintPause->click(); },
       {{"system/HintPause", "0"}},
       [] { EXPECT_EQ(vcl::Application().HintPause, 500); }},
      {"hint pause of 2 seconds",
       "",
       [](TFrmPreference& d) { d.seHintPause->setValue(2); },
       {{"system/HintPauseValue", "2000"}},
       [] { EXPECT_EQ(vcl::Application().HintPause, 2000); }},
      {"opacity written, style only when changed",
       "",
       [](TFrmPreference& d) {
         // Opacity and style are changed together: both must reach the file and the variables with
         // one Apply.
         d.tckbAlphaDef->setValue(60);
         d.rbFormStyleStayOnTop->click();
       },
       {{"system/AlphaBlendValue", "60"}, {"system/FormShowStyle", "2"}},
       [] {
         EXPECT_EQ(AlphaBlendValue, 60);
         EXPECT_EQ(FormShowStyle, 2);
       }},
      {"a hot key as its virtual-key word",
       "",
       [](TFrmPreference& d) { d.hkOpenMainform->SetHotKey(vcl::scCtrl | vcl::scShift | 'K'); },
       {{"system/OpenMainformHotKey", std::to_string(0x6000 | 'K')}},
       [] { EXPECT_EQ(OpenMainformHotKey, 0x6000 | 'K'); }},
      {"the signal window as fractions of a day",
       "",
       [](TFrmPreference& d) { d.dtpRangeLow->setTime(QTime(6, 0)); },
       {{"system/ReportsTimeRangeLow", "0.25"}},
       [] { EXPECT_DOUBLE_EQ(ReportsTimeRangeLow, 0.25); }},
      {"memory release off",
       "",
       [](TFrmPreference& d) { d.chkFreeMemory->click(); },
       {{"system/AutoClearPhyEMS", "0"}, {"system/AutoClearPhyEMSValues", "0"}},
       [] { EXPECT_EQ(AutoClearPhyEMSValues, 0); }},
      {"a custom week",
       "",
       [](TFrmPreference& d) { d.ValueListEditor1->item(9, 1)->setText(QStringLiteral("W10")); },
       {{"customweeknumbers/10", "W10"}},
       nullptr},
      {"Monday first",
       "",
       [](TFrmPreference& d) { d.cbbStartWeekDays->setCurrentIndex(1); },
       {{"system/StartWeekDays", "1"}},
       [this] {
         // Apply reaches past the variable to the calendar of the main window, which must start
         // its weeks on Monday at once.
         EXPECT_EQ(StartWeekdays, 1);
         EXPECT_EQ(main.wkCal->CalStartOfWeek(), 1);
       }},
      {"net weather off",
       "",
       [](TFrmPreference& d) { d.chkNetWeather->click(); },
       {{"system/NetWeatherEnable", "0"}, {"system/AutoRefreshNetWeatherTimes", "0"}},
       [] { EXPECT_FALSE(NetWeatherEnable); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test, so the fixture is taken down and set up by hand; otherwise the
    // variables one case has changed would be the start values of the next.
    TearDown();
    SetUp();
    // The temporary folder lives as long as the test object, so the previous case's settings file
    // is still there after SetUp.
    DeleteFile(g_IniFile);
    // The baseline must be written before the dialog opens: the dialog then loads this very file,
    // and what differs after its Apply comes from the change alone.
    const TIniMap fresh = Fresh(c.settings);
    TFrmPreference dialog;
    c.change(dialog);
    ASSERT_TRUE(dialog.SavePreferences());
    EXPECT_EQ(Differences(fresh, ReadIni(g_IniFile)), c.written);
    if (c.check) c.check();
  }
}

TEST_F(PreferenceTest, ACustomWeekSectionReplacesTheRowsAndApplyWritesEveryWeek) {
  // The weeks are given out of order on purpose: the rows follow the file, so week 2 comes first,
  // with the key in column 0 and the text in column 1.
  WriteBytes(g_IniFile, "[CustomWeekNumbers]\r\n2=B\r\n1=A\r\n");
  TFrmPreference dialog;
  ASSERT_EQ(dialog.ValueListEditor1->rowCount(), 2);
  EXPECT_EQ(dialog.ValueListEditor1->item(0, 0)->text().toStdString(), "2");
  EXPECT_EQ(dialog.ValueListEditor1->item(0, 1)->text().toStdString(), "B");
  ASSERT_TRUE(dialog.SavePreferences());
  const TIniMap ini = ReadIni(g_IniFile);
  EXPECT_EQ(ini.at("customweeknumbers/1"), "A");
  EXPECT_EQ(ini.at("customweeknumbers/2"), "B");
  EXPECT_EQ(ini.at("customweeknumbers/53"), "") << "a week without a row is written empty";
}

TEST_F(PreferenceTest, PasswordsAreStoredProtectedAndReadBack) {
  TFrmPreference dialog;
  // Without this check Apply would store an empty name and password.
  dialog.chkKeepNP->setChecked(true);
  dialog.edtNickname->setText(QStringLiteral("ann"));
  dialog.edtPassword->setText(QStringLiteral("s3cret"));
  // Choosing the user's own proxy enables the proxy boxes before the password goes in.
  dialog.rbUseProxy->click();
  dialog.edtProxyPwd->setText(QStringLiteral("pr0xy"));
  ASSERT_TRUE(dialog.SavePreferences());
  // The raw bytes are searched instead of single keys, so the plain text would be found wherever
  // in the file it stood.
  const std::string file = ReadBytes(g_IniFile);
  EXPECT_EQ(file.find("s3cret"), std::string::npos);
  EXPECT_EQ(file.find("pr0xy"), std::string::npos);
  const TIniMap ini = ReadIni(g_IniFile);
  // rfind at position 0 tests for the prefix that marks a protected value; the remainder is left
  // open.
  EXPECT_EQ(ini.at("login/password").rfind("DP1:", 0), 0u);
  EXPECT_EQ(ini.at("system/ProxyPwd").rfind("DP1:", 0), 0u);
  // The nickname is scrambled, not protected, and UnscrambleString turns it back.
  EXPECT_EQ(UnscrambleString(ini.at("login/nickname")), "ann");
  EXPECT_EQ(g_Password, "s3cret");

  // A second dialog has to get the values from the stored form, as it shares no controls with the
  // first.
  TFrmPreference again;
  EXPECT_EQ(again.edtPassword->text().toStdString(), "s3cret");
  EXPECT_EQ(again.edtProxyPwd->text().toStdString(), "pr0xy");
  EXPECT_EQ(again.edtNickname->text().toStdString(), "ann");
  EXPECT_EQ(again.edtPassword->echoMode(), QLineEdit::Password);
}

TEST_F(PreferenceTest, FloatsAreWrittenWithAPointUnderACommaLocale) {
  // Holds for this scope; under such a locale the usual C formatting would give "0,25".
  CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
  TFrmPreference dialog;
  dialog.dtpRangeLow->setTime(QTime(6, 0));
  ASSERT_TRUE(dialog.SavePreferences());
  EXPECT_EQ(ReadIni(g_IniFile).at("system/ReportsTimeRangeLow"), "0.25");
}

// A settings file with every page away from its defaults.
const char* const kChangedSettings =
    "[system]\r\nShowTrayIcon=0\r\nAutoCleanUpMem=0\r\nifAutoOpenMainForm=1\r\nAutoCheckNewVer=0\r\n"
    "ifClosePause=0\r\nifAdjustDateTime=0\r\nifShowFrmSidebar=1\r\nUseProxySet=2\r\nProxyServer=p.lan\r\n"
    "NetWeatherEnable=0\r\nAutoRefreshNetWeatherOnStartup=0\r\nRefreshAfterStart=90\r\n"
    "AutoRefreshNetWeatherTimes=12\r\nShowTodoList=0\r\nShowHolidayList=0\r\nShowRemindList=0\r\n"
    "ShowRemindListAtcaf=0\r\nShowTaskListAtcaf=0\r\nHideFinishedTodoOrRemind=0\r\nShowHolidayDays=30\r\n"
    "ShowRemindDays=9\r\nSnapToScreenEdges=0\r\nAutoOpenHttpBill=0\r\nSkinFormAniEffect=2\r\n"
    "MousePenetrate=1\r\nAlphaBlendValue=40\r\nSelAlphaBlendValue=50\r\nZoomEnable=1\r\nZoomSize=200\r\n";

// The variables the dialog shows, away from their defaults.
void ChangeVariables() {
  // These values are set directly in the program's variables rather than through the settings
  // file, because the dialog takes them from there. Tests using them call this before they
  // construct the dialog.
  AutoShowTrayIconHint = AutoShowHint = DetectOnlineStatus = false;
  PlayVoiceTime = PlaySelectClock = false;
  PlayVoiceTimeHalf = PlayVoiceTimeF9 = true;
  isOpenMainform = HintHidePause = HintPause = AutoClearPhyEMS = AllowMultiWin = AutoHideManage = false;
  AutoRefreshAllSkins = false;
  // Five hours in seconds; the reset's default is one hour, 3600.
  AutoClearPhyEMSValues = 5 * 3600;
  FormShowStyle = 1;
  MoveFormEnable = false;
}

TEST_F(PreferenceTest, ResettingEveryPageShowsTheDefaultsAndStoresNothing) {
  // Two language folders, so that the reset's choice of Chinese differs from the "english" that
  // SetUp made current.
  for (const char* folder : {"Chinese", "English"}) {
    WriteLanguage(dir.Path(), folder, "[GENERAL]\r\nName=" + std::string(folder) + "\r\n");
  }
  WriteBytes(g_IniFile, kChangedSettings);
  ChangeVariables();
  // The variables are given what the file says, weather off and a period of twelve hours, so that
  // the change made by the reset can be seen in them.
  NetWeatherEnable = false;
  AutoRefreshNetWeatherTimes = 12 * 3600;
  // The whole file is kept to prove that the reset stores nothing: it fills the controls, and
  // Apply does the writing.
  const std::string before = ReadBytes(g_IniFile);
  TFrmPreference dialog;
  EXPECT_FALSE(dialog.cbbTrayIcon->isEnabled());
  dialog.seRefreshAllSkins->setValue(4);
  dialog.ResetPages(true);
  EXPECT_EQ(ReadBytes(g_IniFile), before);
  EXPECT_FALSE(AllowMultiWin) << "only the periods and the weather switch change at once";
  EXPECT_EQ(FormShowStyle, 1);
  // Of the five hours set by ChangeVariables the reset makes one hour at once, without Apply.
  EXPECT_EQ(AutoClearPhyEMSValues, 3600);
  EXPECT_EQ(AutoRefreshAllSkinsValues, 4 * 3600) << "the full refresh keeps its hours";
  EXPECT_EQ(dialog.seRefreshAllSkins->value(), 4);
  EXPECT_TRUE(NetWeatherEnable);
  EXPECT_EQ(AutoRefreshNetWeatherTimes, 6 * 3600);

  // The type is spelled out because check boxes and radio buttons have different pointer types,
  // from which no common list type could be deduced.
  for (QAbstractButton* on : std::initializer_list<QAbstractButton*>{dialog.chkAutoStartup,
                                                                     dialog.chkShowTrayIcon,
                                                                     dialog.chkAutoShowTrayIconHint,
                                                                     dialog.chkAutoShowHint,
                                                                     dialog.chkAutoCleanUpMem,
                                                                     dialog.chkCheckNewVer,
                                                                     dialog.chkClosePause,
                                                                     dialog.chkAdjustDateTime,
                                                                     dialog.ChkFrmSidebar,
                                                                     dialog.rbUseIEProxy,
                                                                     dialog.chkDetectOnlineStatus,
                                                                     dialog.chkAutoRefreshNetWeatherOnStartup,
                                                                     dialog.chkNetWeather,
                                                                     dialog.chkShowTaskList,
                                                                     dialog.chkShowHolidayList,
                                                                     dialog.chkShowRemindList,
                                                                     dialog.chkShowRemindWNL,
                                                                     dialog.chkShowTaskWNL,
                                                                     dialog.chkHideFinished,
                                                                     dialog.rbPlayClock,
                                                                     dialog.chkPlayVoiceTime,
                                                                     dialog.chkOpenMainform,
                                                                     dialog.chkSnapToScreenEdges,
                                                                     dialog.chkHttpBill,
                                                                     dialog.chkHintHidePause,
                                                                     dialog.chkHintPause,
                                                                     dialog.chkFreeMemory,
                                                                     dialog.chkAutoHideManage,
                                                                     dialog.chkRefreshAllSkins,
                                                                     dialog.rbFormStyleNormal,
                                                                     dialog.chkAllowMove})
    EXPECT_TRUE(on->isChecked()) << on->objectName().toStdString();
  // The automatic weather refresh ends unchecked although the reset has just set its period to six
  // hours; the Apply further down therefore stores 0.
  for (QAbstractButton* off : std::initializer_list<QAbstractButton*>{
           dialog.chkAutoOpenMainform, dialog.chkAllowMultiWin, dialog.chkNetWeatherAutoRefresh,
           dialog.chkPlayVoiceTimeHalf, dialog.chkPlayVoiceTimeF9, dialog.chkMousePenetrate, dialog.chkZoomEnabled})
    EXPECT_FALSE(off->isChecked()) << off->objectName().toStdString();
  EXPECT_EQ(dialog.LanguageFolders()[dialog.cbbLang->currentIndex()], "Chinese");
  EXPECT_EQ(dialog.cbbStartWeekDays->currentIndex(), 0);
  EXPECT_TRUE(dialog.cbbTrayIcon->isEnabled()) << "dependent controls follow the defaults";
  EXPECT_FALSE(dialog.edtProxyServer->isEnabled());
  EXPECT_TRUE(dialog.edtProxyServer->text().isEmpty());
  EXPECT_FALSE(dialog.seNetWeatherRefresh->isEnabled());
  EXPECT_FALSE(dialog.hkPlayVoiceTime->isEnabled());
  EXPECT_TRUE(dialog.hkOpenMainform->isEnabled());
  EXPECT_FALSE(dialog.TrackBarZoom->isEnabled());
  // The numbers differ from the changed ones loaded before: 90 became 15, twelve hours 6, 30 days
  // 7, 9 days 3 and five hours 1. So each line shows a real reset.
  EXPECT_EQ(dialog.seRefreshAfter->value(), 15);
  EXPECT_EQ(dialog.seNetWeatherRefresh->value(), 6);
  EXPECT_EQ(dialog.seShowHolidayDays->value(), 7);
  EXPECT_EQ(dialog.seShowRemindDays->value(), 3);
  EXPECT_EQ(dialog.seFreeMemory->value(), 1);
  EXPECT_EQ(dialog.cbbSkinFormAniEffect->currentIndex(), 1);
  for (QSlider* bar : {dialog.tckbAlphaDef, dialog.tckbAlphaSel, dialog.TrackBarZoom}) EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(dialog.lblAlphaValueDef->text().toStdString(), "100%");

  // Only now do the controls filled by the reset go to the file and the variables.
  ASSERT_TRUE(dialog.SavePreferences());
  EXPECT_FALSE(AllowMultiWin);
  EXPECT_EQ(AutoRefreshNetWeatherTimes, 0) << "Apply stores the box that the reset turned off";
  const TIniMap ini = ReadIni(g_IniFile);
  EXPECT_EQ(ini.at("system/ifShowFrmSidebar"), "1");
  EXPECT_EQ(ini.at("system/AllowMultiWin"), "0");
}

TEST_F(PreferenceTest, ResetDefaultAsksAndCancelResetsOnlyTheShownPage) {
  WriteBytes(g_IniFile, kChangedSettings);
  ChangeVariables();
  // The box offers two kinds of reset: accepting resets every page, while rejecting still resets
  // the page that is shown.
  struct Case {
    int page;
    QMessageBox::ButtonRole answer;
    std::function<void(const TFrmPreference&)> check;
  };
  // A null check stands for a page on which the reset finds nothing to change; there the states of
  // all controls must stay as they were.
  const std::vector<Case> cases = {
      {ppLogin, QMessageBox::RejectRole, nullptr},
      {ppCustomWeeks, QMessageBox::RejectRole, nullptr},
      {ppTaskRemind, QMessageBox::RejectRole,
       [](const TFrmPreference& d) {
         EXPECT_TRUE(d.chkShowTaskList->isChecked());
         EXPECT_TRUE(d.rbPlayClock->isChecked()) << "the task page's reset also chooses the clock";
         EXPECT_FALSE(d.chkNetWeather->isChecked()) << "other pages stay";
       }},
      {ppLogin, QMessageBox::AcceptRole,
       [](const TFrmPreference& d) {
         EXPECT_TRUE(d.chkNetWeather->isChecked());
         EXPECT_TRUE(d.rbFormStyleNormal->isChecked());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    TFrmPreference dialog;
    dialog.ShowPage(c.page);
    // Taken after the page was chosen and before the click, so that the comparison covers just the
    // reset.
    const std::string before = ControlStates(dialog);
    // Has to exist before the click, which opens a message box and would otherwise wait for a
    // user.
    BoxAnswerer answer(c.answer);
    dialog.lblResetDefaultClick();
    ASSERT_EQ(answer.count, 1);
    // The question names the page by its title, so the user can see which one the smaller reset
    // would touch.
    EXPECT_NE(answer.texts[0].find(dialog.lblTitle->text().toStdString()), std::string::npos);
    if (c.check)
      c.check(dialog);
    else
      EXPECT_EQ(ControlStates(dialog), before);
  }
}

TEST_F(PreferenceTest, CancelLeavesTheFileAsItWasAndKeepsWhatTookEffectAtOnce) {
  WriteBytes(g_IniFile, kChangedSettings);
  ChangeVariables();
  NetWeatherEnable = false;
  // A path other than the default, so that the effect of the "Default" link can be seen.
  PlayVoiceTimePath = dir / "mine/";
  const std::string file = ReadBytes(g_IniFile);
  TFrmPreference dialog;
  // From here on the changes are of two sorts: most wait for Apply and must be lost on Cancel,
  // while the voice folder and the reset's periods act at once and must stay.
  dialog.chkNetWeather->click();
  dialog.chkAllowMultiWin->click();
  dialog.rbFormStyleStayOnTop->click();
  dialog.edtPlayVoiceTimePath->clear();
  dialog.lblDefaultVoiceFileClick();
  dialog.ResetPages(true);
  dialog.cbbTrayIcon->setCurrentIndex(2);
  // Called by hand after the index is set; it previews the picture on the tray without storing it.
  dialog.cbbTrayIconChange();
  EXPECT_EQ(main.CoolTrayIcon->IconIndex(), 2) << "the tray shows the chosen picture";
  dialog.btnCancelClick();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // The changed settings have no picture index, so Cancel goes back to the default, 0.
  EXPECT_EQ(main.CoolTrayIcon->IconIndex(), 0) << "and takes the stored one again";
  EXPECT_EQ(ReadBytes(g_IniFile), file);
  EXPECT_FALSE(AllowMultiWin);
  EXPECT_EQ(FormShowStyle, 1);
  EXPECT_EQ(PlayVoiceTimePath, g_ResPath + "Sounds/VoiceTime/") << "\"Default\" took effect at once";
  EXPECT_EQ(AutoClearPhyEMSValues, 3600) << "and so did the reset's periods";
  EXPECT_TRUE(NetWeatherEnable);
}

TEST_F(PreferenceTest, ApplyKeepsTheTrayPictureThatCancelThenKeeps) {
  TFrmPreference dialog;
  dialog.cbbTrayIcon->setCurrentIndex(3);
  dialog.cbbTrayIconChange();
  // Stores index 3, which makes it the picture that Cancel restores.
  dialog.btnApplyClick();
  dialog.btnCancelClick();
  EXPECT_EQ(main.CoolTrayIcon->IconIndex(), 3);
  EXPECT_EQ(ReadIni(g_IniFile).at("system/TrayIconIndex"), "3");
}

TEST_F(PreferenceTest, OkClosesOnlyWhenEverythingWasStored) {
  {
    // In a block of its own, so this dialog is gone before the settings file is moved to a path
    // that cannot be written.
    TFrmPreference dialog;
    dialog.chkClosePause->click();
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadIni(g_IniFile).at("system/ifClosePause"), "0");
    EXPECT_FALSE(ifClosePause);
  }
  // A settings file in a folder that cannot be made: the failure is shown
  // and the dialog stays.
  WriteBytes(dir / "plain-file", "");
  // The parent of this path is an ordinary file, so the folder cannot be made and storing must
  // fail whatever rights the test has.
  g_IniFile = dir / "plain-file/Tandrel.ini";
  TFrmPreference dialog;
  dialog.ShowPage(ppVoice);
  BoxAnswerer answer(QMessageBox::AcceptRole);
  dialog.btnOKClick();
  EXPECT_EQ(answer.count, 1);
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // When the settings file itself fails, the page in front stays; the dialog does not jump as it
  // does when a single page refuses.
  EXPECT_EQ(dialog.pgc->currentIndex(), ppVoice);
}

// The pages' keys reach the settings file in one write; a file that cannot
// take them is named in the warning and the dialog stays open.
TEST_F(PreferenceTest, AnOKWritesTheSettingsFileOnceAndWarnsWhenItCannot) {
  TFrmPreference dialog;
  dialog.chkClosePause->click();
  {
    // Counts the writes to this path while the block lasts; it ends before the path changes below.
    FileWrites writes(g_IniFile);
    BoxAnswerer answer(QMessageBox::AcceptRole);
    dialog.btnOKClick();
    EXPECT_EQ(answer.count, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(writes.Count(), 1);
    EXPECT_EQ(ReadIni(g_IniFile).at("system/ifClosePause"), "0");
    // The week numbers come from another page than the box clicked above, so both pages share the
    // one write.
    EXPECT_EQ(ReadIni(g_IniFile).at("customweeknumbers/53"), "53");
  }
  // The first OK left the result at Accepted; without this the last check would see the old result
  // and not that of the second OK.
  dialog.setResult(QDialog::Rejected);
  WriteBytes(dir / "plain-file", "");
  g_IniFile = dir / "plain-file/Tandrel.ini";
  BoxAnswerer answer(QMessageBox::AcceptRole);
  dialog.btnOKClick();
  ASSERT_EQ(answer.count, 1);
  // The warning must contain the full path of the file.
  EXPECT_NE(answer.texts[0].find(g_IniFile), std::string::npos) << answer.texts[0];
  EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(PreferenceTest, APageThatRefusesKeepsTheDialogOpenOnIt) {
  TFrmPreference dialog;
  dialog.ShowPage(ppGeneral);
  dialog.chkClosePause->click();
  WriteBytes(dir / "plain-file", "");
  // The timetable is stored in a file of its own, so spoiling this path makes that one page refuse
  // while the settings file stays writable.
  g_ClassTableFile = dir / "plain-file/ClassTable.xml";
  BoxAnswerer answer(QMessageBox::AcceptRole);
  dialog.btnOKClick();
  EXPECT_EQ(answer.count, 1) << "the page says why";
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // The dialog leaves the general page for the refusing one, and the sheet, the list entry and the
  // title must all follow.
  EXPECT_EQ(dialog.pgc->currentIndex(), ppClassTable);
  EXPECT_EQ(dialog.tvOption->currentRow(), ppClassTable);
  EXPECT_EQ(FromQ(dialog.lblTitle->text()), "课程表设置");
  EXPECT_EQ(ReadIni(g_IniFile).at("system/ifClosePause"), "0") << "the other pages are stored";

  // With a usable path again the same dialog can finish, so a refusal does not leave it stuck.
  g_ClassTableFile = g_DataPath + "ClassTable.xml";
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PreferenceTest, ThePageIndexChoosesTheEntryTheSheetAndTheTitle) {
  // An index without a page, 11 or -1, selects no entry (-1) and falls back to the first sheet and
  // its title.
  struct Case {
    int index, row, sheet;
    const char* title;
  };
  for (const Case& c :
       std::vector<Case>{{4, 4, 4, "城市天气设置"}, {11, -1, 0, "主窗口选项卡"}, {-1, -1, 0, "主窗口选项卡"}}) {
    SCOPED_TRACE(c.index);
    // -2 is not an expected value, so the case also fails if the code in the timer never ran.
    int row = -2, sheet = -2;
    std::string title, sheetName;
    // Queued before the dialog opens: ShowPreferences returns only after the dialog is closed, so
    // the checks must run inside its event loop.
    QTimer::singleShot(0, [&] {
      ASSERT_NE(FrmPreference, nullptr);
      row = FrmPreference->tvOption->currentRow();
      sheet = FrmPreference->pgc->currentIndex();
      sheetName = FrmPreference->pgc->currentWidget()->objectName().toStdString();
      title = FromQ(FrmPreference->lblTitle->text());
      ShowPreferences(2);  // a second one does not open
      // Ends the dialog's event loop; without it the call below would not return.
      FrmPreference->btnCancel->click();
    });
    ShowPreferences(c.index);
    // The global is null again once the call has returned, so the next case can open a dialog.
    EXPECT_EQ(FrmPreference, nullptr);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(sheet, c.sheet);
    EXPECT_EQ(title, c.title);
    // The sheets' object names do not follow their positions: sheet 0 is ts9MainBtn.
    EXPECT_EQ(sheetName, c.sheet == 4 ? "ts4Netweather" : "ts9MainBtn");
  }
}

TEST_F(PreferenceTest, TheLanguageListShowsTheNamesOfTheLanguageFolders) {
  for (const char* folder : {"Chinese", "Chinese Traditional", "English"})
    WriteLanguage(dir.Path(), folder, ShippedLanguage(folder));
  // A folder without a language file is still listed, with an empty name, so the combo box and
  // LanguageFolders keep the same indexes. The plain file beside it is left out.
  ForceDirectories(dir / "Lang/Unnamed");
  WriteBytes(dir / "Lang/notes.txt", "a file, not a language");
  // Written in lower case on purpose: the current language is matched to its folder without regard
  // to case.
  g_LangName = "chinese traditional";
  TFrmPreference dialog;
  std::vector<std::string> names;
  for (int i = 0; i < dialog.cbbLang->count(); ++i) names.push_back(FromQ(dialog.cbbLang->itemText(i)));
  EXPECT_EQ(names, (std::vector<std::string>{"简体中文", "繁體中文", "English", ""}));
  EXPECT_EQ(dialog.LanguageFolders(),
            (std::vector<std::string>{"Chinese", "Chinese Traditional", "English", "Unnamed"}));
  EXPECT_EQ(dialog.cbbLang->currentIndex(), 1);

  dialog.cbbLang->setCurrentIndex(0);
  ASSERT_TRUE(dialog.SavePreferences());
  // The variable takes the name in lower case, while the file keeps the spelling of the folder.
  EXPECT_EQ(g_LangName, "chinese");
  EXPECT_EQ(ReadIni(g_IniFile).at("system/languageFile"), "Chinese");

  // A language without a folder selects nothing; applying in that state must touch neither the
  // stored key nor the variable.
  g_LangName = "klingon";
  TFrmPreference none;
  EXPECT_EQ(none.cbbLang->currentIndex(), -1);
  const std::string file = ReadIni(g_IniFile).at("system/languageFile");
  ASSERT_TRUE(none.SavePreferences());
  EXPECT_EQ(ReadIni(g_IniFile).at("system/languageFile"), file) << "no choice keeps the language";
  EXPECT_EQ(g_LangName, "klingon");
}

TEST_F(PreferenceTest, TheChineseFileTranslatesTheDialog) {
  const std::string file = WriteLanguage(dir.Path(), "Chinese", ShippedLanguage("Chinese"));
  // The language has to be chosen before the dialog is made, as its texts are checked right after
  // construction.
  main.SelectLanguage("Chinese");
  // The section is read before and after the dialog opens, because opening can add lines to it. A
  // new line that does not begin with the font's key would mean that the shipped file lacks a
  // text.
  TStringList before;
  win::TIniFile(file).ReadSectionValues("TFrmPreference", before);
  TFrmPreference dialog;
  EXPECT_EQ(FromQ(dialog.windowTitle()), "选项");
  EXPECT_EQ(FromQ(dialog.chkShowTrayIcon->text()), "显示托盘图标");
  EXPECT_EQ(FromQ(dialog.tvOption->item(ppOthers)->text()), "其它设置");
  EXPECT_EQ(FromQ(dialog.cbbStartWeekDays->itemText(1)), GetLangString("rsMonday"));
  // The buttons and timetable pages are objects of their own, placed into their sheets by the
  // dialog.
  EXPECT_EQ(dialog.PageButtons->parentWidget(), dialog.Sheets[ppMainButtons]);
  EXPECT_EQ(dialog.ClassTable->parentWidget(), dialog.Sheets[ppClassTable]);
  // The section holds every text of the dialog: only the form's font is added.
  TStringList after;
  win::TIniFile(file).ReadSectionValues("TFrmPreference", after);
  for (int i = 0; i < after.Count(); ++i)
    if (before.IndexOf(after[i]) < 0) {
      EXPECT_EQ(after[i].rfind("FrmPreference_Font", 0), 0u) << after[i];
    }
}

TEST_F(PreferenceTest, HandlersFollowTheBoxes) {
  TFrmPreference dialog;
  struct Case {
    // A box with the controls that must be enabled exactly while it is checked.
    QAbstractButton* box;
    std::vector<QWidget*> dependents;
  };
  for (const Case& c :
       std::vector<Case>{{dialog.chkShowTrayIcon, {dialog.cbbTrayIcon}},
                         {dialog.chkCustomTrayHint, {dialog.mmoHint}},
                         {dialog.chkPlayVoiceTimeF9, {dialog.hkPlayVoiceTime}},
                         {dialog.chkOpenMainform, {dialog.hkOpenMainform}},
                         {dialog.chkZoomEnabled, {dialog.TrackBarZoom, dialog.lblZoom}},
                         {dialog.chkNetWeatherAutoRefresh, {dialog.seNetWeatherRefresh, dialog.lblHour}},
                         {dialog.rbUseProxy, {dialog.edtProxyPwd, dialog.lblProxyPwd}}}) {
    SCOPED_TRACE(c.box->objectName().toStdString());
    // The start state differs between the boxes, so the test relies on the click changing it and
    // compares the dependents with the new state. The radio button works too, as another proxy
    // mode is chosen at first.
    const bool wasChecked = c.box->isChecked();
    c.box->click();
    ASSERT_NE(c.box->isChecked(), wasChecked);
    for (QWidget* w : c.dependents) EXPECT_EQ(w->isEnabled(), c.box->isChecked());
  }
  dialog.TrackBarZoom->setValue(250);
  EXPECT_EQ(dialog.lblZoom->text().toStdString(), "250%");
  EXPECT_TRUE(dialog.chkNetWeather->isChecked());
  // The caption acts like the check box: one click turns the weather off, and the automatic
  // refresh goes off with it.
  dialog.lblTitleNetWeatherClick();
  EXPECT_FALSE(dialog.chkNetWeather->isChecked());
  EXPECT_FALSE(dialog.chkNetWeatherAutoRefresh->isChecked());
  EXPECT_FALSE(dialog.chkAutoRefreshNetWeatherOnStartup->isEnabled());

  // The folder chooser is replaced by a function, so no window opens. The page adds the closing
  // slash: "voices" becomes "voices/".
  dialog.SelectDirectory = [this] { return dir / "voices"; };
  dialog.btn1Click();
  EXPECT_EQ(FromQ(dialog.edtPlayVoiceTimePath->text()), dir / "voices/");
  EXPECT_EQ(PlayVoiceTimePath, dir / "voices/") << "the folder takes effect at once";
  // An empty string is what a cancelled chooser returns.
  dialog.SelectDirectory = [] { return std::string(); };
  dialog.btn1Click();
  EXPECT_EQ(FromQ(dialog.edtPlayVoiceTimePath->text()), dir / "voices/") << "a cancelled dialog changes nothing";
  EXPECT_EQ(PlayVoiceTimePath, dir / "voices/");
  dialog.lblDefaultVoiceFileClick();
  EXPECT_EQ(PlayVoiceTimePath, g_ResPath + "Sounds/VoiceTime/");
  EXPECT_FALSE(FileExists(g_IniFile)) << "the folder is stored at Apply";

  // Takes the place of the program's own expansion of the hint; TearDown clears the hooks. The
  // tool tip follows each change of the text and needs no Apply.
  g_ShellHooks.ExpandTrayHint = [](const std::string& text) { return "expanded " + text; };
  dialog.mmoHint->setPlainText(QStringLiteral("<#Day>"));
  EXPECT_EQ(dialog.mmoHint->toolTip().toStdString(), "expanded <#Day>");
}

TEST_F(PreferenceTest, TheDefaultNoteWindowOfNewRemindersIsStoredAtOnce) {
  TFrmPreference dialog;
  // Opens the editor from the dialog and closes it with the given answer. The timer is set first,
  // as the click does not return while the editor is open.
  const auto edit = [&dialog](bool accept) {
    QTimer::singleShot(0, [accept] {
      auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      if (accept)
        editor->accept();
      else
        editor->reject();
    });
    dialog.btnDefaultRemindFormClick();
  };
  edit(false);
  EXPECT_FALSE(FileExists(g_IniFile)) << "a cancelled editor stores nothing";
  edit(true);
  // The index operator gives an empty string for a missing key, so the next line reports it where
  // at() would throw.
  const std::string stored = ReadIni(g_IniFile)["system/DefaultRemindFormParams"];
  EXPECT_FALSE(stored.empty()) << "stored before Apply";
  dialog.btnCancelClick();
  EXPECT_EQ(ReadIni(g_IniFile)["system/DefaultRemindFormParams"], stored) << "and kept by Cancel";

  // Apply leaves the key to the editor, which starts from what is stored.
  TFrmPreference again;
  // Written while the second dialog is already open, so an Apply that stored what the dialog had
  // loaded would overwrite it.
  win::TIniFile(g_IniFile).WriteString("system", "DefaultRemindFormParams", "stored meanwhile");
  ASSERT_TRUE(again.SavePreferences());
  EXPECT_EQ(ReadIni(g_IniFile)["system/DefaultRemindFormParams"], "stored meanwhile");
}

// A failed test says whether the service refused the account or did not
// answer, and changes nothing; a successful one signs the program in with the
// tested account.
TEST_F(PreferenceTest, TheTestLoginShowsItsResultAndASuccessTakesTheTestedAccount) {
  fake::TFakeService service(dir.Path());
  service.AddUser("ann", "right", "9", "2", "30");
  service.Start();
  // Started only to obtain an address and stopped at once, so a connection to it finds nobody.
  fake::TFakeService gone(dir.Path());  // nothing listens at its address
  gone.Start();
  const std::string unreachable = gone.Address();
  gone.Stop();
  const std::string savedWebURL = g_WebURL;
  // Values that differ from the tested account in each field, so that a failed login which changed
  // one of them would show.
  g_NickName = "kept";
  g_Password = "kept-pass";
  g_UserID = "1";
  g_LeftCoinCount = "5";
  g_IsLogin = true;
  // Makes a tuple of copies, so the state taken before stays as it was when the globals change.
  const auto account = [] { return std::tuple{g_NickName, g_Password, g_UserID, g_LeftCoinCount, g_IsVIP, g_IsLogin}; };
  const auto before = account();
  TFrmPreference dialog;
  dialog.edtNickname->setText(QStringLiteral("ann"));
  const struct {
    const char* name;
    std::string address;
    const char* password;
    // Prepares the service's wrong behaviour for one case; it does nothing where the password or
    // the address is the cause.
    std::function<void()> fault;
    const char* message;
  } cases[] = {
      {"wrong password", service.Address(), "wrong", [] {}, "rsLoginCheckFailure"},
      {"not a login reply", service.Address(), "right", [&] { service.Answer("login.action", "busy"); },
       "rsLoginCheckFailure"},
      {"connection closed", service.Address(), "right", [&] { service.Close("login.action"); }, "rsServiceNoAnswer"},
      {"server error", service.Address(), "right", [&] { service.FailWith("login.action", 500); },
       "rsServiceNoAnswer"},
      {"nothing listens", unreachable, "right", [] {}, "rsServiceNoAnswer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_WebURL = c.address;
    // Set before the click and cleared after it, so a fault affects just its own case.
    c.fault();
    dialog.edtPassword->setText(QString::fromLatin1(c.password));
    dialog.btnTestLoginClick();
    service.ClearFaults();
    EXPECT_EQ(FromQ(dialog.lblTestResult->text()), GetLangString(c.message));
    EXPECT_EQ(account(), before);
  }
  // If both messages had the same text, the table above could not tell a refusal from a missing
  // answer.
  EXPECT_NE(GetLangString("rsServiceNoAnswer"), GetLangString("rsLoginCheckFailure"));
  // Four of the five cases reach the service, including those it answers with a fault; the fifth
  // has no listener.
  EXPECT_EQ(service.Requests("login.action").size(), 4u);

  g_WebURL = service.Address();
  dialog.edtPassword->setText(QStringLiteral("right"));
  dialog.btnTestLoginClick();
  EXPECT_EQ(FromQ(dialog.lblTestResult->text()), GetLangString("rsLoginCheckSuccess"));
  // The id 9 and the 30 coins come from the service's record of the user; the name and password
  // are the ones typed in.
  EXPECT_EQ(account(), std::tuple(std::string("ann"), std::string("right"), std::string("9"), std::string("30"),
                                  true, true));
  const auto logins = service.Requests("login.action");
  EXPECT_EQ(logins.back().Param("nickName"), "ann");
  EXPECT_EQ(logins.back().Param("Password"), "right");
  // The old result must not be left standing when the login page is shown again.
  dialog.ShowPage(ppLogin);
  EXPECT_TRUE(dialog.lblTestResult->text().isEmpty());
  // The fixture does not save this address, so the test puts it back itself.
  g_WebURL = savedWebURL;
}

// Signed in as "tester", the user enters "stranger" on the login page, tests
// it or not, and applies: the contacts page then downloads stranger's groups.
TEST_F(PreferenceTest, AnAccountSwitchedInTheOptionsIsTheOneTheNextRequestCarries) {
  fake::TFakeService service(dir.Path());
  service.LoadFixture(TestDataFile("service/contacts.sql"));
  service.Start();
  const std::string savedWebURL = g_WebURL;
  g_WebURL = service.Address();
  // The global is created for this test alone, then deleted and set to null at the end so that
  // later tests do not find it.
  DataM = new TDataM;
  const std::string title = std::string("Tandrel ") + VersionText;
  // Both ways must end with the new account: the test button signs in at once, while a plain Apply
  // leaves the program signed out until the next request.
  for (const bool tested : {true, false}) {
    SCOPED_TRACE(tested ? "tested" : "not tested");
    // The stored account, as the start reads it, signs in at the first request.
    g_NickName = "tester";
    g_Password = "tester-pass";
    // Signed out at first, so the request for the contacts has to sign in with the account set
    // above.
    g_IsLogin = false;
    main.btnRefContactClick();
    ASSERT_TRUE(g_IsLogin);
    ASSERT_GT(main.cbbSContactGroup->count(), 0);
    EXPECT_EQ(FromQ(main.cbbSContactGroup->itemText(0)), "同事");
    // Drops the first account's requests, so that the single group request counted later is the
    // new account's.
    service.ClearLog();

    TFrmPreference dialog;
    dialog.edtNickname->setText(QStringLiteral("stranger"));
    dialog.edtPassword->setText(QStringLiteral("stranger-pass"));
    dialog.chkKeepNP->setChecked(true);
    if (tested) dialog.btnTestLoginClick();
    dialog.btnApplyClick();
    // The window title is brought up to date by the timer's handler, called here instead of
    // waiting for it.
    main.tmrTimeTimer();
    EXPECT_EQ(FromQ(main.windowTitle()), tested ? title + "(stranger)" : title) << "no name while not signed in";

    main.btnRefContactClick();
    EXPECT_TRUE(g_IsLogin);
    EXPECT_EQ(g_UserID, "2002");
    const auto groups = service.Requests("VELLORA.pr.PluginContactGroup.do");
    // One request with the id 2002: the groups are not asked for again under the old account.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Param("T_USER/USERID"), "2002");
    ASSERT_GT(main.cbbSContactGroup->count(), 0);
    EXPECT_EQ(FromQ(main.cbbSContactGroup->itemText(0)), "客户");
    EXPECT_TRUE(FileExists(g_DataPath + "stranger/contact.xml")) << "its contact tree came with its login";
    main.tmrTimeTimer();
    EXPECT_EQ(FromQ(main.windowTitle()), title + "(stranger)");
    // Removed so that the second pass proves again that the login brings the file.
    DeleteFile(g_DataPath + "stranger/contact.xml");
  }
  delete DataM;
  DataM = nullptr;
  g_WebURL = savedWebURL;
}

TEST_F(PreferenceTest, ApplyToAllFormsDropsThePanelsOwnWindowSettings) {
  TFrmPreference dialog;
  dialog.tckbAlphaSel->setValue(70);
  // Called first without a panel state file: the value still goes to the settings, but no state
  // file may be made.
  dialog.btnApplyAllSkinClick();
  EXPECT_FALSE(FileExists(g_SkinIniFile)) << "no panel state file, no panel reopened";
  EXPECT_EQ(ReadIni(g_IniFile).at("system/SelAlphaBlendValue"), "70");

  ForceDirectories(g_DataPath);
  // Two panels with window settings of their own, opacity and zoom in one and style in the other,
  // beside keys that are no window settings. The first sort must go so that the common values
  // apply; Enabled and X must stay.
  WriteBytes(
      g_SkinIniFile,
      "[clock.ini]\r\nEnabled=1\r\nAlphaBlendValue=30\r\nZoomSize=150\r\n[note.ini]\r\nFormShowStyle=2\r\nX=5\r\n");
  dialog.btnApplyAllSkinClick();
  EXPECT_EQ(ReadIni(g_SkinIniFile), (TIniMap{{"clock.ini/Enabled", "1"}, {"note.ini/X", "5"}}));
}

TEST_F(PreferenceTest, EveryButtonShowsItsWholeCaptionInEachWindowSkin) {
  vcl::TSkinData& skin = vcl::Skin();
  for (const std::string& look :
       {std::string(vcl::SkinVista2), std::string(vcl::SkinOffice2007), ResourceFile("FormSkins/Sample.skn")}) {
    SCOPED_TRACE(look);
    // The built-in skins are loaded by name, the third from a skin file, so the two need different
    // calls.
    if (look == vcl::SkinVista2 || look == vcl::SkinOffice2007)
      skin.LoadBuiltIn(look);
    else
      skin.LoadFromCompressedFile(look);
    TFrmPreference dialog;
    dialog.show();
    for (int page = 0; page < ppPageCount; ++page) {
      dialog.ShowPage(page);
      // The layout of the page just shown is settled by the event loop; before that the widths
      // could be those of an earlier layout.
      QApplication::processEvents();
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->isVisible()) {
          // sizeHint covers the caption with the current skin and font, so a narrower button would
          // cut it off.
          EXPECT_GE(button->width(), button->sizeHint().width()) << page << " " << button->text().toStdString();
        }
    }
  }
  // The skin is shared by the process and would otherwise stay the sample skin for later tests.
  skin.LoadBuiltIn(vcl::SkinVista2);
}

// The weather page with the plug-ins and city tables of tests/data/weather
// and a stored station city.
class PreferenceWeatherTest : public PreferenceTest {
 protected:
  void SetUp() override {
    // Must come first: it creates the folder paths used below and saves the city that is replaced
    // here.
    PreferenceTest::SetUp();
    savedLangPath_ = g_LangPath;
    g_LangPath = dir / "Lang/English/";
    InstallWeatherCityFiles(g_AppPath, g_LangPath);
    g_WeatherInfo.City = {"Shanghai", "58362", "weathertekoni", "Station"};
    WriteBytes(g_IniFile, kStored);
  }
  // Undoes the steps of this class first and those of the base last, as the base resets the
  // variables and the window pointer.
  void TearDown() override {
    TwkBalloonControl::CloseAllBalloons();
    g_LangPath = savedLangPath_;
    PreferenceTest::TearDown();
  }
  // The four weather keys as stored.
  TIniMap WeatherKeys() const {
    TIniMap keys;
    for (const char* key : {"NetWeatherPlugins", "NetWeatherCodeType", "NetWeatherCityName", "NetWeatherCityCode"})
      keys[key] = win::TIniFile(g_IniFile).ReadString("system", key, "<none>");
    return keys;
  }
  static constexpr const char* kStored =
      "[system]\r\nNetWeatherPlugins=Station\r\nNetWeatherCodeType=weathertekoni\r\nNetWeatherCityName=Shanghai\r\n"
      "NetWeatherCityCode=58362\r\n";

 private:
  std::string savedLangPath_;
};

TEST_F(PreferenceWeatherTest, ThePageShowsTheStoredPluginAndCityWithTheListClosed) {
  // Replaces the stored city by a short name, "sh", that fits two cities; that would open the list
  // if it had been typed.
  WriteBytes(g_IniFile, "[system]\r\nNetWeatherPlugins=Com\r\nNetWeatherCityName=sh\r\nNetWeatherCityCode=c1\r\n");
  TFrmPreference dialog;
  dialog.show();
  TWeatherCityPicker& p = *dialog.NetWeatherCity;
  EXPECT_EQ(p.parentWidget(), dialog.Sheets[ppNetWeather]);
  EXPECT_EQ(p.SelectedPlugin(), "Com");
  EXPECT_EQ(FromQ(p.edtCityCode->text()), "c1");
  EXPECT_EQ(p.CityEntries().size(), 2);
  EXPECT_FALSE(p.DroppedDown()) << "the stored city does not open the list";
  EXPECT_FALSE(p.Loading);
  dialog.ShowPage(ppNetWeather);
  // The list opens by the number of matches: one city leaves it closed, several open it.
  p.edtNetWeatherCity->setText(QStringLiteral("she"));
  EXPECT_FALSE(p.DroppedDown()) << "one WeatherCom city";
  p.edtNetWeatherCity->setText(QStringLiteral("b"));
  EXPECT_TRUE(p.DroppedDown()) << "several WeatherCom cities while the dialog is open";
}

TEST_F(PreferenceWeatherTest, ApplyOnAnotherPageWithTheCityEmptiedStoresEveryOtherPage) {
  TFrmPreference dialog;
  dialog.show();
  dialog.ShowPage(ppGeneral);
  dialog.chkClosePause->click();
  // Emptied while the general page is in front, so the refusal comes from a page the user does not
  // see.
  dialog.NetWeatherCity->edtNetWeatherCity->clear();
  EXPECT_FALSE(dialog.SavePreferences());
  EXPECT_EQ(ReadIni(g_IniFile).at("system/ifClosePause"), "0") << "the other pages are stored";
  // All four keys keep their old values: the page refuses as a whole and does not store the part
  // that is filled in.
  EXPECT_EQ(WeatherKeys(), (TIniMap{{"NetWeatherPlugins", "Station"},
                                    {"NetWeatherCodeType", "weathertekoni"},
                                    {"NetWeatherCityName", "Shanghai"},
                                    {"NetWeatherCityCode", "58362"}}));
  EXPECT_EQ(dialog.pgc->currentIndex(), ppNetWeather) << "the refusing page is shown";
  // The reason is shown in a balloon at the empty box, and there must be just one.
  EXPECT_EQ(dialog.NetWeatherCity->wkBalloonCtrl->Control, dialog.NetWeatherCity->edtNetWeatherCity);
  EXPECT_EQ(dialog.NetWeatherCity->wkBalloonCtrl->Text, GetLangString("rsPleaseInputCityName"));
  EXPECT_EQ(TBalloon::OpenBalloons().size(), 1u);
  EXPECT_EQ(g_WeatherInfo.City.Name, "Shanghai");
  // A refused city must not start a weather download, so the timer stays off and the running city
  // is unchanged.
  EXPECT_FALSE(main.tmrWeather->Enabled());
}

TEST_F(PreferenceWeatherTest, OkKeepsTheDialogOpenOnTheWeatherPageWhileItRefuses) {
  TFrmPreference dialog;
  dialog.show();
  dialog.ShowPage(ppVoice);
  TWeatherCityPicker& p = *dialog.NetWeatherCity;
  // The semicolon is not accepted in a city name; the message is a different one from that for an
  // empty box.
  p.edtNetWeatherCity->setText(QStringLiteral("Nan;jing"));
  dialog.btnOKClick();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.pgc->currentIndex(), ppNetWeather);
  EXPECT_EQ(p.wkBalloonCtrl->Text, GetLangString("rsNetWeatherCityChars"));
  EXPECT_EQ(WeatherKeys().at("NetWeatherCityName"), "Shanghai");

  // The corrected name is enough: its code, 58238, comes from the city table, and the same dialog
  // can then be closed by OK.
  p.edtNetWeatherCity->setText(QStringLiteral("Nanjing"));
  dialog.btnOKClick();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(WeatherKeys(), (TIniMap{{"NetWeatherPlugins", "Station"},
                                    {"NetWeatherCodeType", "weathertekoni"},
                                    {"NetWeatherCityName", "Nanjing"},
                                    {"NetWeatherCityCode", "58238"}}));
}

// Each case: what changes on the page, the program's city after Apply,
// whether the weather timer is enabled.
TEST_F(PreferenceWeatherTest, ApplyArmsTheWeatherRunOnlyForAChangedPluginOrCityName) {
  // The code is stored and used in every case, but it does not start a download when it changes
  // alone.
  struct Case {
    const char* name;
    std::function<void(TWeatherCityPicker&)> change;
    TCityInfo city;
    bool armed;
  };
  const std::vector<Case> cases = {
      {"the code alone", [](TWeatherCityPicker& p) { p.edtCityCode->setText(QStringLiteral("58367")); },
       {"Shanghai", "58367", "weathertekoni", "Station"}, false},
      {"the city name", [](TWeatherCityPicker& p) { p.edtNetWeatherCity->setText(QStringLiteral("Shenzhen")); },
       {"Shenzhen", "59493", "weathertekoni", "Station"}, true},
      {"the plug-in",
       [](TWeatherCityPicker& p) {
         p.cbbNetWeatherServer->setCurrentIndex(p.cbbNetWeatherServer->findData(QStringLiteral("Com")));
         // Setting the index in code is not a user's choice, so the test calls the selection
         // handler itself. It keeps the city name and takes the new plug-in's code, CHXX0116 in
         // place of 58362.
         p.cbbNetWeatherServerSelect();
       },
       {"Shanghai", "CHXX0116", "WeatherCom", "Com"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Apply changes the running city, the timer and the file, so all three are put back before the
    // next case; otherwise a change would be measured against the previous case's city.
    g_WeatherInfo.City = {"Shanghai", "58362", "weathertekoni", "Station"};
    main.tmrWeather->SetEnabled(false);
    WriteBytes(g_IniFile, kStored);
    TFrmPreference dialog;
    c.change(*dialog.NetWeatherCity);
    ASSERT_TRUE(dialog.SavePreferences());
    EXPECT_EQ(g_WeatherInfo.City, c.city);
    EXPECT_EQ(WeatherKeys().at("NetWeatherPlugins"), c.city.Plugins);
    EXPECT_EQ(WeatherKeys().at("NetWeatherCityCode"), c.city.Code);
    EXPECT_EQ(main.tmrWeather->Enabled(), c.armed);
  }
}

}  // namespace
