#include "wkUnits/wkCPU.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/win/SystemRoots.h"
#include "tests/TestSupport.h"

namespace {

// A fixture /proc whose stat file the test rewrites between samples.
class CpuTest : public testing::Test {
 protected:
  void SetUp() override {
    win::SetProcRoot(root.Path());
    // A zero sample, as before the first call.
    Sample("0 0 0 0 0 0 0 0 0 0");
    GetTotalCPUUsage();
  }
  void TearDown() override { win::SetProcRoot(""); }

  // The total line (user nice system idle iowait irq softirq steal guest
  // guest_nice) and a processor line after it.
  void Sample(const std::string& fields) {
    WriteBytes(root / "stat", "cpu  " + fields + "\ncpu0 1 1 1 1 1 1 1 1 0 0\nintr 12345 0 0\n");
  }

  TempDir root;
};

TEST_F(CpuTest, LoadBetweenTwoSamples) {
  // Since boot: 200 busy (user, system) of 1000 ticks; idle and iowait are
  // idle time, guest time is part of user time already.
  Sample("100 0 100 700 100 0 0 0 5000 5000");
  EXPECT_EQ(GetTotalCPUUsage(), 20);
  // 500 ticks later, 400 of them busy across nice, irq, softirq and steal.
  Sample("250 100 100 750 150 50 50 50 5000 5000");
  EXPECT_EQ(GetTotalCPUUsage(), 80);
  // No tick in between: the last load again.
  EXPECT_EQ(GetTotalCPUUsage(), 80);
  // 2 of 3 ticks busy: rounded up.
  Sample("252 100 100 751 150 50 50 50 5000 5000");
  EXPECT_EQ(GetTotalCPUUsage(), 67);
  // 1 of 8: 12.5 goes to the even neighbour.
  Sample("253 100 100 758 150 50 50 50 5000 5000");
  EXPECT_EQ(GetTotalCPUUsage(), 12);
}

TEST_F(CpuTest, CountersThatGoBackCountAsNoTime) {
  Sample("100 0 100 700 100 0 0 0 0 0");
  ASSERT_EQ(GetTotalCPUUsage(), 20);
  // iowait fell by 100 while 100 busy and 50 idle ticks passed.
  Sample("200 0 100 750 0 0 0 0 0 0");
  EXPECT_EQ(GetTotalCPUUsage(), 67);
  Sample("200 0 100 850 0 0 0 0 0 0");
  EXPECT_EQ(GetTotalCPUUsage(), 0);
}

TEST_F(CpuTest, OlderKernelsWithFourFields) {
  Sample("30 0 10 160");
  EXPECT_EQ(GetTotalCPUUsage(), 20);
}

TEST_F(CpuTest, UnreadableCountersGiveZero) {
  Sample("100 0 100 700 100 0 0 0 0 0");
  ASSERT_EQ(GetTotalCPUUsage(), 20);
  for (const std::string& stat : {std::string(), std::string("intr 1 2 3\n"), std::string("cpu  1 2 x 4\n")}) {
    SCOPED_TRACE(stat);
    std::remove((root.Path() + "stat").c_str());
    if (!stat.empty()) WriteBytes(root / "stat", stat);
    EXPECT_EQ(GetTotalCPUUsage(), 0);
  }
}

}  // namespace
