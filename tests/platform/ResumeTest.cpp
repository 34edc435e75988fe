// The machine's resume as logind tells it, on a private bus that stands for
// the system bus; the test owns logind's name there.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "platform/win/Power.h"
#include "tests/TestSupport.h"

namespace {

TEST(ResumeTest, LogindsPrepareForSleepFalseIsTheResume) {
  QDBusConnection logind = QDBusConnection::connectToBus(QDBusConnection::SystemBus, "logind");
  ASSERT_TRUE(logind.registerService("org.freedesktop.login1"));
  int resumes = 0;
  win::SetResumeHandler([&] { ++resumes; });
  // A round trip on the listening connection: its subscription is in place
  // at the bus before the signals are sent.
  ASSERT_TRUE(QDBusConnection::systemBus().interface()->isServiceRegistered("org.freedesktop.login1"));
  const auto prepareForSleep = [&](bool sleeping) {
    QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                                     "PrepareForSleep");
    signal << sleeping;
    logind.send(signal);
  };
  prepareForSleep(true);
  prepareForSleep(false);
  EXPECT_TRUE(ProcessEventsUntil([&] { return resumes == 1; }, 3000));
  ProcessEventsUntil([] { return false; }, 100);
  EXPECT_EQ(resumes, 1) << "going to sleep is no resume";

  win::SetResumeHandler(nullptr);
  prepareForSleep(false);
  ProcessEventsUntil([] { return false; }, 100);
  EXPECT_EQ(resumes, 1);
  QDBusConnection::disconnectFromBus("logind");
}

}  // namespace
