#include "platform/vcl/Timer.h"

namespace vcl {

TTimer::TTimer(QObject* owner, int interval, bool enabled) : QObject(owner), interval_(interval), enabled_(enabled) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (OnTimer) OnTimer();
  });
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  timer_.stop();
  Update();
}

void TTimer::Update() {
  if (enabled_ && interval_ > 0) {
    if (!timer_.isActive()) timer_.start(interval_);
  } else {
    timer_.stop();
  }
}

}  // namespace vcl
