#include <gtest/gtest.h>

#include <chrono>

#include "platform/win/Clock.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono;

class RecordingClock : public win::TSystemClock {
 public:
  bool Set(system_clock::time_point moment) override {
    Moments.push_back(moment);
    return Accept;
  }
  std::vector<system_clock::time_point> Moments;
  bool Accept = true;
};

class ClockTest : public testing::Test {
 protected:
  void SetUp() override { win::InstallSystemClock(&clock); }
  // The fixture's clock dies with its test, so the pointer to it is withdrawn here.
  void TearDown() override { win::InstallSystemClock(nullptr); }
  RecordingClock clock;
};

TEST_F(ClockTest, ALocalTimeSetsTheClockToItsMoment) {
  // POSIX zone texts count west as positive: "CST-8" is UTC+8, so 20:00 becomes 12:00 UTC.
  const TimeZoneOverride zone("CST-8");
  EXPECT_TRUE(win::SetLocalTime(EncodeDate(2024, 3, 1) + EncodeTime(20, 0, 0, 500)));
  // 2024-03-01 12:00:00.5 UTC
  ASSERT_EQ(clock.Moments.size(), 1u);
  EXPECT_EQ(clock.Moments[0], system_clock::time_point(seconds(1709294400) + milliseconds(500)));
}

TEST_F(ClockTest, AClockThatCannotBeSetIsReported) {
  clock.Accept = false;
  EXPECT_FALSE(win::SetLocalTime(EncodeDate(2024, 3, 1)));
  EXPECT_EQ(clock.Moments.size(), 1u);
  // With the clock willing again, false can come only from the value, and the unchanged count
  // shows the clock was not asked.
  clock.Accept = true;
  EXPECT_FALSE(win::SetLocalTime(1e9)) << "no date-time";
  EXPECT_EQ(clock.Moments.size(), 1u);
}

}  // namespace
