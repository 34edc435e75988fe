/*
 * Checks the interface traffic, interface list and online queries by redirecting the /proc root to
 * a temporary tree and writing the kernel's tables there as text. Traffic results are differences
 * from a single stored pair of counters that outlives each test, so the fixture resets it first
 * and the order of queries within a test matters. Interfaces are addressed by their row in the
 * table, counted from 1.
 */
#include "wkUnits/wkInternet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/SystemRoots.h"
#include "tests/TestSupport.h"

namespace {

struct Interface {
  std::string name;
  uint64_t in, out;
};

// net/dev as the kernel writes it: two header lines, then per interface eight
// receive and eight transmit counters.
std::string DevTable(const std::vector<Interface>& interfaces) {
  std::string table =
      "Inter-|   Receive                                                |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls "
      "carrier compressed\n";
  // Names shorter than six characters are padded on the left. The size test comes first because 6
  // - size is unsigned and would wrap to a huge count for a longer name.
  for (const Interface& i : interfaces)
    table += std::string(i.name.size() < 6 ? 6 - i.name.size() : 0, ' ') + i.name + ": " + std::to_string(i.in) +
             "      12    0    0    0     0          0         0 " + std::to_string(i.out) +
             "      34    0    0    0     0       0          0\n";
  return table;
}

using Bytes = std::pair<int64_t, int64_t>;

// A fixture tree standing for /proc; the real one is restored afterwards.
class InterfaceTableTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder must exist before Use can write net/dev into it.
    ASSERT_EQ(::mkdir((root.Path() + "net").c_str(), 0755), 0);
    win::SetProcRoot(root.Path());
    // A query of a silent interface sets the stored pair to 0, as at start.
    Use({{"lo", 0, 0}});
    ASSERT_EQ(Traffic(1), Bytes(0, 0));
  }
  void TearDown() override { win::SetProcRoot(""); }

  void Use(const std::vector<Interface>& interfaces) { WriteBytes(root / "net/dev", DevTable(interfaces)); }

  // The traffic of IfIndex, or {-1, -1} for a failed query (which must leave
  // the arguments alone).
  Bytes Traffic(int ifIndex) {
    // Arbitrary marker values, which a failed query has to leave in place. Results are returned as
    // signed 64-bit numbers, so the -1 for failure cannot be mistaken for a 32-bit count.
    uint32_t in = 7, out = 9;
    if (!GetInterfaceTraffic(ifIndex, in, out)) {
      EXPECT_EQ(in, 7u);
      EXPECT_EQ(out, 9u);
      return {-1, -1};
    }
    return {in, out};
  }

  TempDir root;
};

TEST_F(InterfaceTableTest, QueriesReportTheBytesSinceThePreviousQuery) {
  Use({{"lo", 100, 100}, {"eth0", 5000, 3000}});
  EXPECT_EQ(Traffic(2), Bytes(5000, 3000));  // the totals at the first query
  Use({{"lo", 180, 180}, {"eth0", 5600, 3100}});
  EXPECT_EQ(Traffic(2), Bytes(600, 100));
  EXPECT_EQ(Traffic(2), Bytes(0, 0));
}

TEST_F(InterfaceTableTest, AlternatingInterfacesShareTheStoredPairClampedAtZero) {
  // After the first query the stored pair is 5000/3000. For lo, 100 - 5000 is clamped to 0 and
  // 9000 - 3000 gives 6000; the pair becomes 100/9000, so eth0 then gives 4900 and 0.
  Use({{"lo", 100, 9000}, {"eth0", 5000, 3000}});
  EXPECT_EQ(Traffic(2), Bytes(5000, 3000));
  EXPECT_EQ(Traffic(1), Bytes(0, 6000));
  EXPECT_EQ(Traffic(2), Bytes(4900, 0));
}

TEST_F(InterfaceTableTest, CountersAreTakenAs32BitValues) {
  const uint64_t wrap = uint64_t{1} << 32;
  // Only the low 32 bits count: wrap + 40 is seen as 40. In the next step the received counter is
  // 5, below the stored value, so it reports 0 rather than the 15 bytes that passed; the sent side
  // gives 100 - 40 = 60.
  Use({{"eth0", wrap - 10, wrap + 40}});
  EXPECT_EQ(Traffic(1), Bytes(wrap - 10, 40));
  Use({{"eth0", wrap + 5, wrap + 100}});  // the received counter wrapped
  EXPECT_EQ(Traffic(1), Bytes(0, 60));
}

TEST_F(InterfaceTableTest, RowsOutsideTheTableFailAndKeepTheStoredPair) {
  Use({{"lo", 100, 100}, {"eth0", 5000, 3000}});
  ASSERT_EQ(Traffic(2), Bytes(5000, 3000));
  // Zero, a negative index and one past the two rows. The query afterwards gives 5250 - 5000 =
  // 250, so the failures did not disturb the stored pair.
  for (int ifIndex : {0, -1, 3}) {
    SCOPED_TRACE(ifIndex);
    EXPECT_EQ(Traffic(ifIndex), Bytes(-1, -1));
  }
  Use({{"lo", 100, 100}, {"eth0", 5250, 3010}});
  EXPECT_EQ(Traffic(2), Bytes(250, 10));
}

TEST_F(InterfaceTableTest, ListNamesEveryInterfaceInTableOrder) {
  Use({{"lo", 1, 1}, {"wlp2s0", 2, 2}, {"enp0s31f6", 3, 3}});
  std::string text = "old";
  GetInterfaceList(text);
  EXPECT_EQ(text, "lo\r\nwlp2s0\r\nenp0s31f6\r\n");
}

TEST_F(InterfaceTableTest, MoreThanTwentyInterfacesAreNotRead) {
  std::vector<Interface> interfaces;
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    interfaces.push_back({"veth" + std::to_string(i), 10u + i, 20u + i});
    expected += "veth" + std::to_string(i) + "\r\n";
  }
  Use(interfaces);
  std::string text;
  GetInterfaceList(text);
  EXPECT_EQ(text, expected);
  // The last row holds 10 + 19 and 20 + 19, reported in full because the stored pair is still zero
  // from SetUp.
  EXPECT_EQ(Traffic(20), Bytes(29, 39));

  // One interface more makes the whole table unreadable instead of cutting it to the first twenty,
  // so even row 1 fails.
  interfaces.push_back({"veth20", 30, 40});
  Use(interfaces);
  GetInterfaceList(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Traffic(1), Bytes(-1, -1));
}

TEST_F(InterfaceTableTest, UnreadableTableGivesNothing) {
  struct Case {
    std::string name, table;
  };
  // In the last two cases the lo row is well formed, yet one bad row spoils the entire table. An
  // empty table text stands for no file at all.
  const std::vector<Case> cases = {
      {"no file", ""},
      {"header only", DevTable({})},
      {"row without counters", DevTable({{"lo", 1, 1}}) + "  eth0: 12 13\n"},
      {"counter not a number", DevTable({{"lo", 1, 1}}) + "  eth0: 12 0 0 0 0 0 0 0 x3 0 0 0 0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's table, which would otherwise remain for a case that writes none.
    std::remove((root.Path() + "net/dev").c_str());
    if (!c.table.empty()) WriteBytes(root / "net/dev", c.table);
    std::string text = "old";
    GetInterfaceList(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Traffic(1), Bytes(-1, -1));
  }
}

TEST_F(InterfaceTableTest, OnlineFollowsTheDefaultRoute) {
  const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // A destination and mask of zero mark the default route; with the header alone there is none, so
  // the machine counts as offline.
  WriteBytes(root / "net/route", header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
  EXPECT_TRUE(IsOnline());
  WriteBytes(root / "net/route", header);
  EXPECT_FALSE(IsOnline());
}

}  // namespace
