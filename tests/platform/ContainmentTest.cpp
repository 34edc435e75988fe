// Errors stopped at the event loop's edge: a timer's callback, a posted call,
// a slot and a timer's slot that raise end themselves only; the loop,
// the other timers and later calls go on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Containment.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/Timer.h"
#include "tests/TestSupport.h"

namespace {

// The errors reported, as "origin | kind | message".
class ContainmentTest : public testing::Test {
 protected:
  void SetUp() override {
    vcl::SetErrorReporter([this](const vcl::TContainedError& e) {
      reported.push_back(e.Origin + " | " + e.Kind + " | " + e.Message);
    });
  }
  void TearDown() override { vcl::SetErrorReporter(nullptr); }

  std::vector<std::string> reported;
};

// A timer that raises at every wake-up of the aligned timers: the timers after
// it in the same wake-up fire, and so do all of them at the next wake-up.
TEST_F(ContainmentTest, AnAlignedTimerThatRaisesLeavesTheOthersOfItsSecondTicking) {
  TFakeClock clock{EncodeDate(2026, 3, 1) + EncodeTime(10, 0, 0, 500)};
  InstallClock(&clock);
  QObject owner;
  owner.setObjectName(QStringLiteral("FrmMain"));
  vcl::TTimer failing(&owner, 1000, false), counting(nullptr, 1000, false);
  failing.setObjectName(QStringLiteral("tmrTime"));
  int failed = 0, counted = 0;
  failing.OnTimer = [&] {
    ++failed;
    throw EConvertError("Format '%s' invalid or incompatible with argument");
  };
  counting.OnTimer = [&] { ++counted; };
  for (vcl::TTimer* timer : {&failing, &counting}) {
    timer->SetAlignedToSecond(true);
    timer->SetEnabled(true);
  }
  for (int second = 1; second <= 2; ++second) {
    clock.Set(EncodeDate(2026, 3, 1) + EncodeTime(10, 0, second, 3));
    vcl::TSecondTicker::Instance().Tick();
  }
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(counted, 2);
  const std::string report = "timer of QObject tmrTime | EConvertError | Format '%s' invalid or incompatible with argument";
  EXPECT_EQ(reported, (std::vector<std::string>{report, report}));
  InstallClock(nullptr);
}

TEST_F(ContainmentTest, ATimerThatRaisesGoesOnFiringInTheEventLoop) {
  vcl::TTimer timer(nullptr, 5, true);
  int ticks = 0;
  timer.OnTimer = [&] {
    ++ticks;
    throw std::runtime_error("tick failed");
  };
  EXPECT_TRUE(ProcessEventsUntil([&] { return ticks >= 3; }));
  ASSERT_GE(reported.size(), 3u);
  EXPECT_EQ(reported[0], "timer | std::runtime_error | tick failed");
}

struct HandlerCase {
  const char* what;
  std::function<void(const std::function<void()>& Raise)> enter;  // runs Raise as the event loop would
  std::string origin;
};

// A handler entered from the event loop that raises ends itself only: the
// error is reported with where it came from, and the next call runs.
TEST_F(ContainmentTest, HandlersEnteredFromTheEventLoopEndThemselvesOnly) {
  QTimer sender;
  QObject receiver;
  const std::vector<HandlerCase> cases = {
      {"a posted call", [](const std::function<void()>& raise) { vcl::Queue(raise); }, "posted call"},
      {"a slot",
       [&sender, &receiver](const std::function<void()>& raise) {
         QObject::disconnect(&sender, &QTimer::objectNameChanged, nullptr, nullptr);
         QObject::connect(&sender, &QTimer::objectNameChanged, &receiver, raise, Qt::QueuedConnection);
         sender.setObjectName(sender.objectName() + "x");
       },
       "event MetaCall to QObject"},
      {"a timer's slot",
       [&sender](const std::function<void()>& raise) {
         QObject::disconnect(&sender, &QTimer::timeout, nullptr, nullptr);
         QObject::connect(&sender, &QTimer::timeout, raise);
         sender.setSingleShot(true);
         sender.start(0);
       },
       "event Timer to QTimer"},
      {"a queued call",
       [&receiver](const std::function<void()>& raise) {
         QMetaObject::invokeMethod(&receiver, raise, Qt::QueuedConnection);
       },
       "event MetaCall to QObject"},
  };
  for (const HandlerCase& c : cases) {
    SCOPED_TRACE(c.what);
    reported.clear();
    bool raised = false, after = false;
    c.enter([&] {
      raised = true;
      throw EConvertError("No argument for format '%n'");
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return raised; }));
    vcl::Queue([&] { after = true; });
    EXPECT_TRUE(ProcessEventsUntil([&] { return after; })) << "the loop goes on";
    EXPECT_EQ(reported, std::vector<std::string>{c.origin + " | EConvertError | No argument for format '%n'"});
  }
}

// Without a reporter the error goes to the standard error stream; a reporter
// that raises itself ends nothing either.
TEST(ContainmentReporterTest, WithoutAReporterOrWithAFailingOneTheErrorStillEndsOnlyItsStep) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(vcl::RunContained("posted call", [] { throw 42; }));
  vcl::SetErrorReporter([](const vcl::TContainedError&) { throw std::runtime_error("reporter failed"); });
  EXPECT_FALSE(vcl::RunContained("posted call", [] { throw std::logic_error("step failed"); }));
  vcl::SetErrorReporter(nullptr);
  EXPECT_TRUE(vcl::RunContained("posted call", [] {}));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("posted call stopped by an error: int: "), std::string::npos) << err;
  EXPECT_NE(err.find("posted call stopped by an error: std::logic_error: step failed"), std::string::npos) << err;
}

}  // namespace
