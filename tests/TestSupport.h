#pragma once
// Small helpers shared by the tests.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Power.h"

// A fresh folder for one test, removed with everything in it afterwards.
// Paths are GBK like every path of the system (the folder itself is ASCII).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }  // ends in '/'
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Writes or reads a file's raw bytes (GBK path).
void WriteBytes(const std::string& fileName, const std::string& bytes);
std::string ReadBytes(const std::string& fileName);

// A fixture file of tests/data (GBK path).
std::string TestDataFile(const std::string& name);
// A file of the program's resources in res/ (GBK path).
std::string ResourceFile(const std::string& name);

// Runs the GUI thread's event loop until done() or the time is up.
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// A login manager that records the calls it gets, accepting each unless told
// to refuse, with the block list it is given.
class TRecordingLoginManager : public win::TLoginManager {
 public:
  bool TerminateSession() override { return Record("TerminateSession"); }
  bool PowerOff() override { return Record("PowerOff"); }
  bool Reboot() override { return Record("Reboot"); }
  bool Suspend() override { return Record("Suspend"); }
  std::string BlockInhibited() override { return Blocked; }

  std::vector<std::string> Calls;
  std::string Blocked;
  bool Accept = true;

 private:
  bool Record(const char* call) {
    Calls.push_back(call);
    return Accept;
  }
};

// A time server on 127.0.0.1 for one test. Each request gets the packets that
// the answer made of it, after the delay.
class TFakeTimeServer {
 public:
  TFakeTimeServer();
  ~TFakeTimeServer();
  TFakeTimeServer(const TFakeTimeServer&) = delete;
  TFakeTimeServer& operator=(const TFakeTimeServer&) = delete;

  unsigned short Port() const { return port_; }
  void Serve(std::function<std::vector<std::string>(const std::string& request)> answer,
             std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  std::vector<std::string> Requests() const;

 private:
  void Run();

  int fd_ = -1;
  unsigned short port_ = 0;
  mutable std::mutex guard_;
  std::function<std::vector<std::string>(const std::string&)> answer_;
  std::chrono::milliseconds delay_{0};
  std::vector<std::string> requests_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A server's reply to request: leap indicator, version and mode in the first
// byte (0x24: no warning, version 4, server), the stratum, the request's
// transmit time as the originate time, and the transmit time in seconds since
// 1970 (UTC) with a fraction in 2^-32 seconds.
std::string SntpReply(const std::string& request, int64_t unixSeconds, uint32_t fraction = 0,
                      unsigned char first = 0x24, unsigned char stratum = 2);

// The process's time zone set to a POSIX rule (such as "CST-8") while it lives.
class TimeZoneOverride {
 public:
  explicit TimeZoneOverride(const char* rule);
  ~TimeZoneOverride();
  TimeZoneOverride(const TimeZoneOverride&) = delete;
  TimeZoneOverride& operator=(const TimeZoneOverride&) = delete;

 private:
  bool had_;
  std::string saved_;
};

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
