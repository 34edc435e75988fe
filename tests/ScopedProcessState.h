#pragma once
// Settings of the whole process changed for one scope and put back afterwards.
#include <sys/resource.h>

#include <optional>
#include <string>

// Switches LC_NUMERIC to a locale with a decimal comma while it lives, when
// one is installed (active() tells).
class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string old_;
  bool active_ = false;
};

// Caps the size a file may grow to for one scope, so that writes past it
// fail with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

// Sets an environment variable (nullptr removes it) and puts it back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The process's time zone set to a POSIX rule (such as "CST-8") while it lives.
class TimeZoneOverride {
 public:
  explicit TimeZoneOverride(const char* rule);
  ~TimeZoneOverride();
  TimeZoneOverride(const TimeZoneOverride&) = delete;
  TimeZoneOverride& operator=(const TimeZoneOverride&) = delete;

 private:
  std::optional<ScopedEnv> tz_;
};
