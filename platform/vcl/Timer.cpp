#include "platform/vcl/Timer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/vcl/Containment.h"

namespace vcl {
namespace {

constexpr int64_t kSecond = 1000;

// Now() in milliseconds on the time line.
int64_t ClockMilliseconds() { return DateTimeToMilliseconds(Now()); }

// The first whole multiple of interval after the moment.
int64_t NextBoundary(int64_t moment, int64_t interval) {
  const int64_t past = moment % interval;
  return moment - (past < 0 ? past + interval : past) + interval;
}

// The whole second the wake-up running on this thread serves.
thread_local std::optional<int64_t> t_servedSecond;

std::atomic<uint64_t> g_timersCreated{0};

}  // namespace

TSecondTicker& TSecondTicker::Instance() {
  static auto* ticker = new TSecondTicker;  // outlives every timer
  return *ticker;
}

TSecondTicker::TSecondTicker() {
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  connect(&wake_, &QTimer::timeout, this, [this] { Tick(); });
}

// A timer started inside a wake-up, or after a boundary whose wake-up has
// not run yet, takes the schedule from that wake-up's second: it fires with
// the others at the next one.
void TSecondTicker::Add(TTimer* timer) {
  int64_t from = ClockMilliseconds();
  if (t_servedSecond) from = *t_servedSecond;
  else if (wake_.isActive()) from = std::min(from, pending_ - 1);
  timer->due_ = NextBoundary(from, timer->interval_);
  const auto at = std::upper_bound(timers_.begin(), timers_.end(), timer,
                                   [](const TTimer* a, const TTimer* b) { return a->created_ < b->created_; });
  timers_.insert(at, timer);
  Arm();
}

void TSecondTicker::Remove(TTimer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
  firing_.erase(std::remove(firing_.begin(), firing_.end(), timer), firing_.end());
  if (timers_.empty()) wake_.stop();
}

void TSecondTicker::Tick() {
  const int64_t now = ClockMilliseconds();
  for (TTimer* timer : timers_) {
    if (timer->due_ > now) continue;
    timer->due_ = NextBoundary(now, timer->interval_);
    firing_.push_back(timer);
  }
  t_servedSecond = NextBoundary(now, kSecond) - kSecond;
  // A handler may stop, change or delete any timer, its own included;
  // that takes it off the list of those still to fire.
  while (!firing_.empty()) {
    TTimer* timer = firing_.front();
    firing_.erase(firing_.begin());
    timer->Fire();
  }
  t_servedSecond.reset();
  Arm();
}

// A few milliseconds past the earliest boundary, so the clock has surely
// turned when it fires.
void TSecondTicker::Arm() {
  if (timers_.empty()) return;
  constexpr int kPast = 3;
  const int64_t now = ClockMilliseconds();
  int64_t first = INT64_MAX;
  for (TTimer* timer : timers_) {
    // A clock set back leaves boundaries far ahead: they are due from now.
    if (timer->due_ - now > timer->interval_) timer->due_ = NextBoundary(now, timer->interval_);
    first = std::min(first, timer->due_);
  }
  pending_ = first;
  wake_.start(static_cast<int>(std::max<int64_t>(first - now, 0)) + kPast);
}

TDateTime TickNow() { return t_servedSecond ? MillisecondsToDateTime(*t_servedSecond) : Now(); }

TTimer::TTimer(QObject* owner, int interval, bool enabled)
    : QObject(owner), interval_(interval), enabled_(enabled), created_(++g_timersCreated) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Fire(); });
  Update();
}

TTimer::~TTimer() { Stop(); }

void TTimer::Fire() {
  if (!OnTimer) return;
  // Named before the call (a shared text, no copy): the handler may delete
  // its own timer.
  const char* ownerClass = parent() ? parent()->metaObject()->className() : nullptr;
  const QString name = objectName();
  try {
    OnTimer();
  } catch (...) {
    std::string origin = "timer";
    if (ownerClass) origin += std::string(" of ") + ownerClass;
    if (!name.isEmpty()) origin += " " + name.toStdString();
    ReportCurrentException(origin);
  }
}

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
