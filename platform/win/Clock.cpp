/*
 * Sets the system time through a replaceable clock object. The built-in clock asks the kernel
 * first and, if that fails, the time service over the system D-Bus.
 */
#include "platform/win/Clock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <atomic>
#include <ctime>

namespace win {
namespace {

bool SetByKernel(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto since = moment.time_since_epoch();
  // Rounding down keeps tv_nsec from going negative before 1970: -0.25 s becomes -1 s plus
  // 750000000 ns.
  const auto secs = floor<seconds>(since);
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(secs.count());
  ts.tv_nsec = static_cast<long>(duration_cast<nanoseconds>(since - secs).count());
  return ::clock_settime(CLOCK_REALTIME, &ts) == 0;
}

bool SetByTimeDaemon(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
      QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
  const qlonglong usecs = duration_cast<microseconds>(moment.time_since_epoch()).count();
  call.setArguments({usecs, false /* relative */, false /* interactive */});
  // Blocks the caller for up to 10 seconds; an error reply or a timeout counts as failure.
  return QDBusConnection::systemBus().call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

class ComputerClock : public TSystemClock {
 public:
  bool Set(std::chrono::system_clock::time_point moment) override {
    return SetByKernel(moment) || SetByTimeDaemon(moment);
  }
};

ComputerClock g_computerClock;
std::atomic<TSystemClock*> g_clock{&g_computerClock};

}  // namespace

// Only the pointer is kept, so clock must stay alive until another one is installed.
void InstallSystemClock(TSystemClock* clock) { g_clock.store(clock ? clock : &g_computerClock); }

bool SetSystemTime(std::chrono::system_clock::time_point moment) { return g_clock.load()->Set(moment); }

}  // namespace win
