/*
 * Builds the library of constants and functions that weather scripts call, and joins it once to
 * the global unit. A script's call arrives as a Call, whose arguments are converted, passed to a
 * native function and answered through Result or the argument slots. File downloads and existence
 * checks put their names to the engine's file policy, while the built-in parsers are held to a
 * single cache file. That file is kept per thread by TWeatherRunScope, so a scope must be alive
 * whenever a script calls one of those parsers.
 */
#include "online/fs_iPubLibRtti.h"

#include <mutex>

#include "online/fs_ijvXMLRtti.h"
#include "online/uPlugins_WeatherCom.h"
#include "online/uPlugins_WeatherComCn.h"
#include "online/uPlugins_WeatherOnline.h"
#include "online/uWeatherPages.h"
#include "online/uWebService.h"
#include "online/wkNetWeatherBase.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/StdLib.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkStrings.h"

using script::Call;
using script::Value;

namespace {

constexpr uint8_t kLogWarning = 2;

// Per thread, so that runs on different threads keep their own file. Empty means no run, and
// RunCacheFile then refuses every name.
thread_local std::string t_RunningCacheFile;

// Moves the text out of the argument, so each argument can be taken only once. Calls that take
// several use different indexes, so their order of evaluation does not matter.
std::string Str(Call& c, size_t i) { return std::move(c.Args[i]).AsString(); }

TStrings* ListArg(Call& c, size_t i) {
  // A null here becomes a script exception instead of a null dereference in the native function.
  auto* list = c.Args[i].As<TStrings>();
  if (!list) throw Exception("Access violation: the object is nil or freed");
  return list;
}

// The parameters of a download with its SaveFileName confined by the
// engine's file policy (a relative name is taken from the program folder);
// '' when the policy refuses the file.
std::string ConfinedDownloadParams(Call& c, const std::string& aParams) {
  // Without a SaveFileName there is nothing to confine and the parameters go back unchanged. A
  // relative a.txt is put to the policy as g_AppPath + a.txt. A resolved path holding ';' is
  // refused too, since the separator would cut it short.
  const std::string name = ReadHTTPParams(aParams).SaveFileName;
  if (name.empty()) return aParams;
  const std::string path = c.Engine.FileAccess(name[0] == '/' ? name : g_AppPath + name, true);
  // The first entry of a name counts, so the resolved name goes first.
  if (path.empty() || path.find(';') != std::string::npos) return "";
  // With a.txt resolved to /app/a.txt, "SaveFileName=a.txt;x=1" becomes
  // "SaveFileName=/app/a.txt;SaveFileName=a.txt;x=1".
  return "SaveFileName=" + path + ";" + aParams;
}

// The built-in parsers write only the cache file of the run: '' (logged)
// unless Name is that file.
std::string RunCacheFile(const std::string& Name) {
  // Returns the scope's own spelling of the name, not the script's. A name holding ';' is refused
  // because RunCacheParams puts it into a list separated by ';'.
  const std::string& file = RunningWeatherCacheFile();
  if (IsRunningWeatherCacheFile(Name) && file.find(';') == std::string::npos) return file;
  LogMessage("A weather parser may write only the cache file of its run: " + Name, kLogWarning);
  return "";
}

// A parser's parameters with the run's cache file first (the first entry of
// a name counts); '' when they name another file.
std::string RunCacheParams(const std::string& aParams) {
  const std::string file = RunCacheFile(WeatherParam(aParams, "WeatherInfoFile"));
  return file.empty() ? "" : "WeatherInfoFile=" + file + ";" + aParams;
}

std::shared_ptr<const script::Library> WeatherLibrary() {
  // The lambdas read every declared parameter by position, those with defaults included, so they
  // rely on the engine to fill in what a script leaves out. A changed declaration needs its
  // indexes changed with it.
  auto lib = std::make_shared<script::Library>();
  lib->AddConst("DEF_NULLVALUE", "Integer", DEF_NULLVALUE)
      .AddConst("g_AppPath", "String", g_AppPath)
      .AddConst("g_ResPath", "String", g_ResPath)
      .AddConst("g_IniFile", "String", g_IniFile)
      .AddConst("g_SkinIniFile", "String", g_SkinIniFile);
  lib->AddFunction("function GetIDHTTPStr(aUrl:string; aParams:string=''):string",
                   [](Call& c) { c.Result = GetIDHTTPStr(Str(c, 0), Str(c, 1)); })
      .AddFunction("function GetIDHTTPFile(aUrl:string; aParams:string=''):boolean",
                   [](Call& c) {
                     // Empty parameters stand for a refused file: the download is then skipped and
                     // the script gets False.
                     const std::string params = ConfinedDownloadParams(c, Str(c, 1));
                     c.Result = !params.empty() && GetIDHTTPFile(Str(c, 0), params);
                   })
      .AddFunction("function GetHTTPStr(aUrl:string):string", [](Call& c) { c.Result = GetIDHTTPStr(Str(c, 0)); })
      .AddFunction("function GetHTTPStrNoThread(aUrl:string):string",
                   [](Call& c) { c.Result = GetHTTPStrNoThread(Str(c, 0)); })
      .AddFunction(
          "function GetIDHTTPStrNoThread(aUrl:string; "
          "aParams:string=''):string",
          [](Call& c) { c.Result = GetIDHTTPStrNoThread(Str(c, 0), Str(c, 1)); })
      .AddFunction(
          "function wkPos(SubStr,s:string; Index:Integer=1; "
          "CaseSensitive:Boolean=False):integer",
          [](Call& c) {
            c.Result = wkPos(Str(c, 0), Str(c, 1), static_cast<int>(c.Args[2].AsInteger()), c.Args[3].AsBoolean());
          })
      .AddFunction(
          "function wkReplace(s,aFindStr,aReplaceStr:string; "
          "CaseSensitive:Boolean=False):string",
          [](Call& c) { c.Result = wkReplace(Str(c, 0), Str(c, 1), Str(c, 2), c.Args[3].AsBoolean()); })
      .AddFunction("function StrBetween(aStr, aStart, aEnd:string):string",
                   [](Call& c) { c.Result = StrBetween(Str(c, 0), Str(c, 1), Str(c, 2)); })
      .AddFunction("procedure StrToStrings(s:string; aLst:TStrings; Sep:string=';')",
                   [](Call& c) { StrToStrings(Str(c, 0), ListArg(c, 1), Str(c, 2)); })
      .AddFunction(
          "function StringsToStr(const aStrings:TStrings; "
          "Sep:string=';'):string",
          [](Call& c) { c.Result = StringsToStr(ListArg(c, 0), Str(c, 1)); })
      .AddFunction("function MilePerHourToWindLevel(value:Integer):integer",
                   [](Call& c) { c.Result = MilePerHourToWindLevel(static_cast<int>(c.Args[0].AsInteger())); })
      .AddFunction("function GetWeatherComPlugins(aParams:string):boolean",
                   [](Call& c) {
                     // When RunCacheParams refuses the file, the parser is not started and the
                     // script gets False.
                     const std::string params = RunCacheParams(Str(c, 0));
                     c.Result = !params.empty() && GetWeatherComPlugins(params);
                   })
      .AddFunction("function GetWeatherOnlinePlugins(aParams:string):boolean",
                   [](Call& c) {
                     const std::string params = RunCacheParams(Str(c, 0));
                     c.Result = !params.empty() && GetWeatherOnlinePlugins(params);
                   })
      .AddFunction(
          "procedure DescToWeatherTypeStr(value:string; var "
          "Day:string; var Night:string)",
          [](Call& c) {
            // The var parameters go back to the script through their own argument slots.
            std::string day, night;
            DescToWeatherTypeStr(Str(c, 0), day, night);
            c.Args[1] = std::move(day);
            c.Args[2] = std::move(night);
          })
      .AddFunction("function FileExists(aFileName: string):boolean",
                   [](Call& c) {
                     // A name the policy refuses answers False, just as a missing file does.
                     const std::string path = c.Engine.FileAccess(Str(c, 0), false);
                     c.Result = !path.empty() && FileExists(path);
                   })
      .AddFunction("procedure ParseWeathercomcnString(Value,WeatherFileName:String)",
                   [](Call& c) {
                     // A procedure has no result to report a refusal with, so only the log entry
                     // from RunCacheFile tells of it.
                     const std::string value = Str(c, 0), file = RunCacheFile(Str(c, 1));
                     if (!file.empty()) ParseWeathercomcnString(value, file);
                   })
      .AddFunction("function SendURL22(Value:String):string", [](Call& c) { c.Result = SendURL22(Str(c, 0)); })
      .AddFunction("function GetXmlWeatherTekoni(cityname:String):string",
                   [](Call& c) { c.Result = GetXmlWeatherTekoni(Str(c, 0)); });
  return lib;
}

}  // namespace

// The outer value is saved before the new one is set, so scopes can nest: inside a run of A, a
// scope for B answers B until it ends, then A again. A scope must end on the thread it began on,
// inner ones first.
TWeatherRunScope::TWeatherRunScope(std::string CacheFile) : previous_(std::move(t_RunningCacheFile)) {
  t_RunningCacheFile = std::move(CacheFile);
}

TWeatherRunScope::~TWeatherRunScope() { t_RunningCacheFile = std::move(previous_); }

const std::string& RunningWeatherCacheFile() { return t_RunningCacheFile; }

bool IsRunningWeatherCacheFile(const std::string& FileName) {
  // Outside a run no name matches. The blank test also guards the read of FileName[0] below.
  if (t_RunningCacheFile.empty() || Trim(FileName).empty()) return false;
  const auto resolved = [](const std::string& File) { return ConfinedFileName("/", ExpandFileName(File)); };
  // Both names are resolved the same way, so two spellings of one path compare equal. An empty
  // result never matches; otherwise two names that both fail to resolve would count as the same
  // file.
  const std::string file = resolved(FileName[0] == '/' ? FileName : g_AppPath + FileName);
  return !file.empty() && file == resolved(t_RunningCacheFile);
}

void RegisterWeatherScriptApi() {
  // The weather and XML declarations use TStrings, TObject and TComponent without declaring them,
  // so the standard library goes in first. If a step raises, call_once leaves the flag unset and
  // the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    script::RegisterStandardLibrary();
    script::AddToGlobalUnit(WeatherLibrary());
    RegisterXmlScriptClasses();
  });
}
