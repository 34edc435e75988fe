#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A time server on 127.0.0.1 for one test. Each request gets the packets that
// the answer made of it, after the delay; requests wait their turn.
class TFakeTimeServer {
 public:
  TFakeTimeServer();
  ~TFakeTimeServer();
  TFakeTimeServer(const TFakeTimeServer&) = delete;
  TFakeTimeServer& operator=(const TFakeTimeServer&) = delete;

  unsigned short Port() const { return port_; }
  void Serve(std::function<std::vector<std::string>(const std::string& request)> answer,
             std::chrono::milliseconds delay = std::chrono::milliseconds(0));
  std::vector<std::string> Requests() const;

 private:
  void Run();

  int fd_ = -1;
  unsigned short port_ = 0;
  mutable std::mutex guard_;
  std::function<std::vector<std::string>(const std::string&)> answer_;
  std::chrono::milliseconds delay_{0};
  std::vector<std::string> requests_;
  std::atomic<bool> stop_{false};
  std::condition_variable stopping_;
  std::thread thread_;
};

// A server's reply to request: leap indicator, version and mode in the first
// byte (0x24: no warning, version 4, server), the stratum, the request's
// transmit time as the originate time, and the transmit time in seconds since
// 1970 (UTC) with a fraction in 2^-32 seconds.
std::string SntpReply(const std::string& request, int64_t unixSeconds, uint32_t fraction = 0,
                      unsigned char first = 0x24, unsigned char stratum = 2);
