#pragma once
// Ending the session and powering the computer down, through the login
// manager (systemd-logind), and hearing when the machine wakes. Tests install
// a fake manager, so no test ever shuts a machine down.
#include <functional>
#include <string>

namespace win {

constexpr unsigned EWX_LOGOFF = 0;
constexpr unsigned EWX_SHUTDOWN = 1;
constexpr unsigned EWX_REBOOT = 2;
constexpr unsigned EWX_FORCE = 4;
constexpr unsigned EWX_POWEROFF = 8;

// The login manager's calls that the power requests use. Each asks without
// interaction (no password prompt) and is true when the manager accepted it.
class TLoginManager {
 public:
  virtual ~TLoginManager() = default;
  virtual bool TerminateSession() = 0;  // the caller's own session
  virtual bool PowerOff() = 0;
  virtual bool Reboot() = 0;
  virtual bool Suspend() = 0;
  // What applications block now, as the manager lists it ("shutdown:sleep").
  virtual std::string BlockInhibited() = 0;
  // The manager's PrepareForSleep signal goes to handler from now on: true
  // before the machine sleeps, false once it is back. Empty stops it.
  virtual void WatchPrepareForSleep(std::function<void(bool sleeping)> handler) = 0;
};

// nullptr goes back to the system's manager.
void InstallLoginManager(TLoginManager* manager);

// EWX_LOGOFF ends the session: the manager terminates its programs without
// asking them, with or without EWX_FORCE. EWX_POWEROFF and EWX_SHUTDOWN power
// off, EWX_REBOOT restarts. Without EWX_FORCE a power-off or restart is refused
// while an application blocks it; with it the manager decides (it overrides
// the block only for a user whom it allows to). reason is not used.
bool ExitWindowsEx(unsigned flags, unsigned reason);
// Suspends the computer (suspend false, hibernation, is refused); force as
// for ExitWindowsEx.
bool SetSystemPowerState(bool suspend, bool force);

// OnResume runs (on the GUI thread) each time the machine comes back from
// standby; empty stops it. Where there is no login manager nothing happens.
// The manager installed at the time of the call is the one watched.
void SetResumeHandler(std::function<void()> OnResume);

}  // namespace win
