#include "platform/vcl/Timer.h"

#include <chrono>

namespace vcl {
namespace {

// Milliseconds from now to a few past the wall clock's next whole multiple
// of interval.
int ToNextBoundary(int interval) {
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  constexpr int kPast = 3;
  return static_cast<int>(interval - now % interval) + kPast;
}

}  // namespace

TTimer::TTimer(QObject* owner, int interval, bool enabled) : QObject(owner), interval_(interval), enabled_(enabled) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (aligned_) Arm();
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

void TTimer::SetAlignedToSecond(bool aligned) {
  if (aligned == aligned_) return;
  aligned_ = aligned;
  timer_.stop();
  Update();
}

void TTimer::Arm() {
  if (aligned_ && interval_ % 1000 == 0) {
    timer_.setSingleShot(true);
    timer_.start(ToNextBoundary(interval_));
  } else {
    timer_.setSingleShot(false);
    timer_.start(interval_);
  }
}

void TTimer::Update() {
  if (enabled_ && interval_ > 0) {
    if (!timer_.isActive()) Arm();
  } else {
    timer_.stop();
  }
}

}  // namespace vcl
