#pragma once
// A private X server (Xvfb) and message bus (dbus-daemon) for the tests of
// the desktop's facilities. While it lives, DISPLAY and the session and
// system bus addresses name them and Qt is asked to run on xcb; make it
// before the application object.
#include <sys/types.h>

#include <QStringList>
#include <string>

class TTestDesktop {
 public:
  TTestDesktop();
  ~TTestDesktop();
  TTestDesktop(const TTestDesktop&) = delete;
  TTestDesktop& operator=(const TTestDesktop&) = delete;
  bool Started() const { return xvfb_ > 0 && bus_ > 0; }

 private:
  pid_t xvfb_ = -1, bus_ = -1;
};

// Runs a desktop tool (xdotool, xprop, xwininfo, ...) to its end while the
// event loop goes on; false when it failed or took longer than 10 s. Output
// gets what it wrote.
bool RunTool(const QString& Program, const QStringList& Args, std::string* Output = nullptr);
bool Xdo(const QStringList& Args);
// True once a window manager runs on the display (within 10 s).
bool WaitForWindowManager();
