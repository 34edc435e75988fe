#pragma once
// Network state from the kernel's tables under /proc (SystemRoots.h).
#include <string>

namespace win {

// Connected: a usable default route (IPv4 or IPv6) through an interface other
// than the loopback.
bool InternetGetConnectedState();

}  // namespace win
