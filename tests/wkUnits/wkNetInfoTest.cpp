/*
 * Checks text scrambling, the choice of network adapter address, and setting the clock from a time
 * server, all without touching the real machine. Adapters are read from a temporary folder tree,
 * time queries go to a fake server on the local host, and clock changes land in a recorder. The
 * code under test keeps its key, server, port, timeout, root folder and installed clocks in
 * process-wide state, so each fixture sets what it needs and puts it back in TearDown. The clock
 * tests build on the time query fixture and add a scripted local clock.
 */
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <filesystem>

#include "platform/rtl/Exceptions.h"
#include "platform/win/Clock.h"
#include "platform/win/SystemRoots.h"
#include "tests/FakeTimeServer.h"
#include "tests/ScopedProcessState.h"
#include "tests/RecordingSystemClock.h"
#include "tests/TestSupport.h"
#include "wkUnits/wkError.h"
#include "wkUnits/wkMsgLangRes.h"
#include "wkUnits/wkNetInfo.h"

namespace {

// The key is a global that tests overwrite, so it is saved before each test and put back after it,
// even when an assertion has ended the test early.
class ScramblerTest : public testing::Test {
 protected:
  void SetUp() override { saved = g_ScramblerKey; }
  void TearDown() override { g_ScramblerKey = saved; }
  std::string saved;
};

TEST_F(ScramblerTest, EachByteBecomesThreeHexDigitsAgainstTheKeyInTurn) {
  g_ScramblerKey = "ABCDEFGHIJKLMN";
  EXPECT_EQ(ScrambleString(""), "");
  // 'a' (0x61) with 'A' (0x41) is 0x20; the 15th byte meets the first key character again.
  const std::string text = "aaaaaaaaaaaaaaa";
  std::string expected;
  for (int i = 0; i < 15; ++i) {
    char group[4];
    // The expected text is built here without calling the code under test. Two ASCII codes XORed
    // give at most 0x7F, so three digits and the terminator fill the four chars exactly.
    std::snprintf(group, sizeof group, "%03X", 'a' ^ ("ABCDEFGHIJKLMN"[i % 14]));
    expected += group;
  }
  EXPECT_EQ(ScrambleString(text), expected);
  EXPECT_EQ(expected.substr(0, 3), "020");
  // Fourteen groups of three digits come before offset 42, so this is the group of the 15th byte,
  // which is again made with 'A'.
  EXPECT_EQ(expected.substr(42, 3), "020");
}

TEST_F(ScramblerTest, UnscramblingGivesBackEveryByte) {
  std::string all;
  // All 256 values include the zero byte, so the round trip fails if the text is cut at a
  // terminator.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const std::string& text : {all, std::string("用户名 Ann"), std::string("x")}) {
    SCOPED_TRACE(text.size());
    EXPECT_EQ(UnscrambleString(ScrambleString(text)), text);
  }
  g_ScramblerKey = "0123456789abcd";
  const std::string other = ScrambleString("name");
  // The text was scrambled under the other key. Putting the first key back before unscrambling is
  // what makes the two keys differ.
  g_ScramblerKey = saved;
  EXPECT_NE(UnscrambleString(other), "name") << "another key reads another text";
}

TEST_F(ScramblerTest, AnIncompleteGroupIsDroppedAndJunkRaises) {
  const std::string s = ScrambleString("abc");
  // Three characters scramble to nine digits. One or two digits more start a group that never
  // fills, and they are dropped in silence; seven digits hold two whole groups and give "ab". A
  // full group with a character that is not hexadecimal raises instead.
  EXPECT_EQ(UnscrambleString(s + "0"), "abc");
  EXPECT_EQ(UnscrambleString(s + "0F"), "abc");
  EXPECT_EQ(UnscrambleString(s.substr(0, 7)), "ab");
  EXPECT_THROW(UnscrambleString("0G1"), EConvertError);
  EXPECT_THROW(UnscrambleString(s + "XYZ"), EConvertError);
}


// A fixture tree standing for /sys: adapters with their address and flags.
class MacAddressTest : public testing::Test {
 protected:
  void TearDown() override { win::SetSysRoot(""); }

  void Adapter(const std::string& name, const std::string& address, const std::string& flags = "0x1003") {
    std::filesystem::create_directories(root.Path() + "class/net/" + name);
    WriteBytes(root / ("class/net/" + name + "/address"), address + "\n");
    WriteBytes(root / ("class/net/" + name + "/flags"), flags + "\n");
  }

  std::string Mac() {
    win::SetSysRoot(root.Path());
    // The old content shows that the argument is overwritten even when no adapter qualifies. The
    // returned text must equal it in every case.
    std::string mac = "stale";
    const std::string result = GetMacAddress(mac);
    EXPECT_EQ(result, mac);
    return mac;
  }

  TempDir root;
};

// In name order wlan0 comes after eth0 and lo, so it wins. The zz- adapters sort later still, and
// each would win if its reason for refusal were not checked: loopback flags, an empty address, all
// zeros, twenty bytes instead of six, or digits that are not hexadecimal.
TEST_F(MacAddressTest, TheLastAdapterInNameOrderThatHasAnAddress) {
  Adapter("wlan0", "00:1a:2b:3c:4d:5e");
  Adapter("eth0", "08:00:27:aa:bb:cc");
  Adapter("lo", "00:00:00:00:00:00", "0x9");
  Adapter("zz-loop", "02:00:00:00:00:01", "0x9");  // a loopback by its flags
  Adapter("zz-tun", "");                          // no address
  Adapter("zz-zero", "00:00:00:00:00:00");
  Adapter("zz-ib", "80:00:00:48:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01");
  Adapter("zz-junk", "00:1a:2b:3c:4d:zz");
  EXPECT_EQ(Mac(), "00-1A-2B-3C-4D-5E");
}

TEST_F(MacAddressTest, NoAdapterWithAnAddressGivesAnEmptyText) {
  EXPECT_EQ(Mac(), "") << "no class/net at all";
  Adapter("lo", "00:00:00:00:00:00", "0x9");
  Adapter("dummy0", "00:00:00:00:00:00");
  EXPECT_EQ(Mac(), "");
}

// 2024-03-01 12:00:00.5 UTC
constexpr int64_t kServerUnix = 1709294400;
// SNTP counts fractions of a second in units of 1/2^32, so 0x80000000 is 0.5 s.
constexpr uint32_t kHalfSecond = 0x80000000u;

// The time service on a local fake server, in a zone eight hours east.
class NetTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    saved = {g_NetTimeServer, g_NetTimePort, g_NetTimeReceiveTimeout};
    g_NetTimeServer = "127.0.0.1";
    g_NetTimePort = server.Port();
    g_NetTimeReceiveTimeout = 2000;
  }
  void TearDown() override {
    std::tie(g_NetTimeServer, g_NetTimePort, g_NetTimeReceiveTimeout) = saved;
  }

  void AnswerRightly() {
    // The reply is built from the request it answers, so it can be made only when the query
    // arrives.
    server.Serve([](const std::string& request) { return std::vector{SntpReply(request, kServerUnix, kHalfSecond)}; });
  }

  const TDateTime serverLocal = EncodeDate(2024, 3, 1) + EncodeTime(20, 0, 0, 500);
  // POSIX zone strings count hours westward, so "-8" lies east of UTC. The server's 12:00:00.5 UTC
  // therefore reads 20:00:00.5, the value of serverLocal.
  TimeZoneOverride zone{"CST-8"};
  TFakeTimeServer server;
  std::tuple<std::string, unsigned short, int> saved;
};

TEST_F(NetTimeTest, TheServersTimeAsALocalDateTime) {
  AnswerRightly();
  // A TDateTime counts days, so the tolerance is half a millisecond expressed in days.
  EXPECT_NEAR(QueryNetTime("127.0.0.1"), serverLocal, 0.5 / MSecsPerDay);
  EXPECT_NEAR(QueryNetTime(""), serverLocal, 0.5 / MSecsPerDay) << "the built-in server";
  // Two requests prove that the empty name also reached the fake server, through g_NetTimeServer.
  EXPECT_EQ(server.Requests().size(), 2u);
}

// A refused reply comes at once, and the query waits well past it; a late
// one comes only after the query has given up (the server answers in turn,
// so the late one comes last).
TEST_F(NetTimeTest, NoValidAnswerIsZero) {
  g_NetTimeReceiveTimeout = 500;
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, kServerUnix, 0, 0x24, 0)}; });
  EXPECT_EQ(QueryNetTime(""), 0) << "kiss-o'-death";
  g_NetTimeReceiveTimeout = 100;
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, kServerUnix)}; },
               std::chrono::milliseconds(3000));
  EXPECT_EQ(QueryNetTime(""), 0) << "too late";
}

// The local clock read before and after the query: the second reading is
// two seconds on.
class SteppingClock : public TClock {
 public:
  explicit SteppingClock(std::deque<TDateTime> readings) : readings_(std::move(readings)) {}
  TDateTime Now() const override {
    const TDateTime now = readings_.front();
    // The last reading is kept and repeated, so further calls get the same time and the queue
    // never runs empty. At least one reading must be given.
    if (readings_.size() > 1) readings_.pop_front();
    return now;
  }

 private:
  mutable std::deque<TDateTime> readings_;
};

class AdjustClockTest : public NetTimeTest {
 protected:
  void SetUp() override {
    NetTimeTest::SetUp();
    win::InstallSystemClock(&clock);
    // The expected error text comes from this entry, so the failure tests depend on the table
    // being installed.
    messages.MsgList.Add("rsNetTimeAdjustFailed=Internet time adjust failed!");
    InstallMessageTable(&messages);
  }
  void TearDown() override {
    InstallMessageTable(nullptr);
    // Tests install a SteppingClock from their own stack and leave its removal to this line.
    InstallClock(nullptr);
    win::InstallSystemClock(nullptr);
    NetTimeTest::TearDown();
  }

  // AdjustClockFromNet's error text; '' when it raised none.
  std::string Failure() {
    try {
      AdjustClockFromNet("");
    } catch (const EwkError& e) {
      return e.Message;
    }
    return "";
  }

  TRecordingSystemClock clock;
  // Declared before messages, which takes its address, so the widget is built first and destroyed
  // last.
  QWidget owner;
  TwkMsgLangRes messages{&owner};
};

TEST_F(AdjustClockTest, SetsTheServersTimePlusHalfTheRoundTripAndReturnsTheOffset) {
  using namespace std::chrono;
  AnswerRightly();
  struct Case {
    const char* name;
    double localAheadSeconds;
  };
  for (const Case& c : {Case{"local clock ahead", 600}, Case{"local clock behind", -90}}) {
    SCOPED_TRACE(c.name);
    // The local clock starts off by the case's amount and moves two seconds during the query,
    // which makes a round trip of two seconds and a correction of one.
    const TDateTime t0 = serverLocal + c.localAheadSeconds * OneSecond;
    const SteppingClock readings({t0, t0 + 2 * OneSecond});
    InstallClock(&readings);
    clock.Moments.clear();

    const TDateTime offset = AdjustClockFromNet("127.0.0.1");
    // Corrected: the server's time and one second; the offset is t1 minus that.
    ASSERT_EQ(clock.Moments.size(), 1u);
    // The 1500 ms are the server's own half second plus half of the two-second round trip.
    EXPECT_EQ(clock.Moments[0], system_clock::time_point(seconds(kServerUnix) + milliseconds(1500)));
    // With the local clock 600 s ahead, t1 is the server's time plus 602 s and the corrected time
    // is plus 1 s, so the offset is 601 s. With -90 it is -88 - 1 = -89 s.
    EXPECT_NEAR(offset, (c.localAheadSeconds + 1) * OneSecond, 1e-3 * OneSecond);
    EXPECT_EQ(offset > 0, c.localAheadSeconds > 0);
  }
}

TEST_F(AdjustClockTest, TheHourThatSummerTimeRepeatsIsSetToTheServersMoment) {
  using namespace std::chrono;
  // Under this rule clocks go back from 03:00 to 02:00 at 01:00 UTC on that day. The two moments
  // lie 3600 s apart but share one local reading, so a local time turned back into UTC could not
  // tell them apart.
  const TimeZoneOverride cet("CET-1CEST,M3.5.0,M10.5.0/3");
  // 2024-10-27 00:30 and 01:30 UTC both read 02:30 on the local clock.
  for (const int64_t unix : {int64_t{1729989000}, int64_t{1729992600}}) {
    SCOPED_TRACE(unix);
    server.Serve([unix](const std::string& request) { return std::vector{SntpReply(request, unix)}; });
    const TDateTime t0 = EncodeDate(2024, 10, 27) + EncodeTime(2, 30, 0, 0);
    const SteppingClock readings({t0, t0 + 2 * OneSecond});
    InstallClock(&readings);
    clock.Moments.clear();
    const TDateTime offset = AdjustClockFromNet("");
    ASSERT_EQ(clock.Moments.size(), 1u);
    EXPECT_EQ(clock.Moments[0], system_clock::time_point(seconds(unix + 1)));
    // Local and server time agree at the start, so t1 is two seconds on, the corrected time one,
    // and the offset one second.
    EXPECT_NEAR(offset, OneSecond, 1e-3 * OneSecond);
  }
}

TEST_F(AdjustClockTest, AClockThatCannotBeSetRaises) {
  AnswerRightly();
  clock.Accept = false;
  EXPECT_EQ(Failure(), "Internet time adjust failed!");
  // The refused attempt is still recorded, so the error came from setting the clock and not from
  // the query.
  EXPECT_EQ(clock.Moments.size(), 1u);
}

TEST_F(AdjustClockTest, NoValidAnswerRaisesAndLeavesTheClockAlone) {
  g_NetTimeReceiveTimeout = 500;
  // 0xE4 is 11 100 100 in binary. The leading 3 is SNTP's mark for a server whose clock is not
  // synchronised, so its time must not be used although the reply is otherwise complete.
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, kServerUnix, 0, 0xE4)}; });
  EXPECT_EQ(Failure(), "Internet time adjust failed!") << "a server in alarm";
  g_NetTimeReceiveTimeout = 100;
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, kServerUnix)}; },
               std::chrono::milliseconds(3000));
  EXPECT_EQ(Failure(), "Internet time adjust failed!") << "too late";
  EXPECT_TRUE(clock.Moments.empty());
}

}  // namespace
