#pragma once
// The program-wide variables of the shell, one home for all of them: paths,
// dates, stores and lists, account state, window skin, panel state and one
// variable per key of the main settings file (named after its key, holding
// the key's default until the settings are loaded). The common library's own
// paths live in wkUnits/wkGlobals.h.
#include <cstdint>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"

// Data and resource paths (set by the main window's creation).
extern std::string g_DataPath, g_SkinsPath, g_ResPath, g_WeatherIconPath, g_WinRemindPath, g_SkinIniFile,
    g_RadioIniFile, g_NetTVIniFile, g_ShortNoteFile, g_ManyWeatherPath, g_ClassTableFile, g_NoteSkinsPath,
    g_ManagePath, g_NavImagePath;

// Language (set by TFrmMain::SelectLanguage).
extern std::string g_LangName, g_LangPath;

// Dates and the main loop's tick counter.
extern TDateTime g_CurDate, g_TodayDate;
extern int64_t g_TickCount;

// The program's own date format: "yyyy-mm-dd" with "-".
extern TFormatSettings g_FormatSettings;

// Lists the main window creates.
extern TStringList* g_HolidayLines;
extern TStringList* g_HolidayEnabled;
extern TStringList* g_OpenContactCards;
extern TStringList* g_MainButtonFlags;
extern TStringList* g_MainButtonCaptions;
extern TStringList* g_MainButtonImages;

// Weather.
extern std::string g_DefWeatherIcon;
extern int g_WeatherRunState;  // -2 at start and after a failure, 1 running, 100 done

// Account of the online service.
extern std::string g_NickName, g_Password, g_UserID, g_LeftCoinCount;
extern bool g_IsLogin, g_AutoLogin, g_IsVIP, g_ServiceReachable;

// Window skin.
extern std::string g_FormSkinFile, g_FormSkinName;

// The tray hint template (TrayHint.txt, else the built-in one).
extern std::string g_TrayHintTemplate;
extern const char* const BuiltInTrayHint;

// The maker's addresses: home page, support mailbox, the interface designer's site.
extern std::string g_HomePageURL, g_SupportMail, g_DesignSiteURL;

// Panels and pages.
extern bool g_ReloadSkins;
extern std::string g_HintKey;
extern int g_NoteCount, g_NoteIndex;
extern std::string g_LastSkinFile;
extern std::string g_DefaultNoteSkin;
extern int g_SnapDistance;
extern int g_OpeningPage;

// Keys of [system] read by the settings loader, in its reading order.
extern uint16_t StartWeekdays;
extern bool ShowTrayHint;
extern std::string languageFile;
extern bool AutoShowTrayIconHint, AutoShowHint;
extern int TrayIconIndex;
extern bool ShowTrayIcon, MoveFormEnable, MousePenetrate;
extern int FormShowStyle;
extern bool AutoCleanUpMem, ifAutoOpenMainForm;
extern uint16_t AlphaBlendValue, SelAlphaBlendValue, ZoomSize;
extern bool ZoomEnable;
extern int FrmManage_Left, FrmManage_Top, FrmManage_Width, FrmManage_Height, FrmTVProgram_Left, FrmTVProgram_Top;
extern bool ShowTodoList, ShowHolidayList, ShowRemindList, HideFinishedTodoOrRemind;
extern int ShowHolidayDays, ShowRemindDays;
extern std::string FDownFile_ver;
extern bool SysAutoUpdateWeather, PlayVoiceTime, PlaySelectClock, PlayVoiceTimeHalf, PlayVoiceTimeF9, isOpenMainform;
extern uint16_t PlayVoiceTimeHotKey, OpenMainformHotKey;
extern double ReportsTimeRangeLow, ReportsTimeRangeHigh;
extern std::string SendClientMACAddressTime;
extern bool ShowRemindListAtcaf, ShowTaskListAtcaf;
extern std::string PlayVoiceTimePath, DefWeatherIcon;
extern bool DetectOnlineStatus;
extern std::string NetWeatherCityName, NetWeatherCityCode, NetWeatherCodeType, NetWeatherPlugins;
extern bool NetWeatherEnable;
extern int AutoRefreshNetWeatherTimes;  // seconds (the key holds hours)
extern bool AutoRefreshNetWeatherOnStartup;
extern int RefreshAfterStart;  // seconds
extern bool SnapToScreenEdges, AutoOpenHttpBill, AllowMultiWin, AutoHideManage;
extern uint16_t SkinFormAniEffect;
extern bool HintHidePause, HintPause;
extern int HintHidePauseValue, HintPauseValue;
extern bool AutoClearPhyEMS;
extern int AutoClearPhyEMSValues;  // seconds (the key holds hours)
extern bool AutoRefreshAllSkins;
extern int AutoRefreshAllSkinsValues;  // seconds (the key holds hours)
extern bool AutoCheckNewVer, ifClosePause, ifAdjustDateTime, ifShowFrmSidebar;

// A stored password: protected for the current user, or held as older files
// hold it (scrambled, or plain text).
std::string ReadProtectedPassword(const std::string& stored);

// Every variable back to its value at process start.
void ResetPubLibVariables();

// Gives the heap's free memory back to the system.
void TrimMemory();
