#pragma once
// A sound server of the test's own, in its private runtime folder, whose only
// output is a null sink: what plays there is decoded and timed as on a sound
// card, and heard nowhere. The media backend finds it as the machine's
// output.
#include <QProcess>

class TNullSoundServer {
 public:
  TNullSoundServer();
  ~TNullSoundServer();
  TNullSoundServer(const TNullSoundServer&) = delete;
  TNullSoundServer& operator=(const TNullSoundServer&) = delete;

  // True once the server takes clients.
  bool Started() const { return started_; }

 private:
  QProcess server_;
  bool started_ = false;
};
