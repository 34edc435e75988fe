#include "platform/win/NetState.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/rtl/Text.h"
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

bool ParseCounter(const std::string& text, uint64_t& value) {
  const char* end = text.data() + text.size();
  auto [last, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && last == end;
}

// "  eth0: rx-bytes rx-packets ... (8 receive fields) tx-bytes ..."
bool ParseIfRow(const std::string& line, TInterfaceRow& row) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  std::istringstream names(line.substr(0, colon));
  std::string name;
  if (!(names >> name)) return false;
  std::istringstream fields(line.substr(colon + 1));
  std::vector<std::string> counters;
  for (std::string field; fields >> field;) counters.push_back(field);
  if (counters.size() < 9) return false;
  row.Description = Utf8ToGbk(name);
  return ParseCounter(counters[0], row.InOctets) && ParseCounter(counters[8], row.OutOctets);
}

}  // namespace

bool GetIfTable(std::vector<TInterfaceRow>& rows) {
  rows.clear();
  std::ifstream in(ProcRoot() + "/net/dev");
  if (!in) return false;
  std::string line;
  for (int header = 0; header < 2; ++header)
    if (!std::getline(in, line)) return false;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    TInterfaceRow row;
    if (!ParseIfRow(line, row)) {
      rows.clear();
      return false;
    }
    rows.push_back(row);
  }
  return true;
}

bool InternetGetConnectedState() {
  const std::string root = ProcRoot();
  try {
    return HasIpv4Default(root + "/net/route") || HasIpv6Default(root + "/net/ipv6_route");
  } catch (const std::exception&) {  // a malformed number
    return false;
  }
}

}  // namespace win
