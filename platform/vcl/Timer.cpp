#include "platform/vcl/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace vcl {
namespace {

int64_t WallClockMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The wall clock's first whole multiple of interval after now.
int64_t NextBoundary(int64_t now, int interval) { return now - now % interval + interval; }

}  // namespace

// Every timer aligned to the second on the GUI thread fires from this one
// single-shot timer, so timers sharing a boundary share a wake-up.
class TSecondTicker : public QObject {
 public:
  static TSecondTicker& Instance() {
    static auto* ticker = new TSecondTicker;  // outlives every timer
    return *ticker;
  }

  void Add(TTimer* timer) {
    timer->due_ = NextBoundary(WallClockMilliseconds(), timer->interval_);
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
    Arm();
  }

  void Remove(TTimer* timer) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
    firing_.erase(std::remove(firing_.begin(), firing_.end(), timer), firing_.end());
    if (timers_.empty()) wake_.stop();
  }

 private:
  TSecondTicker() {
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    connect(&wake_, &QTimer::timeout, this, [this] { Tick(); });
  }

  void Tick() {
    const int64_t now = WallClockMilliseconds();
    for (TTimer* timer : timers_) {
      if (timer->due_ > now) continue;
      timer->due_ = NextBoundary(now, timer->interval_);
      firing_.push_back(timer);
    }
    // A handler may stop, change or delete any timer, its own included;
    // that takes it off the list of those still to fire.
    while (!firing_.empty()) {
      TTimer* timer = firing_.front();
      firing_.erase(firing_.begin());
      if (timer->OnTimer) timer->OnTimer();
    }
    Arm();
  }

  // A few milliseconds past the earliest boundary, so the wall clock has
  // surely turned when it fires.
  void Arm() {
    if (timers_.empty()) return;
    constexpr int kPast = 3;
    const int64_t now = WallClockMilliseconds();
    int64_t first = INT64_MAX;
    for (TTimer* timer : timers_) {
      // A clock set back leaves boundaries far ahead: they are due from now.
      if (timer->due_ - now > timer->interval_) timer->due_ = NextBoundary(now, timer->interval_);
      first = std::min(first, timer->due_);
    }
    wake_.start(static_cast<int>(std::max<int64_t>(first - now, 0)) + kPast);
  }

  QTimer wake_;
  std::vector<TTimer*> timers_;
  std::vector<TTimer*> firing_;  // due at this tick, not yet fired
};

TTimer::TTimer(QObject* owner, int interval, bool enabled) : QObject(owner), interval_(interval), enabled_(enabled) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (OnTimer) OnTimer();
  });
  Update();
}

TTimer::~TTimer() { Stop(); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Stop();
  Update();
}

void TTimer::SetAlignedToSecond(bool aligned) {
  if (aligned == aligned_) return;
  aligned_ = aligned;
  Stop();
  Update();
}

bool TTimer::TicksWithTheSecond() const { return aligned_ && interval_ % 1000 == 0; }

void TTimer::Stop() {
  timer_.stop();
  if (ticking_) TSecondTicker::Instance().Remove(this);
  ticking_ = false;
}

void TTimer::Update() {
  if (!enabled_ || interval_ <= 0) {
    Stop();
  } else if (TicksWithTheSecond()) {
    if (!ticking_) TSecondTicker::Instance().Add(this);
    ticking_ = true;
  } else if (!timer_.isActive()) {
    timer_.start(interval_);
  }
}

}  // namespace vcl
