#pragma once
// A timer with the platform's semantics: enabling a running timer does not
// restart it; changing the interval of an enabled timer restarts it; an
// interval of 0 keeps it from firing.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace vcl {

class TTimer : public QObject {
  Q_OBJECT
 public:
  explicit TTimer(QObject* owner = nullptr, int interval = 1000, bool enabled = true);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  // A timer of a whole number of seconds may fire just after the wall
  // clock's second changes, instead of counting from when it started. Such
  // timers live on the GUI thread; all those due at one second fire in one
  // wake-up.
  void SetAlignedToSecond(bool aligned);

  std::function<void()> OnTimer;

 private:
  friend class TSecondTicker;
  bool TicksWithTheSecond() const;
  void Update();
  void Stop();
  QTimer timer_;
  int interval_;
  bool enabled_;
  bool aligned_ = false;
  bool ticking_ = false;  // with the shared second ticker
  int64_t due_ = 0;       // the ticker's next boundary, wall-clock ms
};

}  // namespace vcl
