#include "platform/win/NetState.h"

#include <fstream>
#include <sstream>

#include "platform/win/SystemRoots.h"

namespace win {
namespace {

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;

bool Usable(const std::string& iface, unsigned long flags) {
  return iface != "lo" && (flags & kRouteUp) && !(flags & kRouteReject);
}

// Iface Destination Gateway Flags ... (hexadecimal), after a header line.
bool HasIpv4Default(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    if (!(fields >> iface >> destination >> gateway >> flags)) continue;
    if (destination == "00000000" && Usable(iface, std::stoul(flags, nullptr, 16))) return true;
  }
  return false;
}

// dest plen src splen next-hop metric refcnt use flags iface
bool HasIpv6Default(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string dest, plen, src, splen, hop, metric, refcnt, use, flags, iface;
    if (!(fields >> dest >> plen >> src >> splen >> hop >> metric >> refcnt >> use >> flags >> iface)) continue;
    if (dest == std::string(32, '0') && plen == "00" && Usable(iface, std::stoul(flags, nullptr, 16))) return true;
  }
  return false;
}

}  // namespace

bool InternetGetConnectedState() {
  const std::string root = ProcRoot();
  try {
    return HasIpv4Default(root + "/net/route") || HasIpv6Default(root + "/net/ipv6_route");
  } catch (const std::exception&) {  // a malformed number
    return false;
  }
}

}  // namespace win
