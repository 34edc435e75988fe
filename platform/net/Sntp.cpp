/*
 * Asks a time server for the time with a single UDP datagram and turns its answer into a
 * system_clock time point. QueryTime sends our own clock's time as the transmit timestamp, then
 * reads replies until one echoes those eight bytes and passes the other checks, or the deadline
 * runs out. The bytes sent are kept and compared unconverted, because they tie a reply to its
 * request. No correction is made for the time the reply spent on its way.
 */
#include "platform/net/Sntp.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace net {
namespace {

using std::chrono::system_clock;

constexpr size_t kPacketSize = 48;
constexpr size_t kOriginateAt = 24;
constexpr size_t kTransmitAt = 40;
constexpr int64_t kNtpToUnix = 2208988800;  // seconds from 1900 to 1970
constexpr uint8_t kVersion = 4;
constexpr uint8_t kModeClient = 3;
constexpr uint8_t kModeServer = 4;
constexpr uint8_t kLeapAlarm = 3;

using Timestamp = std::array<uint8_t, 8>;

// Seconds since 1900 go into the upper 32 bits and the binary fraction of a second into the lower
// 32, most significant byte first. Half a second is 500000000 * 2^32 / 1000000000 = 0x80000000;
// the product stays below 2^62, so it fits.
Timestamp ToTimestamp(system_clock::time_point moment) {
  using namespace std::chrono;
  const auto since = moment.time_since_epoch();
  // Rounds down, not towards zero, so that the remainder is not negative for a moment before 1970
  // either.
  const auto secs = floor<seconds>(since);
  const uint64_t seconds = static_cast<uint64_t>(secs.count() + kNtpToUnix);
  uint64_t fraction =
      static_cast<uint64_t>(duration_cast<nanoseconds>(since - secs).count()) * (1ull << 32) / 1000000000;
  // Random low bits make the request hard to answer for anyone who did not see it.
  fraction = (fraction & ~0xFFFFull) | (std::random_device{}() & 0xFFFF);
  const uint64_t value = seconds << 32 | (fraction & 0xFFFFFFFF);
  Timestamp t;
  for (int i = 0; i < 8; ++i) t[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
  return t;
}

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// Seconds with the top bit clear belong to the era that starts in 2036.
system_clock::time_point FromTimestamp(const uint8_t* p) {
  using namespace std::chrono;
  const uint32_t secs = Word(p);
  // For example 0 becomes 4294967296, and less 2208988800 that is Unix second 2085978496, in 2036.
  // The earliest value, 0x80000000, falls in 1968.
  const int64_t ntpSeconds = (secs & 0x80000000u) ? secs : secs + (int64_t{1} << 32);
  const auto fraction = nanoseconds(static_cast<int64_t>(uint64_t{Word(p + 4)} * 1000000000 >> 32));
  return system_clock::time_point(duration_cast<system_clock::duration>(seconds(ntpSeconds - kNtpToUnix) + fraction));
}

bool Trusted(const uint8_t* reply, size_t size, const Timestamp& sent) {
  if (size < kPacketSize) return false;
  // The first byte packs leap, version and mode into 2, 3 and 3 bits: 0x24 is leap 0, version 4,
  // mode 4. The version is not checked.
  const uint8_t leap = reply[0] >> 6, mode = reply[0] & 7, stratum = reply[1];
  static const Timestamp kZero{};
  return mode == kModeServer && leap != kLeapAlarm && stratum >= 1 && stratum <= 15 &&
         std::memcmp(reply + kOriginateAt, sent.data(), sent.size()) == 0 &&
         std::memcmp(reply + kTransmitAt, kZero.data(), kZero.size()) != 0;
}

// A UDP socket connected to the first address of host that takes one; -1 for none.
int Connect(const std::string& host, unsigned short port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    // Connecting a UDP socket sends nothing. It fixes the peer, so that recv gets datagrams from
    // that address alone and a refused port shows up as an error.
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

// Owns the descriptor, so that each return from QueryTime closes it; a copy would close it twice.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::optional<system_clock::time_point> TSntpClient::QueryTime() const {
  using namespace std::chrono;
  const Socket socket(Connect(Host, Port));
  if (socket.fd() < 0) return std::nullopt;

  std::array<uint8_t, kPacketSize> request{};
  request[0] = kVersion << 3 | kModeClient;
  const Timestamp sent = ToTimestamp(system_clock::now());
  std::memcpy(request.data() + kTransmitAt, sent.data(), sent.size());
  if (::send(socket.fd(), request.data(), request.size(), 0) != static_cast<ssize_t>(request.size()))
    return std::nullopt;

  // Set once, so that dropped replies do not lengthen the wait; on the steady clock a change of
  // the system time does not either.
  const auto deadline = steady_clock::now() + milliseconds(ReceiveTimeout);
  for (;;) {
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd waiting{socket.fd(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    std::array<uint8_t, 512> reply;  // room for extension fields
    const ssize_t got = ::recv(socket.fd(), reply.data(), reply.size(), 0);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::nullopt;  // nobody listens there
    }
    // After a reply that fails the checks, an empty datagram included, the loop waits on with the
    // time left.
    if (Trusted(reply.data(), static_cast<size_t>(got), sent)) return FromTimestamp(reply.data() + kTransmitAt);
  }
}

}  // namespace net
