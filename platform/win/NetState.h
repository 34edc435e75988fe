#pragma once
// Network state from the kernel's tables under /proc and /sys (SystemRoots.h).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace win {

// Connected: a usable default route (IPv4 or IPv6) through an interface other
// than the loopback.
bool InternetGetConnectedState();

// One interface of the kernel's table: its name (GBK) and byte counters.
struct TInterfaceRow {
  std::string Description;
  uint64_t InOctets = 0;
  uint64_t OutOctets = 0;
};

// Every interface of net/dev in the kernel's order, the loopback included;
// false when the table cannot be read or a row is malformed.
bool GetIfTable(std::vector<TInterfaceRow>& rows);

using TAdapterAddress = std::array<uint8_t, 6>;

// The hardware addresses of the adapters under class/net, in the order of the
// adapters' names. Left out: the loopback, and adapters without a six-byte
// address or with an all-zero one.
std::vector<TAdapterAddress> AdapterAddresses();

}  // namespace win
