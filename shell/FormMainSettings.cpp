// The main window's settings: language selection, the settings loader and
// the window's place.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <climits>

#include "online/uWeatherMacros.h"
#include "online/uWebService.h"
#include "panels/FormSkin.h"
#include "panels/uSkinsList.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Application.h"
#include "platform/win/Locale.h"
#include "shell/FormMain.h"
#include "shell/MainSettings.h"
#include "shell/PubLib.h"
#include "wkUnits/ZnHideForm.h"
#include "wkUnits/wkFormLangRes.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkHolidays.h"
#include "wkUnits/wkMenuLangRes.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"
#include "wkUnits/wk_Calendar.h"

namespace {

// The account name is kept scrambled; one that does not unscramble (a
// damaged file) reads as none rather than stopping the start.
std::string ReadNickName(const win::TIniFile& ini) {
  try {
    return UnscrambleString(ini.ReadString("login", "nickname", ""));
  } catch (const EConvertError&) {
    return "";
  }
}

}  // namespace

// Switches the language files and the globals that name them. A name that is empty or has no
// language.ini gives way to the system language: 1028 selects Chinese Traditional, 2052 Chinese,
// and any other identifier English.
void TFrmMain::SelectLanguage(const std::string& Name) {
  std::string language = Name;
  std::string file = g_AppPath + "Lang/" + Name + "/language.ini";
  if (Name.empty() || !FileExists(file)) {
    const int lang = win::GetSystemDefaultLangID();
    language = lang == 1028 ? "Chinese Traditional" : lang == 2052 ? "Chinese" : "English";
    file = g_AppPath + "Lang/" + language + "/language.ini";
  }
  // g_LangName is held in lower case, so the comparison ignores case: asking for "English" while
  // "english" is active reloads nothing.
  if (LowerCase(language) == g_LangName) return;
  for (TwkLangRes* res : std::initializer_list<TwkLangRes*>{LangFrm, langMenu, langMainMenu_, LangRes}) res->SetLangFileName(file);
  g_LangName = LowerCase(language);
  // The folder as it is spelled: file names have case here.
  g_LangPath = g_AppPath + "Lang/" + language + "/";
  LoadLunarChars();
  LoadSolarTermsOfYear(0);
}

// A missing or unreadable file gives the built-in template, while an existing empty file gives an
// empty one.
void TFrmMain::LoadTrayHintTemplate() {
  const std::string file = g_DataPath + "TrayHint.txt";
  if (!FileExists(file)) {
    g_TrayHintTemplate = BuiltInTrayHint;
    return;
  }
  try {
    // At most one line break is dropped: the four bytes of "Hi" with CR LF become two, and of two
    // final line breaks the first stays.
    std::string text = ReadFileBytes(file);
    // Without its final line break; text is never cut.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
    else if (text.size() > 1 && text.back() == '\n') text.pop_back();
    g_TrayHintTemplate = text;
  } catch (const Exception&) {
    g_TrayHintTemplate = BuiltInTrayHint;
  }
}

// Files are copied only where the data folder has none, so the user's own data is kept.
// SelectLanguage must have run, because g_LangPath decides which holiday list is taken first; the
// English one is the fallback.
void TFrmMain::CopyFirstStartFiles() {
  ForceDirectories(g_DataPath);
  const std::string holidays = g_DataPath + "Holidays.dat";
  if (!FileExists(holidays)) {
    const std::string fromLanguage = g_LangPath + "Holidays.dat";
    CopyFile(FileExists(fromLanguage) ? fromLanguage : g_AppPath + "Lang/English/Holidays.dat", holidays, true);
  }
  for (const char* name : {"TVProgram.dat", "ContactGroup.dat", "ContactsList.dat", "radio.ini", "netTV.ini"}) {
    // A starter file that the resource folder lacks is passed over.
    const std::string source = g_ResPath + name;
    if (FileExists(source) && !FileExists(g_DataPath + name)) CopyFile(source, g_DataPath + name, true);
  }
}

// Copies the note files listed in the [copy] section of default.ini. The position of a key
// matters: it selects the fallback name, and the first entry gets a fixed target name.
void TFrmMain::InstallDefaultNotes() {
  const std::string source = g_ResPath + "Note/default/";
  const std::vector<std::string> keys = win::GetPrivateProfileKeys("copy", source + "default.ini");
  ForceDirectories(g_NoteSkinsPath);
  for (size_t i = 0; i < keys.size(); ++i) {
    const char* fallback = i == 0 ? "我的便签.ini" : i == 1 ? "OnLoad.tnp" : "note.ini";
    // Only a plain file name of the note folder: nothing outside it is copied.
    std::string name = ExtractFileName(win::GetPrivateProfileString("copy", keys[i], "", source + "default.ini"));
    if (name.empty() || name == "." || name == "..") name = fallback;
    // The first file is stored under this name whatever its source is called, because LoadSettings
    // looks for exactly that file to decide whether the notes are installed. Later files keep
    // their names.
    const std::string target = IncludeTrailingPathDelimiter(g_NoteSkinsPath) + (i == 0 ? "我的便签.ini" : name);
    CopyFile(source + name, target, true);
  }
}

// Settings are read in groups, each ahead of the code that uses it, and several steps depend on
// earlier ones: the language comes before the first-start files, the weather cache before the
// city, and the skin menu before the panels. Keep that order when adding a key.
void TFrmMain::LoadSettings() {
  const win::TIniFile ini(g_IniFile);

  g_NoteSkinsPath = g_SkinsPath + "便签";
  // g_NoteSkinsPath must be set by now, since InstallDefaultNotes creates that folder and copies
  // into it.
  if (!FileExists(g_SkinsPath + "便签/我的便签.ini")) InstallDefaultNotes();
  ReadSettingKeys(ini, {"StartWeekdays", "ShowTrayHint"});
  // The calendar page starts its weeks where the options say, as the panels
  // do (a page built later takes the setting then).
  if (wkCal) wkCal->SetCalStartOfWeek(StartWeekdays);
  LoadTrayHintTemplate();
  ReadSettingKeys(ini, {"languageFile"});
  SelectLanguage(languageFile);
  ReadSettingKeys(ini, {"AutoShowTrayIconHint", "AutoShowHint", "TrayIconIndex"});
  // The stored index may not fit the icon set: with five icons, 4 is kept while 5 or -1 becomes 0.
  if (TrayIconIndex < 0 || TrayIconIndex >= CoolTrayIcon->IconCount()) TrayIconIndex = 0;
  CoolTrayIcon->SetIconIndex(TrayIconIndex);
  UpdateTrayDayText();
  // The icon is visible while the files below are prepared; ShowTrayIcon then decides whether it
  // stays.
  CoolTrayIcon->SetVisible(true);

  CopyFirstStartFiles();
  // On a first start this reads the list that CopyFirstStartFiles has just put there.
  LoadHolidays(g_DataPath + "Holidays.dat");
  ReadSettingKeys(ini, {"ShowTrayIcon"});
  CoolTrayIcon->SetVisible(ShowTrayIcon);
  CoolTrayIcon->SetEnabled(ShowTrayIcon);

  ReadSettingKeys(ini, {"MoveFormEnable", "MousePenetrate", "FormShowStyle", "AutoCleanUpMem", "ifAutoOpenMainForm",
                        "AlphaBlendValue", "SelAlphaBlendValue", "ZoomSize", "ZoomEnable", "FrmManage_Left",
                        "FrmManage_Top", "FrmManage_Width", "FrmManage_Height", "FrmTVProgram_Left",
                        "FrmTVProgram_Top"});
  // A size below 100, such as a stored 0, is replaced by a usable default; each dimension is
  // checked separately.
  if (FrmManage_Width < 100) FrmManage_Width = 505;
  if (FrmManage_Height < 100) FrmManage_Height = 606;

  ReadSettingKeys(ini, {"ShowTodoList", "ShowHolidayList", "ShowRemindList", "HideFinishedTodoOrRemind",
                        "ShowHolidayDays", "ShowRemindDays", "FDownFile_ver", "SysAutoUpdateWeather", "PlayVoiceTime",
                        "PlaySelectClock", "PlayVoiceTimeHalf", "PlayVoiceTimeF9", "isOpenMainform",
                        "PlayVoiceTimeHotKey", "OpenMainformHotKey", "ReportsTimeRangeLow", "ReportsTimeRangeHigh",
                        "SendClientMACAddressTime", "ShowRemindListAtcaf", "ShowTaskListAtcaf"});
  ReadSettingKeys(ini, {"WeatherPluginsKey"});
  // Called after the hot key settings above have been read.
  ArmHotKeys();

  const std::string voiceDefault = g_ResPath + "Sounds/VoiceTime/";
  PlayVoiceTimePath = ini.ReadString("system", "PlayVoiceTimePath", voiceDefault);
  // The default given to ReadString covers a missing key; this covers a stored folder that no
  // longer exists.
  if (!DirectoryExists(PlayVoiceTimePath)) PlayVoiceTimePath = voiceDefault;

  g_NickName = ReadNickName(ini);
  g_Password = ReadStoredPassword(ini.ReadString("login", "password", ""), TOlderPasswordForm::Scrambled);
  ReadSettingKeys(ini, {"IsAutoLogin"});

  // Cleared first, and a cache that cannot be loaded is ignored, so the start goes on without
  // stored weather.
  ClearWeatherInfo(g_WeatherInfo);
  try {
    LoadWeatherCache(g_DataPath + "WeatherInfo.ini", g_WeatherInfo);
  } catch (const std::exception&) {
  }
  // The lambda captures nothing and works on the global record, so it does not depend on this
  // window's lifetime.
  g_ShellHooks.WeatherDayChange = [](int Days) { ShiftWeatherDays(g_WeatherInfo, Days); };
  ReadSettingKeys(ini, {"DefWeatherIcon", "DetectOnlineStatus"});
  g_DefWeatherIcon = DefWeatherIcon;
  // The city of the machine's address, at every start; it is the weather's
  // city while none is set, with a code that the plug-in can use.
  std::string foundCity;
  DetectCityByIP(foundCity);
  ReadSettingKeys(ini, {"NetWeatherCityName", "NetWeatherCityCode", "NetWeatherCodeType", "NetWeatherPlugins"});
  if (NetWeatherCityName.empty()) NetWeatherCityName = foundCity;
  // Uses the name settled just above, so a detected city gets its code here too.
  NetWeatherCityCode = PluginCityCode(NetWeatherCityName, NetWeatherCityCode, NetWeatherPlugins);
  if (NetWeatherCodeType != "WeatherCom") NetWeatherCodeType = "weathertekoni";
  // Set after the cache is loaded, so the configured city replaces one that came with the cached
  // weather.
  g_WeatherInfo.City = {NetWeatherCityName, NetWeatherCityCode, NetWeatherCodeType, NetWeatherPlugins};

  ReadSettingKeys(ini, {"NetWeatherEnable", "AutoRefreshNetWeatherTimes"});
  if (NetWeatherEnable) {
    ReadSettingKeys(ini, {"AutoRefreshNetWeatherOnStartup"});
    // Stored weather more than three hours old is refreshed soon after the start.
    if (AutoRefreshNetWeatherOnStartup && Now() > g_WeatherInfo.LastUpdate + WeatherFreshDays) {
      ReadSettingKeys(ini, {"RefreshAfterStart"});
      // Seconds become milliseconds in an int. The upper bound is 2147483, giving 2147483000,
      // which still fits; an unclamped 3000000 would overflow. Negative delays become 0.
      tmrWeatherStartDelay->SetInterval(std::clamp(RefreshAfterStart, 0, INT_MAX / 1000) * 1000);
      tmrWeatherStartDelay->SetEnabled(true);
    }
  }

  ReadSettingKeys(ini, {"SnapToScreenEdges", "AutoOpenHttpBill", "AllowMultiWin", "AutoHideManage",
                        "SkinFormAniEffect", "HintHidePause", "HintPause", "HintHidePauseValue", "HintPauseValue",
                        "AutoClearPhyEMS", "AutoClearPhyEMSValues", "AutoRefreshAllSkins",
                        "AutoRefreshAllSkinsValues"});
  // The stored value counts only while its switch is on; otherwise the fixed default applies.
  vcl::Application().HintHidePause = HintHidePause ? HintHidePauseValue : 2500;
  vcl::Application().HintPause = HintPause ? HintPauseValue : 500;
  ZnHideForm1->SetAutoDock(AutoHideManage);

  RebuildSkinsMenu();
  // Without a panel list two default panels are opened instead.
  if (FileExists(g_SkinIniFile)) {
    OpenEnabledSkins(g_SkinIniFile);
  } else {
    // The first start's panels, the clock under the weather.
    OpenSkin("天气\\蓝色经典.ini", true);
    // Null when no panel is in the list; the clock then gets no position of its own.
    const TFrmSkin* weather = g_SkinsList && g_SkinsList->Count() > 0 ? g_SkinsList->GetItem(0) : nullptr;
    // The position is passed as settings separated by the character \1. QRect's bottom() is the
    // last row inside the panel, so adding 11 leaves a gap of 10: a panel with top 100 and height
    // 200 has bottom 299, and the clock starts at Y=310.
    OpenSkin("数字时钟\\Rewind.ini", true,
             weather ? "X=" + IntToStr(weather->x()) + "\1Y=" + IntToStr(weather->geometry().bottom() + 11) : "");
  }

  CoolTrayIcon->SetEnabled(true);
  CoolTrayIcon->SetHint(GetLangString("rsAppName"));
  ReadSettingKeys(ini, {"AutoCheckNewVer", "ifClosePause"});
  tmrCheckNewVer->SetEnabled(true);
  tmr_SendMAC->SetEnabled(true);
  ReadSettingKeys(ini, {"ifAdjustDateTime", "ifShowFrmSidebar"});
  if (ifAdjustDateTime) {
    // A failed clock adjustment is ignored and does not stop the start.
    try {
      AdjustClockFromNet("");
    } catch (const std::exception&) {
    }
  }
}

// Stores the window's place, with a corner outside the desktop moved to 0 on that axis: on a
// desktop from 0 to 1919, a left of 2500 is saved as 0. Only the top left corner is tested, and
// the size is stored as it is.
void TFrmMain::SaveWindowPos() {
  // The virtual geometry spans all monitors, so a window on a second screen keeps its place.
  // Without a screen the rectangle is empty, with right and bottom at -1, and both coordinates are
  // saved as 0.
  const QRect desktop = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->virtualGeometry()
                                                         : QRect(0, 0, 0, 0);
  const QRect place = geometry();
  int left = place.left(), top = place.top();
  if (left < desktop.left() || left > desktop.right()) left = 0;
  if (top < desktop.top() || top > desktop.bottom()) top = 0;
  const win::TIniFile ini(g_IniFile);
  ini.WriteInteger("system", "FrmManage_Left", left);
  ini.WriteInteger("system", "FrmManage_Top", top);
  ini.WriteInteger("system", "FrmManage_Width", place.width());
  ini.WriteInteger("system", "FrmManage_Height", place.height());
  // The variables in memory follow the corrected values written to the file.
  FrmManage_Left = left;
  FrmManage_Top = top;
}
