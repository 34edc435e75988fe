/*
 * Holds the program-wide paths, the log writer and the update check. InitAppGlobals has to run
 * first, because the others read the paths and the log switch it sets. WriteLog writes on the
 * calling thread and raises on failure; LogMessage formats its text at once, then a detached
 * TLogThread passes it to WriteLog on the GUI thread. CheckNewVersion compares a registry value
 * with a version fetched from the maker's site.
 */
#include "wkUnits/wkGlobals.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Threads.h"
#include "platform/win/NetState.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkError.h"
#include "wkUnits/wkStrings.h"

std::string g_AppPath;
std::string g_IniFile;
std::string g_LogFile;
std::string g_CheckUpdateExe;
std::string g_WeatherZipFile;
bool g_AutoLog = false;
std::string g_LangName, g_LangPath;
std::string g_ResPath, g_WinRemindPath;
// Settings, also set from other units' static initialisation: constant-
// initialised, so they exist before any of it runs.
constinit std::string g_MakerSiteURL;
constinit std::string g_MakerDownloadURL;

namespace {

const char* const kCreateDirFailed = "创建目录失败!";
const char* const kCreateLogFailed = "创建日志文件失败!";

// Level 1 and any number above 4 read as INFO.
const char* LevelWord(uint8_t level) {
  switch (level) {
    case 0: return "Debug";
    case 2: return "WARNING";
    case 3: return "ERROR";
    case 4: return "FATAL";
    default: return "INFO";
  }
}

int CurrentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

}  // namespace

void InitAppGlobals() {
  const std::string exe = ExecutableFileName();
  g_AppPath = ExtractFilePath(exe);
  g_IniFile = ChangeFileExt(exe, ".ini");
  g_LogFile = ChangeFileExt(exe, ".log");
  g_CheckUpdateExe = g_AppPath + "CheckUpdate.exe";
  g_WeatherZipFile = g_AppPath + "weather.zip";
  // Needs g_IniFile from above; without the entry, logging stays off.
  g_AutoLog = win::TIniFile(g_IniFile).ReadBool("System", "AutoLog", false);
}

void WriteLog(const std::string& Msg, const std::string& FileName) {
  if (!g_AutoLog) return;
  const TDateTime now = Now();
  int y, m, d, h, n, s, ms;
  DecodeDate(now, y, m, d);
  DecodeTime(now, h, n, s, ms);
  const std::string stamp =
      Format("%d-%s-%s %s:%s:%s.%s", {y, IntToStrZeroPad(m, 2), IntToStrZeroPad(d, 2), IntToStrZeroPad(h, 2),
                                      IntToStrZeroPad(n, 2), IntToStrZeroPad(s, 2), IntToStrZeroPad(ms, 3)});
  const std::string target = FileName.empty() ? g_LogFile : FileName;

  const std::string folder = ExtractFilePath(target);
  bool folderReady;
  try {
    // A bare file name has an empty folder and needs no directory. Exceptions from the directory
    // calls become false, so every failure here is raised as the same EwkError.
    folderReady = folder.empty() || DirectoryExists(folder) || ForceDirectories(folder);
  } catch (const std::exception&) {
    folderReady = false;
  }
  if (!folderReady) throw EwkError(Format(std::string(kCreateDirFailed) + " %s!", {folder}));

  if (!FileExists(target)) {
    try {
      CreateEmptyFile(target);
    } catch (const EOSError& e) {
      // Another writer may have created it in the meantime.
      if (e.ErrorCode != EEXIST) throw Exception(Format(std::string(kCreateLogFailed) + " %s!", {target}));
    }
  }

  // Opened for every line, appending, so several writers may share the file.
  const int fd = ::open(NativePath(target).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) RaiseLastOSError(errno);
  const std::string line = stamp + " : " + Msg + "\r\n";
  const ssize_t written = ::write(fd, line.data(), line.size());
  // Saved before close, which may overwrite errno.
  const int err = errno;
  ::close(fd);
  // A short write sets no errno, so it is reported as EIO.
  if (written != static_cast<ssize_t>(line.size())) RaiseLastOSError(written < 0 ? err : EIO);
}

void TryWriteLog(const std::string& Msg) {
  try {
    WriteLog(Msg);
  } catch (const std::exception&) {
  }
}

// The text is built here because the thread id in it must be the caller's, not that of the log
// thread. The location appears only when both Src and Line are given.
void LogMessage(const std::string& Msg, uint8_t Level, const std::string& Src, int Line, const std::string& FileName) {
  if (!g_AutoLog) return;
  const std::string text = !Src.empty() && Line != 0
                               ? Format("%s [%s:%d]<%d> %s", {LevelWord(Level), Src, Line, CurrentThreadId(), Msg})
                               : Format("%s <%d> %s", {LevelWord(Level), CurrentThreadId(), Msg});
  TLogThread::Create(text, FileName);
}

// The thread gets its own copy of the texts, as the local object is gone once Create returns.
// Nothing orders the detached threads, so lines logged in quick succession may be written in
// another order, and each is stamped with the time of writing.
void TLogThread::Create(const std::string& Text, const std::string& FileName) {
  TLogThread self;
  self.Text = Text;
  self.FileName = FileName;
  std::thread([self] { self.Execute(); }).detach();
}

void TLogThread::Execute() const {
  // An exception leaving a thread's function would end the program, so everything is caught and
  // the line is lost. The lambda borrows this object, so Synchronize must not return before it has
  // run.
  try {
    vcl::Synchronize([this] { WriteLog(Text, FileName); });
  } catch (...) {
  }
}

void CreateEmptyFile(const std::string& FileName) {
  // O_EXCL makes an existing file fail with EEXIST, which WriteLog relies on to recognise another
  // writer's file.
  const int fd = ::open(NativePath(FileName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) RaiseLastOSError(errno);
  ::close(fd);
}

std::string ReadRegString(const std::string& KeyPath, const std::string& ValueName, int Root) {
  if (KeyPath.empty() && ValueName.empty()) return "";
  win::TRegistry reg;
  reg.RootKey = Root == 2 ? win::HKEY_LOCAL_MACHINE : win::HKEY_CURRENT_USER;
  if (!reg.OpenKey(KeyPath, true)) return "";
  return reg.ReadString(ValueName);
}

bool IsInternetConnected() { return win::InternetGetConnectedState(); }

namespace {

// The version the update information text announces: the text goes through
// the program folder's "UpdateInfo.ini", which is deleted again.
std::string AnnouncedVersion(const std::string& UpdateInfo) {
  const std::string file = g_AppPath + "UpdateInfo.ini";
  std::string version;
  // TIniFile reads from a path, hence the temporary file. If writing or reading raises an
  // Exception, the version stays empty and the file is still deleted.
  try {
    WriteFileAtomic(file, UpdateInfo);
    version = win::TIniFile(file).ReadString("Software", "Ver", "");
  } catch (const Exception&) {
  }
  DeleteFile(file);
  return version;
}

}  // namespace

std::string CheckNewVersion(const std::string& ProductName, const std::string& RegKeyPath) {
  if (!IsInternetConnected()) return "1";
  if (!FileExists(g_CheckUpdateExe)) return "2";
  const std::string installed = ReadRegString(RegKeyPath, "Version", 1);
  const std::string announced =
      AnnouncedVersion(GetIDHTTPStr(g_MakerSiteURL + "/download/vellora/" + ProductName + "/UpdateInfo.ini"));
  // An empty announced version sorts before or equal to any other and gives "3". Announced "2.1"
  // over installed "2.0" gives "4", as does any announced version when the registry holds none.
  return announced <= installed ? "3" : "4";
}
