#pragma once
// Small helpers shared by the tests.
#include <functional>
#include <string>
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
