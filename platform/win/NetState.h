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

using TAdapterAddress = std::array<uint8_t, 6>;

// The hardware addresses of the adapters under class/net, in the order of the
// adapters' names. Left out: the loopback, and adapters without a six-byte
// address or with an all-zero one.
std::vector<TAdapterAddress> AdapterAddresses();

}  // namespace win
