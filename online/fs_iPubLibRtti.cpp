#include "online/fs_iPubLibRtti.h"

namespace {
thread_local std::string t_RunningCacheFile;
}

TWeatherRunScope::TWeatherRunScope(std::string CacheFile) : previous_(std::move(t_RunningCacheFile)) {
  t_RunningCacheFile = std::move(CacheFile);
}

TWeatherRunScope::~TWeatherRunScope() { t_RunningCacheFile = std::move(previous_); }

const std::string& RunningWeatherCacheFile() { return t_RunningCacheFile; }

void RegisterWeatherScriptApi() {}
