/*
 * Runs the SNTP client against a fake time server on the loopback address and checks the time it
 * returns. Each test that needs answers first gives the server a function turning a request into
 * replies, then builds a client aimed at that server's port and queries it. The expected result is
 * either the exact time put in the reply or nullopt when no usable answer comes. The request the
 * client sent is also read back from the server and checked byte by byte.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "platform/net/Sntp.h"
#include "tests/FakeTimeServer.h"

namespace {

using namespace std::chrono;

// 2024-03-01 12:00:00.5 UTC
constexpr int64_t kUnixSeconds = 1709294400;
// The fraction counts in units of 2^-32 second, so 0x80000000 is 2^31 / 2^32 = 0.5 s, the 500 ms
// in kServerTime.
constexpr uint32_t kHalfSecond = 0x80000000u;
const system_clock::time_point kServerTime = system_clock::time_point(seconds(kUnixSeconds) + milliseconds(500));

class SntpTest : public testing::Test {
 protected:
  net::TSntpClient Client(int timeoutMs) const {
    net::TSntpClient client;
    client.Host = "127.0.0.1";
    client.Port = server.Port();
    client.ReceiveTimeout = timeoutMs;
    return client;
  }

  TFakeTimeServer server;
};

TEST_F(SntpTest, AsksOnceAsAClientAndReturnsTheServersTransmitTime) {
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, kUnixSeconds, kHalfSecond)}; });
  const auto before = system_clock::now();
  EXPECT_EQ(Client(2000).QueryTime(), kServerTime);

  const std::vector<std::string> requests = server.Requests();
  // Stops the test here on a mismatch, since requests[0] is read next.
  ASSERT_EQ(requests.size(), 1u);
  const std::string& request = requests[0];
  ASSERT_EQ(request.size(), 48u);
  EXPECT_EQ(request[0], 0x23) << "no leap warning, version 4, mode 3 (client)";
  // The transmit time is ours, in seconds since 1900.
  uint32_t sent = 0;
  // Bytes 40 to 43 hold the whole seconds, highest byte first. The cast to unsigned char keeps a
  // byte of 0x80 or more from being sign-extended and setting the bits above it.
  for (int i = 40; i < 44; ++i) sent = sent << 8 | static_cast<unsigned char>(request[i]);
  const int64_t sentUnix = int64_t{sent} - 2208988800;
  EXPECT_LE(std::abs(sentUnix - duration_cast<seconds>(before.time_since_epoch()).count()), 2);
}

TEST_F(SntpTest, TimestampsWithTheTopBitClearBelongToTheEraAfter2036) {
  // 2040-01-01 00:00:00 UTC: its seconds since 1900 pass 2^32 and wrap.
  constexpr int64_t k2040 = 2208988800;
  // 2208988800 + 2208988800 = 4417977600, which less 2^32 leaves 123010304 on the wire. Its top
  // bit is clear, so the client has to add 2^32 back.
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, k2040)}; });
  EXPECT_EQ(Client(2000).QueryTime(), system_clock::time_point(seconds(k2040)));
}

TEST_F(SntpTest, AnAnswerLaterThanTheTimeOutIsNone) {
  server.Serve([](const std::string& request) { return std::vector{SntpReply(request, kUnixSeconds)}; },
               milliseconds(3000));
  const auto start = steady_clock::now();
  EXPECT_EQ(Client(100).QueryTime(), std::nullopt);
  const auto waited = steady_clock::now() - start;
  EXPECT_GE(waited, milliseconds(90));
  // Below the server's 3000 ms, so a client that sat waiting for the late reply would fail here.
  EXPECT_LT(waited, milliseconds(2500));
}

// Each refused reply is followed by the right one, which is taken instead: a
// check that let the first through would return its time, an hour early.
TEST_F(SntpTest, RepliesThatFailACheckAreDroppedForTheRightOneAfterThem) {
  constexpr int64_t kEarly = kUnixSeconds - 3600;
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> reply;
  };
  // The first byte packs leap indicator (2 bits), version (3) and mode (3): 0x24 is 0, 4, 4
  // (server), and 0xE4 differs from it only in leap indicator 3.
  const std::vector<Case> cases = {
      {"another request's originate time",
       [](const std::string& r) {
         std::string reply = SntpReply(r, kEarly);
         // Bytes 24 to 31 echo the request's transmit time; flipping one bit of the last
         // guarantees a mismatch.
         reply[31] = static_cast<char>(reply[31] ^ 1);
         return reply;
       }},
      {"mode 3 (a client)", [](const std::string& r) { return SntpReply(r, kEarly, 0, 0x23); }},
      {"mode 5 (broadcast)", [](const std::string& r) { return SntpReply(r, kEarly, 0, 0x25); }},
      {"stratum 0 (kiss-o'-death)", [](const std::string& r) { return SntpReply(r, kEarly, 0, 0x24, 0); }},
      {"stratum 16 (unsynchronised)", [](const std::string& r) { return SntpReply(r, kEarly, 0, 0x24, 16); }},
      {"leap indicator 3 (alarm)", [](const std::string& r) { return SntpReply(r, kEarly, 0, 0xE4); }},
      {"no transmit time",
       [](const std::string& r) {
         std::string reply = SntpReply(r, kEarly);
         // Overwrites the eight bytes in place, so the reply keeps its length and is not refused
         // as cut short.
         reply.replace(40, 8, 8, '\0');
         return reply;
       }},
      {"cut short", [](const std::string& r) { return SntpReply(r, kEarly).substr(0, 47); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Serve([&](const std::string& request) {
      return std::vector{c.reply(request), SntpReply(request, kUnixSeconds, kHalfSecond)};
    });
    EXPECT_EQ(Client(2000).QueryTime(), kServerTime);
  }
}

TEST_F(SntpTest, NoServerOnThePortIsNone) {
  // A port that was just free: the refusal comes back at once.
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), size), 0);
  // Binding to port 0 lets the system choose a port; this reads back which one.
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ::close(probe);
  net::TSntpClient client = Client(2000);
  client.Port = ntohs(address.sin_port);
  const auto start = steady_clock::now();
  EXPECT_EQ(client.QueryTime(), std::nullopt);
  // Less than the 2000 ms timeout, so merely waiting that out does not pass.
  EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
}

}  // namespace
