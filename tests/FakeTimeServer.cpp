/*
 * Runs a UDP server on the loopback address for tests, on a thread of its own from construction to
 * destruction. Each datagram is recorded, held for the set delay and then passed to the answer
 * function, whose strings go back to the sender as separate datagrams. The mutex covers the
 * requests, the answer and the delay, which the test and the thread share.
 */
#include "tests/FakeTimeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

TFakeTimeServer::TFakeTimeServer() {
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port stays 0, so the system picks a free one, and getsockname then reads it back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("no UDP socket on 127.0.0.1");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

TFakeTimeServer::~TFakeTimeServer() {
  {
    // Setting the flag under the lock keeps Run from missing the wake-up between its check and its
    // wait. The join comes before the close, so the thread never uses a closed socket.
    std::lock_guard<std::mutex> lock(guard_);
    stop_ = true;
  }
  stopping_.notify_all();
  thread_.join();
  ::close(fd_);
}

void TFakeTimeServer::Serve(std::function<std::vector<std::string>(const std::string&)> answer,
                            std::chrono::milliseconds delay) {
  std::lock_guard<std::mutex> lock(guard_);
  answer_ = std::move(answer);
  delay_ = delay;
}

std::vector<std::string> TFakeTimeServer::Requests() const {
  std::lock_guard<std::mutex> lock(guard_);
  return requests_;
}

void TFakeTimeServer::Run() {
  while (!stop_) {
    pollfd waiting{fd_, POLLIN, 0};
    // The condition variable cannot wake a poll, so this timeout bounds how long a stop goes
    // unnoticed.
    if (::poll(&waiting, 1, 20) <= 0) continue;
    char buffer[512];
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (got < 0) continue;
    const std::string request(buffer, static_cast<size_t>(got));
    std::function<std::vector<std::string>(const std::string&)> answer;
    {
      std::unique_lock<std::mutex> lock(guard_);
      requests_.push_back(request);
      // Copied so that it runs without the lock and may itself call Serve or Requests. The wait
      // releases the lock too, so a request is visible before its delay ends.
      answer = answer_;
      // The end of the test cuts the delay short.
      if (stopping_.wait_for(lock, delay_, [this] { return stop_.load(); })) return;
    }
    if (!answer) continue;
    for (const std::string& reply : answer(request))
      ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
  }
}

std::string SntpReply(const std::string& request, int64_t unixSeconds, uint32_t fraction, unsigned char first,
                      unsigned char stratum) {
  std::string reply(48, '\0');
  reply[0] = static_cast<char>(first);
  reply[1] = static_cast<char>(stratum);
  // The client's transmit time returns as the originate time, by which it matches reply to
  // request. A shorter request leaves the field zero.
  if (request.size() >= 48) reply.replace(24, 8, request, 40, 8);
  // NTP counts seconds from 1900, so Unix time 0 becomes 2208988800 in the upper half. The loop
  // writes the highest byte first.
  const uint64_t transmit = static_cast<uint64_t>(unixSeconds + 2208988800) << 32 | fraction;
  for (int i = 0; i < 8; ++i) reply[40 + i] = static_cast<char>(transmit >> (56 - 8 * i));
  return reply;
}
