#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/win/Power.h"

// A login manager that records the calls it gets, accepting each unless told
// to refuse, with the block list it is given; a test sends its sleep signal
// through PrepareForSleep.
class TRecordingLoginManager : public win::TLoginManager {
 public:
  bool TerminateSession() override { return Record("TerminateSession"); }
  bool PowerOff() override { return Record("PowerOff"); }
  bool Reboot() override { return Record("Reboot"); }
  bool Suspend() override { return Record("Suspend"); }
  std::string BlockInhibited() override { return Blocked; }
  void WatchPrepareForSleep(std::function<void(bool)> handler) override { PrepareForSleep = std::move(handler); }

  std::vector<std::string> Calls;
  std::string Blocked;
  bool Accept = true;
  std::function<void(bool sleeping)> PrepareForSleep;

 private:
  bool Record(const char* call) {
    Calls.push_back(call);
    return Accept;
  }
};
