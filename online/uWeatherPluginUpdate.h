#pragma once
// The weather plug-ins' update from the maker's site: the check of the
// announced version, and the download, signature check and unpacking of the
// plug-in archive into the program folder. Runs on the GUI thread.
#include <cstdint>
#include <string>

// [system] FDownFile_ver: the version of the installed plug-in archive, as
// the settings loader read it; moved on by a verified install.
extern std::string FDownFile_ver;
// [system] WeatherPluginsKey: the maker's Ed25519 public key as 64 hex
// digits. An archive is installed only with a valid signature of this key
// beside it; without a key every update is refused.
extern std::string WeatherPluginsKey;

// The largest plug-in archive that is downloaded and opened.
constexpr int64_t kMaxWeatherPluginsArchive = 20 << 20;

// The version that an update information text announces for the weather
// plug-ins: the text after the first "=" of the line after "[weather]"; ''
// when there is none or it holds a control character.
std::string WeatherPluginsVersion(const std::string& UpdateInfo);

// Checks the maker's update information and installs a newer archive. A
// manual check is refused on a day already stamped, and says when the
// plug-ins are up to date; the version and the day stamp are written only
// after an install that went through.
void UpdateWeatherPlugins(bool Manual);
// Downloads URL to ZipFile, checks the signature at URL + ".sig" (64 raw
// bytes) and unpacks the archive, with balloons; ZipFile is deleted in every
// case. True when the plug-ins were installed.
bool DownloadAndInstallWeatherPlugins(const std::string& URL, const std::string& ZipFile);
// Unpacks ZipFile (relative names from the program folder) into the program
// folder: plug-ins and their INI files, weather icons and the weather
// language tables only, and all of them or nothing. Result: "OK" when
// installed, '' otherwise.
void ExtractArchive(const std::string& ZipFile, std::string& Result);
