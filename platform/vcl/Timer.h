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

  std::function<void()> OnTimer;

 private:
  void Update();
  QTimer timer_;
  int interval_;
  bool enabled_;
};

}  // namespace vcl
