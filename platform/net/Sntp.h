#pragma once
// A simple network time client: one request to a time server over UDP.
#include <chrono>
#include <optional>
#include <string>

namespace net {

struct TSntpClient {
  std::string Host;
  unsigned short Port = 123;
  int ReceiveTimeout = 3000;  // ms, from sending the request

  // The server's transmit time (UTC), from the first reply that passes the
  // checks: from the server asked (mode 4), synchronised (no alarm in the leap
  // indicator, stratum 1..15, so no kiss-o'-death), answering our own request
  // (its originate time is our transmit time) and with a transmit time. Other
  // replies are dropped. Nothing when none came within the time-out or the
  // host could not be resolved.
  std::optional<std::chrono::system_clock::time_point> QueryTime() const;
};

}  // namespace net
