#pragma once
// Network state from the kernel's tables under /proc (SystemRoots.h).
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

}  // namespace win
