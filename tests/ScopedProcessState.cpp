/*
 * Each class saves a process-wide setting, changes it, and restores it in its destructor; other
 * threads see the change too.
 */
#include "tests/ScopedProcessState.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>

CommaLocale::CommaLocale() : old_(std::setlocale(LC_NUMERIC, nullptr)) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_NUMERIC, name) && std::localeconv()->decimal_point[0] == ',') {
      active_ = true;
      return;
    }
  }
  // A locale tried above may have been set without having a comma.
  std::setlocale(LC_NUMERIC, old_.c_str());
}

CommaLocale::~CommaLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &old_);
  // By default SIGXFSZ ends the process; ignored, it lets the write fail instead.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit capped = old_;
  capped.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &capped);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied, since setenv may invalidate the pointer from getenv.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_, old_->c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

TimeZoneOverride::TimeZoneOverride(const char* rule) : tz_(std::in_place, "TZ", rule) { tzset(); }

TimeZoneOverride::~TimeZoneOverride() {
  // TZ must be back before tzset reads it.
  tz_.reset();
  tzset();
}
