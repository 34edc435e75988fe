#pragma once
// Network state from the kernel's tables under /proc.
#include <string>

namespace win {

// Connected: a usable default route (IPv4 or IPv6) through an interface other
// than the loopback.
bool InternetGetConnectedState();

// The folder that stands for /proc ('' restores it); tests give a fixture tree.
void SetProcRoot(const std::string& root);

}  // namespace win
