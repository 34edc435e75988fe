/*
 * Ties the entries of the settings file to program-wide variables through two tables, so that a
 * single routine, Read, converts and stores whatever an entry describes. Selected keys go through
 * ReadSettingKeys, which finds each name in either table; a reset walks the main table with no
 * file, and the site addresses are read as a whole table, with a file or without. The variables
 * are reached through untyped pointers, so the kind in an entry must agree with the real type of
 * its variable. Both tables are built on first use, which lets initialisers of globals rely on
 * them.
 */
#include "shell/MainSettings.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "online/UManyWeather.h"
#include "online/uPlugins_WeatherCom.h"
#include "platform/rtl/SysUtils.h"
#include "shell/PubLib.h"
#include "shell/uRatePages.h"
#include "wkUnits/wkGlobals.h"

namespace {
using K = TSettingKind;
}
// A default is text because Read puts it through the same conversion as a value from the file; an
// Hours default is therefore written in hours, and "3" ends up as 10800. The kind also selects the
// cast of the Variable pointer: Bool needs a bool, Word a uint16_t, Integer, Position and Hours an
// int, Float a double, String a std::string. The compiler cannot check this pairing, and a wrong
// kind would write memory of the wrong size or type.
const std::vector<TSettingKey>& MainSettingKeys() {
  // Built on the first call and shared by later ones. PubLib.cpp resets its variables through this
  // table while globals are still being initialised, when a vector at namespace scope might not
  // have been constructed yet.
  static const std::vector<TSettingKey> keys = {
      {"system", "StartWeekdays", K::Word, &StartWeekdays, "0"},
      {"system", "ShowTrayHint", K::Bool, &ShowTrayHint, "1"},
      {"system", "languageFile", K::String, &languageFile, ""},
      {"system", "AutoShowTrayIconHint", K::Bool, &AutoShowTrayIconHint, "1"},
      {"system", "AutoShowHint", K::Bool, &AutoShowHint, "1"},
      {"system", "TrayIconIndex", K::Integer, &TrayIconIndex, "0"},
      {"system", "ShowTrayIcon", K::Bool, &ShowTrayIcon, "1"},
      {"system", "MoveFormEnable", K::Bool, &MoveFormEnable, "1"},
      {"system", "MousePenetrate", K::Bool, &MousePenetrate, "0"},
      {"system", "FormShowStyle", K::Integer, &FormShowStyle, "0"},
      {"system", "AutoCleanUpMem", K::Bool, &AutoCleanUpMem, "1"},
      {"system", "ifAutoOpenMainForm", K::Bool, &ifAutoOpenMainForm, "0"},
      {"system", "AlphaBlendValue", K::Word, &AlphaBlendValue, "100"},
      {"system", "SelAlphaBlendValue", K::Word, &SelAlphaBlendValue, "100"},
      {"system", "ZoomSize", K::Word, &ZoomSize, "100"},
      {"system", "ZoomEnable", K::Bool, &ZoomEnable, "0"},
      {"system", "FrmManage_Left", K::Position, &FrmManage_Left, "0"},
      {"system", "FrmManage_Top", K::Position, &FrmManage_Top, "0"},
      {"system", "FrmManage_Width", K::Position, &FrmManage_Width, "505"},
      {"system", "FrmManage_Height", K::Position, &FrmManage_Height, "606"},
      {"system", "FrmTVProgram_Left", K::Position, &FrmTVProgram_Left, "0"},
      {"system", "FrmTVProgram_Top", K::Position, &FrmTVProgram_Top, "0"},
      {"system", "ShowTodoList", K::Bool, &ShowTodoList, "1"},
      {"system", "ShowHolidayList", K::Bool, &ShowHolidayList, "1"},
      {"system", "ShowRemindList", K::Bool, &ShowRemindList, "1"},
      {"system", "HideFinishedTodoOrRemind", K::Bool, &HideFinishedTodoOrRemind, "1"},
      {"system", "ShowHolidayDays", K::Integer, &ShowHolidayDays, "7"},
      {"system", "ShowRemindDays", K::Integer, &ShowRemindDays, "3"},
      {"system", "FDownFile_ver", K::String, &FDownFile_ver, "0"},
      // No built-in key: until the maker's key is set, no archive is installed.
      {"system", "WeatherPluginsKey", K::String, &WeatherPluginsKey, ""},
      {"system", "SysAutoUpdateWeather", K::Bool, &SysAutoUpdateWeather, "1"},
      {"system", "PlayVoiceTime", K::Bool, &PlayVoiceTime, "1"},
      {"system", "PlaySelectClock", K::Bool, &PlaySelectClock, "1"},
      {"system", "PlayVoiceTimeHalf", K::Bool, &PlayVoiceTimeHalf, "0"},
      {"system", "PlayVoiceTimeF9", K::Bool, &PlayVoiceTimeF9, "0"},
      {"system", "isOpenMainform", K::Bool, &isOpenMainform, "1"},
      {"system", "PlayVoiceTimeHotKey", K::Word, &PlayVoiceTimeHotKey, "49231"},
      {"system", "OpenMainformHotKey", K::Word, &OpenMainformHotKey, "49222"},
      {"system", "ReportsTimeRangeLow", K::Float, &ReportsTimeRangeLow, "0"},
      {"system", "ReportsTimeRangeHigh", K::Float, &ReportsTimeRangeHigh, "0.99998842592322"},
      {"system", "SendClientMACAddressTime", K::String, &SendClientMACAddressTime, ""},
      {"system", "ShowRemindListAtcaf", K::Bool, &ShowRemindListAtcaf, "1"},
      {"system", "ShowTaskListAtcaf", K::Bool, &ShowTaskListAtcaf, "1"},
      // The default depends on the resource folder: the loader supplies it.
      {"system", "PlayVoiceTimePath", K::String, &PlayVoiceTimePath, ""},
      {"system", "DefWeatherIcon", K::String, &DefWeatherIcon, "Default"},
      {"system", "DetectOnlineStatus", K::Bool, &DetectOnlineStatus, "1"},
      // The defaults come from the city lookup: the loader supplies them.
      {"system", "NetWeatherCityName", K::String, &NetWeatherCityName, ""},
      {"system", "NetWeatherCityCode", K::String, &NetWeatherCityCode, ""},
      {"system", "NetWeatherCodeType", K::String, &NetWeatherCodeType, "OpenMeteo"},
      {"system", "NetWeatherPlugins", K::String, &NetWeatherPlugins, DefaultWeatherPlugin},
      {"system", "NetWeatherEnable", K::Bool, &NetWeatherEnable, "1"},
      {"system", "AutoRefreshNetWeatherTimes", K::Hours, &AutoRefreshNetWeatherTimes, "0"},
      {"system", "AutoRefreshNetWeatherOnStartup", K::Bool, &AutoRefreshNetWeatherOnStartup, "1"},
      {"system", "RefreshAfterStart", K::Integer, &RefreshAfterStart, "15"},
      {"system", "SnapToScreenEdges", K::Bool, &SnapToScreenEdges, "1"},
      {"system", "AutoOpenHttpBill", K::Bool, &AutoOpenHttpBill, "1"},
      {"system", "AllowMultiWin", K::Bool, &AllowMultiWin, "1"},
      {"system", "AutoHideManage", K::Bool, &AutoHideManage, "1"},
      {"system", "SkinFormAniEffect", K::Word, &SkinFormAniEffect, "1"},
      {"system", "HintHidePause", K::Bool, &HintHidePause, "1"},
      {"system", "HintPause", K::Bool, &HintPause, "1"},
      {"system", "HintHidePauseValue", K::Integer, &HintHidePauseValue, "10000"},
      {"system", "HintPauseValue", K::Integer, &HintPauseValue, "1000"},
      {"system", "AutoClearPhyEMS", K::Bool, &AutoClearPhyEMS, "1"},
      {"system", "AutoClearPhyEMSValues", K::Hours, &AutoClearPhyEMSValues, "1"},
      {"system", "AutoRefreshAllSkins", K::Bool, &AutoRefreshAllSkins, "1"},
      {"system", "AutoRefreshAllSkinsValues", K::Hours, &AutoRefreshAllSkinsValues, "3"},
      {"system", "AutoCheckNewVer", K::Bool, &AutoCheckNewVer, "1"},
      {"system", "ifClosePause", K::Bool, &ifClosePause, "1"},
      {"system", "ifAdjustDateTime", K::Bool, &ifAdjustDateTime, "1"},
      {"system", "ifShowFrmSidebar", K::Bool, &ifShowFrmSidebar, "0"},
      {"system", "MediaPlayer", K::String, &MediaPlayer, ""},
      {"system", "FoobarPath", K::String, &FoobarPath, ""},
      {"system", "WinampPath", K::String, &WinampPath, ""},
      {"system", "TTPlayerPath", K::String, &TTPlayerPath, ""},
      {"system", "windowsmediaplayerPath", K::String, &windowsmediaplayerPath, ""},
      // '' keeps the player controller's own bus name.
      {"system", "FoobarBusName", K::String, &FoobarBusName, ""},
      {"system", "WinampBusName", K::String, &WinampBusName, ""},
      {"system", "TTPlayerBusName", K::String, &TTPlayerBusName, ""},
      {"login", "IsAutoLogin", K::Bool, &g_AutoLogin, "0"},
  };
  return keys;
}

// Kept apart from the main table because ResetSettingVariables must not touch the addresses: they
// change only through ReadSiteAddresses or when a key is named to ReadSettingKeys.
const std::vector<TSettingKey>& SiteAddressKeys() {
  // Only the search engine's default answers; the others are placeholders
  // until set to a server.
  static const std::vector<TSettingKey> keys = {
      {"system", "MakerSiteURL", K::String, &g_MakerSiteURL, "https://www.vellora.example"},
      {"system", "MakerDownloadURL", K::String, &g_MakerDownloadURL, "https://download.vellora.example"},
      {"system", "SearchEngineURL", K::String, &g_SearchEngineURL, "https://www.baidu.com"},
      {"system", "FinancePortalURL", K::String, &g_FinancePortalURL, "http://finance.tandrel.example"},
      {"system", "IndustryPortalURL", K::String, &g_IndustryPortalURL, "http://money.tandrel.example"},
      {"system", "FinanceQuoteHost", K::String, &g_FinanceQuoteHost, "quote.finance.tandrel.example"},
      {"system", "ManyWeatherPortalURL", K::String, &g_ManyWeatherPortalURL, "http://weather.tandrel.example"},
      {"system", "WeatherComServer", K::String, &g_WeatherComServer, "http://feed.weather.example"},
  };
  return keys;
}

// Compares the key name alone, ignoring case, and returns the first match with the main table
// searched first. The section plays no part, so a key name has to be unique across both tables
// even when the sections differ. The result refers into a static table and need not be copied.
const TSettingKey& FindSettingKey(const std::string& key) {
  // Pointers to the tables go into the list, since a list of the vectors themselves would copy
  // them and the returned reference would dangle.
  for (const auto* keys : {&MainSettingKeys(), &SiteAddressKeys()})
    for (const TSettingKey& k : *keys)
      if (SameText(k.Key, key)) return k;
  // Key names come from the code, not from the user, so an unknown one is a programming error and
  // is thrown rather than ignored.
  throw std::logic_error("no such setting: " + key);
}

namespace {

// Reads one key with the catalogue's default; with no file, the default.
void Read(const TSettingKey& k, const win::TIniFile* ini) {
  // The default can step in twice: here when the key is absent or there is no file, and again
  // below when the text is not a number. The integer kinds convert the default with StrToInt even
  // when the text is good, so their defaults in the tables must be valid integers.
  const std::string text = ini ? ini->ReadString(k.Section, k.Key, k.Default) : k.Default;
  switch (k.Kind) {
    // "2" and "-1" both give true; a word such as "yes" is no integer and gives the key's default.
    case K::Bool:
      *static_cast<bool*>(k.Variable) = StrToIntDef(text, StrToInt(k.Default)) != 0;
      break;
    case K::Integer:
      *static_cast<int*>(k.Variable) = StrToIntDef(text, StrToInt(k.Default));
      break;
    // Clamped after parsing, so "2000000" becomes 1000000 and a later addition of a width or
    // height cannot overflow an int.
    case K::Position:
      *static_cast<int*>(k.Variable) =
          std::clamp(StrToIntDef(text, StrToInt(k.Default)), -MaxScreenPixels, MaxScreenPixels);
      break;
    // The cast keeps the low 16 bits and does not clamp: "65636" is stored as 100 and "-1" as
    // 65535.
    case K::Word:
      *static_cast<uint16_t*>(k.Variable) = static_cast<uint16_t>(StrToIntDef(text, StrToInt(k.Default)));
      break;
    // Multiplied in 64 bits and clamped afterwards, because the product can leave the range of an
    // int: 600000 hours make 2160000000 seconds, which is stored as 2147483647.
    case K::Hours: {
      const int64_t seconds = int64_t{StrToIntDef(text, StrToInt(k.Default))} * 3600;
      *static_cast<int*>(k.Variable) = static_cast<int>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
      break;
    }
    // Unlike the integer kinds, a default that does not parse falls back to 0 instead of raising
    // an error.
    case K::Float:
      *static_cast<double*>(k.Variable) = StrToFloatDef(text, StrToFloatDef(k.Default, 0));
      break;
    // Stored exactly as read, with no check, so code using the variable has to cope with an empty
    // or unsuitable text.
    case K::String:
      *static_cast<std::string*>(k.Variable) = text;
      break;
  }
}

}  // namespace

// A key absent from the file sets its variable to the default; it does not keep the value held
// before. Names are looked up one by one, so an unknown name throws after the keys before it have
// already been stored.
void ReadSettingKeys(const win::TIniFile& ini, std::initializer_list<const char*> keys) {
  for (const char* key : keys) Read(FindSettingKey(key), &ini);
}

// Goes through Read like a file load does, so clamping and the conversion of hours apply to the
// defaults as well.
void ResetSettingVariables() {
  for (const TSettingKey& k : MainSettingKeys()) Read(k, nullptr);
}

// Runs first with no file while globals are initialised, then from RunProgram with the settings
// file, once InitAppGlobals has run and before the main window is created.
void ReadSiteAddresses(const win::TIniFile* ini) {
  for (const TSettingKey& k : SiteAddressKeys()) Read(k, ini);
}

namespace {
// The addresses hold their defaults from the start.
const bool g_siteAddressesReady = (ReadSiteAddresses(nullptr), true);
}  // namespace
