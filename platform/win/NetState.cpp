/*
 * Answers questions about routes, traffic counters and hardware addresses by parsing the kernel's
 * text files anew on each call, with nothing cached and no traffic sent. The public functions take
 * their folders from ProcRoot and SysRoot and hand single lines or files to the small parsers
 * above them. Strictness differs: one malformed row voids the whole interface table, while an
 * adapter whose address does not parse is merely skipped.
 */
#include "platform/win/NetState.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Text.h"
#include "platform/win/SystemRoots.h"

namespace win {
namespace {

constexpr unsigned long kRouteUp = 0x0001;
constexpr unsigned long kRouteReject = 0x0200;
constexpr unsigned long kInterfaceLoopback = 0x8;

// Flags 0003 pass; 0201 is up but also a reject route, which turns packets away, so it does not
// count.
bool Usable(const std::string& iface, unsigned long flags) {
  return iface != "lo" && (flags & kRouteUp) && !(flags & kRouteReject);
}

// Iface Destination Gateway Flags ... (hexadecimal), after a header line.
bool HasIpv4Default(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  // Drops the header. A file that cannot be opened simply yields no lines, and so no route.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags;
    if (!(fields >> iface >> destination >> gateway >> flags)) continue;
    // The flags are converted only for a default destination. std::stoul throws on text that is no
    // number, which InternetGetConnectedState catches.
    if (destination == "00000000" && Usable(iface, std::stoul(flags, nullptr, 16))) return true;
  }
  return false;
}

// dest plen src splen next-hop metric refcnt use flags iface
bool HasIpv6Default(const std::string& file) {
  // Unlike the IPv4 table this one has no header, so the first line is already a route.
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string dest, plen, src, splen, hop, metric, refcnt, use, flags, iface;
    if (!(fields >> dest >> plen >> src >> splen >> hop >> metric >> refcnt >> use >> flags >> iface)) continue;
    // The address is 32 hex digits. The prefix length must be zero too, since a narrower route
    // such as ::/96 has the same all-zero destination.
    if (dest == std::string(32, '0') && plen == "00" && Usable(iface, std::stoul(flags, nullptr, 16))) return true;
  }
  return false;
}

// The whole text must be a number in range: "12x", "-1", an empty text and an overflowing value
// are all refused.
bool ParseCounter(const std::string& text, uint64_t& value) {
  const char* end = text.data() + text.size();
  auto [last, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && last == end;
}

// "  eth0: rx-bytes rx-packets ... (8 receive fields) tx-bytes ..."
bool ParseIfRow(const std::string& line, TInterfaceRow& row) {
  // Split at the colon rather than at blanks, because a counter may follow it directly, as in
  // "eth0:123".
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
  // The receive fields are 0 to 7, so index 8 is the first transmit field; this is why nine
  // counters are required above.
  return ParseCounter(counters[0], row.InOctets) && ParseCounter(counters[8], row.OutOctets);
}

// Gives an empty string for a file that is missing or empty, which both callers treat as no value.
std::string FirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// "00:1a:2b:3c:4d:5e"; false for any other form.
bool ParseAddress(const std::string& text, TAdapterAddress& address) {
  // Six pairs and five colons: 6 * 2 + 5 = 17.
  if (text.size() != 17) return false;
  for (size_t i = 0; i < address.size(); ++i) {
    const std::string pair = text.substr(i * 3, 2);
    const bool hex = std::all_of(pair.begin(), pair.end(), [](unsigned char c) { return std::isxdigit(c); });
    // Colons stand at 2, 5, 8, 11 and 14; the last pair has none after it. Checking the digits
    // first also keeps std::stoul from throwing.
    if (!hex || (i < 5 && text[i * 3 + 2] != ':')) return false;
    address[i] = static_cast<uint8_t>(std::stoul(pair, nullptr, 16));
  }
  return true;
}

bool IsLoopback(const std::string& adapterDir) {
  try {
    // Base 16 accepts the "0x" prefix: 0x9 has the 0x8 bit and is a loopback, 0x1003 is not.
    return std::stoul(FirstLine(adapterDir + "/flags"), nullptr, 16) & kInterfaceLoopback;
  } catch (const std::exception&) {  // no flags, or not a number
    return false;
  }
}

}  // namespace

bool GetIfTable(std::vector<TInterfaceRow>& rows) {
  // Cleared here and again on a bad row, so a false result never leaves a partial table.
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

std::vector<TAdapterAddress> AdapterAddresses() {
  const std::string root = SysRoot() + "/class/net/";
  std::vector<std::string> names;
  std::error_code error;
  // With the error code a missing folder gives an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(root, error))
    names.push_back(entry.path().filename().string());
  // Folder order is unspecified, so sorting makes the result repeatable. It compares characters:
  // eth10 comes before eth2.
  std::sort(names.begin(), names.end());
  std::vector<TAdapterAddress> addresses;
  for (const std::string& name : names) {
    const std::string dir = root + name;
    // Needs no initial value: ParseAddress has written all six bytes whenever it returns true.
    TAdapterAddress address;
    if (IsLoopback(dir) || !ParseAddress(FirstLine(dir + "/address"), address)) continue;
    if (address != TAdapterAddress{}) addresses.push_back(address);
  }
  return addresses;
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
