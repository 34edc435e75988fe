/*
 * Tests timers, calls between threads, session-end signals, a hot key and the tray icon on Qt's
 * offscreen platform. Callbacks arrive through the GUI thread's event loop, so the tests run it
 * with a condition and a time limit and then check what the callbacks recorded. Aligned timers are
 * tested on the real clock and also on a fake one, where the test calls the second ticker's Tick
 * itself. The thread tests have to serve events while a worker waits for the GUI thread, and they
 * join each worker before the locals it refers to go.
 */
#include <gtest/gtest.h>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Session.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/HotKeys.h"
#include "platform/vcl/TrayIcon.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

QThread* GuiThread() { return QApplication::instance()->thread(); }

// Runs the event loop for about ms milliseconds, calling poke in between.
void RunEventsFor(int ms, const std::function<void()>& poke = {}) {
  // The condition doubles as the hook: poke runs each time ProcessEventsUntil asks it. The limit
  // of ms + 1000 is a backstop, as the clock ends the run first.
  QElapsedTimer clock;
  clock.start();
  ProcessEventsUntil(
      [&] {
        if (poke) poke();
        return clock.elapsed() >= ms;
      },
      ms + 1000);
}

// ---------------------------------------------------------------- TTimer

// A timer that counts its ticks and where they ran.
struct CountingTimer {
  explicit CountingTimer(int interval, bool enabled) : timer(nullptr, interval, enabled) {
    // The handler keeps this, so the object must not move; tests with several hold them by
    // unique_ptr, and a growing vector moves only the pointers.
    timer.OnTimer = [this] {
      ++ticks;
      if (QThread::currentThread() != GuiThread()) offGuiThread = true;
    };
  }
  vcl::TTimer timer;
  int ticks = 0;
  bool offGuiThread = false;
};

TEST(VclTimerTest, FiresRepeatedlyOnTheGuiThread) {
  CountingTimer t(20, true);
  EXPECT_TRUE(t.timer.Enabled());
  EXPECT_EQ(t.timer.Interval(), 20);
  EXPECT_TRUE(ProcessEventsUntil([&] { return t.ticks >= 3; }, 3000));
  EXPECT_FALSE(t.offGuiThread);
}

TEST(VclTimerTest, NeverFiresDisabledOrWithIntervalZero) {
  struct Case {
    std::string name;
    int interval;
    bool enabled;
    std::function<void(vcl::TTimer&)> makeReady;
  };
  // Each case pairs a reason not to fire with the least that removes it; the last has two reasons
  // and needs both calls.
  const std::vector<Case> cases = {
      {"disabled", 20, false, [](vcl::TTimer& t) { t.SetEnabled(true); }},
      {"interval 0", 0, true, [](vcl::TTimer& t) { t.SetInterval(20); }},
      {"negative interval", -20, true, [](vcl::TTimer& t) { t.SetInterval(20); }},
      {"interval 0 and disabled", 0, false,
       [](vcl::TTimer& t) {
         t.SetInterval(20);
         t.SetEnabled(true);
       }},
  };
  // The cases run side by side, each on a timer of its own.
  std::vector<std::unique_ptr<CountingTimer>> timers;
  for (const Case& c : cases) timers.push_back(std::make_unique<CountingTimer>(c.interval, c.enabled));
  RunEventsFor(100);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(timers[i]->ticks, 0);
    cases[i].makeReady(timers[i]->timer);
  }
  ProcessEventsUntil([&] { return std::all_of(timers.begin(), timers.end(), [](auto& t) { return t->ticks > 0; }); });
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_GE(timers[i]->ticks, 1) << cases[i].name << ": a ready timer fires";
}

TEST(VclTimerTest, StopsWhenDisabledOrSetToZero) {
  struct Case {
    std::string name;
    std::function<void(vcl::TTimer&)> stop;
  };
  const std::vector<Case> cases = {
      {"disabled", [](vcl::TTimer& t) { t.SetEnabled(false); }},
      {"interval 0", [](vcl::TTimer& t) { t.SetInterval(0); }},
  };
  std::vector<std::unique_ptr<CountingTimer>> timers;
  for (size_t i = 0; i < cases.size(); ++i) timers.push_back(std::make_unique<CountingTimer>(20, true));
  ASSERT_TRUE(ProcessEventsUntil(
      [&] { return std::all_of(timers.begin(), timers.end(), [](auto& t) { return t->ticks > 0; }); }));
  std::vector<int> ticks;
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].stop(timers[i]->timer);
    // Noted with no events served since the stop, so even one tick already on its way would show
    // up as a difference.
    ticks.push_back(timers[i]->ticks);
  }
  RunEventsFor(100);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(timers[i]->ticks, ticks[i]) << cases[i].name;
}

// Calls made to a running timer every few milliseconds, for longer than its
// interval: a call that restarts the timer keeps it from ever firing.
TEST(VclTimerTest, OnlyIntervalChangesAndReenablingRestart) {
  struct Case {
    std::string name;
    std::function<void(vcl::TTimer&)> poke;
    bool restarts;
  };
  const std::vector<Case> cases = {
      {"enabling a running timer", [](vcl::TTimer& t) { t.SetEnabled(true); }, false},
      {"setting the same interval", [](vcl::TTimer& t) { t.SetInterval(t.Interval()); }, false},
      {"changing the interval", [](vcl::TTimer& t) { t.SetInterval(t.Interval() == 100 ? 101 : 100); }, true},
      {"disabling and enabling",
       [](vcl::TTimer& t) {
         t.SetEnabled(false);
         t.SetEnabled(true);
       },
       true},
  };
  std::vector<std::unique_ptr<CountingTimer>> timers;
  for (size_t i = 0; i < cases.size(); ++i) timers.push_back(std::make_unique<CountingTimer>(100, true));
  // An undisturbed timer of 100 ms fires two or three times in 300 ms, while one restarted at each
  // poke never gets to 100. The interval case swaps between 100 and 101 so that each poke is a
  // real change. The pokes must come less than 100 ms apart for this to hold.
  RunEventsFor(300, [&] {
    for (size_t i = 0; i < cases.size(); ++i) cases[i].poke(timers[i]->timer);
  });
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].restarts) EXPECT_EQ(timers[i]->ticks, 0);
    else EXPECT_GE(timers[i]->ticks, 1);
    EXPECT_TRUE(timers[i]->timer.Enabled());
  }
  // Left alone, every one of them fires.
  ProcessEventsUntil([&] { return std::all_of(timers.begin(), timers.end(), [](auto& t) { return t->ticks > 0; }); });
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_GE(timers[i]->ticks, 1) << cases[i].name;
}

TEST(VclTimerTest, AlignedTimerFiresJustAfterEachWallClockSecond) {
  using namespace std::chrono;
  vcl::TTimer timer(nullptr, 1000, false);
  std::vector<int64_t> firedAt;  // wall-clock milliseconds
  timer.OnTimer = [&] {
    firedAt.push_back(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  };
  timer.SetAlignedToSecond(true);
  timer.SetEnabled(true);
  ASSERT_TRUE(ProcessEventsUntil([&] { return firedAt.size() >= 2; }, 3000));
  // The remainder is the time since the last full second: 40 passes, and a timer that fires early,
  // at 990, fails as surely as a late one.
  for (int64_t at : firedAt) EXPECT_LT(at % 1000, 100) << at;
  // Compares whole seconds, not distances: firings at 5040 and 6010 ms are 970 ms apart but lie in
  // seconds 5 and 6.
  EXPECT_EQ(firedAt[1] / 1000 - firedAt[0] / 1000, 1);
}

// Timers aligned to the second share one wake-up, however far apart they
// were started; and a slower aligned timer fires at the multiples of its own
// interval.
TEST(VclTimerTest, AlignedTimersShareTheirSecondsWakeUp) {
  using namespace std::chrono;
  int wakeUps = 0;
  QObject counting;  // the count ends with this test
  // The dispatcher emits awake when it comes back from waiting, so firings with the same count
  // belong to one wake-up. It outlives the test; the counting object as context cuts the
  // connection before the locals go.
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &counting,
                   [&] { ++wakeUps; });
  struct Fired {
    int64_t second;  // of the wall clock
    int wakeUp;
  };
  auto now = [] { return duration_cast<seconds>(system_clock::now().time_since_epoch()).count(); };
  // Timers 0 to 3 have an interval of one second; index 4 is the one of two seconds.
  constexpr int kEverySecond = 4;
  std::vector<std::unique_ptr<vcl::TTimer>> timers;
  std::vector<std::vector<Fired>> fired(kEverySecond + 1);
  for (int i = 0; i <= kEverySecond; ++i) {
    timers.push_back(std::make_unique<vcl::TTimer>(nullptr, i < kEverySecond ? 1000 : 2000, false));
    timers[i]->SetAlignedToSecond(true);
    timers[i]->OnTimer = [&, i] { fired[i].push_back({now(), wakeUps}); };
    timers[i]->SetEnabled(true);
    RunEventsFor(70);  // started at different moments
  }
  const int64_t allStarted = now();
  // Timer 0 is the yardstick for the others. Once it has fired in the third second after
  // allStarted, that span has held an even second, so the slow timer is due at least once as well.
  ASSERT_TRUE(ProcessEventsUntil([&] { return fired[0].size() >= 4 && fired[0].back().second > allStarted + 2; }, 6000));
  for (int i = 1; i < kEverySecond; ++i) {
    for (const Fired& f : fired[i]) {
      // Some timers may not have been running yet in these seconds, so they cannot be compared.
      if (f.second <= allStarted) continue;
      auto same = std::find_if(fired[0].begin(), fired[0].end(), [&](const Fired& g) { return g.second == f.second; });
      ASSERT_NE(same, fired[0].end()) << "timer " << i << " at " << f.second;
      EXPECT_EQ(same->wakeUp, f.wakeUp) << "timer " << i << " fired in a wake-up of its own at " << f.second;
    }
  }
  ASSERT_GE(fired[kEverySecond].size(), 1u);
  for (const Fired& f : fired[kEverySecond]) EXPECT_EQ(f.second % 2, 0) << f.second;
}

// A handler may stop, restart or delete another aligned timer due at the same
// second; that one then does not fire at that second.
TEST(VclTimerTest, AnAlignedTimerStoppedByAnotherOfItsSecondDoesNotFire) {
  using namespace std::chrono;
  // Two timers due at the same second; the first to fire stops the other and then itself,
  // whichever it is.
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<vcl::TTimer>&)> stop;
    std::unique_ptr<vcl::TTimer> timers[2];
    std::vector<int64_t> firedAt;  // wall-clock seconds
  };
  Case cases[] = {
      {"disabled", [](auto& timer) { timer->SetEnabled(false); }},
      {"given a new interval", [](auto& timer) { timer->SetInterval(2000); }},
      {"deleted", [](auto& timer) { timer.reset(); }},
  };
  for (Case& c : cases) {
    for (int i = 0; i < 2; ++i) {
      c.timers[i] = std::make_unique<vcl::TTimer>(nullptr, 1000, false);
      c.timers[i]->SetAlignedToSecond(true);
      c.timers[i]->OnTimer = [&c, i] {
        c.firedAt.push_back(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
        if (c.timers[1 - i]) c.stop(c.timers[1 - i]);
        // Each timer stops itself after one firing, so firedAt gets at most one entry from each.
        // With a new interval the other one still fires, but at a later, even second.
        c.timers[i]->SetEnabled(false);
      };
      c.timers[i]->SetEnabled(true);
    }
  }
  ASSERT_TRUE(ProcessEventsUntil([&] { return !cases[0].firedAt.empty(); }, 3000));
  RunEventsFor(1200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.firedAt.empty());
    for (size_t i = 1; i < c.firedAt.size(); ++i) EXPECT_NE(c.firedAt[i], c.firedAt[0]) << "both fired at one second";
  }
}

// ------------------------------------------- aligned timers, stepped clock

// The clock stands still between steps, and the tests run the ticker's
// wake-ups themselves: nothing waits for the real second.
class VclSecondTickerTest : public testing::Test {
 protected:
  void SetUp() override { InstallClock(&clock); }
  // The fixture owns the clock, so it is uninstalled here, before the fixture and its clock are
  // destroyed.
  void TearDown() override { InstallClock(nullptr); }

  // Milliseconds after 10:00:00.
  static TDateTime At(int64_t ms) { return IncMilliSecond(EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 0), ms); }
  static int64_t MsOf(TDateTime moment) { return DateTimeToMilliseconds(moment) - DateTimeToMilliseconds(At(0)); }

  // Counted before the tick, so handlers of the first wake-up record 1. The tick goes straight to
  // the ticker's one instance, without the event loop.
  void WakeUp() {
    ++wakeUps;
    vcl::TSecondTicker::Instance().Tick();
  }

  struct Fired {
    int wakeUp;
    int64_t tickMs;  // TickNow() in the handler
    bool operator==(const Fired&) const = default;
    friend void PrintTo(const Fired& f, std::ostream* out) { *out << "wake-up " << f.wakeUp << " at " << f.tickMs; }
  };
  // An aligned timer of the interval, enabled at the moment, that records
  // its firings in fired[index].
  std::unique_ptr<vcl::TTimer> Started(size_t index, int interval, int64_t atMs) {
    auto timer = std::make_unique<vcl::TTimer>(nullptr, interval, false);
    timer->SetAlignedToSecond(true);
    timer->OnTimer = [this, index] { fired[index].push_back({wakeUps, MsOf(vcl::TickNow())}); };
    // The clock is set before enabling, as the start moment decides which boundary comes first.
    // Tests may replace the recording handler afterwards, since no tick runs until WakeUp.
    clock.Set(At(atMs));
    timer->SetEnabled(true);
    return timer;
  }

  TFakeClock clock{At(0)};
  int wakeUps = 0;
  std::vector<Fired> fired[4];
};

// Wherever in its second a timer started, even after the boundary but before
// that boundary's wake-up, it fires in the wake-up of each boundary and sees
// that whole second; a timer of two seconds at the even ones.
TEST_F(VclSecondTickerTest, TimersStartedAnywhereInASecondShareItsWakeUpAndItsSecond) {
  const auto early = Started(0, 1000, 250), late = Started(1, 1000, 999), slow = Started(2, 2000, 500);
  // At 1001 the boundary of second 1 has passed, but no wake-up has served it yet, so this timer
  // still belongs to the first one.
  const auto afterTheBoundary = Started(3, 1000, 1001);
  for (int64_t second = 1; second <= 4; ++second) {
    // Each wake-up comes 3 ms late, yet the handlers see the boundary: with the clock at 1003,
    // TickNow gives 1000.
    clock.Set(At(second * 1000 + 3));
    WakeUp();
  }
  const std::vector<Fired> everySecond = {{1, 1000}, {2, 2000}, {3, 3000}, {4, 4000}};
  EXPECT_EQ(fired[0], everySecond);
  EXPECT_EQ(fired[1], everySecond);
  EXPECT_EQ(fired[3], everySecond) << "started after the boundary, before its wake-up";
  // Started at 500, it fires at 2000 and 4000 and not at 2500, since its seconds are multiples of
  // the interval.
  EXPECT_EQ(fired[2], (std::vector<Fired>{{2, 2000}, {4, 4000}}));
}

// A handler that takes longer than the rest of the second moves neither the
// second the later timers see nor the next wake-up's.
TEST_F(VclSecondTickerTest, ASlowHandlerLeavesTheOthersInTheSecondOfTheWakeUp) {
  const auto slow = Started(0, 1000, 400), second = Started(1, 1000, 600);
  bool slowNow = true;
  std::vector<int64_t> clockSeen;
  slow->OnTimer = [&] {
    fired[0].push_back({wakeUps, MsOf(vcl::TickNow())});
    // Acts as a handler that runs until 2500, once. The second timer then still gets 1000 from
    // TickNow while Now already says 2500; that difference is what clockSeen is there to show.
    if (slowNow) clock.Set(At(2500));
    slowNow = false;
  };
  second->OnTimer = [&] {
    fired[1].push_back({wakeUps, MsOf(vcl::TickNow())});
    clockSeen.push_back(MsOf(Now()));
  };
  clock.Set(At(1003));
  WakeUp();
  EXPECT_EQ(MsOf(vcl::TickNow()), 2500) << "outside a wake-up it is the clock";
  // With the clock still at 2500 this counts as second 2, so both record 2000, not 2500.
  WakeUp();  // at once: the boundary of second 2 has passed
  const std::vector<Fired> want = {{1, 1000}, {2, 2000}};
  EXPECT_EQ(fired[0], want);
  EXPECT_EQ(fired[1], want);
  EXPECT_EQ(clockSeen, (std::vector<int64_t>{2500, 2500}));
}

// Timers due at one wake-up fire in the order they were created, also after
// being stopped and started again: the main loop's timer, made first, runs
// before the panels' of its second.
TEST_F(VclSecondTickerTest, TimersOfAWakeUpFireInTheOrderTheyWereCreated) {
  std::vector<int> order;
  std::vector<std::unique_ptr<vcl::TTimer>> timers;
  for (int i = 0; i < 3; ++i) {
    timers.push_back(Started(0, 1000, 100));
    timers[i]->OnTimer = [&order, i] { order.push_back(i); };
  }
  // Both restarts happen before the boundary. A list kept in order of starting would now read 2,
  // 0, 1, so the expected 0, 1, 2 needs an order that survives stopping.
  clock.Set(At(500));
  timers[0]->SetEnabled(false);
  timers[0]->SetEnabled(true);
  timers[1]->SetInterval(2000);
  timers[1]->SetInterval(1000);
  clock.Set(At(1003));
  WakeUp();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// A timer started by a handler of a wake-up fires from the next one on.
TEST_F(VclSecondTickerTest, ATimerStartedInAWakeUpFiresFromTheNextOne) {
  const auto starter = Started(0, 1000, 200);
  std::unique_ptr<vcl::TTimer> started;
  starter->OnTimer = [&] {
    // Passing the present moment leaves the clock where it is, at 1003, as Started sets it. The
    // new timer starts within second 1, which is being served, so its first firing is in wake-up
    // 2.
    if (!started) started = Started(1, 1000, MsOf(Now()));
  };
  for (int64_t second = 1; second <= 3; ++second) {
    clock.Set(At(second * 1000 + 3));
    WakeUp();
  }
  EXPECT_EQ(fired[1], (std::vector<Fired>{{2, 2000}, {3, 3000}}));
}

// ---------------------------------------------------------------- threads

TEST(VclThreadsTest, IsMainThreadOnlyOnTheGuiThread) {
  EXPECT_TRUE(vcl::IsMainThread());
  bool onWorker = true;
  std::thread([&] { onWorker = vcl::IsMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

// A step handed over after the application object went never runs on the
// worker (where it would touch the GUI's objects from another thread).
TEST(VclThreadsTest, AfterTheApplicationObjectWentAWorkersStepIsDropped) {
  // Needs a process of its own, since this one's application object must live on for the other
  // tests. The helper reports by what it prints and by its exit code.
  QProcess helper;
  helper.start(QStringLiteral(WORKER_STEP_AFTER_EXIT), {});
  ASSERT_TRUE(helper.waitForFinished(20000));
  EXPECT_EQ(helper.readAllStandardOutput().trimmed().toStdString(), "dropped");
  EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
}

TEST(VclThreadsTest, SynchronizeRunsOnTheGuiThreadAndWaits) {
  std::atomic<bool> ran{false}, ranBeforeReturn{false}, workerDone{false};
  QThread* stepThread = nullptr;
  std::thread worker([&] {
    vcl::Synchronize([&] {
      stepThread = QThread::currentThread();
      ran = true;
    });
    ranBeforeReturn = ran.load();
    workerDone = true;
  });
  // The worker stands in Synchronize until its step has run here, so this thread must serve events
  // rather than go straight to join, which would leave both waiting.
  const bool done = ProcessEventsUntil([&] { return workerDone.load(); });
  // Joined before the assertion: ASSERT_TRUE returns from the test, and destroying a std::thread
  // still joinable ends the program.
  worker.join();
  ASSERT_TRUE(done);
  EXPECT_TRUE(ranBeforeReturn) << "Synchronize returned before its step had run";
  EXPECT_EQ(stepThread, GuiThread());
}

// What a call threw, with its type.
std::string Caught(const std::function<void()>& call) {
  // The type goes into the text, so a test can tell that the exception kept its type on the way
  // and not only its message. Clauses are tried in order, and a call that throws nothing gives
  // "nothing".
  try {
    call();
  } catch (const EConvertError& e) {
    return "EConvertError: " + e.Message;
  } catch (const std::runtime_error& e) {
    return std::string("runtime_error: ") + e.what();
  } catch (int v) {
    return "int: " + std::to_string(v);
  } catch (...) {
    return "something else";
  }
  return "nothing";
}

TEST(VclThreadsTest, ExceptionOfTheStepIsRaisedInTheWorker) {
  struct Case {
    std::string name;
    std::function<void()> step;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"std::runtime_error", [] { throw std::runtime_error("boom"); }, "runtime_error: boom"},
      {"runtime Exception", [] { throw EConvertError("'x' is not a valid integer value"); },
       "EConvertError: 'x' is not a valid integer value"},
      {"int", [] { throw 42; }, "int: 42"},
      {"no exception", [] {}, "nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QThread* stepThread = nullptr;
    std::string caught;
    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
      // Caught runs in the worker and the step in the GUI thread, so the exception has to cross
      // over. The thread is recorded before the step throws, or it would stay null.
      caught = Caught([&] {
        vcl::Synchronize([&] {
          stepThread = QThread::currentThread();
          c.step();
        });
      });
      workerDone = true;
    });
    const bool done = ProcessEventsUntil([&] { return workerDone.load(); });
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(caught, c.expected);
    EXPECT_EQ(stepThread, GuiThread());
  }
}

TEST(VclThreadsTest, SynchronizeOnTheGuiThreadRunsAtOnce) {
  bool ran = false;
  // No events are served here, so queueing the step and waiting would never end; it has to run as
  // a plain call, and its exception comes straight through.
  vcl::Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(Caught([] { vcl::Synchronize([] { throw std::runtime_error("direct"); }); }), "runtime_error: direct");
}

TEST(VclThreadsTest, QueueRunsLaterOnTheGuiThreadWithoutWaiting) {
  std::atomic<bool> ran{false};
  QThread* stepThread = nullptr;
  // The GUI thread serves no events while it waits here, so a Queue that
  // waited for its step could not return.
  auto worker = std::async(std::launch::async, [&] {
    vcl::Queue([&] {
      stepThread = QThread::currentThread();
      ran = true;
    });
  });
  // The wait is limited so that a Queue that blocks fails the expectation instead of hanging; the
  // events served below would then let its worker finish.
  const bool returned = worker.wait_for(2s) == std::future_status::ready;
  EXPECT_TRUE(returned) << "Queue waited for its step";
  EXPECT_FALSE(ran) << "the step ran before the GUI thread served events";
  EXPECT_TRUE(ProcessEventsUntil([&] { return ran.load(); }));
  worker.wait();
  EXPECT_EQ(stepThread, GuiThread());
}

TEST(VclThreadsTest, QueueOnTheGuiThreadRunsInOrderLater) {
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) vcl::Queue([&order, i] { order.push_back(i); });
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(ProcessEventsUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(VclThreadsTest, WaitUntilServesEventsOnTheGuiThread) {
  bool queued = false;
  vcl::Queue([&] { queued = true; });
  // The step sits in this thread's own queue, so the condition can turn true only if WaitUntil
  // serves events.
  EXPECT_TRUE(vcl::WaitUntil([&] { return queued; }, 2s));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(vcl::WaitUntil([] { return false; }, 100ms));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 100ms);
  EXPECT_LT(took, 2s);
}

TEST(VclThreadsTest, WaitUntilOnAWorkerServesNoEvents) {
  std::atomic<bool> ran{false};
  vcl::Queue([&] { ran = true; });
  std::atomic<bool> done{false};
  // This thread is blocked in join, so a step queued for it stays undone through the worker's 200
  // ms.
  std::thread worker([&] { EXPECT_FALSE(vcl::WaitUntil([&] { return ran.load(); }, 200ms)); });
  worker.join();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(ProcessEventsUntil([&] { return ran.load(); }));
  // A limit of 0 still tests the condition once, so one already true succeeds.
  std::thread second([&] { done = vcl::WaitUntil([] { return true; }, 0ms); });
  second.join();
  EXPECT_TRUE(done);
}

TEST(VclThreadsTest, WaitForReturnsWhenAWorkerSetsTheSignalAndServesEventsMeanwhile) {
  vcl::TDoneSignal signal;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  // At 5 ms the timer has some 40 chances to tick in the 200 ms before the signal, if the wait
  // serves events.
  timer.start(5);
  std::thread worker([&] {
    std::this_thread::sleep_for(200ms);
    signal.Set();
  });
  EXPECT_TRUE(vcl::WaitFor(signal, 10s));
  worker.join();
  EXPECT_GT(ticks, 0) << "the timer ran during the wait";
  EXPECT_TRUE(signal.IsSet());
  // Set before the wait: at once; set twice: still set.
  signal.Set();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(vcl::WaitFor(signal, 10s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(VclThreadsTest, WaitForAnUnsetSignalEndsAtTheLimitOnTheGuiThreadAndOnAWorker) {
  const vcl::TDoneSignal never;
  const auto timed = [&] {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(vcl::WaitFor(never, 150ms));
    return std::chrono::steady_clock::now() - start;
  };
  const auto onGui = timed();
  EXPECT_GE(onGui, 150ms);
  EXPECT_LT(onGui, 2s);
  std::atomic<bool> ran{false};
  vcl::Queue([&] { ran = true; });
  std::chrono::steady_clock::duration onWorker{};
  std::thread worker([&] { onWorker = timed(); });
  worker.join();
  EXPECT_GE(onWorker, 150ms);
  EXPECT_LT(onWorker, 2s);
  EXPECT_FALSE(ran) << "a worker's wait serves no events";
  EXPECT_TRUE(ProcessEventsUntil([&] { return ran.load(); }));
}

// ---------------------------------------------------------------- session

class VclSessionTest : public testing::Test {
 protected:
  // The handlers refer to locals of their tests, so the last one is taken out before another test
  // can raise a signal.
  void TearDown() override { vcl::OnSessionEnd(nullptr); }
};

TEST_F(VclSessionTest, SignalReachesTheHandlerOnTheGuiThread) {
  struct Case {
    const char* name;
    int signal;
  };
  const std::vector<Case> cases = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    QThread* thread = nullptr;
    // Set before the signal is raised, as the default action of all three signals ends the
    // process.
    vcl::OnSessionEnd([&] {
      ++calls;
      thread = QThread::currentThread();
    });
    // raise returns only after the signal handler has run, so calls still at 0 shows that the call
    // was passed on to the event loop.
    ASSERT_EQ(std::raise(c.signal), 0);
    EXPECT_EQ(calls, 0) << "the handler must not run inside the signal handler";
    EXPECT_TRUE(ProcessEventsUntil([&] { return calls > 0; }, 3000));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(thread, GuiThread());
  }
}

TEST_F(VclSessionTest, LaterHandlerReplacesTheEarlierOne) {
  int first = 0, second = 0;
  vcl::OnSessionEnd([&] { ++first; });
  vcl::OnSessionEnd([&] { ++second; });
  ASSERT_EQ(std::raise(SIGTERM), 0);
  EXPECT_TRUE(ProcessEventsUntil([&] { return second > 0; }, 3000));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// ---------------------------------------------------------------- hot keys

TEST(VclHotKeyTest, NoKeyIsGrabbedWithoutX11) {
  vcl::THotKey key;
  key.SetHotKey(49231);
  key.SetActive(true);
  // Active tells whether the key is grabbed, not what was asked for, so it stays false; the key's
  // code is kept all the same.
  EXPECT_FALSE(key.Active()) << "the offscreen platform has no X server";
  EXPECT_EQ(key.HotKey(), 49231);
}

// ---------------------------------------------------------------- tray icon

// The icon is asked for whenever it is enabled, visible and has a picture,
// also where no tray exists yet: a tray that comes later shows it.
TEST(VclTrayIconTest, ShowsWhenEnabledVisibleAndGivenAPicture) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
  vcl::TTrayIcon tray;
  EXPECT_TRUE(tray.Enabled());
  EXPECT_FALSE(tray.Visible());
  EXPECT_FALSE(tray.Shown());
  QPixmap picture(16, 16);
  picture.fill(Qt::red);

  struct Step {
    std::string name;
    std::function<void()> act;
    bool enabled, visible, shown;
  };
  // The steps build on each other. shown holds exactly while enabled, visible and the picture are
  // all there; hiding while disabled is remembered, so enabling alone does not bring the icon
  // back.
  const std::vector<Step> steps = {
      {"made visible", [&] { tray.SetVisible(true); }, true, true, false},
      {"given a picture", [&] { tray.SetIcon(QIcon(picture)); }, true, true, true},
      {"disabled", [&] { tray.SetEnabled(false); }, false, true, false},
      {"hidden while disabled", [&] { tray.SetVisible(false); }, false, false, false},
      {"enabled again", [&] { tray.SetEnabled(true); }, true, false, false},
      {"visible again", [&] { tray.SetVisible(true); }, true, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(tray.Enabled(), s.enabled);
    EXPECT_EQ(tray.Visible(), s.visible);
    EXPECT_EQ(tray.Shown(), s.shown);
  }
}

}  // namespace
