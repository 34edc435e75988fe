#pragma once
// The weather plug-ins' script API: the constants, path values and functions
// that every script compiled against the global unit sees.
#include <string>

// Joins the weather API and the XML classes to the global unit; the path
// constants take the folders' values of the first call. Later calls do nothing.
void RegisterWeatherScriptApi();

// Marks the current thread as running a weather plug-in whose cache file is
// CacheFile, for as long as the scope lives.
class TWeatherRunScope {
 public:
  explicit TWeatherRunScope(std::string CacheFile);
  ~TWeatherRunScope();
  TWeatherRunScope(const TWeatherRunScope&) = delete;
  TWeatherRunScope& operator=(const TWeatherRunScope&) = delete;

 private:
  std::string previous_;
};

// The cache file of the plug-in running on this thread; '' outside a run.
const std::string& RunningWeatherCacheFile();
// True when FileName (a relative one taken from the program folder) names
// that file.
bool IsRunningWeatherCacheFile(const std::string& FileName);
