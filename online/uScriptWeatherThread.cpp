/*
 * Runs weather plug-ins, each a script on a detached thread, and brings what they deliver into
 * g_WeatherInfo and the panels. The runners gather name=value parameters, Start checks them and
 * reserves the cache file, and Execute lets the script work on a copy that replaces the cache only
 * on success. The set of running cache files, guarded by a mutex, keeps one run to a file and
 * shows when all have ended. Steps that touch panels or g_WeatherInfo go to the GUI thread and are
 * dropped once the run's generation is out of date.
 */
#include "online/uScriptWeatherThread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "online/fs_iPubLibRtti.h"
#include "online/uWeatherGlobals.h"
#include "online/uWeatherMacros.h"
#include "online/wkNetWeatherBase.h"
#include "panels/FormSkin.h"
#include "panels/uItem.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/script/Script.h"
#include "platform/script/StdLib.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Profile.h"
#include "wkUnits/uInet.h"
#include "wkUnits/wkAppServices.h"
#include "wkUnits/wkEncrypt.h"
#include "wkUnits/wkGlobals.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkRegistry.h"

TWeatherPluginLimits g_WeatherPluginLimits;
// Called on the GUI thread, and not for a run that was given up. Params is the run's full text, so
// it also holds any proxy entries added to the panel's own.
std::function<void(const std::string& Params, bool Succeeded)> g_PanelWeatherRunDone;

namespace {

constexpr uint8_t kLogError = 3;

// The cache files whose runs are going on.
std::mutex g_RunsLock;
std::set<std::string> g_RunningCaches;
// Set while StopWeatherRuns waits: every run's watchdog stops its script.
std::atomic<bool> g_StoppingRuns{false};
// Raised when StopWeatherRuns gives up waiting: the runs of the generations
// before are abandoned.
std::atomic<unsigned> g_RunsGeneration{0};

void LogRefused(const std::string& Why) { LogMessage("Weather plug-in run refused: " + Why, kLogError); }

// A plug-in's download: saved only into the data folder or the run's own
// cache file (a relative name is taken from the program folder).
void DownloadIntoDataFolder(script::Call& c) {
  const std::string params = c.Args[1].AsString();
  const std::string name = ReadHTTPParams(params).SaveFileName;
  const std::string target = name.empty() || name[0] == '/' ? name : g_AppPath + name;
  const auto resolved = [](const std::string& File) { return ConfinedFileName("/", ExpandFileName(File)); };
  std::string file = target.empty() ? "" : ConfinedFileName(g_DataPath, target);
  // The cache may lie in a panel's skin folder, outside the data folder; the run may still write
  // that one file there.
  if (file.empty() && !target.empty() && resolved(target) == resolved(RunningWeatherCacheFile()))
    file = resolved(target);
  if (file.empty() || file.find(';') != std::string::npos) {
    LogMessage("A weather plug-in may save a download only into the data folder: " + name, kLogError);
    c.Result = false;
    return;
  }
  c.Result = GetIDHTTPFile(c.Args[0].AsString(), "SaveFileName=" + file + ";" + params);
}

// What plug-ins see instead of the global unit's own names: no dialogs or
// timers (a plug-in that uses them fails), and the confined download.
std::shared_ptr<const script::Library> PluginLibrary() {
  static const std::shared_ptr<const script::Library> lib = [] {
    const script::Dispatch refuse = [](script::Call&) {
      throw script::Error("Dialogs and timers are not available to weather plug-ins");
    };
    auto l = std::make_shared<script::Library>(refuse);
    l->AddFunction("procedure ShowMessage(const Msg: string)");
    l->AddClass("TTimer", "TComponent", refuse).AddConstructor("constructor Create(AOwner: TComponent)");
    l->AddFunction("function GetIDHTTPFile(aUrl:string; aParams:string=''):boolean", DownloadIntoDataFolder);
    l->Freeze();
    return l;
  }();
  return lib;
}

// Stops an engine's runs once Limit has passed or Stopped says so, for as
// long as it lives.
class TWatchdog {
 public:
  // Waits in two phases: first for the limit or a stop, looking every 50 ms, then calling
  // Terminate every 20 ms until the destructor sets done_. The steady clock keeps a change of the
  // system time from moving the limit. Engine is held by reference and must outlive the watchdog.
  TWatchdog(script::Engine& Engine, std::chrono::milliseconds Limit, std::function<bool()> Stopped)
      : thread_([this, &Engine, Limit, Stopped = std::move(Stopped)] {
          std::unique_lock lock(lock_);
          const auto end = std::chrono::steady_clock::now() + Limit;
          // Wakes now and then to see whether the program is stopping runs.
          while (!changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; }))
            if (Stopped() || std::chrono::steady_clock::now() >= end) break;
          if (done_) return;
          fired_ = true;
          // A run that starts after the stop would clear it: stop again until
          // the end.
          while (!changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) Engine.Terminate();
        }) {}
  ~TWatchdog() {
    {
      // Under the lock, so the thread cannot check done_ and fall asleep just as it changes and
      // miss the wake-up.
      const std::lock_guard lock(lock_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  bool Fired() const { return fired_; }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  // Has to stay the last member: the thread starts at once and uses the ones above, which must
  // exist by then.
  std::thread thread_;
};

bool Inside(const std::string& Folder, const std::string& Path) {
  return !Folder.empty() && !ConfinedFileName(Folder, Path).empty();
}

// The run's cache file, inside the data folder or the folder of the panel
// SkinName; '' when it lies elsewhere.
std::string ConfinedCacheFile(const std::string& Name, const std::string& SkinName) {
  if (Trim(Name).empty()) return "";
  std::string file = ConfinedFileName(g_DataPath, Name);
  if (file.empty() && !SkinName.empty() && g_SkinsList) {
    const int index = g_SkinsList->IndexOf(SkinName);
    if (TFrmSkin* panel = index >= 0 ? g_SkinsList->GetItem(index) : nullptr)
      file = ConfinedFileName(panel->SkinPath, Name);
  }
  return file;
}

void ShowBalloon(const std::string& Title, const std::string& Text) { AppServices().ShowBalloon(Title, Text, 15); }

// A plug-in that does not compile.
struct ECompileError : Exception {
  using Exception::Exception;
};

}  // namespace

// ---- the parameter string ----

bool TWeatherParams::Parse(const std::string& Text, const std::vector<std::string>& Allowed) {
  // A refused text leaves the entries read before the bad one, so use the object only after true.
  // An empty text and "City=A;" both pass, the latter with one entry; "A=1;;B=2" is refused for
  // the empty entry between.
  entries_.clear();
  size_t start = 0;
  while (start <= Text.size()) {
    const size_t end = std::min(Text.find(';', start), Text.size());
    const std::string entry = Text.substr(start, end - start);
    start = end + 1;
    if (entry.empty() && start > Text.size()) break;  // a trailing ";"
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    const std::string name = entry.substr(0, eq);
    const bool known = Allowed.empty() || std::any_of(Allowed.begin(), Allowed.end(),
                                                      [&](const std::string& a) { return SameText(a, name); });
    // Names are compared without case: "City=A;city=B" is refused as a duplicate.
    if (!known || std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return SameText(e.first, name); }))
      return false;
    entries_.emplace_back(name, entry.substr(eq + 1));
  }
  return true;
}

std::string TWeatherParams::Value(const std::string& Name) const {
  for (const auto& [name, value] : entries_)
    if (SameText(name, Name)) return value;
  return "";
}

void TWeatherParams::Set(const std::string& Name, const std::string& Value) {
  for (auto& [name, value] : entries_)
    if (SameText(name, Name)) {
      value = Value;
      return;
    }
  entries_.emplace_back(Name, Value);
}

void TWeatherParams::Append(const TWeatherParams& More) {
  for (const auto& [name, value] : More.entries_) Set(name, value);
}

std::string TWeatherParams::Refused() const {
  // Values put in by Set have not been through Parse. A city "X;A=1" would come out of Text as two
  // entries, so such a value is found here before a run starts.
  for (const auto& [name, value] : entries_) {
    const bool plain = std::none_of(value.begin(), value.end(), [](char c) {
      // As a signed char a byte from 0x80 up would be negative and count as a control character;
      // unsigned, text beyond ASCII passes.
      const auto u = static_cast<unsigned char>(c);
      return c == ';' || u < 0x20 || u == 0x7F;
    });
    if (!plain) return name + "=" + value;
  }
  return "";
}

std::string TWeatherParams::Text() const {
  std::string text;
  for (const auto& [name, value] : entries_) text += (text.empty() ? "" : ";") + name + "=" + value;
  return text;
}

TWeatherParams WeatherProxyParams() {
  TWeatherParams params;
  const win::TIniFile ini(g_IniFile);
  const std::string mode = ini.ReadString("system", "UseProxySet", "1");
  // "0" gives no entries at all, "2" the server of the ini file, anything else, a missing key
  // included, the system's proxy. UseProxySet is 1 in the last case even when the system has no
  // proxy on.
  if (mode == "0") return params;
  params.Set("UseProxySet", "1");
  if (mode == "2") {
    const std::string server = ini.ReadString("system", "ProxyServer", "");
    if (!server.empty()) params.Set("ProxyServer", server);
    params.Set("ProxyPort", IntToStr(ini.ReadInteger("system", "ProxyPort", 8080)));
  } else {
    std::string host;
    int port = 0;
    if (IsProxyEnabled() && GetProxy(host, port) && !host.empty()) {
      params.Set("ProxyServer", host);
      params.Set("ProxyPort", IntToStr(port));
    }
  }
  return params;
}

std::string WeatherPluginFile(const std::string& Name) {
  if (Trim(Name).empty()) return "";
  std::string name = Name;
  std::replace(name.begin(), name.end(), '\\', '/');
  const std::string folder = g_AppPath + "Plugins/Weather/";
  // "Foo" is tried as it stands and then as "Foo.tnp". The result is empty when neither is a file
  // in the folder, and Start turns an empty name down.
  for (const std::string& candidate : {name, name + ".tnp"}) {
    const std::string file = ConfinedFileName(folder, candidate);
    if (!file.empty() && FileExists(file)) return file;
  }
  return "";
}

bool WeatherRunsIdle() {
  const std::lock_guard lock(g_RunsLock);
  return g_RunningCaches.empty();
}

bool StopWeatherRuns(std::chrono::milliseconds Limit) {
  g_StoppingRuns = true;
  const bool idle = vcl::WaitUntil(WeatherRunsIdle, Limit);
  // Raised before the flag falls: a watchdog that looks afterwards still finds a reason to stop
  // its script. GUI steps of the old generation are skipped from here on.
  if (!idle) ++g_RunsGeneration;
  g_StoppingRuns = false;
  return idle;
}

// ---- the run ----

TRunWeatherScriptThread::TRunWeatherScriptThread(std::string PluginFile, TWeatherParams Params, bool PanelMode,
                                                 bool CityMode)
    : PluginFile(std::move(PluginFile)), Params(std::move(Params)), PanelMode(PanelMode), CityMode(CityMode) {}

TRunWeatherScriptThread::~TRunWeatherScriptThread() {
  // The engine goes before the cache name is released, so it is gone when another run may take the
  // file.
  Script.reset();
  // A run turned down in Start does not own the name; erasing it would release the file under the
  // run that does.
  if (!Owner) return;
  const std::lock_guard lock(g_RunsLock);
  g_RunningCaches.erase(CacheFile);
}

bool TRunWeatherScriptThread::Start(std::unique_ptr<TRunWeatherScriptThread> Run) {
  if (!Run || Run->PluginFile.empty() || !FileExists(Run->PluginFile)) return false;
  if (const std::string refused = Run->Params.Refused(); !refused.empty()) {
    LogRefused("a value holds a \";\" or a control character: " + refused);
    return false;
  }
  const std::string cacheName = Run->Params.Value("WeatherInfoFile");
  Run->CacheFile = ConfinedCacheFile(cacheName, Run->Params.Value("SkinName"));
  if (Run->CacheFile.empty()) {
    LogRefused("the cache file lies outside the data folder and the skin's folder: " + cacheName);
    return false;
  }
  {
    const std::lock_guard lock(g_RunsLock);
    if (!g_RunningCaches.insert(Run->CacheFile).second) return false;  // its run will deliver
    Run->Owner = true;
    Run->Generation = g_RunsGeneration;
  }
  // The thread owns the run, whose destructor releases the cache name when Execute has ended.
  // Nobody joins the thread; StopWeatherRuns watches the set of names instead. True tells only
  // that the run has begun.
  std::thread([Run = std::move(Run)] { Run->Execute(); }).detach();
  return true;
}

void TRunWeatherScriptThread::Repaint(bool Searching) {
  if (!g_SkinsList) return;
  const std::string skin = Params.Value("SkinName");
  // A panel run repaints its own panel. The others repaint without naming a panel, and a city run
  // does so at its end only.
  if (PanelMode) {
    if (!skin.empty()) g_SkinsList->RefreshKindByName(skin, ikNetWeather);
  } else if (!CityMode || !Searching) {
    g_SkinsList->RefreshKind(-1, ikNetWeather);
  }
}

void TRunWeatherScriptThread::Delivered() {
  const std::string mainCache = g_DataPath + "WeatherInfo.ini";
  if (PanelMode) {
    Repaint(false);
  } else {
    TWeatherInfo scratch;  // what the file lacks keeps its no-data value
    LoadWeatherCache(mainCache, scratch);
    MergeWeatherInfo(g_WeatherInfo, scratch);
    Repaint(false);
    if (CityMode) WriteStationFile();
  }
  LoadWeatherCache(mainCache, g_WeatherInfo);
}

// "tWeather.ini" beside the city's cache file: five days from today.
void TRunWeatherScriptThread::WriteStationFile() const {
  TWeatherInfo city;
  LoadWeatherCache(CacheFile, city);
  const std::string stationFile = ExtractFilePath(CacheFile) + "tWeather.ini";
  win::TProfileWriteBuffer buffered(stationFile);
  const win::TIniFile station(stationFile);
  for (int day = 0; day < 5; ++day) {
    const std::string n = IntToStr(day);
    // For day 0 the macro "<#0TmpHigh>°C" is filled from the city's values and stored as TmpHigh
    // in section Day0.
    const std::pair<const char*, std::string> keys[] = {
        {"TmpHigh", "<#" + n + "TmpHigh>°C"}, {"TmpLow", "<#" + n + "TmpLow>°C"},  {"Am", "<#" + n + "Desc_Morning>"},
        {"Pm", "<#" + n + "Desc_Afternoon>"}, {"Night", "<#" + n + "Desc_Night>"}, {"Wind", "<#" + n + "Desc_Wind>"},
    };
    for (const auto& [key, macro] : keys) station.WriteString("Day" + n, key, ReplaceWeatherMacros(macro, city));
  }
  if (!buffered.Flush()) LogMessage("The station file cannot be written: " + stationFile, kLogError);
}

void TRunWeatherScriptThread::GuiStep(const std::function<void()>& Step) const {
  vcl::Synchronize([&] {
    // Tested on the GUI thread right before the step, as the generation may rise while the step
    // waits its turn.
    if (Generation == g_RunsGeneration) Step();
  });
}

void TRunWeatherScriptThread::Execute() {
  // The plug-in writes beside the cache file; what it wrote replaces the
  // cache only when it says it delivered.
  const std::string work = CacheFile + ".new";
  // A panel run's end, delivered or not, is told once.
  const auto panelRunDone = [this](bool Succeeded) {
    if (PanelMode && g_PanelWeatherRunDone) g_PanelWeatherRunDone(Params.Text(), Succeeded);
  };
  const auto failedStep = [this, panelRunDone](const std::function<void()>& step) {
    // Called from the handlers below, so nothing may escape: an exception leaving the thread
    // function would end the program.
    try {
      GuiStep([&] {
        step();
        panelRunDone(false);
      });
    } catch (...) {
    }
  };
  try {
    g_WeatherRunState = 1;
    GuiStep([this] { Repaint(true); });
    // What an earlier run left goes first. The plug-in then starts from a copy of the present
    // cache, so values it does not write are kept; without a cache it starts with no file.
    DeleteFile(work);
    if (FileExists(CacheFile) && !CopyFile(CacheFile, work, false))
      throw Exception("The weather cache file cannot be copied: " + CacheFile);
    bool delivered = false;
    {
      // Flush is called only for a delivery, and the block ends before the rename, so the buffer
      // is gone when the work file moves.
      win::TProfileWriteBuffer buffered(work);
      delivered = RunScript(work);
      if (delivered && !buffered.Flush()) throw Exception("The weather cache file cannot be written: " + work);
    }
    Script.reset();
    if (delivered && FileExists(work) && !RenameFile(work, CacheFile))
      throw Exception("The weather cache file cannot be replaced: " + CacheFile);
    g_WeatherRunState = delivered ? 100 : -2;
    GuiStep([this, delivered, panelRunDone] {
      if (delivered) {
        Delivered();
      } else {
        ShowBalloon(GetLangString("rsWarning"), GetLangString("rsGetNetWeatherFailed"));
        Repaint(false);
      }
      panelRunDone(delivered);
    });
  } catch (const ECompileError& e) {
    // This handler has to stand before the general one, which would take compile errors too. They
    // are shown in any case; other failures are logged, and shown only when ReportsExceptions says
    // so.
    g_WeatherRunState = -2;
    failedStep([this, &e] {
      ShowBalloon("Complie Error!", e.Message);
      Repaint(false);
    });
  } catch (const std::exception& e) {
    g_WeatherRunState = -2;
    LogMessage("Weather plug-in failed: " + std::string(e.what()) + " (" + PluginFile + ")", kLogError);
    failedStep([this, &e] {
      if (ReportsExceptions()) ShowBalloon("Weather Script Except", e.what());
      Repaint(false);
    });
  }
  Script.reset();
  DeleteFile(work);
}

bool TRunWeatherScriptThread::RunScript(const std::string& WorkFile) {
  std::string text = ReadFileBytes(PluginFile);
  // A plain script begins with "{", with or without a UTF-8 byte order mark, which is dropped.
  // Anything else is taken as encrypted.
  if (text.rfind("\xEF\xBB\xBF{", 0) == 0) text.erase(0, 3);
  if (text.empty() || text[0] != '{') {
    text.clear();
    DecryptFileToText(PluginFile, g_DataPassPhrase, text);
  }

  script::RegisterStandardLibrary();
  RegisterWeatherScriptApi();
  Script = std::make_unique<script::Engine>();
  Script->AddLibrary(PluginLibrary());
  Script->SetStepBudget(g_WeatherPluginLimits.Steps);
  Script->SetMemoryCap(g_WeatherPluginLimits.Memory);
  // Plug-ins come from strangers: they write only their own cache file, and
  // read in the program's and the data folder but not the settings.
  const std::string work = ConfinedFileName("/", ExpandFileName(WorkFile));
  const std::string settings = ConfinedFileName("/", ExpandFileName(g_IniFile));
  Script->SetFileAccess([work, settings, app = g_AppPath, data = g_DataPath](const std::string& Path, bool Write) {
    if (Path == work) return true;
    // The settings file is refused even when it lies in one of the two folders, and other files
    // there can be read but not written.
    return !Write && Path != settings && (Inside(app, Path) || Inside(data, Path));
  });
  if (!Script->Compile(text)) {
    const script::Error& error = Script->LastError();
    throw ECompileError(error.Message + ":" + error.Position());
  }

  // Stopped while the program stops the runs, and for good once it gave up
  // waiting for this one.
  TWatchdog watchdog(*Script, g_WeatherPluginLimits.Time,
                     [this] { return g_StoppingRuns || Generation != g_RunsGeneration; });
  const TWeatherRunScope scope(WorkFile);
  try {
    if (!Script->Execute()) throw Script->LastError();
    if (!Script->FunctionExists("Get")) throw Exception("The weather plug-in has no function Get");
    // The script gets a changed copy that names the work file. Params keeps the real cache name,
    // which the panel is told at the end.
    TWeatherParams params = Params;
    params.Set("WeatherInfoFile", WorkFile);
    script::Value args[] = {params.Text()};
    const bool delivered = Script->CallFunction("Get", args).AsBoolean();
    // A stop can come just as Get returns; its value is then not taken as a delivery.
    if (watchdog.Fired()) throw script::Terminated("");
    return delivered;
  } catch (const script::Error&) {
    // A stop shows up as a script error, so after the watchdog fired the error is replaced. A stop
    // by StopWeatherRuns gets the same text.
    if (watchdog.Fired()) throw Exception("The weather plug-in ran longer than its time limit");
    throw;
  }
}

// ---- the runners ----

bool StartWeatherPluginThread(const std::string& PluginFile, const std::string& Params, bool PanelMode, bool CityMode) {
  TWeatherParams params;
  if (!params.Parse(Params, {})) {
    LogRefused("malformed parameters: " + Params);
    return false;
  }
  return TRunWeatherScriptThread::Start(
      std::make_unique<TRunWeatherScriptThread>(PluginFile, std::move(params), PanelMode, CityMode));
}

void RunMainWeatherPlugin() {
  TWeatherParams params = WeatherProxyParams();
  params.Set("WeatherInfoFile", g_DataPath + "WeatherInfo.ini");
  params.Set("City", g_WeatherInfo.City.Name);
  params.Set("CityCode", g_WeatherInfo.City.Code);
  TRunWeatherScriptThread::Start(std::make_unique<TRunWeatherScriptThread>(
      WeatherPluginFile(g_WeatherInfo.City.Plugins), std::move(params), false, false));
}

bool ReadPanelWeatherParams(const std::string& Params, TWeatherParams& Out, std::string& PluginFile) {
  // Proxy entries are not on the list, so a panel cannot bring its own; they are added from the
  // settings after the check.
  if (!Out.Parse(Params, {"WeatherInfoFile", "City", "CityCode", "WeatherPlugins", "SkinName"})) {
    LogRefused("the panel's parameters hold other entries: " + Params);
    return false;
  }
  Out.Append(WeatherProxyParams());
  PluginFile = WeatherPluginFile(Out.Value("WeatherPlugins"));
  return !PluginFile.empty();
}

void RunPanelWeatherPlugin(const std::string& Params) {
  TWeatherParams params;
  std::string plugin;
  if (!ReadPanelWeatherParams(Params, params, plugin)) return;
  TRunWeatherScriptThread::Start(std::make_unique<TRunWeatherScriptThread>(plugin, std::move(params), true, false));
}

void RunCityWeatherPlugin(const std::string& City, const std::string& CityCode) {
  if (CityCode.empty()) return;
  // The plug-in's work file is made in this folder, so it has to exist first.
  ForceDirectories(UserDataPath());
  TWeatherParams params = WeatherProxyParams();
  params.Set("WeatherInfoFile", UserDataPath() + "WeatherInfo.ini");
  params.Set("City", City);
  params.Set("CityCode", CityCode);
  TRunWeatherScriptThread::Start(std::make_unique<TRunWeatherScriptThread>(WeatherPluginFile("WeatherTekoni.tnp"),
                                                                           std::move(params), false, true));
}
