#include "shell/PubLib.h"

#include <malloc.h>

#include "platform/win/DataProtection.h"
#include "shell/MainSettings.h"
#include "wkUnits/wkNetInfo.h"

std::string g_DataPath, g_SkinsPath, g_ResPath, g_WeatherIconPath, g_WinRemindPath, g_SkinIniFile, g_RadioIniFile,
    g_NetTVIniFile, g_ShortNoteFile, g_ManyWeatherPath, g_ClassTableFile, g_NoteSkinsPath, g_ManagePath,
    g_NavImagePath;
std::string g_LangName, g_LangPath;
TDateTime g_CurDate = 0, g_TodayDate = 0;
int64_t g_TickCount = 0;
TFormatSettings g_FormatSettings;
TStringList* g_HolidayLines = nullptr;
TStringList* g_HolidayEnabled = nullptr;
TStringList* g_OpenContactCards = nullptr;
TStringList* g_MainButtonFlags = nullptr;
TStringList* g_MainButtonCaptions = nullptr;
TStringList* g_MainButtonImages = nullptr;
std::string g_DefWeatherIcon = "Default";
int g_WeatherRunState = -2;
std::string g_NickName, g_Password, g_UserID, g_LeftCoinCount;
bool g_IsLogin = false, g_AutoLogin = false, g_IsVIP = false, g_ServiceReachable = true;
std::string g_FormSkinFile, g_FormSkinName;

const char* const BuiltInTrayHint =
    "公历：<#Year>年<#Month>月<#Day>日 <#Week>\r\n"
    "农历：<#LunarYear>年<#LunarMonth><#LunarDay>\r\n"
    "干支：<#LunarChineseEra>(<#LunarAnimal>)年<#LunarChineseEraMonth>月<#LunarChineseEraDay>日\r\n"
    "系统运行：<#OSElapsedTime>\r\n"
    "时间：<#Hour>:<#Minute>:<#Second>\r\n"
    "-----------------------------\r\n"
    "城市：<#City>\r\n"
    "天气：<#0DayDesc>\r\n"
    "风力：<#0Desc_Wind>\r\n"
    "温度：<#0TmpLow>～<#0TmpHigh>°C";
std::string g_TrayHintTemplate = BuiltInTrayHint;

std::string g_HomePageURL = "https://www.tandrel.example/";
std::string g_SupportMail = "support@tandrel.example";
std::string g_DesignSiteURL = "https://design.tandrel.example/";

bool g_ReloadSkins = false;
std::string g_HintKey;
int g_NoteCount = 1, g_NoteIndex = 1;
std::string g_LastSkinFile = "Default\\default.ini";
std::string g_DefaultNoteSkin = "default";
int g_SnapDistance = 20;
int g_OpeningPage = 10;

uint16_t StartWeekdays;
bool ShowTrayHint;
std::string languageFile;
bool AutoShowTrayIconHint, AutoShowHint;
int TrayIconIndex;
bool ShowTrayIcon, MoveFormEnable, MousePenetrate;
int FormShowStyle;
bool AutoCleanUpMem, ifAutoOpenMainForm;
uint16_t AlphaBlendValue, SelAlphaBlendValue, ZoomSize;
bool ZoomEnable;
int FrmManage_Left, FrmManage_Top, FrmManage_Width, FrmManage_Height, FrmTVProgram_Left, FrmTVProgram_Top;
bool ShowTodoList, ShowHolidayList, ShowRemindList, HideFinishedTodoOrRemind;
int ShowHolidayDays, ShowRemindDays;
std::string FDownFile_ver;
bool SysAutoUpdateWeather, PlayVoiceTime, PlaySelectClock, PlayVoiceTimeHalf, PlayVoiceTimeF9, isOpenMainform;
uint16_t PlayVoiceTimeHotKey, OpenMainformHotKey;
double ReportsTimeRangeLow, ReportsTimeRangeHigh;
std::string SendClientMACAddressTime;
bool ShowRemindListAtcaf, ShowTaskListAtcaf;
std::string PlayVoiceTimePath, DefWeatherIcon;
bool DetectOnlineStatus;
std::string NetWeatherCityName, NetWeatherCityCode, NetWeatherCodeType, NetWeatherPlugins;
bool NetWeatherEnable;
int AutoRefreshNetWeatherTimes;
bool AutoRefreshNetWeatherOnStartup;
int RefreshAfterStart;
bool SnapToScreenEdges, AutoOpenHttpBill, AllowMultiWin, AutoHideManage;
uint16_t SkinFormAniEffect;
bool HintHidePause, HintPause;
int HintHidePauseValue, HintPauseValue;
bool AutoClearPhyEMS;
int AutoClearPhyEMSValues;
bool AutoRefreshAllSkins;
int AutoRefreshAllSkinsValues;
bool AutoCheckNewVer, ifClosePause, ifAdjustDateTime, ifShowFrmSidebar;

namespace {
// The settings variables hold their defaults from the start.
const bool g_settingsReady = (ResetSettingVariables(), true);
}  // namespace

void ResetPubLibVariables() {
  for (std::string* path : {&g_DataPath, &g_SkinsPath, &g_ResPath, &g_WeatherIconPath, &g_WinRemindPath,
                            &g_SkinIniFile, &g_RadioIniFile, &g_NetTVIniFile, &g_ShortNoteFile, &g_ManyWeatherPath,
                            &g_ClassTableFile, &g_NoteSkinsPath, &g_ManagePath, &g_NavImagePath, &g_LangName,
                            &g_LangPath})
    path->clear();
  g_CurDate = g_TodayDate = 0;
  g_TickCount = 0;
  g_FormatSettings = TFormatSettings{};
  g_DefWeatherIcon = "Default";
  g_WeatherRunState = -2;
  g_NickName.clear();
  g_Password.clear();
  g_UserID.clear();
  g_LeftCoinCount.clear();
  g_IsLogin = g_AutoLogin = g_IsVIP = false;
  g_ServiceReachable = true;
  g_FormSkinFile.clear();
  g_FormSkinName.clear();
  g_TrayHintTemplate = BuiltInTrayHint;
  g_ReloadSkins = false;
  g_HintKey.clear();
  g_NoteCount = g_NoteIndex = 1;
  g_LastSkinFile = "Default\\default.ini";
  g_DefaultNoteSkin = "default";
  g_SnapDistance = 20;
  g_OpeningPage = 10;
  ResetSettingVariables();
}

void TrimMemory() { malloc_trim(0); }

namespace {
bool IsScrambled(const std::string& s) {
  return s.size() % 3 == 0 && s.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}
}  // namespace

std::string ReadProtectedPassword(const std::string& stored) {
  std::string plain;
  if (win::UnprotectData(stored, plain)) return plain;
  return IsScrambled(stored) ? UnscrambleString(stored) : stored;
}
