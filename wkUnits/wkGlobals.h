#pragma once
// The program-wide paths fixed at start, the log writer and its levelled
// form, and small system queries.
#include <cstdint>
#include <string>

extern std::string g_AppPath;         // the executable's folder, ending in '/'
extern std::string g_IniFile;         // the executable's name with ".ini"
extern std::string g_LogFile;         // the executable's name with ".log"
extern std::string g_CheckUpdateExe;  // the outside updater
extern std::string g_WeatherZipFile;  // download target of the weather plug-ins
extern bool g_AutoLog;                // [System] AutoLog
// The language, lower-cased ("chinese"), and its folder, ending in '/' (set
// by TFrmMain::SelectLanguage).
extern std::string g_LangName, g_LangPath;
// The resource folder and its note-window skins, ending in '/' (set by the
// main window's creation).
extern std::string g_ResPath, g_WinRemindPath;
// The maker's site, which serves the update information and the weather
// plug-ins (no trailing '/'): [system] MakerSiteURL.
extern std::string g_MakerSiteURL;
// The maker's download address, which serves the weather plug-in archive (no
// trailing '/'): [system] MakerDownloadURL.
extern std::string g_MakerDownloadURL;

// Fills the paths from the running executable and reads the log switch.
void InitAppGlobals();

// Appends "yyyy-mm-dd hh:nn:ss.zzz : Msg" CR LF to FileName (g_LogFile when
// ''), creating its folder and the file; nothing while logging is off.
// Raises EwkError when the folder cannot be made, Exception when the file
// cannot be created.
void WriteLog(const std::string& Msg, const std::string& FileName = "");
// WriteLog for a caller that must not fail (a paint, a timer): a line that
// cannot be written is dropped.
void TryWriteLog(const std::string& Msg);

// Builds "LEVEL <thread> Msg" (or "LEVEL [Src:Line]<thread> Msg") on the
// calling thread and has a TLogThread write it on the GUI thread.
void LogMessage(const std::string& Msg, uint8_t Level, const std::string& Src = "", int Line = 0,
                const std::string& FileName = "");

// A thread that hands one log line to the GUI thread and frees itself.
class TLogThread {
 public:
  static void Create(const std::string& Text, const std::string& FileName);

  std::string FileName;
  std::string Text;

 private:
  void Execute() const;
};

// Creates the file new (it must not exist); raises EOSError on failure.
void CreateEmptyFile(const std::string& FileName);

// Root 1 HKEY_CURRENT_USER (also any other number), 2 HKEY_LOCAL_MACHINE; the
// key is created when missing. '' for a missing value or key.
std::string ReadRegString(const std::string& KeyPath, const std::string& ValueName, int Root);

bool IsInternetConnected();

// "1" no Internet connection, "2" the updater g_CheckUpdateExe is missing,
// "3" the version announced in the maker's UpdateInfo.ini ([Software] Ver)
// is not newer than the registry's "Version" under RegKeyPath (in plain
// character order; also when the fetch fails), "4" it is newer.
std::string CheckNewVersion(const std::string& ProductName, const std::string& RegKeyPath);
