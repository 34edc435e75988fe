/*
 * Checks the connection state and the interface table against made-up copies of the kernel's
 * network tables. Each test fills a net folder inside a temporary directory and points the
 * platform code at it with SetProcRoot; the calls after that read the fixture instead of /proc.
 * That root outlives a single call, so the fixture resets it when a test ends. Route4 and Route6
 * build the table lines, and Use swaps both route tables at once between cases.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/NetState.h"
#include "platform/win/SystemRoots.h"
#include "tests/TestSupport.h"

namespace {

const std::string kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// One line of net/route: flags in hexadecimal as the kernel writes them.
std::string Route4(const std::string& iface, const std::string& destination, const std::string& flags,
                   const std::string& mask = "00000000") {
  // The mask defaults to zeros, which fits the default route; lines for a real subnet pass their
  // own.
  return iface + "\t" + destination + "\t0102A8C0\t" + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

// An IPv6 address as the table writes it: 32 hexadecimal digits without colons.
const std::string kZero6(32, '0');

// One line of net/ipv6_route.
std::string Route6(const std::string& dest, const std::string& plen, const std::string& flags,
                   const std::string& iface) {
  return dest + " " + plen + " " + kZero6 + " 00 fe800000000000000000000000000001 00000400 00000001 00000000 " +
         flags + "     " + iface + "\n";
}

// A fixture tree standing for /proc; the real one is restored afterwards.
class NetStateTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::mkdir((root.Path() + "net").c_str(), 0755), 0); }
  void TearDown() override { win::SetProcRoot(""); }

  // Both files go first, so that no table of the previous case stays behind. A nullopt leaves the
  // file missing, an empty string writes a file of no bytes.
  void Use(const std::optional<std::string>& route, const std::optional<std::string>& ipv6Route) {
    std::remove((root.Path() + "net/route").c_str());
    std::remove((root.Path() + "net/ipv6_route").c_str());
    if (route) WriteBytes(root / "net/route", *route);
    if (ipv6Route) WriteBytes(root / "net/ipv6_route", *ipv6Route);
    win::SetProcRoot(root.Path());
  }

  TempDir root;
};

TEST_F(NetStateTest, ConnectedOnlyWithAUsableDefaultRoute) {
  const std::string lan4 = Route4("eth0", "0002A8C0", "0001", "00FFFFFF");
  const std::string lo6 = Route6(kZero6, "00", "00200200", "lo");  // the kernel's unreachable default
  const std::string link6 = Route6("fe800000000000000000000000000000", "40", "00000001", "eth0");
  struct Case {
    std::string name;
    std::optional<std::string> route, ipv6Route;
    bool connected;
  };
  // Flags are bit masks in hexadecimal: 1 is UP, 2 the gateway and 200 REJECT, so 0203 is an
  // otherwise usable route that rejects. In the same way 00200201 on eth0 is up and not on the
  // loopback, which leaves REJECT as the reason for the refusal. The IPv6 prefix length is
  // hexadecimal too: 40 stands for 64 bits, so a zero prefix of that length is no default route.
  const std::vector<Case> cases = {
      {"IPv4 default on eth0", kRouteHeader + lan4 + Route4("eth0", "00000000", "0003"), lo6, true},
      {"IPv4 default, gateway flag clear", kRouteHeader + Route4("wlan0", "00000000", "0001"), std::nullopt, true},
      {"IPv4 default without the UP flag", kRouteHeader + Route4("eth0", "00000000", "0002"), lo6, false},
      {"IPv4 default with REJECT", kRouteHeader + Route4("eth0", "00000000", "0203"), lo6, false},
      {"IPv4 default on the loopback", kRouteHeader + Route4("lo", "00000000", "0003"), lo6, false},
      {"IPv4 non-default routes only", kRouteHeader + lan4 + Route4("eth0", "0000FEA9", "0001", "0000FFFF"), lo6,
       false},
      {"header only", kRouteHeader, "", false},
      {"IPv6 unreachable default on lo only", kRouteHeader + lan4, lo6, false},
      {"IPv6-only default", kRouteHeader, link6 + Route6(kZero6, "00", "00000003", "eth0") + lo6, true},
      {"IPv6 default and no IPv4 table", std::nullopt, Route6(kZero6, "00", "00000003", "wlan0"), true},
      {"IPv6 default without UP", kRouteHeader, Route6(kZero6, "00", "00000002", "eth0"), false},
      {"IPv6 default with REJECT on eth0", kRouteHeader, Route6(kZero6, "00", "00200201", "eth0"), false},
      {"IPv6 zero prefix with a length", kRouteHeader, Route6(kZero6, "40", "00000001", "eth0"), false},
      {"IPv6 link-local only", kRouteHeader, link6, false},
      {"no tables at all", std::nullopt, std::nullopt, false},
      {"empty tables", "", "", false},
      {"IPv4 flags not a number", kRouteHeader + Route4("eth0", "00000000", "zz"), "", false},
      {"IPv6 flags not a number", kRouteHeader, Route6(kZero6, "00", "xyz", "eth0"), false},
      {"IPv4 line cut short", kRouteHeader + "eth0\t00000000\t0102A8C0\n", "", false},
      {"IPv6 line cut short", kRouteHeader, kZero6 + " 00 " + kZero6 + " 00\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.route, c.ipv6Route);
    EXPECT_EQ(win::InternetGetConnectedState(), c.connected);
  }
}

TEST_F(NetStateTest, EmptyRootRestoresTheRealProc) {
  win::SetProcRoot("");
  // The answer depends on the machine, so it is recorded and not expected.
  const bool real = win::InternetGetConnectedState();
  // A fixture with the opposite answer shows which tables are read.
  if (real) Use(kRouteHeader, "");
  else Use(kRouteHeader + Route4("eth0", "00000000", "0003"), "");
  // Without this check the last comparison would pass even if the root were ignored.
  ASSERT_NE(win::InternetGetConnectedState(), real);
  win::SetProcRoot("");
  EXPECT_EQ(win::InternetGetConnectedState(), real);
}

TEST_F(NetStateTest, InterfaceTableInTheKernelsOrder) {
  // After the colon the first number is the received bytes and the ninth the sent bytes. For wlan0
  // these are the largest 64-bit value and 42.
  WriteBytes(root / "net/dev",
             "Inter-|   Receive                                                |  Transmit\n"
             " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo "
             "colls carrier compressed\n"
             "wlan0: 18446744073709551615 7 0 0 0 0 0 0 42 8 0 0 0 0 0 0\n"
             "    lo:    1234      10    0    0    0     0          0         0     1234      10    0    0    0     0 "
             "      0          0\n"
             "\n"
             "eth1:77 1 0 0 0 0 0 0 88 2 0 0 0 0 0 0\n");  // older kernels: no blank after ':'
  win::SetProcRoot(root.Path());
  std::vector<win::TInterfaceRow> rows;
  ASSERT_TRUE(win::GetIfTable(rows));
  // The two heading lines and the blank one give no row, while the loopback is listed like any
  // other interface.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Description, "wlan0");
  EXPECT_EQ(rows[0].InOctets, UINT64_MAX);
  EXPECT_EQ(rows[0].OutOctets, 42u);
  EXPECT_EQ(rows[1].Description, "lo");
  EXPECT_EQ(rows[1].InOctets, 1234u);
  EXPECT_EQ(rows[2].Description, "eth1");
  EXPECT_EQ(rows[2].InOctets, 77u);
  EXPECT_EQ(rows[2].OutOctets, 88u);
}

}  // namespace
