#pragma once
// A private X server (Xvfb) and message bus (dbus-daemon) for the tests of
// the desktop's facilities. While it lives, DISPLAY and the session and
// system bus addresses name them and Qt is asked to run on xcb; make it
// before the application object.
#include <sys/types.h>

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
