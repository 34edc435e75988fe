#pragma once
#include <string>
#include <vector>

#include "platform/win/Power.h"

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
