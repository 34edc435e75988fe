#pragma once
// A timer with the platform's semantics: enabling a running timer does not
// restart it; changing the interval of an enabled timer restarts it; an
// interval of 0 keeps it from firing.
#include <QObject>
#include <QTimer>
#include <functional>

namespace vcl {

class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* owner = nullptr, int interval = 1000, bool enabled = true);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  // A timer of a whole number of seconds may fire just after the wall
  // clock's second changes, instead of counting from when it started.
  void SetAlignedToSecond(bool aligned);

  std::function<void()> OnTimer;

 private:
  void Update();
  void Arm();
  QTimer timer_;
  int interval_;
  bool enabled_;
  bool aligned_ = false;
};

}  // namespace vcl
