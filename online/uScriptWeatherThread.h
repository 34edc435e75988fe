#pragma once
// The weather plug-in runs: a plug-in script fetches a source and writes a
// weather cache file; the run waits for its verdict on a worker thread and
// hands every step that touches the program to the GUI thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace script {
class Engine;
}

// The program's own city (g_WeatherInfo.City).
void RunMainWeatherPlugin();
// A panel or a custom city: Params holds WeatherInfoFile, City, CityCode,
// WeatherPlugins and SkinName. GUI thread.
void RunPanelWeatherPlugin(const std::string& Params);
// Told on the GUI thread when a panel-mode run has ended, with its
// parameters and whether it delivered (the main window's custom cities).
extern std::function<void(const std::string& Params, bool Succeeded)> g_PanelWeatherRunDone;
// The weather of a train or flight city, for the station weather file.
void RunCityWeatherPlugin(const std::string& City, const std::string& CityCode);

// Starts a run on PluginFile; false, and no run, when the file does not
// exist, a value of Params is refused or a run for the same cache file is
// going on.
bool StartWeatherPluginThread(const std::string& PluginFile, const std::string& Params, bool PanelMode, bool CityMode);

// What one run may take before it is stopped: script steps (loop rounds and
// routine calls, counted for the main block and for Get each), wall-clock
// time and the bytes the script holds. Set them before runs start.
struct TWeatherPluginLimits {
  uint64_t Steps = 5'000'000;
  std::chrono::milliseconds Time{60'000};
  size_t Memory = size_t{32} << 20;
};
extern TWeatherPluginLimits g_WeatherPluginLimits;

// True while no run is going on.
bool WeatherRunsIdle();
// Stops every run and waits up to Limit for them to end (the GUI thread's
// events go on meanwhile); true when none is left. A run still going then
// (in a fetch) ends when that returns, and none of its steps runs on the GUI
// thread any more: the program may free what they use.
bool StopWeatherRuns(std::chrono::milliseconds Limit);

// The plug-in file of a name or path: only a file inside the program
// folder's "Plugins/Weather/", named as it stands or with ".tnp" appended;
// '' when there is none.
std::string WeatherPluginFile(const std::string& Name);

// A plug-in parameter string: Name=Value entries in order, joined by ";".
class TWeatherParams {
 public:
  // Splits Text; false when an entry has no "=", a name comes twice or a
  // name is not one of Allowed.
  bool Parse(const std::string& Text, const std::vector<std::string>& Allowed);
  std::string Value(const std::string& Name) const;
  // Replaces the entry's value, or appends the entry.
  void Set(const std::string& Name, const std::string& Value);
  void Append(const TWeatherParams& More);
  // The first entry whose value holds a ";" or a control character, as
  // "Name=Value"; '' when every value is plain.
  std::string Refused() const;
  std::string Text() const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

// The proxy entries of the main settings file's [system] keys: none for
// UseProxySet "0"; otherwise "UseProxySet=1", then the session's proxy
// (mode "1") or ProxyServer and ProxyPort (mode "2"). The proxy account is
// never among them: the fetch adds it itself.
TWeatherParams WeatherProxyParams();

// The parameters of a panel run: its five entries (any other entry refuses
// them, as a value with ";" would add one), then the proxy entries; and its
// plug-in file. False, logged, when they are refused or there is no plug-in.
bool ReadPanelWeatherParams(const std::string& Params, TWeatherParams& Out, std::string& PluginFile);

// One run of a plug-in. Start hands it to a worker thread of its own, which
// frees it when the run ends.
class TRunWeatherScriptThread {
 public:
  TRunWeatherScriptThread(std::string PluginFile, TWeatherParams Params, bool PanelMode, bool CityMode);
  virtual ~TRunWeatherScriptThread();
  TRunWeatherScriptThread(const TRunWeatherScriptThread&) = delete;
  TRunWeatherScriptThread& operator=(const TRunWeatherScriptThread&) = delete;

  // False, and no run, for a missing plug-in, a refused value, a cache file
  // outside the data folder and the skin's folder, or one whose run is
  // going on.
  static bool Start(std::unique_ptr<TRunWeatherScriptThread> Run);

  const std::string PluginFile;
  const TWeatherParams Params;
  const bool PanelMode, CityMode;

 protected:
  // GUI steps. The panels to repaint while searching and after the run.
  virtual void Repaint(bool Searching);
  // After Get returned True.
  virtual void Delivered();
  // Whether an exception of the script shows a balloon.
  virtual bool ReportsExceptions() const { return true; }

 private:
  void Execute();
  // Loads, compiles and runs the plug-in; Get's verdict. Raises on errors.
  bool RunScript(const std::string& WorkFile);
  void WriteStationFile() const;
  // Runs Step on the GUI thread, unless the program stopped waiting for
  // this run.
  void GuiStep(const std::function<void()>& Step) const;
  std::unique_ptr<script::Engine> Script;
  unsigned Generation = 0;  // the runs' generation it started in
  std::string CacheFile;  // the resolved WeatherInfoFile
  bool Owner = false;     // holds CacheFile's place among the running runs
};
