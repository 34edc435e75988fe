#pragma once
// A timer with the platform's semantics: enabling a running timer does not
// restart it; changing the interval of an enabled timer restarts it; an
// interval of 0 keeps it from firing.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/DateTime.h"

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
  // A timer of a whole number of seconds may fire just after the clock's
  // (Now()'s) second changes, instead of counting from when it started. Such
  // timers live on the GUI thread; all those due at one second fire in one
  // wake-up, in the order they were created.
  void SetAlignedToSecond(bool aligned);

  // What it raises ends this call only: it is reported as this timer's.
  std::function<void()> OnTimer;

 private:
  friend class TSecondTicker;
  void Fire();
  bool TicksWithTheSecond() const;
  void Update();
  void Stop();
  QTimer timer_;
  int interval_;
  bool enabled_;
  bool aligned_ = false;
  bool ticking_ = false;  // with the shared second ticker
  int64_t due_ = 0;       // the ticker's next boundary, clock milliseconds
  uint64_t created_;      // the order of creation
};

// The one wake-up of every aligned timer: it reads the clock once, and every
// timer due by then fires in it.
class TSecondTicker : public QObject {
 public:
  static TSecondTicker& Instance();
  // The wake-up: fires the due timers, then waits for the next boundary.
  void Tick();

 private:
  friend class TTimer;
  TSecondTicker();
  void Add(TTimer* timer);
  void Remove(TTimer* timer);
  void Arm();

  QTimer wake_;
  std::vector<TTimer*> timers_;  // in the order they were created
  std::vector<TTimer*> firing_;  // due at this wake-up, not yet fired
  int64_t pending_ = 0;          // the boundary wake_ waits for
};

// Inside a wake-up of the aligned timers, the whole second it serves, the
// same for all of them however long the ones before took; outside one, Now().
TDateTime TickNow();

}  // namespace vcl
